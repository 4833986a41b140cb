// Implementation functions of "Features.ShipDesign.ShipSectionBuilder".
#include "ship/no/ind/ShipJA_ShipSectionBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_ship_section_builder_jam.h"
#include "vemo/sm.h"

using Vemo::ShipJA::ShipSectionBuilder;

// Texts are handed out as copies in host memory that the caller frees, as
// the property owners and journal calls do.
int JAX_SHIP_SECTION_BUILDER_get_AssemblyPart(const ShipSectionBuilder* object, char** filename) {
    *filename = SM_string_copy(object->GetAssemblyPart());
    return 0;
}

// The name goes to the builder unexamined: null, an empty string and a file that does not exist
// are all passed on alike. The zero returned therefore says only that the call came back, not that
// the part was found.
int JAX_SHIP_SECTION_BUILDER_set_AssemblyPart(ShipSectionBuilder* object, const char* filename) {
    object->SetAssemblyPart(filename);
    return 0;
}

// The copy is made with SM_string_copy, so it stays as it is when set_SectionPart is called
// afterwards. Each call makes a new copy, and a caller that asks twice has two strings to release.
int JAX_SHIP_SECTION_BUILDER_get_SectionPart(const ShipSectionBuilder* object, char** filename) {
    *filename = SM_string_copy(object->GetSectionPart());
    return 0;
}

// This does not touch the assembly part or the section name; the three texts are set separately
// and no order between them is imposed here.
int JAX_SHIP_SECTION_BUILDER_set_SectionPart(ShipSectionBuilder* object, const char* filename) {
    object->SetSectionPart(filename);
    return 0;
}

// The same copying rule holds for the section name as for the two file names, although it is a
// name and not a path.
int JAX_SHIP_SECTION_BUILDER_get_SectionName(const ShipSectionBuilder* object, char** sectionname) {
    *sectionname = SM_string_copy(object->GetSectionName());
    return 0;
}

int JAX_SHIP_SECTION_BUILDER_set_SectionName(ShipSectionBuilder* object, const char* sectionname) {
    object->SetSectionName(sectionname);
    return 0;
}

// Unlike the texts above, the selection object is handed out as the pointer the builder returns,
// without a copy. It must not be released in the way the copied strings are.
int JAX_SHIP_SECTION_BUILDER_get_ShipBody(const ShipSectionBuilder* object, Vemo::SELECT_OBJECT** shipbody) {
    *shipbody = object->GetShipBody();
    return 0;
}

// The filter leaves as a plain int, the same form in which set_XDatumFilter takes it back, so a
// value that was read can be passed in again unchanged.
int JAX_SHIP_SECTION_BUILDER_get_XDatumFilter(const ShipSectionBuilder* object, int* xdatumfilter) {
    *xdatumfilter = object->GetXDatumFilter();
    return 0;
}

int JAX_SHIP_SECTION_BUILDER_set_XDatumFilter(ShipSectionBuilder* object, int xdatumfilter) {
    // The cast changes only the type. It does not test whether the number is one of the
    // enumerators, so a number outside them reaches SetXDatumFilter as it is.
    object->SetXDatumFilter(static_cast<JA_SHIP_SECTION_BUILDER_XFilter>(xdatumfilter));
    return 0;
}

int JAX_SHIP_SECTION_BUILDER_get_ZDatumFilter(const ShipSectionBuilder* object, int* zdatumfilter) {
    *zdatumfilter = object->GetZDatumFilter();
    return 0;
}

int JAX_SHIP_SECTION_BUILDER_set_ZDatumFilter(ShipSectionBuilder* object, int zdatumfilter) {
    // Z has an enumeration of its own, separate from the one for X, so the two casts are not
    // interchangeable even where the numbers agree.
    object->SetZDatumFilter(static_cast<JA_SHIP_SECTION_BUILDER_ZFilter>(zdatumfilter));
    return 0;
}

int JAX_SHIP_SECTION_BUILDER_get_XMinDatumFilter(const ShipSectionBuilder* object, int* xmindatumfilter) {
    *xmindatumfilter = object->GetXMinDatumFilter();
    return 0;
}

// The minimum and maximum filters are passed on as plain integers without a cast, in contrast to
// the X filter itself.
int JAX_SHIP_SECTION_BUILDER_set_XMinDatumFilter(ShipSectionBuilder* object, int xmindatumfilter) {
    object->SetXMinDatumFilter(xmindatumfilter);
    return 0;
}

int JAX_SHIP_SECTION_BUILDER_get_XMaxDatumFilter(const ShipSectionBuilder* object, int* xmaxdatumfilter) {
    *xmaxdatumfilter = object->GetXMaxDatumFilter();
    return 0;
}

int JAX_SHIP_SECTION_BUILDER_set_XMaxDatumFilter(ShipSectionBuilder* object, int xmaxdatumfilter) {
    object->SetXMaxDatumFilter(xmaxdatumfilter);
    return 0;
}

int JAX_SHIP_SECTION_BUILDER_get_SectionXMin(const ShipSectionBuilder* object, int* sectionxmin) {
    *sectionxmin = object->GetSectionXMin();
    return 0;
}

// The lower and upper ends are set by separate calls and not compared here. With an upper end of
// 5, a lower end of 10 is passed on all the same, so a caller moving both ends meets no required
// order at this level.
int JAX_SHIP_SECTION_BUILDER_set_SectionXMin(ShipSectionBuilder* object, int sectionxmin) {
    object->SetSectionXMin(sectionxmin);
    return 0;
}

int JAX_SHIP_SECTION_BUILDER_get_SectionXMax(const ShipSectionBuilder* object, int* sectionxmax) {
    *sectionxmax = object->GetSectionXMax();
    return 0;
}

int JAX_SHIP_SECTION_BUILDER_set_SectionXMax(ShipSectionBuilder* object, int sectionxmax) {
    object->SetSectionXMax(sectionxmax);
    return 0;
}

int JAX_SHIP_SECTION_BUILDER_get_YDatumFilter(const ShipSectionBuilder* object, int* ydatumfilter) {
    *ydatumfilter = object->GetYDatumFilter();
    return 0;
}

// The Y filter is handed over as an int with no cast, whereas those for X and Z are converted to
// enumerations first.
int JAX_SHIP_SECTION_BUILDER_set_YDatumFilter(ShipSectionBuilder* object, int ydatumfilter) {
    object->SetYDatumFilter(ydatumfilter);
    return 0;
}

int JAX_SHIP_SECTION_BUILDER_get_YMinDatumFilter(const ShipSectionBuilder* object, int* ymindatumfilter) {
    *ymindatumfilter = object->GetYMinDatumFilter();
    return 0;
}

int JAX_SHIP_SECTION_BUILDER_set_YMinDatumFilter(ShipSectionBuilder* object, int ymindatumfilter) {
    object->SetYMinDatumFilter(ymindatumfilter);
    return 0;
}

int JAX_SHIP_SECTION_BUILDER_get_YMaxDatumFilter(const ShipSectionBuilder* object, int* ymaxdatumfilter) {
    *ymaxdatumfilter = object->GetYMaxDatumFilter();
    return 0;
}

int JAX_SHIP_SECTION_BUILDER_set_YMaxDatumFilter(ShipSectionBuilder* object, int ymaxdatumfilter) {
    object->SetYMaxDatumFilter(ymaxdatumfilter);
    return 0;
}

int JAX_SHIP_SECTION_BUILDER_get_SectionYMin(const ShipSectionBuilder* object, int* sectionymin) {
    *sectionymin = object->GetSectionYMin();
    return 0;
}

// As with X, the value is forwarded without being compared with SectionYMax.
int JAX_SHIP_SECTION_BUILDER_set_SectionYMin(ShipSectionBuilder* object, int sectionymin) {
    object->SetSectionYMin(sectionymin);
    return 0;
}

int JAX_SHIP_SECTION_BUILDER_get_SectionYMax(const ShipSectionBuilder* object, int* sectionymax) {
    *sectionymax = object->GetSectionYMax();
    return 0;
}

int JAX_SHIP_SECTION_BUILDER_set_SectionYMax(ShipSectionBuilder* object, int sectionymax) {
    object->SetSectionYMax(sectionymax);
    return 0;
}

int JAX_SHIP_SECTION_BUILDER_get_ZMinDatumFilter(const ShipSectionBuilder* object, int* zmindatumfilter) {
    *zmindatumfilter = object->GetZMinDatumFilter();
    return 0;
}

int JAX_SHIP_SECTION_BUILDER_set_ZMinDatumFilter(ShipSectionBuilder* object, int zmindatumfilter) {
    object->SetZMinDatumFilter(zmindatumfilter);
    return 0;
}

int JAX_SHIP_SECTION_BUILDER_get_ZMaxDatumFilter(const ShipSectionBuilder* object, int* zmaxdatumfilter) {
    *zmaxdatumfilter = object->GetZMaxDatumFilter();
    return 0;
}

int JAX_SHIP_SECTION_BUILDER_set_ZMaxDatumFilter(ShipSectionBuilder* object, int zmaxdatumfilter) {
    object->SetZMaxDatumFilter(zmaxdatumfilter);
    return 0;
}

int JAX_SHIP_SECTION_BUILDER_get_SectionZMin(const ShipSectionBuilder* object, int* sectionzmin) {
    *sectionzmin = object->GetSectionZMin();
    return 0;
}

// The Z ends follow the same rule as X and Y: each is stored by its own call, with no look at the
// opposite end.
int JAX_SHIP_SECTION_BUILDER_set_SectionZMin(ShipSectionBuilder* object, int sectionzmin) {
    object->SetSectionZMin(sectionzmin);
    return 0;
}

int JAX_SHIP_SECTION_BUILDER_get_SectionZMax(const ShipSectionBuilder* object, int* sectionzmax) {
    *sectionzmax = object->GetSectionZMax();
    return 0;
}

int JAX_SHIP_SECTION_BUILDER_set_SectionZMax(ShipSectionBuilder* object, int sectionzmax) {
    object->SetSectionZMax(sectionzmax);
    return 0;
}

// The six offsets are expressions, not numbers, and the caller receives the builder's pointer.
// There are get functions only, so an offset is changed through its expression and not by handing
// in another one.
int JAX_SHIP_SECTION_BUILDER_get_XMinOffset(const ShipSectionBuilder* object, Vemo::EXP_expression** xminoffset) {
    *xminoffset = object->GetXMinOffset();
    return 0;
}

int JAX_SHIP_SECTION_BUILDER_get_XMaxOffset(const ShipSectionBuilder* object, Vemo::EXP_expression** xmaxoffset) {
    *xmaxoffset = object->GetXMaxOffset();
    return 0;
}

int JAX_SHIP_SECTION_BUILDER_get_YMinOffset(const ShipSectionBuilder* object, Vemo::EXP_expression** yminoffset) {
    *yminoffset = object->GetYMinOffset();
    return 0;
}

int JAX_SHIP_SECTION_BUILDER_get_YMaxOffset(const ShipSectionBuilder* object, Vemo::EXP_expression** ymaxoffset) {
    *ymaxoffset = object->GetYMaxOffset();
    return 0;
}

int JAX_SHIP_SECTION_BUILDER_get_ZMinOffset(const ShipSectionBuilder* object, Vemo::EXP_expression** zminoffset) {
    *zminoffset = object->GetZMinOffset();
    return 0;
}

int JAX_SHIP_SECTION_BUILDER_get_ZMaxOffset(const ShipSectionBuilder* object, Vemo::EXP_expression** zmaxoffset) {
    *zmaxoffset = object->GetZMaxOffset();
    return 0;
}
