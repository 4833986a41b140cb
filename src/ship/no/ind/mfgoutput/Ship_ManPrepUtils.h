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

// Refreshes the manufacturing-preparation attributes of a body a feature of
// the part has made, in the order the features use: the body's values with
// the section number and project of the part's prototype, written back on
// the body and the part, then the planar-plate values and, for a stiffener,
// the profile values.
KEELFORM_EXPORT void AssignFeatureBodyManPrepAttributes(PART_part* part, tag_t body, MANPPREP_Body_type_t kind);

}  // namespace ManPrepUtils
}  // namespace Ship
}  // namespace Vemo
