// Hand-written members of Vemo::Ship::InverseBendingLineInfo: one bending
// line of the diagram, read by its rows of distance and height.
#if defined(KEELFORM_SCHEMA_PROLOGUE)
#elif defined(KEELFORM_SCHEMA_CLASS_HEAD)
#else
public:
    // Row i's distance and height; both 0 for an index outside the rows.
    virtual void GetNthTableValue(int i, double* x, double* y) const;
    // The distance of the first and of the last row, 0 without rows.
    virtual double AskStartDistance() const;
    virtual double AskEndDistance() const;
#endif
