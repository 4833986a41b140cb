// Hand-written members of Vemo::Ship::InsertSheetBodyBuilder (earlier build):
// a sheet body takes a grid plane's identity so that it can stand for a frame.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include "vemo/selection.h"
#else
public:
    // The builder's own selections, made by InitCreate: never copies.
    Vemo::SELECT_OBJECT* GetFramePlane() const { return m_framePlane; }
    Vemo::SELECT_OBJECT* GetFrameSheet() const { return m_frameSheet; }
    char* ask_journal_class_name() const override;
    int validate_nothrow() override { return 0; }
    // The module's job, compiled into this library again: the plane's
    // attributes and name onto the sheet, the sheet into the grid reference
    // set. A failure (3685064 without such a set) leaves the part as it was.
    int commit_feature(Vemo::FEATURE_RECORD** record) override;
#endif
