// Hand-written members of Vemo::Ship::BasicDesign::PlanePair: a stored pair of
// tags owned by its system; the generated class holds all of it.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#else
#endif
