// Hand-written members of Vemo::ShipJA::ShipFeatureConverter: converts the
// rule-language features of the work part, or of the work part and its
// loaded components, into native ship features and counts them.
#ifdef KEELFORM_SCHEMA_PROLOGUE
// Which parts a commit converts
// ("Features.ShipDesign.ShipFeatureConverter.PartScope"). Based on int:
// callers and journals may pass a value no member has, which is kept as it
// came.
enum JA_SHIP_FEATURE_CONVERTER_PartScope : int {
    JA_SHIP_FEATURE_CONVERTER_PartScope_WorkPart = 0,
    JA_SHIP_FEATURE_CONVERTER_PartScope_WorkPartandComponents = 1
};
#else
public:
    char* ask_journal_class_name() const override;
    int validate_nothrow() override { return 0; }
    // Converts the owning part, and with scope 1 every fully loaded part of
    // the assembly's occurrences once, under a frozen update; stores the
    // counts found and converted. The work part, work occurrence and freeze
    // are restored before an error is raised (the counts then stay as they
    // were). Returns the null tag.
    tag_t commit() override;
#endif
