// Hand-written members of Vemo::ShipJA::TransFrameListItemBuilder: one row of
// a frame builder's lists.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#else
public:
    // 3685485 for an end frame below 1, 3685486 for a negative spacing.
    int validate_nothrow() override;
#endif
