// Manufacturing-preparation attributes of steel bodies and of the component
// parts that hold them: name, type, size, material, form, description,
// section number and project, and the plate size, length and width of
// planar plates. The features call these functions each time they have
// made their body; downstream manufacturing output reads the attributes.
//
// The title lists, their order and the mapping of the component keys
// through the manufacturing configuration file are fixed here.
#pragma once
#include <set>
#include <vector>

#include "ship/no/ind/core/ship_export.h"
#include "vemo/feature.h"
#include "vemo/types.h"
#include "vemo/ustring.h"

// Kinds of steel bodies; each has a type identifier (a customer default).
enum MANPPREP_Body_type_t {
    MANPPREP_Body_type_none = 0,
    MANPPREP_Body_type_sheet = 1,
    MANPPREP_Body_type_profile = 2,
    MANPPREP_Body_type_insulation = 3
};

namespace Vemo {
class PART_part;
namespace Ship {
namespace ManPrepUtils {

// The seven title lists, by number: 0 body source titles, 1 body titles, 2
// component keys, 3 planar plate body titles, 4 planar plate component keys,
// 5 stiffener body titles, 6 stiffener component keys.
KEELFORM_EXPORT const std::vector<const char*>& AttributeTitles(int list);

// The type identifier of a body kind, read once and kept until a part is
// closed; empty for any other kind.
KEELFORM_EXPORT UString AskDefaultTypeIdentifier(MANPPREP_Body_type_t kind);
// Whether a type text names a plate: "PLATE" or the sheet identifier,
// ignoring case.
KEELFORM_EXPORT bool IsPlateType(const UString& type);

// The prototype of an occurrence (the part of a part occurrence), else the
// tag; the owning part is loaded fully first.
KEELFORM_EXPORT tag_t GetProtoTag(tag_t tag);

// The bodies of a part to prepare and their common type. Starting from the
// part's prototype: its solid bodies (not those an extraction made); only
// the design bodies when some are marked so; not those a plate preparation
// of the part works on, while other bodies remain. Bodies without a type
// are passed over; the rest must share one type (`type`, taken from the
// first body when empty on entry): one plate, one profile or any number of
// insulation bodies. Returns 0, or 3686521 (no solid body), 3686522 (mixed
// types), 3686525 (no typed body), 3686526 (a type not prepared), 3686527
// (several plates) or 3686528 (several profiles); the bodies appended
// before a failure stay in `bodies`. Raises nothing.
KEELFORM_EXPORT int GetBodiesForManufacturing(tag_t part, UString& type, std::vector<tag_t>& bodies);

// The part's display name, which the host builds from its file name; empty
// for a tag that is no part.
KEELFORM_EXPORT UString GetPartDisplayName(tag_t part);
// The face of largest area of a kernel body, not looking at `skip`: the
// first face examined is the first best, and a later face takes its place
// only when clearly larger. NULL_TAG for a body without other faces.
KEELFORM_EXPORT tag_t FindFaceWithMaxSurfaceArea(tag_t kernelBody, tag_t skip);
// The plate thickness of a body in part units, measured across its largest
// face (or across the face opposite it when that gives nothing); 0 for a
// body without faces.
KEELFORM_EXPORT double AskBodyThickness(tag_t body);

// The form text of a body by its type, with the distance tolerance in part
// units: the configuration value of "PLANAR_FORM", "CURVED_FORM" or
// "FORMED_FORM", or empty when the body has no form to tell.
KEELFORM_EXPORT UString AskManPrepBodyFormType(tag_t body, double tolerance);
// The form type of a plate body: 0 none, 1 flat, 2 curved, 3 formed.
KEELFORM_EXPORT int AskPlateBodyFormType(tag_t body, double tolerance);
// The form type of a profile body: 0 without moulding or base-line faces;
// 1 when its moulding faces are tangent-connected and lie flat in one plane,
// as do its base-line faces; 2 when they are tangent-connected otherwise;
// 3 when they are not (a knuckled profile).
KEELFORM_EXPORT int AskStiffenerBodyFormType(tag_t body, double tolerance);
// The form type of an insulation body, by its contact faces: 0 without
// them (or without a kernel body), else as a plate's faces are classified.
KEELFORM_EXPORT int AskInsulationBodyFormType(tag_t body, double tolerance);
// The end-cut faces of a profile body (host faces) by end: a connected group
// of them at the first end, the rest at the second, exchanged when the
// group lies at the far end of the moulding line.
KEELFORM_EXPORT void AskProfileEndCutFaces(tag_t body, std::set<tag_t>& firstEnd, std::set<tag_t>& secondEnd);

// Appends the body's six values (name, type, size, material, form,
// description) to the list.
KEELFORM_EXPORT void GetBodyManPrepAttributes(tag_t body, std::vector<UString>& values);
// Appends section number and project of a part's attribute object; nothing
// for NULL_TAG.
KEELFORM_EXPORT void AskSectionAndProject(tag_t attributeObject, std::vector<UString>& values);
// Writes the body's attributes from the list: for a planar plate also its
// plate size, length and width; for a profile its length, the end each
// end-cut face belongs to and the size and parameter of each end's cut.
// Raises the standard out-of-range error for a list without a type entry.
KEELFORM_EXPORT void AssignBodyManPrepAttributes(tag_t body, const std::vector<UString>& values);
// Writes the list to the part's attribute object under the titles the
// configuration file maps the component keys to; nothing for NULL_TAG.
KEELFORM_EXPORT void AssignPartManPrepAttributes(tag_t part, tag_t attributeObject, const std::vector<UString>& values);
// Copies a planar plate body's plate size, length and width to the part's
// attribute object; nothing for other bodies.
KEELFORM_EXPORT void AssignPlanarPlateManPrepAttributes(tag_t body, tag_t attributeObject,
                                                        const std::vector<UString>& values);

// Copies a profile body's length and end-cut data to the part's attribute
// object; nothing for other bodies.
KEELFORM_EXPORT void AssignStiffenerManPrepAttributes(tag_t body, tag_t attributeObject,
                                                      const std::vector<UString>& values);

// Prepares a whole component part with the list: every body the body search
// finds gets the list, the part's attribute object its mapped titles, and a
// single body also gives the part its plate or profile values. Raises the
// standard out-of-range error for a list without a type entry.
KEELFORM_EXPORT void AssignDesignElementManPrepAttributes(tag_t part, const std::vector<UString>& values);
// After a feature update: when the body the record builds and its part
// were prepared before, the body's values are read again and given to the
// part (its section number and project stay). Nothing for a null record, a
// record without a body or a part never prepared.
KEELFORM_EXPORT void UpdateManufacturingPreparation(FEATURE_RECORD* record);

// The material size tables dialogs offer, one entry per material: its name,
// then the sizes offered for it (each output is cleared first).
// Plates: the steel materials with the distinct thicknesses of all their
// rows; empty when there is no steel material table.
KEELFORM_EXPORT void GetPlateMaterialSizeData(std::vector<std::vector<UString>>& data);
// Insulation: name, thickness and whether the thickness may be changed, in
// table order; empty when there is no insulation material.
KEELFORM_EXPORT void GetInsulationMaterialSizeData(std::vector<std::vector<UString>>& data);
// Stiffeners: the "SIZE" of each row of the profile data spreadsheets
// registered for the ship, under the row's "MATERIAL". Raises the
// registration reader's error when the registration cannot be read.
KEELFORM_EXPORT void GetStiffenerMaterialSizeData(std::vector<std::vector<UString>>& data);

// Refreshes the manufacturing-preparation attributes of a body a feature of
// the part has made, in the order the features use: the body's values with
// the section number and project of the part's prototype, written back on
// the body and the part, then the planar-plate values and, for a stiffener,
// the profile values.
KEELFORM_EXPORT void AssignFeatureBodyManPrepAttributes(PART_part* part, tag_t body, MANPPREP_Body_type_t kind);

}  // namespace ManPrepUtils
}  // namespace Ship
}  // namespace Vemo
