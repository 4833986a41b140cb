// Hand-written members of Vemo::ShipJA::BasicDesign::ReverseSplitBuilder:
// where intersection seams made by a splitting structure divide other
// structures, takes those structures out of the seams and makes a new
// intersection seam in which they divide the splitting structure instead.
// It makes no feature of its own.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <set>
#include <vector>

#include "ship/no/ind/basicdesign/ship_basic_design_tools.h"
#include "vemo/om_object_map.h"
#include "vemo/om_set.h"
#include "vemo/selection.h"
#else
public:
    Vemo::SELECT_OBJECT* GetSplittingShipStructure() const { return m_splittingShipStructure; }
    Vemo::SELECT_OBJECT_list* GetSplitShipStructure() const { return m_splitShipStructure; }
    const Vemo::OM_object_map& GetSubsystemToSystemMap() const { return m_subsystemToSystem; }
    const Vemo::OM_one2many_object_map& GetSystemToSubsystemMap() const { return m_systemToSubsystem; }
    Vemo::OM::Set* GetSeamFrecsSet() const { return m_seamFrecsSet; }

    char* ask_journal_class_name() const override;
    int validate_nothrow() override { return 0; }
    // Collects the intersection seams that the object splits with, and the
    // faces and curves of the pieces they divide, into the split-structure
    // selection. Nothing for 0 or without a loaded part. The splitting
    // selection is the caller's to set.
    void ReplaceSplittingShipStructure(tag_t object);
    // Changes the old seams and makes the reversed one under one undo mark,
    // so that a failure leaves every seam as it was; returns 0.
    tag_t commit() override;

private:
    // The output entities the selected pieces' structures contribute, each
    // structure once.
    std::vector<tag_t> CollectSplitOutput() const;
    void ReverseOldSeams(tag_t splitting, const std::vector<tag_t>& collected);
    void CreateReversedSeam(tag_t splitting, const std::vector<tag_t>& collected);

    // The session maps the collection fills (kept by tag, never stored).
    Vemo::OM_object_map m_subsystemToSystem;
    Vemo::OM_one2many_object_map m_systemToSubsystem;
#endif
