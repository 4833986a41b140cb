// Hand-written members of Vemo::OmTest::Viewer (test schema): it refers to an
// object through an interface that object implements beside its model base.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include "ship/no/ind/OmTest_Gadget_SchemaRegistrant.h"
#endif
