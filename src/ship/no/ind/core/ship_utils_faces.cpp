/*
 * Finds faces, edges and reference curves by the attributes that mark them, on host objects and on
 * kernel entities. Searches that start from a host body or face do the work on the prototype and
 * its kernel entity, then turn each hit back into an occurrence of the caller's part occurrence.
 * Searches that start from a kernel body read kernel attributes alone and answer with kernel
 * faces. The cutting-side queries compare "MK_SIDE" with a configured name that they fetch once
 * per call. No state is kept here between calls.
 */
#include "ship/no/ind/core/ship_utils_faces.h"

#include <cstring>
#include <string>

#include "ship/no/ind/core/Ship_SmFreeGuard.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_common.h"
#include "ship/no/ind/core/ship_utils_cutting_face.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_parts.h"
#include "ship/no/ind/marking/MarkingLineUtils.h"
#include "vemo/body_topology.h"
#include "vemo/kernel.h"
#include "vemo/kernel_attrib.h"
#include "vemo/modeling_distance.h"
#include "vemo/object.h"
#include "vemo/part.h"
#include "vemo/occurrence.h"
#include "vemo/sm.h"

using namespace Vemo;
using Vemo::Ship::SmFreeGuard;

namespace {

// The first field of the entity's first attribute of the definition.
bool kernelMarkIs(tag_t entity, tag_t definition, const char* value) {
    // Only the first attribute of the definition is compared, so a later one holding the value
    // does not make a match. The guard frees the text on return, after the comparison has used it.
    tag_t attrib = 0;
    QG_ENTITY_ask_first_attrib(entity, definition, &attrib);
    if (!attrib) return false;
    char* text = nullptr;
    QG_ATTRIB_ask_string(attrib, 0, &text);
    SmFreeGuard guard(text);
    return std::strcmp(Ship::OrEmpty(text), Ship::OrEmpty(value)) == 0;
}

// The host face's own string attribute equals the value exactly.
bool hostMarkIs(tag_t face, const char* title, const char* value) {
    UString text;
    // The getter's result is tested first, so a failed read does not match even when the wanted
    // value is empty.
    return Ship::SHIP_UTILS_GetAttributeValue(face, title, &text) && text.str() == Ship::OrEmpty(value);
}

std::string cuttingSideName() {
    std::string name;
    Ship::ReadCustomerDefault("PMAN_Ship_Manufacturing_Cutting_Face_Name", &name);
    return name;
}

bool isCuttingSide(tag_t object, const std::string& name) {
    // An empty configured name matches nothing; otherwise an object with an empty "MK_SIDE" could
    // pass for a cutting side.
    return object && !name.empty() && SHIP_UTILS_zantag_has_attribute_value(object, "MK_SIDE", name.c_str());
}

}  // namespace

std::set<tag_t> SHIP_UTILS_FindOrvoFacesUsingOrvoOrQgAttributes(tag_t body, const char* title, const char* definition,
                                                               const char* value, bool sameSurface) {
    std::set<tag_t> found;
    if (!body || !Ship::Kernel::Alive(TOPOL_ask_kernel_entity(body))) return found;
    // When the definition is not found, the search goes on with the host attribute alone.
    tag_t def = Ship::FindKernelAttributeDefinition(definition);
    tag_t partOcc = OCC_is_occurrence(body) ? OCC_ask_part_occ(body) : NULL_TAG;
    for (tag_t face : BODY_ask_faces(Ship::Kernel::Prototype(body))) {
        // Marks are read from the prototype face, while the set holds the face as the caller sees
        // it.
        tag_t candidate = partOcc ? OCC_find_occurrence(partOcc, face) : face;
        // Skips faces that an earlier hit already brought in. If A is marked and B and C lie on
        // its surface, finding A puts all three in the set and B and C are not read at all.
        if (found.count(candidate)) continue;
        bool marked = hostMarkIs(face, title, value);
        if (!marked && def) {
            tag_t kernelFace = TOPOL_ask_kernel_entity(face);
            marked = kernelFace && kernelMarkIs(kernelFace, def, value);
        }
        if (!marked) continue;
        found.insert(candidate);
        // The candidate is passed, not the prototype face, so that the added faces are occurrences
        // too and the check at the top of the loop recognises them.
        if (sameSurface) SHIP_UTILS_get_faces_on_same_surface(candidate, found);
    }
    return found;
}

std::set<tag_t> SHIP_UTILS_FindQgFacesUsingOrvoOrQgAttributes(tag_t body, const char* title, const char* definition,
                                                             const char* value, bool sameSurface) {
    // Runs the host search and maps its result, so both functions follow one matching rule. Faces
    // without a kernel entity drop out.
    std::set<tag_t> kernel;
    for (tag_t face : SHIP_UTILS_FindOrvoFacesUsingOrvoOrQgAttributes(body, title, definition, value, sameSurface))
        if (tag_t k = TOPOL_ask_kernel_entity(face)) kernel.insert(k);
    return kernel;
}

void SHIP_UTILS_get_faces_on_same_surface(tag_t face, std::set<tag_t>& faces) {
    tag_t kernelFace = TOPOL_ask_kernel_entity(face);
    if (!kernelFace) return;
    tag_t surface = 0, kernelBody = 0;
    QG_FACE_ask_surf(kernelFace, &surface);
    if (!surface) return;
    QG_FACE_ask_body(kernelFace, &kernelBody);
    // Kernel faces know nothing of occurrences, so the part occurrence is remembered here to
    // translate the hits below. The given face is among them, since its surface equals itself.
    tag_t partOcc = OCC_is_occurrence(face) ? OCC_ask_part_occ(face) : NULL_TAG;
    for (tag_t other : Ship::Kernel::BodyFaces(kernelBody)) {
        tag_t otherSurface = 0;
        QG_FACE_ask_surf(other, &otherSurface);
        // Equal tags settle the case of a shared surface; the geometric test is needed for faces
        // that have separate but coincident surfaces.
        logical same = otherSurface == surface;
        if (!same && otherSurface) QG_GEOM_is_coincident(surface, otherSurface, &same);
        if (!same) continue;
        tag_t host = TOPOL_ask_object_of_kernel(other);
        if (host && partOcc) host = OCC_find_occurrence(partOcc, host);
        if (host) faces.insert(host);
    }
}

std::set<tag_t> SHIP_UTILS_get_qg_type_face(tag_t kernelBody, const char* definition, const char* value) {
    std::set<tag_t> faces;
    tag_t def = Ship::FindKernelAttributeDefinition(definition);
    if (!Ship::Kernel::Alive(kernelBody) || !def) return faces;
    for (tag_t face : Ship::Kernel::BodyFaces(kernelBody))
        if (kernelMarkIs(face, def, value)) faces.insert(face);
    return faces;
}

std::set<tag_t> SHIP_UTILS_get_qg_faces_with_attribute(tag_t kernelBody, const char* definition) {
    std::set<tag_t> faces;
    tag_t def = Ship::FindKernelAttributeDefinition(definition);
    if (!Ship::Kernel::Alive(kernelBody) || !def) return faces;
    for (tag_t face : Ship::Kernel::BodyFaces(kernelBody)) {
        tag_t attrib = 0;
        // Presence is enough here; unlike the search above, the attribute's fields are not read.
        QG_ENTITY_ask_first_attrib(face, def, &attrib);
        if (attrib) faces.insert(face);
    }
    return faces;
}

void SHIP_UTILS_get_marked_qg_faces(tag_t kernelBody, std::set<tag_t>& faces) {
    if (!kernelBody) return;
    // The assignment discards what the set held before. The fallback applies to the body as a
    // whole: with a single face marked "RAREVIRE/MK_SIDE", faces that have only "RAREVIRE/MK_TYPE"
    // are left out.
    faces = SHIP_UTILS_get_qg_faces_with_attribute(kernelBody, "RAREVIRE/MK_SIDE");
    if (faces.empty()) faces = SHIP_UTILS_get_qg_faces_with_attribute(kernelBody, "RAREVIRE/MK_TYPE");
}

void SHIP_UTILS_get_cutting_or_mould_qg_faces(tag_t body, const char* cuttingSideName, std::set<tag_t>& faces) {
    if (!body) return;
    using Ship::MarkingLineUtils::GetFacesByAttributeName;
    faces = GetFacesByAttributeName(body, "MK_SIDE", "RAREVIRE/MK_SIDE", cuttingSideName, 1);
    if (faces.empty()) faces = GetFacesByAttributeName(body, "MK_TYPE", "RAREVIRE/MK_TYPE", "MOLDINGLINE", 1);
}

std::vector<tag_t> SHIP_UTILS_get_cutting_side_faces(tag_t body) {
    std::vector<tag_t> faces;
    // The part is loaded before the faces are asked for; if that fails the list is empty.
    if (!body || !SHIP_UTILS_loadPartOfObject(body)) return faces;
    std::string name = cuttingSideName();
    for (tag_t face : BODY_ask_faces(body))
        if (isCuttingSide(face, name)) faces.push_back(face);
    return faces;
}

bool SHIP_UTILS_is_cutting_side_face(tag_t object) { return object && isCuttingSide(object, cuttingSideName()); }

int SHIP_EXCESS_MATERIAL_find_edges(tag_t face, tag_t** edges) {
    // Cleared before the early returns, so the caller gets null on each path that finds nothing.
    if (edges) *edges = nullptr;
    if (!face || SHIP_EXCESS_MATERIAL_is_cutting_face(face)) return 0;
    tag_t kernelFace = TOPOL_ask_kernel_entity(face);
    if (!Ship::Kernel::Alive(kernelFace)) return 0;
    std::string name = cuttingSideName();
    tag_t partOcc = OCC_is_occurrence(face) ? OCC_ask_part_occ(face) : NULL_TAG;
    std::set<tag_t> found;
    for (tag_t kernelEdge : Ship::Kernel::FaceEdges(kernelFace)) {
        for (tag_t neighbour : Ship::Kernel::EdgeFaces(kernelEdge)) {
            // Looks across the edge: the face itself is passed over, and one cutting-side
            // neighbour is enough to take the edge.
            if (neighbour == kernelFace || !isCuttingSide(TOPOL_ask_object_of_kernel(neighbour), name)) continue;
            tag_t edge = TOPOL_ask_object_of_kernel(kernelEdge);
            if (edge && partOcc) edge = OCC_find_occurrence(partOcc, edge);
            if (edge) found.insert(edge);
            break;
        }
    }
    if (found.empty()) return 0;
    // A caller that needs only the number can pass null and has nothing to free.
    if (edges) {
        *edges = static_cast<tag_t*>(SM_alloc(found.size() * sizeof(tag_t)));
        std::copy(found.begin(), found.end(), *edges);
    }
    return static_cast<int>(found.size());
}

std::set<tag_t> SHIP_UTILS_find_reference_lines_near_objects(int count, tag_t* objects, double distance) {
    std::set<tag_t> lines;
    std::set<tag_t> parts;
    for (int i = 0; i < count; ++i) {
        // Writes into the caller's array, so the objects are compared in their own part, where the
        // curves found below also lie.
        objects[i] = Ship::Kernel::Prototype(objects[i]);
        // Collecting the parts in a set means each is scanned once, however many of the objects it
        // holds.
        if (PART_part* p = objects[i] ? PART_ask_part_of_object(objects[i]) : nullptr) parts.insert(OM_ask_object_tag(p));
    }
    static const int kCurveTypes[] = {OBJ_TYPE_LINE, OBJ_TYPE_CIRCLE, OBJ_TYPE_SPLINE, OBJ_TYPE_CONIC};
    for (tag_t partTag : parts) {
        auto* part = static_cast<PART_part*>(TAG_ask_pointer_of_tag(partTag));
        for (int type : kCurveTypes)
            for (tag_t curve : OBJ_ask_objects_of_type(part, type)) {
                if (!SHIP_UTILS_zantag_has_attribute_value(curve, "MK_TYPE", "ReferenceLine")) continue;
                double middle[3];
                if (!MODL_ask_curve_mid_point(curve, middle)) continue;
                for (int i = 0; i < count; ++i) {
                    double d = 0;
                    // For a distance of 5, a curve at 5.00000000005 is taken and one at
                    // 5.000000001 is not. Only the middle point counts, so a long curve whose end
                    // touches an object can still be left out.
                    if (objects[i] && MODL_ask_distance_to_point(objects[i], middle, &d) && d < distance + 1e-10) {
                        lines.insert(curve);
                        break;
                    }
                }
            }
    }
    return lines;
}

std::set<tag_t> SHIP_UTILS_filter_reference_lines_near_objects(int count, tag_t* objects, std::set<tag_t> curves,
                                                              double distance) {
    std::set<tag_t> kept;
    // The full search runs first and the given curves merely filter it, so a curve outside the
    // objects' parts is dropped however near it lies. The array is changed here as well.
    for (tag_t curve : SHIP_UTILS_find_reference_lines_near_objects(count, objects, distance))
        if (curves.count(curve)) kept.insert(curve);
    return kept;
}
