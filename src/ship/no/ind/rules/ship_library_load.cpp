// Loading library parts: the sketches of a sketch-kind library become records
// of the template-library rule, those of a feature-kind library are copied
// into the part and gathered in the library's feature set.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/rules/ship_library.h"
#include "ship/no/ind/rules/ship_library_internal.h"
#include "ship/no/ind/rules/ship_library_sketch.h"
#include "ship/no/ind/rules/shipzr_child_rules.h"
#include "ship/no/ind/rules/shipzr_library_lists.h"
#include "vemo/cformat.h"
#include "vemo/commit_services.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/feature_copy.h"
#include "vemo/modeling.h"
#include "vemo/mtx.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/part.h"
#include "vemo/sketch.h"
#include "vemo/sketch_feature.h"
#include "vemo/sm.h"
#include "vemo/update.h"

using Vemo::FEATURE_RECORD;
using Vemo::PART_part;
using Vemo::UString;

namespace Vemo {
namespace Ship {
namespace Library {

// The option number is the row's index, so a row's position is part of its meaning:
// library_sketch_records_text, for one, tests for options 0 and 1 by number. A row on the sketch
// route needs a kind, because CreateLibraryRule builds the parameter names from it without a null
// test. Options 6 and 8 share the library name "WeldOnLib", but option 8 has neither stem, so the
// default load and the conversion load both return 0 for it.
const LibraryOption* AskLibraryOption(int option) {
    // Library name, route, default-key stem, conversion file stem, kind of
    // the rule's parameters; the last row serves the update load only.
    static const LibraryOption options[] = {
        {"profileLib", true, "profile", "profileLib", "Profiles"},
        {"beltLib", true, "belt", "beltLib", "Belts"},
        {"CutoutLib", false, "cutout", "CutoutLib", nullptr},
        {"EndCutLib", false, "end_cut", "EndCutLib", nullptr},
        {"supportLib", true, "support", "supportLib", "Supports"},
        {"supportCapLib", true, "support_endcap", "supportCapLib", "SupportCaps"},
        {"WeldOnLib", false, "weld_cut", "WeldOnLib", nullptr},
        {"BracketLib", false, "bracket", "BracketLib", nullptr},
        {"WeldOnLib", false, nullptr, nullptr, nullptr},
    };
    // Negative values and values past the last row give null, which the callers take as nothing to
    // do.
    return option >= 0 && option < static_cast<int>(sizeof options / sizeof *options) ? &options[option] : nullptr;
}

}  // namespace Library
}  // namespace Ship
}  // namespace Vemo

using Vemo::Ship::Library::AskLibraryOption;
using Vemo::Ship::Library::LibraryOption;

namespace {

const char kLibraryLoadSource[] = "src/ship/no/ind/ship_library";

// The work part, given back at the end of the scope however it ends.
class WorkPartScope {
public:
    // Only the part pointer is remembered, so that part has to stay loaded until the scope ends.
    WorkPartScope() : m_previous(CONTEXT_ask_work_part()) {}
    ~WorkPartScope() { CONTEXT_set_work_part_quiet(m_previous); }
    WorkPartScope(const WorkPartScope&) = delete;
    WorkPartScope& operator=(const WorkPartScope&) = delete;
    PART_part* Previous() const { return m_previous; }

private:
    PART_part* m_previous;
};

// Gives an empty text for a null part or one without a file name, so it can be used directly in
// log messages.
UString DisplayName(const PART_part* part) {
    const char* file = part ? PART_ask_filename_of_part(part) : nullptr;
    return file ? PART_name_for_display(file, 1) : UString("");
}

// "_EU" for inch parts, "_MU" otherwise.
const char* UnitSuffix() { return PART_ask_units(CONTEXT_ask_work_part()) == PART_UNITS_ENGLISH ? "_EU" : "_MU"; }

// The sketch features of the part in history order.
std::vector<FEATURE_RECORD*> SketchFeatures(PART_part* part) {
    std::vector<FEATURE_RECORD*> out;
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part)))
        if (SKET_is_a_sketch_frec(r)) out.push_back(r);
    return out;
}

// Reference curves are left out here, so they neither become items of a record nor take part in
// the search for base and molding line.
std::vector<tag_t> NonReferenceMembers(tag_t sketch) {
    std::vector<tag_t> out;
    for (tag_t m : SKETCH_ask_geometry(sketch))
        if (!SKETCH_is_reference(m)) out.push_back(m);
    return out;
}

// The feature of that name in the work part, or null.
FEATURE_RECORD* FeatureOfName(const UString& name) {
    PART_part* work = CONTEXT_ask_work_part();
    // An empty name finds nothing, so an unnamed feature is not taken for a match.
    if (!work || name.str().empty()) return nullptr;
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(work)))
        if (FREC_ask_name(r).str() == name.str()) return r;
    return nullptr;
}

// The parts that take a library under assembly options 1 and 2: the part of
// every loaded, fully loaded part occurrence under the root of the work
// part's assembly, each once; the work part alone without an assembly.
std::vector<PART_part*> AssemblyParts() {
    std::vector<PART_part*> parts;
    PART_part* work = CONTEXT_ask_work_part();
    // Without a work part or a work occurrence the list is empty and the caller's loop loads
    // nothing.
    if (!work || !CONTEXT_ask_work_occ()) return parts;
    PART_part* root = CONTEXT_ask_user_root_part_p();
    tag_t rootOcc = root ? ASSY_ask_root_part_occ(root) : NULL_TAG;
    if (!rootOcc) return {work};
    // The tree is walked level by level from the root. With a root A whose children are B, B and C
    // the result is A, B, C.
    std::vector<tag_t> pending{rootOcc};
    while (!pending.empty()) {
        tag_t occ = pending.front();
        pending.erase(pending.begin());
        PART_part* part = OCC_ask_part_of_part_occ(occ);
        // A part can occur many times in the assembly but must take the library once, hence the
        // search in the list. A part that is skipped here still has its children queued below.
        if (part && PART_is_fully_loaded(part) && std::find(parts.begin(), parts.end(), part) == parts.end())
            parts.push_back(part);
        std::vector<tag_t> children = ASSY_ask_part_occ_children(occ);
        pending.insert(pending.end(), children.begin(), children.end());
    }
    return parts;
}

double Dist(const double a[3], const double b[3]) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// Unit direction of a sketch member at its start (`atEnd` false) or end, in
// sketch coordinates; false for a member whose direction is not known here.
bool DirectionAt(tag_t curve, bool atEnd, double dir[3]) {
    // Arcs and ellipses lie in the sketch plane, so z stays 0 for them; a line sets all three
    // components itself. The direction runs from start to end at both ends of the curve, so at the
    // end it points onward and not back.
    dir[2] = 0;
    switch (SKETCH_ask_curve_kind(curve)) {
        case SKETCH_CURVE_LINE: {
            double s[3], e[3];
            SKETCH_ask_line(curve, s, e);
            const double l = Dist(s, e);
            // A line without length has no direction, and the division below would fail on it.
            if (l <= 0) return false;
            for (int i = 0; i < 3; ++i) dir[i] = (e[i] - s[i]) / l;
            return true;
        }
        case SKETCH_CURVE_ARC: {
            double c[3], r = 0, a0 = 0, a1 = 0;
            SKETCH_ask_arc(curve, c, &r, &a0, &a1);
            const double a = atEnd ? a1 : a0;
            // The derivative of (cos a, sin a), which already has length 1. An arc starting at
            // angle 0 leaves in direction (0, 1).
            dir[0] = -std::sin(a);
            dir[1] = std::cos(a);
            return true;
        }
        case SKETCH_CURVE_ELLIPSE: {
            double c[3], ra = 0, rb = 0, rot = 0, a0 = 0, a1 = 0;
            SKETCH_ask_ellipse(curve, c, &ra, &rb, &rot, &a0, &a1);
            const double a = atEnd ? a1 : a0;
            // The tangent in the ellipse's own axes, then scaled to length 1 and turned by the
            // rotation into sketch axes. With radii 2 and 1 and an angle of 90 degrees it is (-2,
            // 0), scaled to (-1, 0); a rotation of 90 degrees turns that into (0, -1).
            const double u = -ra * std::sin(a), v = rb * std::cos(a);
            const double l = std::hypot(u, v);
            if (l <= 0) return false;
            dir[0] = (u * std::cos(rot) - v * std::sin(rot)) / l;
            dir[1] = (u * std::sin(rot) + v * std::cos(rot)) / l;
            return true;
        }
        default:
            return false;
    }
}

// The format must hold exactly one %s, which takes the sketch name. The names are gathered with ";
// " between them, so "A_1" followed by "B_2" becomes "A_1; B_2".
void LogRejected(const char* format, const UString& name, UString& invalid) {
    ERROR_lprintf(format, name.utf8_str());
    invalid = invalid.str().empty() ? name : UString(invalid.str() + "; " + name.str());
}

}  // namespace

// Roles already set on the curves win: when both are found nothing is written. Otherwise the base
// line is a curve with an end at the origin that runs along xDir there, and the molding line is
// another curve that touches the origin. Both attributes are written together once such a pair is
// found; a false result has written nothing.
bool library_assign_base_and_molding_lines(const std::vector<tag_t>& curves, const double origin[3],
                                           const double xDir[3]) {
    bool mould = false, base = false;
    for (tag_t c : curves) {
        UString role;
        if (!Vemo::Ship::SHIP_UTILS_GetAttributeValue(c, "MK_TYPE", &role)) continue;
        std::string upper = role.str();
        // The role is compared without regard to case. The cast to unsigned char is needed because
        // toupper is undefined for negative char values.
        for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        mould = mould || upper == "MOLDINGLINE";
        base = base || upper == "BASELINE";
    }
    // One role alone is not enough; the search below then sets both.
    if (mould && base) return true;
    const double tol = MODL_ask_distance_tolerance();
    auto atOrigin = [&](tag_t c, double* s, double* e) {
        SKETCH_ask_curve_ends(c, s, e);
        return Dist(s, origin) <= tol || Dist(e, origin) <= tol;
    };
    const std::size_t n = curves.size();
    for (std::size_t i = 0; i < n; ++i) {
        double ends[2][3];
        SKETCH_ask_curve_ends(curves[i], ends[0], ends[1]);
        // Both ends are tried, k = 0 for the start and k = 1 for the end, since either may lie at
        // the origin and a curve's direction can differ between them.
        for (int k = 0; k < 2; ++k) {
            double d[3];
            if (Dist(ends[k], origin) > tol || !DirectionAt(curves[i], k == 1, d)) continue;
            // The cross product of two unit vectors has the sine of their angle as its length, so
            // it vanishes for the same and for the opposite direction. With xDir (1,0,0), a
            // direction (-1,0,0) gives length 0 and passes, while (0,1,0) gives (0,0,-1) with
            // length 1 and is passed over. The fixed limit assumes that xDir has length 1.
            const double cross[3] = {d[1] * xDir[2] - d[2] * xDir[1], d[2] * xDir[0] - d[0] * xDir[2],
                                     d[0] * xDir[1] - d[1] * xDir[0]};
            if (std::sqrt(cross[0] * cross[0] + cross[1] * cross[1] + cross[2] * cross[2]) > 1e-10) continue;
            // Starting at 1 leaves out the curve itself, and the modulo wraps round the list: with
            // n = 4 and i = 2 the order is 3, 0, 1. The curve that follows the base line in the
            // list is therefore preferred.
            for (std::size_t j = 1; j < n; ++j) {
                tag_t other = curves[(i + j) % n];
                double s[3], e[3];
                if (!atOrigin(other, s, e)) continue;
                Vemo::Ship::SHIP_UTILS_SetAttributeValue(other, "MK_TYPE", "MOLDINGLINE");
                Vemo::Ship::SHIP_UTILS_SetAttributeValue(curves[i], "MK_TYPE", "BASELINE");
                return true;
            }
        }
    }
    return false;
}

// On the feature route a library counts as loaded when the work part has a feature with the name
// of the library's feature set. The answer depends on the current work part, so callers that visit
// several parts switch the work part first.
bool library_is_loaded(bool sketchRoute, const char* library) {
    if (sketchRoute) return SHIPZR_is_library_loaded(library);
    return FeatureOfName(SHIP_LIBRARY_feature_set_name(library)) != nullptr;
}

namespace {

// Creates the template-library rule with the kind's two parameters in the
// work part.
void CreateLibraryRule(const LibraryOption& option, const std::string& list) {
    // For the kind "Profiles" the parameters are "newProfiles", which gets the record list, and
    // "newProfiles?", which gets "true". The strings are named locals because the pointer arrays
    // below refer to their text until the call returns.
    const std::string names[2] = {std::string("new") + option.kind, std::string("new") + option.kind + "?"};
    char* n[2] = {const_cast<char*>(names[0].c_str()), const_cast<char*>(names[1].c_str())};
    char* v[2] = {const_cast<char*>(list.c_str()), const_cast<char*>("true")};
    char* made = nullptr;
    const int code = SHIPZR_create_zr_child_rule(OM_ask_object_tag(CONTEXT_ask_work_part()), "root:",
                                                 "orvo_ship_template_lib", "orvo_ship_template_lib", 2, n, v, &made);
    // Freed before the code is examined, so that raising an error does not skip it.
    SM_free(made);
    if (code) ERROR_raise(__FILE__, __LINE__, code, nullptr);
}

}  // namespace

// Each sketch passes three checks in turn: a valid section, a usable name, and the roles where
// they are needed. The first one that fails is logged and puts the name in the rejected list, and
// the loop goes on with the next sketch. Both output pointers are written without a test and must
// not be null.
std::string library_sketch_records_text(PART_part* libPart, int option, int* recordCount, UString* invalidList) {
    std::string list = "{";
    UString invalid;
    int count = 0;
    {
        // The inner block ends this scope before the results are handed over, so the caller's work
        // part is current again on return, and also when an error leaves the loop.
        WorkPartScope scope;
        CONTEXT_set_work_part_quiet(libPart);
        for (FEATURE_RECORD* record : SketchFeatures(libPart)) {
            const tag_t feature = OM_ask_object_tag(record);
            const tag_t sketch = SKETCH_ask_sketch_of_feature(feature);
            // Only the profile and belt options need a base and a molding line; a name with a
            // second underscore can lift this further down.
            bool rolesRequired = option == 0 || option == 1;
            const UString name = OBJ_ask_name(sketch);
            std::string id = name.str();
            const bool valid = SHIP_LIBRARY_validate_sketch(sketch, true, false);
            bool hasSize = false, hasPartId = false, nameValid = false;
            double size = 0;
            UString text, partId;
            if (valid) {
                // The flag is kept apart from the value so that a size of 0 is still passed on,
                // while a missing attribute reaches RecordText as null.
                if (Vemo::Ship::SHIP_UTILS_GetAttributeValue(feature, "MK_SIZE", &text)) {
                    hasSize = true;
                    size = Vemo::StrtodC(text.str().c_str(), nullptr);
                }
                hasPartId = Vemo::Ship::SHIP_UTILS_GetAttributeValue(feature, "MK_PART_ID", &partId);
                // The attribute, when present, replaces the sketch name as the record's id and is
                // then the text checked for "<type>_<size>". The log messages still use the sketch
                // name.
                if (Vemo::Ship::SHIP_UTILS_GetAttributeValue(feature, "RAREVIRE_PROFILE_ID", &text)) id = text.str();
                // "<type>_<size>"; a size that holds an underscore of its own
                // names a section whose roles are not needed.
                const std::size_t at = id.find('_');
                // "HP_200" passes with the underscore at 2; "HP" has none and "_200" has an empty
                // type, so both are rejected.
                nameValid = at != std::string::npos && at != 0;
                if (nameValid) {
                    const std::size_t again = id.find('_', at + 1);
                    // In "L_200_10" the underscores are at 1 and 5, so no roles are needed. In
                    // "L__200" they are at 1 and 2, with nothing between them, and the requirement
                    // stays as it was.
                    if (again != std::string::npos && again != at + 1) rolesRequired = false;
                }
            }
            // Members stay in sketch coordinates here, so the sketch frame's
            // inverse leaves them as they are: the origin is 0 and x is (1,0,0).
            std::vector<tag_t> members;
            if (valid && nameValid) members = NonReferenceMembers(sketch);
            const double origin[3] = {0, 0, 0}, xDir[3] = {1, 0, 0};
            if (!valid) {
                LogRejected("Sketch %s cannot be loaded - the sketch section is not valid \n", name, invalid);
                continue;
            }
            if (!nameValid) {
                LogRejected("Sketch %s cannot be loaded - the sketch name is not valid \n", name, invalid);
                continue;
            }
            // This call may write role attributes onto the curves of the library part. It comes
            // before the items are built from the same curves, and it is not made at all when no
            // roles are needed.
            if (rolesRequired && !library_assign_base_and_molding_lines(members, origin, xDir)) {
                LogRejected("Sketch %s cannot be loaded - the sketch attributes are not set \n", name, invalid);
                continue;
            }
            std::vector<std::string> items;
            for (tag_t m : members) {
                if (!OBJ_is_alive(m)) continue;
                std::string item = Vemo::Ship::Library::CurveItem(m, true);
                // A curve that gives an empty item is left out, as an empty entry would upset the
                // list syntax.
                if (!item.empty()) items.push_back(item);
            }
            // The count goes up only after a record is added, so a comma stands between records
            // and not before the first, even when earlier sketches were rejected. Without a valid
            // sketch the text is "{}".
            if (count) list += ",";
            list += Vemo::Ship::Library::RecordText(id, items, hasSize ? &size : nullptr,
                                                    hasPartId ? partId.utf8_str() : nullptr);
            ++count;
        }
    }
    list += "}";
    *recordCount = count;
    *invalidList = invalid;
    return list;
}

// The records are turned into text once, and that same text goes into each target part. The result
// is the number of records in the text, not the number of parts that took it. An option without a
// row, a feature-route option or a null part gives 0 and leaves invalidList as it was.
int library_write_sketch_records(PART_part* libPart, int option, int assemblyOption, UString* invalidList) {
    const LibraryOption* lib = AskLibraryOption(option);
    if (!lib || !lib->sketchRoute || !libPart) return 0;
    int count = 0;
    UString invalid;
    const std::string list = library_sketch_records_text(libPart, option, &count, &invalid);
    PART_part* work = CONTEXT_ask_work_part();
    if (assemblyOption == 0) {
        // The text holds plain numbers in the library part's units and nothing here converts them,
        // so a part with other units is refused with a message.
        if (PART_ask_units(work) == PART_ask_units(libPart))
            CreateLibraryRule(*lib, list);
        else
            ERROR_lprintf("Mixed unit error - failed to load sketch library part %s in %s\n",
                          DisplayName(libPart).utf8_str(), DisplayName(work).utf8_str());
    } else {
        WorkPartScope scope;
        for (PART_part* part : AssemblyParts()) {
            // The target must be the work part before the rule is made, because CreateLibraryRule
            // asks for the work part itself.
            CONTEXT_set_work_part_quiet(part);
            // Assembly option 2 refreshes only parts that already have the library; the other
            // nonzero options load it into all the listed parts.
            if (assemblyOption == 2 && !library_is_loaded(true, lib->library)) continue;
            if (PART_ask_units(part) != PART_ask_units(libPart)) {
                ERROR_lprintf("Mixed unit error - failed to load sketch library %s in %s\n", lib->library,
                              DisplayName(part).utf8_str());
                // A part with other units is passed over, and the remaining parts still get the
                // library.
                continue;
            }
            CreateLibraryRule(*lib, list);
        }
    }
    if (invalidList) *invalidList = invalid;
    return count;
}

// Copies into the current work part the library sketches that its feature set does not hold yet,
// then adds them to the set or creates it. The caller has to make the target the work part and
// keep the library part open meanwhile.
void library_copy_feature_sketches(PART_part* libPart, const char* library) {
    PART_part* work = CONTEXT_ask_work_part();
    if (!work || !libPart) return;
    if (PART_ask_units(work) != PART_ask_units(libPart)) {
        ERROR_lprintf("Mixed unit error - failed to load sketch library part %s in %s\n",
                      DisplayName(libPart).utf8_str(), DisplayName(work).utf8_str());
        return;
    }
    const UString setName = SHIP_LIBRARY_feature_set_name(library);
    FEATURE_RECORD* set = FeatureOfName(setName);
    std::vector<UString> present;
    // The names of sketches copied earlier are read from the "SKETCH_NAME" attribute on the set's
    // members, not from the copies' own names. Members that are not sketches or lack the attribute
    // are ignored.
    if (set && FSET_frec_is_a_group(set))
        for (FEATURE_RECORD* member : FSET_ask_group_members(set)) {
            UString copied;
            const tag_t memberSketch = SKETCH_ask_sketch_of_feature(OM_ask_object_tag(member));
            if (memberSketch && Vemo::Ship::SHIP_UTILS_GetAttributeValue(OM_ask_object_tag(member), "SKETCH_NAME", &copied))
                present.push_back(copied);
        }
    std::vector<FEATURE_RECORD*> copies;
    Vemo::MTX4_s identity;
    // With the identity matrix the copies keep the coordinates they have in the library part.
    MTX4_identity(identity.m);
    for (FEATURE_RECORD* record : SketchFeatures(libPart)) {
        const tag_t feature = OM_ask_object_tag(record);
        const tag_t sketch = SKETCH_ask_sketch_of_feature(feature);
        const UString name = OBJ_ask_name(sketch);
        bool skip = false;
        // The names must match exactly. A sketch that is already present is not copied again, even
        // if it has since changed in the library part.
        for (const UString& p : present) skip = skip || p.str() == name.str();
        if (skip) continue;
        if (!SKETCH_has_internal_datums(feature)) {
            try {
                SKETCH_make_datums_internal(feature);
            } catch (Vemo::Error::Exception& e) {
                // Datums that other features use end the whole load: the error is thrown on to the
                // loading function. Any other error is acknowledged, and the copy is still tried.
                if (e.askCode() == SKETCH_ERR_DATUMS_IN_USE) {
                    ERROR_lprintf("Sketch %s datums are used by other features %s", name.utf8_str(),
                                  "datums are used by other features");
                    throw;
                }
                if (e.askCode() == SKETCH_ERR_NO_DATUMS) ERROR_lprintf("%s\n", e.askText().c_str());
                e.Acknowledge();
            }
        }
        // Outside parents stand for themselves in the copy; a displayed
        // entity brings the object it implies along.
        CMCP_tag_map map;
        for (tag_t p : CMCP_ask_ext_parents_of_frecs({record}, CMCP_EXT_PARENTS_NAMED | CMCP_EXT_PARENTS_BODIES)) {
            map[p] = p;
            CMCP_add_imply_object_to_map(p, p, &map);
        }
        std::vector<FEATURE_RECORD*> made;
        const int code = FREC_copy_features_to_part({record}, identity, map, PART_ask_cm_part_of_part_p(work), &made);
        // A failed copy raises nothing; the sketch is simply missing from the set. One feature
        // goes into each call, so the first one made is taken as its copy.
        if (code == 0 && !made.empty()) {
            // The next load compares this attribute to see that the sketch is already there.
            Vemo::Ship::SHIP_UTILS_SetAttributeValue(OM_ask_object_tag(made.front()), "SKETCH_NAME", name);
            copies.push_back(made.front());
        }
        SKETCH_make_datums_external(feature);
    }
    for (FEATURE_RECORD* copy : copies) {
        const tag_t sketch = SKETCH_ask_sketch_of_feature(OM_ask_object_tag(copy));
        PART_set_layer(sketch, SHIP_LIBRARY_LAYER);
        // All the geometry moves to the library layer, reference curves included, unlike the
        // filtered list used for the records.
        for (tag_t m : SKETCH_ask_geometry(sketch)) PART_set_layer(m, SHIP_LIBRARY_LAYER);
    }
    // With nothing copied, an existing set is left untouched and no empty set is created.
    if (copies.empty()) return;
    SHIP_LIBRARY_hide_sketch_expressions(static_cast<int>(copies.size()), copies.data());
    if (set && FSET_frec_is_a_group(set)) {
        // The copies are newer than the set, so they are moved ahead of it in the history before
        // they become its members. The set is then filled with its old members followed by the
        // copies.
        FREC_reorder_before(set, copies);
        std::vector<FEATURE_RECORD*> members = FSET_ask_group_members(set);
        members.insert(members.end(), copies.begin(), copies.end());
        FSET_populate_feature(set, members.data(), static_cast<int>(members.size()), 0, nullptr);
    } else {
        // A new set gets the name that FeatureOfName looks for in the next load and in
        // library_is_loaded, so the two must keep using the same naming function.
        set = FSET_create_group(PART_ask_cm_part_of_part_p(work), setName.utf8_str(), static_cast<int>(copies.size()),
                                copies.data());
        Vemo::Ship::SHIP_UTILS_SetAttributeValue(OM_ask_object_tag(set), "ShipLibrary", "ShipLibrary");
        UPDATE_log_object_created(OM_ask_object_tag(set));
    }
    UPDATE_do_update();
}

namespace {

// Opens the library part (or takes the loaded one), runs `route` on it and
// closes it again when it was opened here; then the model is updated.
template <typename Route>
void WithLibraryPart(const char* path, Route route) {
    // A null path or a file that is not a part is passed over without a message, and the caller's
    // count stays 0.
    if (!path || !PART_is_part_file_type(path)) return;
    PART_part* part = PART_is_exact_part_loaded(path);
    bool opened = false;
    if (part) {
        // A part that is already in the session may be only partly loaded, while the route goes
        // through all its features.
        if (!PART_is_fully_loaded(part)) {
            PART_load_status_s status;
            PART_ensure_parts_fully_loaded(1, &part, &status);
            PART_free_load_status(&status);
        }
    } else {
        char* expanded = ENV_expand_variables(path);
        if (!expanded) return;
        // The path as given was not found, so the loaded parts are searched again under the
        // expanded name; a conversion path starts with "$RAREVIRE_DIR" and needs this step.
        part = PART_is_exact_part_loaded(expanded);
        if (!part) {
            PART_load_status_s status;
            part = PART_open_quiet(expanded, &status);
            PART_free_load_status(&status);
            // Set only when this call opened the file, so a part that was already loaded stays
            // loaded afterwards.
            opened = part != nullptr;
        }
        SM_free(expanded);
    }
    if (!part) return;
    // Closing in a destructor also covers a route that ends with an exception.
    struct Closer {
        PART_part* part;
        bool opened;
        ~Closer() {
            if (opened) PART_close(part);
        }
    } closer{part, opened};
    route(part);
    (void)closer;
    // The update runs while the library part is still open, since the closer acts at the end of
    // the function. An exception from the route skips it.
    UPDATE_do_update();
}

// Errors stop here: the loading functions report them with their own line and return normally, so
// their callers see no exception.
void Report(Vemo::Error::Exception& e, int line) {
    e.SetLocation(kLibraryLoadSource, line);
    ERROR_report(e);
}

}  // namespace

// The count is stored as soon as the records are written. An error before that leaves 0, while an
// error in the update that follows still returns the count.
int library_load_sketch_part(const char* path, int option, int assemblyOption, UString* invalidList) {
    int count = 0;
    try {
        WithLibraryPart(path, [&](PART_part* part) {
            count = library_write_sketch_records(part, option, assemblyOption, invalidList);
        });
    } catch (Vemo::Error::Exception& e) {
        Report(e, __LINE__);
    }
    return count;
}

void library_load_feature_part(const char* path, const char* library, int assemblyOption) {
    try {
        WithLibraryPart(path, [&](PART_part* part) {
            if (assemblyOption == 0) {
                library_copy_feature_sketches(part, library);
                return;
            }
            // The scope lies inside the route, so the user's work part is back before the library
            // part is closed.
            WorkPartScope scope;
            for (PART_part* target : AssemblyParts()) {
                CONTEXT_set_work_part_quiet(target);
                // The target is already the work part at this point, which the search for its
                // feature set relies on.
                if (assemblyOption == 2 && !library_is_loaded(false, library)) continue;
                library_copy_feature_sketches(part, library);
            }
        });
    } catch (Vemo::Error::Exception& e) {
        Report(e, __LINE__);
    }
}

namespace {

// Loads the file of a library option on its route in the work part.
int LoadLibraryFile(const LibraryOption& lib, int option, const char* path) {
    // The assembly option is 0, so only the work part is loaded. The feature route has no count to
    // give and returns 0 even when sketches were copied.
    if (lib.sketchRoute) return library_load_sketch_part(path, option, 0, nullptr);
    library_load_feature_part(path, lib.library, 0);
    return 0;
}

}  // namespace

int SHIP_LIBRARY_get_default_part_sketches(int option) {
    const LibraryOption* lib = AskLibraryOption(option);
    if (!lib || !lib->keyStem) return 0;
    int count = 0;
    try {
        // A profile library in a metric part gives
        // "PMAN_Steel_Features_Libraries_part_profile_MU_WIN". The stem becomes part of the format
        // string, so it must not contain a percent sign. The key is formed before the template
        // scope begins, so the units are those of the work part on entry.
        const std::string key =
            Vemo::FormatC((std::string("PMAN_Steel_Features_Libraries_part_") + lib->keyStem + "%s%s").c_str(),
                          UnitSuffix(), "_WIN");
        Vemo::Ship::Library::TemplateScope scope;
        // A library that is already there is not loaded twice; the scope gives the previous
        // occurrence back on this return too.
        if (library_is_loaded(lib->sketchRoute, lib->library)) return 0;
        char* path = PMAN_ask_string(key.c_str());
        // The text is copied and the original freed before the load, which may take a while or
        // fail; a null value becomes an empty string and loads nothing.
        const std::string file = path ? path : "";
        SM_free(path);
        if (!file.empty()) count = LoadLibraryFile(*lib, option, file.c_str());
    } catch (Vemo::Error::Exception& e) {
        Report(e, __LINE__);
    }
    return count;
}

// The belt option in a metric part gives "$RAREVIRE_DIR/data/ConvertbeltLib_mm.prt". The variable
// is left in place for WithLibraryPart to expand.
std::string Vemo::Ship::Library::ConversionPartPath(int option) {
    const LibraryOption* lib = AskLibraryOption(option);
    if (!lib || !lib->conversionStem) return "";
    const char* units = PART_ask_units(CONTEXT_ask_work_part()) == PART_UNITS_ENGLISH ? "_inch" : "_mm";
    return Vemo::FormatC("$RAREVIRE_DIR%sdata%sConvert%s%s.prt", "/", "/", lib->conversionStem, units);
}

// Loads into the current work part, without the template scope and without asking whether the
// library is already loaded.
int SHIP_LIBRARY_get_75_conversion_part_sketches(int option) {
    const LibraryOption* lib = AskLibraryOption(option);
    if (!lib || !lib->conversionStem) return 0;
    int count = 0;
    try {
        count = LoadLibraryFile(*lib, option, Vemo::Ship::Library::ConversionPartPath(option).c_str());
    } catch (Vemo::Error::Exception& e) {
        Report(e, __LINE__);
    }
    return count;
}

// The rejected names are filled in on the sketch route only; on the feature route, or for an
// unknown option, invalidList keeps what the caller put in it.
void SHIP_LIBRARY_update_part_sketches(const char* path, int option, int assemblyOption, UString& invalidList) {
    const LibraryOption* lib = AskLibraryOption(option);
    if (!lib) return;
    if (lib->sketchRoute)
        library_load_sketch_part(path, option, assemblyOption, &invalidList);
    else
        library_load_feature_part(path, lib->library, assemblyOption);
}
