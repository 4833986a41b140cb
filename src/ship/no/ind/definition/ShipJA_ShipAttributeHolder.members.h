// Hand-written members of Vemo::ShipJA::ShipAttributeHolder: stamps objects
// with the ship attributes the host's templates set on their own, copies
// described attributes onto the parts of objects and checks that an object
// has the attributes it needs.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#else
public:
    char* ask_journal_class_name() const override;
    // Commits nothing: the holder works through its two operations.
    tag_t commit() override { return NULL_TAG; }
    // The templates' automatic attributes with their defaults, on every
    // object, unless the first object has the attribute already. A unit the
    // first object's part lacks raises 512051 before anything is set.
    virtual void SetShipAttributes(int count, const tag_t* objects);
    // The first object's described attributes onto the part of every object
    // (once for objects of the same part in a row).
    virtual void CopyAttributesToPart(int count, const tag_t* objects);
    // Whether the object has every attribute the templates require of it
    // (true without templates).
    static bool ValidateShipAttributes(tag_t object);
#endif
