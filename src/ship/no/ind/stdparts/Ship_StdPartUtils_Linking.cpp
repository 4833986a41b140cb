// Linking geometry of placed standard parts: the designer's selections are
// sorted into the usages of the part's configuration and each usage is
// reduced to the one entity its link follows.
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ship/no/ind/stdparts/Ship_StandardPartXMLConfigParser.h"
#include "ship/no/ind/stdparts/Ship_StdPartScopes.h"
#include "ship/no/ind/stdparts/Ship_StdPartUtils.h"
#include "vemo/assy_options.h"
#include "vemo/attr.h"
#include "vemo/body_topology.h"
#include "vemo/datum.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/link.h"
#include "vemo/modeling.h"
#include "vemo/modeling_measure.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/om_object.h"
#include "vemo/part.h"
#include "vemo/sm.h"
#include "vemo/tooling.h"
#include "vemo/update.h"

namespace Vemo {
namespace Ship {
namespace {

using Parser = StandardPartXMLConfigParser;

// Carries a designer's picks through to the link features of a placed part, in two stages that
// share one StandardPartSelectionUsage indexed by usage number. Preparation walks the
// configuration, fills the usages with the pick itself or with those of its faces or edges whose
// attribute matches, then narrows usages holding several entities by intersection and distance
// checks. Updating matches usages to links by name, ignoring case, and points the matching link at
// the usage's target. The change query makes the same name match but edits nothing. Preparation
// has to run first, because the later calls read what it stored.
bool SameNoCase(const UString& a, const char* b) { return !strcasecmp(a.utf8_str(), b); }

// Decides which usages are counted: one with an empty destination or Template takes the next slot,
// any other is passed over without using up a number. Destinations Template, Other, Template give
// slot 0, no slot and slot 1. The slot numbers of the selection object depend on this test, so
// changing it shifts the usages that follow.
bool TakesUsageNumber(const Parser::_StdSelUsageInfo& usage) {
    return usage.strDestination.empty() || SameNoCase(usage.strDestination, "Template");
}

// Both numbers are needed: bodies and edges share the solid body type with faces and differ only
// in the subtype.
bool IsFace(tag_t object) {
    int type = 0, subtype = 0;
    OBJ_ask_type_and_subtype(object, &type, &subtype);
    return type == OBJ_TYPE_SOLID_BODY && subtype == OBJ_SUBTYPE_FACE;
}

// Replaces the first %s by plain text insertion, so a percent sign inside the value is not read as
// a format. A text without %s comes back unchanged.
UString Format(const char* format, const UString& value) {
    std::string text(format);
    const std::size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, value.utf8_str());
    return UString(text.c_str());
}

// The body a selected object stands for: a feature's body, a body itself,
// the body of a face or edge; none for anything else.
tag_t BodyOfSelection(tag_t object) {
    int type = 0, subtype = 0;
    OBJ_ask_type_and_subtype(object, &type, &subtype);
    if (type == OBJ_TYPE_FEATURE) {
        // The cast gives null when the tag's object is not a feature record, and the selection
        // then has no body.
        auto* record = dynamic_cast<FEATURE_RECORD*>(OM::TAG_ask_pointer_of_tag(object));
        return record ? FREC_ask_body(record) : NULL_TAG;
    }
    if (type != OBJ_TYPE_SOLID_BODY) return NULL_TAG;
    return subtype == OBJ_SUBTYPE_BODY ? object : TOPOL_ask_body(object);
}

// Cuts at each bar and keeps empty pieces: "A|B" gives A and B, "A||B" gives A, an empty name and
// B. The last piece is added before the loop ends, so the result holds at least one name.
std::vector<UString> SplitNames(const UString& text) {
    std::vector<UString> names;
    std::string all = text.utf8_str();
    std::size_t start = 0;
    for (;;) {
        const std::size_t bar = all.find('|', start);
        names.emplace_back(all.substr(start, bar == std::string::npos ? std::string::npos : bar - start).c_str());
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    return names;
}

// A point inside the face and its normal turned as the face, in part units.
bool FaceMidPoint(tag_t face, double point[3], double normal[3]) {
    tag_t kernel = TOPOL_ask_kernel_entity(face);
    if (!kernel || !MODL_ask_face_point_and_normal(kernel, point, normal)) return false;
    // The kernel answers in its own length unit, so the point is divided by the scale of the
    // face's part: at a scale of 0.001, a coordinate of 1.2 becomes 1200. The normal is a
    // direction and stays unscaled.
    const double scale = PART_ask_kernel_scale(PART_ask_part_of_object(face));
    for (int k = 0; k < 3; ++k) point[k] /= scale;
    return true;
}

// Keeps, among usage i's faces, those that cross the plane of usage r's
// linking entity (a face, a datum plane or the datum feature of one).
void CheckIntersection(StandardPartSelectionUsage& usage, int i, int r, std::vector<UString>& messages) {
    // Works only if usage r already has its linking entity. Without one a message is added and
    // usage i keeps all its faces.
    tag_t reference = usage.GetLinkingEntity(r);
    if (!reference) {
        messages.emplace_back("There is no reference geometry to perform intersection check.");
        return;
    }
    double origin[3] = {0, 0, 0}, normal[3] = {0, 0, 0};
    int type = 0, subtype = 0;
    OBJ_ask_type_and_subtype(reference, &type, &subtype);
    // A datum feature is swapped for its plane and the type is asked again, so that the branches
    // below judge the plane and not the feature.
    if (type == OBJ_TYPE_FEATURE) {
        reference = DATUM_ask_plane_of_feature(reference);
        OBJ_ask_type_and_subtype(reference, &type, &subtype);
    }
    bool placed = false;
    if (type == OBJ_TYPE_SOLID_BODY && subtype == OBJ_SUBTYPE_FACE)
        placed = FaceMidPoint(reference, origin, normal);
    else if (type == OBJ_TYPE_DATUM_PLANE)
        placed = DPLANE_ask_point(reference, origin) && DPLANE_ask_direction(reference, normal);
    if (!placed)
        ERROR_raisef(__FILE__, __LINE__, STDPART_ERR_INTERSECTION, "%s",
                     "Can only check intersection against geometry with type of datum plane or face.");
    std::vector<tag_t> crossing;
    // An entity that is not a face is reported and dropped from the result; a face without a
    // kernel entity is dropped without a message.
    for (tag_t entity : *usage.GetEntityVector(i)) {
        if (!IsFace(entity)) {
            messages.emplace_back("Intersection check can only check geometries of face type.");
            continue;
        }
        tag_t kernel = TOPOL_ask_kernel_entity(entity);
        if (!kernel) continue;
        // The scale is taken per face, since each face may belong to another part than the one
        // before it.
        const double scale = PART_ask_kernel_scale(PART_ask_part_of_object(entity));
        int count = 0;
        tag_t* vertices = nullptr;
        QG_FACE_ask_vertices(kernel, &count, &vertices);
        bool above = false, below = false;
        // Vertices are sorted by their signed distance to the plane, and the loop stops once both
        // sides are found. Distances of 3 and -2 mean the face crosses; 3 and 5 mean it does not.
        for (int v = 0; v < count && !(above && below); ++v) {
            tag_t point = NULL_TAG;
            double at[3] = {0, 0, 0};
            // These kernel calls return nonzero on failure; such a vertex counts for neither side.
            if (QG_VERTEX_ask_point(vertices[v], &point) || !point || QG_POINT_ask(point, at)) continue;
            double d = 0;
            for (int k = 0; k < 3; ++k) d += (at[k] / scale - origin[k]) * normal[k];
            // Zero passes both tests, so a single vertex lying exactly on the plane is enough for
            // the face to be kept.
            if (d >= 0) above = true;
            if (d <= 0) below = true;
        }
        SM_free(vertices);
        if (above && below) crossing.push_back(entity);
    }
    // Raised before the list is replaced, so on failure usage i still holds the faces it came
    // with.
    if (crossing.empty())
        ERROR_raisef(__FILE__, __LINE__, STDPART_ERR_INTERSECTION, "%s",
                     "No face intersects with selected datum plane or face.");
    *usage.GetEntityVector(i) = crossing;
}

// Chooses the linking entities of usages a and b by the distance from the
// first face of a to the faces of b. An empty usage, or no face of b nearer
// than the bound, chooses nothing.
void PickClosestPair(StandardPartSelectionUsage& usage, int a, int b) {
    // Distances are measured along the normal of a's first face, from its mid point to the mid
    // point of each face of b. With mid points of b at 12 and -5, the face at -5 is kept for b.
    // Its sign then chooses for a: a positive distance takes a's first face, while zero or a
    // negative one, as here, takes the second.
    const std::vector<tag_t>& first = *usage.GetEntityVector(a);
    const std::vector<tag_t>& second = *usage.GetEntityVector(b);
    if (first.empty() || second.empty()) return;
    double origin[3], normal[3];
    if (!FaceMidPoint(first.front(), origin, normal)) return;
    double best = 1e9, bestSigned = 0;
    tag_t kept = NULL_TAG;
    for (tag_t g : second) {
        double q[3], n[3];
        if (!FaceMidPoint(g, q, n)) continue;
        double d = 0;
        for (int k = 0; k < 3; ++k) d += (q[k] - origin[k]) * normal[k];
        // The comparison is strict, so of two faces equally far away the earlier one in b's list
        // is kept.
        if (std::fabs(d) < best) {
            best = std::fabs(d);
            bestSigned = d;
            kept = g;
        }
    }
    if (!kept) return;
    usage.SetLinkingEntity(b, kept);
    // Usage b's linking entity is overwritten, but one that a already has stays. The sign rule is
    // for a usage a that still has to choose between its faces.
    if (usage.GetLinkingEntity(a)) return;
    if (bestSigned > 0)
        usage.SetLinkingEntity(a, first.front());
    else if (first.size() > 1)
        usage.SetLinkingEntity(a, first[1]);
}

// Runs three passes whose order matters. Usages with exactly one entity are settled first, because
// the intersection check needs a settled reference. The distance check comes last and so sees the
// faces that the intersection check left over.
void ResolveLinkingEntities(StandardPartSelectionUsage& usage, const Parser::_StdConfigInfo* config,
                            std::vector<UString>& messages) {
    const int n = usage.GetSize();
    for (int i = 0; i < n; ++i) {
        const std::vector<tag_t>& entities = *usage.GetEntityVector(i);
        // Written for each usage, so a linking entity from an earlier run does not survive when
        // the usage now holds none or several.
        usage.SetLinkingEntity(i, entities.size() == 1 ? entities.front() : NULL_TAG);
    }
    for (int i = 0; i < n; ++i) {
        if (usage.GetLinkingEntity(i) || usage.GetEntityVector(i)->empty()) continue;
        const Parser::_StdSelUsageInfo* info = Parser::GetUsageInfo(config, i);
        // Only the first reference is looked at here, whereas the distance pass searches all
        // references of the usage.
        if (!info || info->nRefSource < 1 || info->pRefType[0] != Parser::REF_INTERSECTION) continue;
        // The reference is given by name and turned into a usage number; a number outside the
        // usage object is ignored.
        const int r = Parser::GetCheckingIndex(config, info->strRefGeometry[0], Parser::REF_INTERSECTION);
        if (r >= 0 && r < n) CheckIntersection(usage, i, r, messages);
    }
    for (int i = 0; i < n; ++i) {
        if (usage.GetLinkingEntity(i) || usage.GetEntityVector(i)->empty()) continue;
        const Parser::_StdSelUsageInfo* info = Parser::GetUsageInfo(config, i);
        if (!info) continue;
        for (int k = 0; k < info->nRefSource; ++k) {
            if (info->pRefType[k] != Parser::REF_DISTANCE_CHECK) continue;
            const int r = Parser::GetCheckingIndex(config, info->strRefGeometry[k], Parser::REF_DISTANCE_CHECK);
            if (r >= 0 && r < n) {
                // The usage with fewer faces becomes the measuring side a, and on a tie that is
                // the reference r. With 2 faces in i and 6 in r, the distances run from i's first
                // face to the 6 faces of r.
                const bool iFewer = usage.GetEntityVector(i)->size() < usage.GetEntityVector(r)->size();
                PickClosestPair(usage, iFewer ? i : r, iFewer ? r : i);
            }
            // Only the first distance reference of a usage is used.
            break;
        }
    }
}

}  // namespace

// Returns false when an input is null or a geometry selection is missing; slots filled before the
// missing one keep their new content and no linking entities are resolved. Problems with a single
// usage go into the messages and the result is still true.
bool SHIP_STDPART_UTILS_prepare_linking_geometries(const StandardPartXMLConfigParser::_StdConfigInfo* config,
                                                   StandardPartSelectionUsage* usage, const tag_t* objects,
                                                   const tag_t* planes, std::vector<UString>& messages) {
    if (!config || !usage) return false;
    // Planes and objects are numbered apart, while u counts slots over both kinds. For the
    // selections plane, object, plane the picks read are planes[0], objects[0] and planes[1].
    int u = 0, nextObject = 0, nextPlane = 0;
    const int size = usage->GetSize();
    for (int s = 0; s < config->nSelConfig; ++s) {
        const Parser::_StdConfigRecord& record = config->pSelConfig[s];
        if (record.nSelType == 1) {
            // The selections are the parameter object's slots: a configuration
            // with more selections than slots has nothing selected for them.
            const tag_t plane = planes && nextPlane < Tooling::APO_NUM_PLANES ? planes[nextPlane] : NULL_TAG;
            ++nextPlane;
            const UString toName = record.nUsage > 0 ? record.pUsage[0].strToName : UString();
            // A slot that already holds this plane is left as it is, name and entities included.
            if (u < size && plane != usage->GetSelEntity(u)) {
                usage->SetNameString(u, toName);
                usage->GetEntityVector(u)->clear();
                if (plane) usage->GetEntityVector(u)->push_back(plane);
                usage->SetSelEntity(u, plane);
            }
            // Unlike a missing object, a missing plane is only reported, and it still uses up its
            // slot so that later usages keep their numbers.
            if (!plane) messages.push_back(UString(("Missing datum plane for " + std::string(toName.utf8_str()) + ".").c_str()));
            ++u;
            continue;
        }
        const tag_t object = objects && nextObject < Tooling::APO_NUM_SELECTIONS ? objects[nextObject] : NULL_TAG;
        ++nextObject;
        // No usage of this selection can be filled without its object, so the walk ends here.
        if (!object) return false;
        for (int m = 0; m < record.nUsage; ++m) {
            const Parser::_StdSelUsageInfo& info = record.pUsage[m];
            if (!TakesUsageNumber(info)) continue;
            // The number is taken before the range test, so a usage beyond the last slot is still
            // counted but not stored.
            const int at = u++;
            if (at >= size) continue;
            usage->SetSelEntity(at, object);
            usage->SetAttrName(at, info.strAttrName);
            usage->SetNameString(at, info.strToName);
            std::vector<tag_t>& entities = *usage->GetEntityVector(at);
            entities.clear();
            usage->SetLinkingEntity(at, NULL_TAG);
            // These two names ask for the picked object itself, so no body or attribute is looked
            // up.
            if (SameNoCase(info.strFromName, "any") || SameNoCase(info.strFromName, "Self")) {
                entities.push_back(object);
                continue;
            }
            const tag_t body = BodyOfSelection(object);
            std::vector<tag_t> geometry;
            if (body && SameNoCase(info.strValueType, "face"))
                geometry = BODY_ask_faces(body);
            else if (body && SameNoCase(info.strValueType, "edge"))
                geometry = BODY_ask_edges(body);
            // Reached with nothing when the pick has no body, the value type is neither face nor
            // edge, or the body has none of them.
            if (geometry.empty()) {
                messages.push_back(Format("Selected object for %s is invalid.", info.strFromName));
                continue;
            }
            const std::vector<UString> names = SplitNames(info.strFromName);
            for (tag_t g : geometry) {
                Attr::UserAttribute a;
                if (!Attr::GetUserAttribute(g, info.strAttrName.utf8_str(), Attr::TYPE_STRING, &a)) continue;
                const std::string value = a.value.GetString().utf8_str();
                for (const UString& name : names)
                    if (!strcasecmp(value.c_str(), name.utf8_str())) {
                        entities.push_back(g);
                        // Leaves the name loop at the first match, so a face is added once even
                        // when the names repeat, as in "Top|TOP".
                        break;
                    }
            }
            if (entities.empty())
                messages.push_back(Format("Cannot find geomtry with name %s in the selection.", info.strFromName));
        }
    }
    // Has to wait until all slots are filled, since a usage may refer to one that comes later in
    // the configuration.
    ResolveLinkingEntities(*usage, config, messages);
    return true;
}

}  // namespace Ship
}  // namespace Vemo

namespace Vemo {
namespace Ship {
namespace {

// The live link features of the part and the names they are found by, in
// feature order.
void CollectLinkFeatures(PART_part* part, std::vector<FEATURE_RECORD*>& links, std::vector<UString>& names) {
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part))) {
        if (!FERREL_is_extraction(r) || FREC_is_suppressed(r)) continue;
        // Both lists grow together: names[k] belongs to links[k], and the callers rely on that.
        links.push_back(r);
        names.push_back(RELINKER_ask_search_name(r));
    }
}

// Falls back to the first entity when no check settled on one, for example when the intersection
// check left a single face. Null means the usage is empty and its link is left alone.
tag_t TargetOf(const StandardPartSelectionUsage& usage, int i) {
    if (tag_t linking = usage.GetLinkingEntity(i)) return linking;
    const std::vector<tag_t>& entities = *usage.GetEntityVector(i);
    return entities.empty() ? NULL_TAG : entities.front();
}

}  // namespace

bool SHIP_STDPART_UTILS_is_ferrel_link_feature(tag_t tag) {
    auto* record = tag ? dynamic_cast<FEATURE_RECORD*>(OM::TAG_ask_pointer_of_tag(tag)) : nullptr;
    return record && FERREL_is_extraction(record);
}

// Returns 0 when the link follows the face, or the unsupported-link code when the tag is no face
// link, so that the caller can report it and go on. Other failures are raised.
int SetFaceMapping(tag_t link, tag_t face, tag_t partOcc) {
    auto* record = link ? dynamic_cast<FEATURE_RECORD*>(OM::TAG_ask_pointer_of_tag(link)) : nullptr;
    if (!record || FERREL_ask_linking_kind(record) != FERREL_LINK_FACE) return STDPART_ERR_UNSUPPORTED_LINK;
    // Copied already from where the assembly shows it: nothing to change.
    if (SHIP_STDPART_UTILS_is_link_source_geom(link, face, partOcc)) return 0;
    const bool seen = OCC_is_occurrence(face);
    const tag_t prototype = seen ? OCC_ask_prototype(face) : face;
    // A face seen through a component is copied from where that component
    // places it, as the placed part's occurrence sees it: ship blocks lie
    // away from the origin, and the copy must lie on the face there.
    tag_t xform = NULL_TAG;
    if (seen) {
        if (int code = FERREL_create_link_xform_between(OCC_ask_part_occ(face), partOcc,
                                                        PART_ask_part_of_object(link), &xform))
            ERROR_raise(__FILE__, __LINE__, code, nullptr);
    }
    // Only the relinking call takes a transform. A face picked in its own part needs none and goes
    // through the plain edit.
    const int code = seen ? RELINKER_reparent_link_feat(record, prototype, xform)
                          : FERREL_edit_linked_face(record, prototype);
    // After a failed edit no link uses the new transform, so it is deleted here, before the error
    // is returned or raised.
    if (code && xform) OM_delete_object(OM::TAG_ask_pointer_of_tag(xform));
    if (code == FERREL_ERR_NOT_A_LINK) return STDPART_ERR_UNSUPPORTED_LINK;
    if (code) ERROR_raise(__FILE__, __LINE__, code, nullptr);
    return 0;
}

// Each usage with a target moves the first link, in feature order, that bears its name; usages
// without a target or a matching link change nothing. Returns false only for missing input or an
// instance without a part, while unsupported links are reported in the messages.
bool SHIP_STDPART_UTILS_update_references(tag_t instance, const StandardPartSelectionUsage* usage,
                                          std::vector<UString>& messages, bool update) {
    if (!instance || !usage) return false;
    PART_part* templ = OCC_ask_child_part_of_instance(instance);
    if (!templ) return false;
    SHIP_STDPART_UTILS_set_reference_set(instance, false);
    {
        // The inner block bounds this object's lifetime: it is destroyed before the reference set
        // is switched again below.
        StdPartWorkPartScope work(templ);
        std::vector<FEATURE_RECORD*> links;
        std::vector<UString> names;
        CollectLinkFeatures(templ, links, names);
        for (int i = 0; i < usage->GetSize(); ++i) {
            const tag_t target = TargetOf(*usage, i);
            if (!target) continue;
            for (std::size_t k = 0; k < links.size(); ++k) {
                if (strcasecmp(names[k].utf8_str(), usage->GetNameString(i).utf8_str())) continue;
                const tag_t prototype = OCC_is_occurrence(target) ? OCC_ask_prototype(target) : target;
                // Faces go through the face mapping, which skips links that already copy the right
                // place. Bodies and planes are relinked below without that test.
                if (IsFace(prototype)) {
                    if (SetFaceMapping(OM_ask_object_tag(links[k]), target, OCC_ask_part_occ_of_instance(instance)) ==
                        STDPART_ERR_UNSUPPORTED_LINK)
                        messages.emplace_back("There is unsupported ferrel link type in the template model");
                    break;
                }
                // A body or plane seen through an assembly is copied from
                // where that occurrence places it, as seen from the placed
                // part.
                tag_t xform = NULL_TAG;
                if (OCC_is_occurrence(target)) {
                    if (int code = FERREL_create_link_xform_between(OCC_ask_part_occ(target),
                                                                    OCC_ask_part_occ_of_instance(instance), templ, &xform))
                        ERROR_raise(__FILE__, __LINE__, code, nullptr);
                }
                const int code = RELINKER_reparent_link_feat(links[k], prototype, xform);
                // An unsuitable source or link costs only this usage: it is reported and the loop
                // goes on. Any other code is raised, and in both cases the unused transform is
                // deleted first.
                if (code == FERREL_ERR_BAD_SOURCE || code == FERREL_ERR_NOT_A_LINK) {
                    if (xform) OM_delete_object(OM::TAG_ask_pointer_of_tag(xform));
                    messages.emplace_back("There is unsupported ferrel link type in the template model");
                } else if (code) {
                    if (xform) OM_delete_object(OM::TAG_ask_pointer_of_tag(xform));
                    ERROR_raise(__FILE__, __LINE__, code, nullptr);
                }
                break;
            }
        }
        // The template is rolled to its last record, then its components, and only after that does
        // the update run. Without the flag the links are moved but nothing is updated here.
        if (update) {
            SHIP_STDPART_UTILS_set_current_feature(instance, true);
            UPDATE_do_update();
        }
    }
    SHIP_STDPART_UTILS_set_reference_set(instance, true);
    return true;
}

// A link counts as unchanged if it copies the target as seen from at least one displayed
// occurrence of the part. With two occurrences, a match for the second alone is enough. A part
// that is not displayed, a usage without a target and a name without a link all count as
// unchanged.
bool SHIP_STDPART_UTILS_is_references_changed(tag_t instance, const StandardPartSelectionUsage* usage) {
    if (!instance || !usage) return false;
    tag_t* shown = nullptr;
    const int count = SHIP_STDPART_UTILS_get_displayed_occ_of_instance(instance, &shown);
    // Copied into a vector so that the allocated array can be freed at once, ahead of the several
    // returns below.
    std::vector<tag_t> occurrences(shown, shown + count);
    SM_free(shown);
    PART_part* templ = OCC_ask_child_part_of_instance(instance);
    if (occurrences.empty() || !templ) return false;
    std::vector<FEATURE_RECORD*> links;
    std::vector<UString> names;
    CollectLinkFeatures(templ, links, names);
    for (int i = 0; i < usage->GetSize(); ++i) {
        const tag_t target = TargetOf(*usage, i);
        if (!target) continue;
        for (std::size_t k = 0; k < links.size(); ++k) {
            if (strcasecmp(names[k].utf8_str(), usage->GetNameString(i).utf8_str())) continue;
            bool copied = false;
            for (tag_t occ : occurrences)
                copied = copied || SHIP_STDPART_UTILS_is_link_source_geom(OM_ask_object_tag(links[k]), target, occ);
            if (!copied) return true;
        }
    }
    return false;
}

}  // namespace Ship
}  // namespace Vemo
