// Attributes of the profile cutout maker: the host user attributes of bodies
// and faces (read, copied, removed, synchronised with a linked body's
// source), the moulding-line test of plates, and the temporary kernel
// attribute that tells every edge and face of a cutout tool where it came from.
#include <algorithm>
#include <cstdio>

#include "ship/no/ind/core/ship_cpd_utils.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "ship/no/ind/endcuts/Ship_EndCutAttr.h"
#include "ship/no/ind/endcuts/Ship_ProfileCutoutMaker.h"
#include "vemo/attr.h"
#include "vemo/body_topology.h"
#include "vemo/commit_services.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/kernel_attrib.h"
#include "vemo/modeling.h"
#include "vemo/sm.h"

using namespace Vemo;
using Vemo::Ship::ProfileCutoutMaker;
namespace K = Vemo::Ship::Kernel;

namespace {

// Reads and writes two kinds of attribute: host user attributes, reached through the prototype of
// the object passed in, and a four-slot integer attribute hung on kernel entities. Copying clears
// the target before writing to it, and synchronising repeats that copy for a linked body and then
// for its faces, paired by position. The plate test builds on the search for faces by "MK_TYPE"
// value and adds a parallelism check. The temporary attribute is created by the first write to an
// entity, updated one slot at a time, and finally stripped from a body's faces and edges by its
// title.
const char* const kTempTitle = "RAREVIRE/PROFILE_CUTOUT_TEMP_ATTR";
// Bounds the index checks and sizes the slot arrays, so it has to grow with the slot enum.
constexpr int kProfileCutoutAttrSlots = 4;

// The value of a user attribute as text, numbers in the C locale's form.
UString ValueText(const Attr::Value& value) {
    // Fifteen significant digits keep a real such as 0.1 as "0.1", without the binary rounding
    // digits that a longer form would show.
    char buffer[64];
    switch (value.GetType()) {
        case Attr::TYPE_INTEGER:
            std::snprintf(buffer, sizeof buffer, "%d", value.GetInteger());
            return UString(buffer);
        case Attr::TYPE_REAL:
            std::snprintf(buffer, sizeof buffer, "%.15g", value.GetReal());
            return UString(buffer);
        case Attr::TYPE_BOOLEAN:
            return UString(value.GetLogical() ? "true" : "false");
        default:
            return value.GetString();
    }
}

}  // namespace

namespace Vemo {
namespace Ship {

tag_t SHIP_PROFILE_CUTOUT_ask_temp_attdef() { return SHIP_ENDCUT_ATTR_ask_temp_attdef(kTempTitle); }

// Both wrappers pass the same title, so writing, reading and deleting all work on one definition.
tag_t SHIP_PROFILE_CUTOUT_ask_temp_attribute(tag_t entity, bool create) {
    return SHIP_ENDCUT_ATTR_ask_temp_attribute(entity, kTempTitle, create);
}

}  // namespace Ship
}  // namespace Vemo

// The three lists run in parallel: entry i of each belongs to the same attribute. They are cleared
// only after the null check, so a null object leaves the caller's lists as they were.
bool ProfileCutoutMaker::GetEntityAttributes(tag_t object, std::vector<UString>& categories,
                                             std::vector<UString>& titles, std::vector<UString>& values) {
    if (!object) return false;
    categories.clear();
    titles.clear();
    values.clear();
    for (const Attr::UserAttribute& a : Attr::GetUserAttributes(K::Prototype(object))) {
        categories.push_back(a.category);
        titles.push_back(a.title);
        values.push_back(ValueText(a.value));
    }
    return true;
}

bool ProfileCutoutMaker::RemoveAttributes(tag_t object) {
    if (!object) return false;
    tag_t own = K::Prototype(object);
    for (const Attr::UserAttribute& a : Attr::GetUserAttributes(own))
        Attr::DeleteUserAttribute(own, a.title.utf8_str(), a.value.GetType());
    return true;
}

// The target is emptied first, so attributes it had but the source lacks do not survive the copy.
bool ProfileCutoutMaker::CopyAttributes(tag_t source, tag_t target) {
    if (!source || !target) return false;
    RemoveAttributes(target);
    tag_t from = K::Prototype(source), to = K::Prototype(target);
    for (const Attr::UserAttribute& a : Attr::GetUserAttributes(from))
        Attr::SetUserAttribute(to, a.category.utf8_str(), a.title.utf8_str(), a.value);
    return true;
}

// Works only in collaborative mode and for a body that has a linked source; otherwise it returns
// false with nothing changed.
bool ProfileCutoutMaker::SynchronizeZanAttributes(tag_t body) {
    if (!body) return false;
    CPD::ICPDUtils* cpd = Vemo::Ship::CpdUtils(__FILE__);
    if (!cpd || !cpd->IsCollaborativeModeActive()) return false;
    tag_t source = cpd->AskLinkedSource(body);
    if (!source) return false;
    source = K::Prototype(source);
    CopyAttributes(source, body);
    std::vector<tag_t> sourceFaces, bodyFaces;
    GetBodyFaces(source, sourceFaces);
    GetBodyFaces(K::Prototype(body), bodyFaces);
    // Faces are matched by index alone, so differing counts rule out any pairing. With 6 source
    // faces against 7, no face is touched, but the body's own attributes have been copied by then
    // although the result is false.
    if (sourceFaces.size() != bodyFaces.size()) return false;
    for (std::size_t i = 0; i < sourceFaces.size(); ++i) CopyAttributes(sourceFaces[i], bodyFaces[i]);
    return true;
}

// Fills one entry per requested value, in the order asked, with a null tag where no face carries
// it. Callers can therefore use faces[0] for the first value once the result is true. A body that
// is not solid leaves the list empty, which fails for any non-empty request.
bool ProfileCutoutMaker::IsBodyHasFacesWithAttributes(tag_t body, const std::vector<UString>& values,
                                                      std::vector<tag_t>& faces) {
    if (!body) return false;
    faces.clear();
    tag_t own = K::Prototype(body);
    if (IsSolidBody(own)) {
        std::vector<tag_t> bodyFaces = BODY_ask_faces(own);
        for (const UString& value : values) {
            tag_t found = NULL_TAG;
            for (tag_t face : bodyFaces)
                if (SHIP_UTILS_HasAttributeValue(face, "MK_TYPE", value.utf8_str(), false)) {
                    // The first face with the value wins; later ones of the same type are not
                    // reported.
                    found = face;
                    break;
                }
            faces.push_back(found);
        }
    }
    return faces.size() == values.size() && std::find(faces.begin(), faces.end(), NULL_TAG) == faces.end();
}

bool ProfileCutoutMaker::IsOrvo8SteelFeature(unsigned int body, double tolerance, tag_t* face1, tag_t* face2,
                                             double* distance) {
    std::vector<tag_t> faces;
    if (!IsBodyHasFacesWithAttributes(body, {UString("MOLDINGLINE"), UString("OPPOSINGMOLDINGLINE")}, faces))
        return false;
    if (face1) *face1 = faces[0];
    if (face2) *face2 = faces[1];
    // Parallelism is tested only when all three outputs are wanted; otherwise the two face types
    // alone decide. The face outputs are already written when this test fails, so they mean
    // nothing after a false result.
    if (face1 && face2 && distance) {
        double d = 0.0;
        // The faces are host tags here, while the parallel test takes kernel faces and a kernel
        // tolerance, so both are converted. The distance comes back in kernel units and is passed
        // on unconverted.
        if (!IsTwoFacesAreParallel(K::Of(faces[0]), K::Of(faces[1]), tolerance * Ship::Units::PartToKernel(), &d))
            return false;
        *distance = d;
    }
    return true;
}

bool ProfileCutoutMaker::IsOrvo8SteelFeature(int body, double tolerance, tag_t* face1, tag_t* face2,
                                             double* distance) {
    tag_t k = static_cast<tag_t>(body);
    if (!k) return false;
    tag_t host = K::HostOf(k);
    if (!host) return false;
    // The cast to unsigned selects the host overload; a plain int would call this one again. The
    // tolerance goes to part units because that overload scales it back to kernel units.
    return IsOrvo8SteelFeature(static_cast<unsigned int>(host), tolerance * Ship::Units::KernelToPart(), face1,
                               face2, distance);
}

void ProfileCutoutMaker::AddTempQGAttribute(tag_t entity, PROFILE_CUTOUT_TEMP_indexType_e_t index, int value) {
    if (!entity || index < 0 || index >= kProfileCutoutAttrSlots) return;
    // Raises MODL_ERR_NO_ATTRIBUTE also for an entity the definition does not own.
    const tag_t attrib = SHIP_PROFILE_CUTOUT_ask_temp_attribute(entity, true);
    // The write below replaces all four slots, so the stored ones are read first and carried over.
    // Writing 2 to slot 3 of an entity holding {-1, 57, -1, -1} gives {-1, 57, -1, 2}.
    int slots[kProfileCutoutAttrSlots] = {-1, -1, -1, -1};
    int n = 0;
    int* stored = nullptr;
    QG_ATTRIB_ask_ints(attrib, 0, &n, &stored);
    for (int i = 0; i < std::min(n, kProfileCutoutAttrSlots); ++i) slots[i] = stored[i];
    SM_free(stored);
    slots[index] = value;
    QG_ATTRIB_set_ints(attrib, 0, kProfileCutoutAttrSlots, slots);
}

bool ProfileCutoutMaker::GetTempQGAttribute(tag_t entity, PROFILE_CUTOUT_TEMP_indexType_e_t index, int* value) {
    if (!entity || index < 0 || index >= kProfileCutoutAttrSlots || !K::Alive(entity)) return false;
    tag_t attrib = NULL_TAG;
    try {
        attrib = SHIP_PROFILE_CUTOUT_ask_temp_attribute(entity, false);
    } catch (Error::Exception& e) {
        e.Acknowledge();
        return false;
    }
    if (!attrib) return false;
    int n = 0;
    int* stored = nullptr;
    QG_ATTRIB_ask_ints(attrib, 0, &n, &stored);
    // True means that the slot exists, not that it was written: an unwritten slot also returns
    // true, with the value -1. Callers that need a real value must test for that themselves.
    const bool held = n > index;
    if (held && value) *value = stored[index];
    SM_free(stored);
    return held;
}

void ProfileCutoutMaker::DeleteQGAttributes(tag_t body, const std::vector<UString>& titles) {
    if (!body) return;
    for (const UString& title : titles) {
        tag_t attdef = NULL_TAG;
        QG_ATTDEF_find(title.utf8_str(), &attdef);
        // A title with no definition in the session cannot have holders, so the next title is
        // tried.
        if (!attdef) continue;
        std::vector<tag_t> holders = K::List(QG_TOPOL_ask_entities_by_attdef, body, attdef);
        std::vector<tag_t> faces, edges;
        // Only faces and edges are cleaned; a holder of another class, such as a vertex, keeps its
        // attribute.
        for (tag_t entity : holders) {
            int c = K::ClassOf(entity);
            if (c == QG_CLASS_face) faces.push_back(entity);
            else if (c == QG_CLASS_edge) edges.push_back(entity);
        }
        int deleted = 0;
        for (tag_t face : faces) QG_ENTITY_delete_attribs(face, attdef, &deleted);
        for (tag_t edge : edges) QG_ENTITY_delete_attribs(edge, attdef, &deleted);
    }
}

void ProfileCutoutMaker::DeleteTempQGAttribute(tag_t body) { DeleteQGAttributes(body, {UString(kTempTitle)}); }
