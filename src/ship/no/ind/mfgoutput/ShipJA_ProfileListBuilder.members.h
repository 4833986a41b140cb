// Hand-written members of Vemo::ShipJA::ProfileListBuilder: writes the
// profile list, a workbook of the parts that hold the stiffeners of the work
// part's assembly with the tables of their manufacturing diagrams. It makes
// no feature.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#else
public:
    char* ask_journal_class_name() const override;
    // 3685079 when the assembly holds no profile.
    int validate_nothrow() override;
    int commit_feature(Vemo::FEATURE_RECORD** record) override;
    // Nothing: the builder has no feature record.
    virtual void ConvertFrecToBuilderData(Vemo::FEATURE_RECORD* record);

private:
    // The owning parts of the stiffener bodies of the work part and its
    // components (prototypes for occurrences), by tag.
    std::vector<tag_t> ProfileParts() const;
#endif
