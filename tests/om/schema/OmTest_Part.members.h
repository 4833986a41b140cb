// Hand-written members of Vemo::OmTest::Part (test schema).
#ifndef KEELFORM_SCHEMA_PROLOGUE
public:
    double Area(int scale) const override;
    static int s_destroyed;
#endif
