// Manufacturing-preparation attributes of steel bodies and of the component
// parts that hold them: name, type, size, material, form, description,
// section number and project, and the plate size, length and width of
// planar plates. The features call these functions each time they have
// made their body; downstream manufacturing output reads the attributes.
//
// The title lists, their order and the mapping of the component keys
// through the manufacturing configuration file are fixed here.
#pragma once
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

// Appends the body's six values (name, type, size, material, form,
// description) to the list.
KEELFORM_EXPORT void GetBodyManPrepAttributes(tag_t body, std::vector<UString>& values);
// Appends section number and project of a part's attribute object; nothing
// for NULL_TAG.
KEELFORM_EXPORT void AskSectionAndProject(tag_t attributeObject, std::vector<UString>& values);
// Writes the body's attributes from the list (and, for a planar plate, its
// plate size, length and width). Raises the standard out-of-range error for
// a list without a type entry.
KEELFORM_EXPORT void AssignBodyManPrepAttributes(tag_t body, const std::vector<UString>& values);
// Writes the list to the part's attribute object under the titles the
// configuration file maps the component keys to; nothing for NULL_TAG.
KEELFORM_EXPORT void AssignPartManPrepAttributes(tag_t part, tag_t attributeObject, const std::vector<UString>& values);
// Copies a planar plate body's plate size, length and width to the part's
// attribute object; nothing for other bodies.
KEELFORM_EXPORT void AssignPlanarPlateManPrepAttributes(tag_t body, tag_t attributeObject,
                                                        const std::vector<UString>& values);

}  // namespace ManPrepUtils
}  // namespace Ship
}  // namespace Vemo
