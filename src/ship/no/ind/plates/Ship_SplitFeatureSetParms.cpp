// The split feature set's parameters: everything they hold is generated from
// the schema; the class is kept in a source of its own so that the schema
// finds its hand-written members.
#include "ship/no/ind/Ship_SplitFeatureSetParms_SchemaRegistrant.h"
