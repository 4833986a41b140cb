// Hand-written members of Vemo::ShipJA::ShipContainerBuilder: declares which
// loaded part is the ship's container part and the ship's system name, on
// the running module's ship context. It makes no feature.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#else
public:
    char* ask_journal_class_name() const override;
    // 3686422 while the container name is unset.
    int validate_nothrow() override;
    // Marks the loaded part of the container-part file name as the container
    // under the name, then makes it the context's container part and the
    // name its system name. Raises 3686422 for an unset name and 3686421 for
    // a part that is not loaded or cannot be a container; the context is
    // changed only once the part is marked. Returns the null tag.
    tag_t commit() override;
#endif
