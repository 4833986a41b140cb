// Hand-written members of Vemo::ShipJA::BasicDesign::DeleteSeamBuilder: takes
// picked seam curves out of their seam features, deleting a seam whose
// definition is used up. It makes no feature of its own.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include "ship/no/ind/basicdesign/ship_basic_design_tools.h"
#include "vemo/selection.h"
#else
public:
    Vemo::SELECT_OBJECT_list* GetSeams() const { return m_seams; }
    char* ask_journal_class_name() const override;
    int validate_nothrow() override { return 0; }
    // Edits or deletes the seams of the picked curves, feature by feature in
    // the order of their tags, and runs the update; returns 0. A failure
    // leaves the model and the work part as they were before it is raised.
    tag_t commit() override;
#endif
