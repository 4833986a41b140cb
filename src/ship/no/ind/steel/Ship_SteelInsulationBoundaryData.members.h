// Hand-written members of Vemo::Ship::SteelInsulationBoundaryData: one
// boundary region of a steel insulation, its boundary objects (faces, bodies
// or edge references) paired with one offset expression each. InitCreate
// fills both lists pairwise.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#else
#endif
