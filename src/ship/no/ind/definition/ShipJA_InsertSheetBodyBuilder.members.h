// Hand-written members of Vemo::ShipJA::InsertSheetBodyBuilder: gives a sheet
// body the identity of a grid plane, so that the sheet can stand for a frame.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include "vemo/selection.h"
#else
public:
    Vemo::SELECT_OBJECT* GetFramePlane() const { return m_framePlane; }
    Vemo::SELECT_OBJECT* GetFrameSheet() const { return m_frameSheet; }
    int validate_nothrow() override { return 0; }
    // Reads nothing: the builder makes no feature of its own.
    virtual void ConvertFrecToBuilderData(Vemo::FEATURE_RECORD*) {}
    char* ask_journal_class_name() const override;
    // Copies the plane's attributes and name onto the sheet and puts the
    // sheet into the grid reference set; nothing without both selections.
    int commit_feature(Vemo::FEATURE_RECORD** record) override;
#endif
