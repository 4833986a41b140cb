// Hand-written members of Vemo::Ship::MarkingLine: the older marking-line
// feature, one record per marked body and the plate faces it stands on. Its
// feature-method callbacks (Ship_MarkingLine_method) decide which records
// exist on every update.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <vector>
#else
public:
    // Copies in host memory that the caller frees.
    virtual char* ask_journal_class_name() const;
    virtual char* ask_ui_class_name() const;
    virtual char* ask_icon() const;
    virtual char* ask_name_prefix() const;
    bool is_curve_frec() const override;
    // A persistent copy of "Marking Line" (nothing for a null out pointer).
    virtual void AskName(char** name) const;

    // The records in stored order (null entries left out).
    std::vector<Vemo::Ship::MarkingLineData*> DataRecords() const;
#endif
