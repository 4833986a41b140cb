// The plate path of the sub-systems feature: the division of the parent's
// bodies along the seams by the owned divide-face parameters, the face sets
// it leaves, the strip between the two seams of a plate crossing, and weld
// attributes following the divided edges.
#include <algorithm>
#include <string>
#include <vector>

#include "ship/no/ind/Ship_BasicDesign_PlateSystem_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_Seam_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_SubSystems_SchemaRegistrant.h"
#include "ship/no/ind/basicdesign/ship_basic_design_utils.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "vemo/attr.h"
#include "vemo/body_topology.h"
#include "vemo/diagnostic.h"
#include "vemo/divide_face_parms.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/kernel_face_sets.h"
#include "vemo/kernel_ops.h"
#include "vemo/om_host.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/sm.h"
#include "vemo/track.h"
#include "vemo/update.h"

namespace Vemo {
namespace Ship {
namespace BasicDesign {

namespace {

// The first two strings name this code in raised errors and label the undo mark. The same mark
// text is passed when setting, undoing to and deleting the mark, so it is kept in one place.
const char* const kSubSystemsDivideSource = "src/ship/no/ind/basicdesign/Ship_BasicDesign_SubSystems_divide";
const char* const kSubSystemsDivideMark = "Ship::BasicDesign::SubSystems::DIVIDEFACE::ApplyFeature";
const int kSubSystemsSevere = 670156;

// The kernel's array is copied and freed here, so callers own a plain vector and have nothing to
// release.
std::vector<tag_t> SubSystemsKernelEdgesOf(tag_t face) {
    int n = 0;
    tag_t* edges = nullptr;
    QG_FACE_ask_edges(face, &n, &edges);
    std::vector<tag_t> out(edges, edges + n);
    SM_free(edges);
    return out;
}

// The kernel bodies of the body objects.
std::vector<int> SubSystemsKernelBodies(const std::vector<tag_t>& bodies) {
    // A body without a kernel body is dropped, so the result can be shorter than the input and
    // positions in the two lists need not match.
    std::vector<int> out;
    for (tag_t body : bodies)
        if (const tag_t kernel = SOLID_ask_kernel_body(body)) out.push_back(static_cast<int>(kernel));
    return out;
}

// The faces of the body with a negative density in their material.
bool SubSystemsFlagged(tag_t face) {
    // A negative density is the mark that FlagFacesBetweenEdges writes as -1.0. A face without the
    // material attribute counts as not flagged.
    double offset = 0, thickness = 0, density = 0;
    UString material, grade;
    return Utils::AskFaceMaterialAttribute(static_cast<int>(face), &offset, &thickness, &density, material, grade) &&
           density < 0;
}

}  // namespace

// --- division data --------------------------------------------------------------------------

void SubSystems::SetDivisionSeams(const std::vector<tag_t>& seams, double distanceTolerance, double angleTolerance,
                                  bool creating) {
    FeatureParms* parent = m_parentSystem ? dynamic_cast<FeatureParms*>(m_parentSystem->GetParms()) : nullptr;
    // The division tolerance comes from the session precision, converted from kernel to part
    // units. The two tolerances passed in go only to the seam section.
    double precision = 0;
    QG_SESSION_ask_precision(&precision);
    const double tolerance = precision * Units::KernelToPart();
    // A missing divide-face object is made here even when the caller is editing, so the code after
    // this block can rely on m_divideFace being set.
    if (creating || !m_divideFace) {
        DIVIDEFACE_PARMS* divide = DIVIDEFACE_PARMS::CreateNew();
        SetDivideFace(divide);
        if (!seams.empty()) divide->SetSection(DIVIDEFACE_create_seam_section(seams, distanceTolerance, angleTolerance));
        // Only the first body of the parent record goes into the face collector. Without a parent
        // or a body, no collector is set.
        std::vector<tag_t> bodies;
        if (parent && m_parentSystem) bodies = FREC_ask_body_eids(m_parentSystem);
        if (!bodies.empty()) divide->SetFaceCollector(DIVIDEFACE_create_body_collector(bodies.front()));
        divide->SetTolerance(tolerance);
        // FindEdgesProducedBySeamCurve reads this table to tie divided faces back to their seam;
        // without it, it finds no edges.
        divide->SetLabelTable(TRACK_label_table::Create());
        return;
    }
    // Editing keeps the existing object with its collector and label table; only the tolerance and
    // the section are replaced.
    m_divideFace->SetTolerance(tolerance);
    // The section is made anew from the seams as they are now.
    if (const tag_t old = m_divideFace->GetSection()) UPDATE_log_object_to_delete(old);
    // With no seams the section becomes null, and the edge search then returns early for each
    // curve.
    m_divideFace->SetSection(seams.empty() ? NULL_TAG
                                           : DIVIDEFACE_create_seam_section(seams, distanceTolerance, angleTolerance));
}

// Extends the section already there instead of rebuilding it as SetDivisionSeams does, and makes
// one only when none exists. The tolerances are the feature's own.
void SubSystems::AddSeamsToDivision(const std::vector<tag_t>& curves) {
    if (!m_divideFace || curves.empty()) return;
    if (const tag_t section = m_divideFace->GetSection())
        DIVIDEFACE_add_seam_curves(section, curves, GetDistanceTolerance(), GetAngleTolerance());
    else
        m_divideFace->SetSection(DIVIDEFACE_create_seam_section(curves, GetDistanceTolerance(), GetAngleTolerance()));
}

void SubSystems::AddDivisionParents(const FEATURE_RECORD*, int, OM::Set* parents) const {
    if (m_divideFace) m_divideFace->AddParents(parents);
}

// The parents added are the references of the bodies, not the bodies themselves; a body without a
// reference adds nothing.
void SubSystems::AddDivisionBodyParents(const FEATURE_RECORD*, OM::Set* parents) const {
    if (!m_divideFace || !parents) return;
    for (tag_t body : m_divideFace->AskBodies())
        if (const tag_t reference = BREF_ask_bref_of_eidbody(body)) parents->Insert(reference);
}

void SubSystems::DeleteDivisionData() {
    if (m_divideFace) m_divideFace->DeleteData();
}

// --- division and face sets -------------------------------------------------------------------

bool SubSystems::DivideAndFindFaceSets(const FEATURE_RECORD* record, std::vector<std::vector<int>>& faceSets) {
    // Cleared first, so a caller gets an empty list and not stale sets when the division fails.
    faceSets.clear();
    // The mark must be set before the first turn-over, because undoing to it is what restores the
    // bodies, including their orientation, when a later step throws.
    const int mark = UNDO_ZAN_set_mark(UNDO_ZAN_INVISIBLE, kSubSystemsDivideMark);
    if (mark <= 0) ERROR_raise(kSubSystemsDivideSource, __LINE__, kSubSystemsSevere, "Unable to set mark");
    bool divided = true;
    // A plate turned over after it was made is divided as it was made, so
    // that the sides of the labels stay where they were.
    auto* plate = m_parentSystem ? dynamic_cast<PlateSystem*>(m_parentSystem->GetParms()) : nullptr;
    const bool reversed = plate && plate->GetReversedFromCreatedOrientation();
    // The bodies are asked for on each call, so the second turn-over acts on the bodies as they
    // stand after the division. Two reversals cancel out, leaving the plate turned as it was.
    auto turnOver = [&] {
        for (int body : SubSystemsKernelBodies(m_divideFace->AskBodies()))
            QG_BODY_reverse_orientation(static_cast<tag_t>(body));
    };
    try {
        if (reversed) turnOver();
        m_divideFace->Apply(const_cast<FEATURE_RECORD*>(record));
        if (reversed) turnOver();
    } catch (Error::Exception& e) {
        // Without the division the bodies stay whole; the update goes on and
        // the record says why the pieces did not change.
        e.SetLocation(kSubSystemsDivideSource, __LINE__);
        // If Apply throws, the second turn-over has not run; the undo takes back the first one
        // together with any partial division.
        UNDO_ZAN_undo_to_mark(mark, kSubSystemsDivideMark);
        divided = false;
        // A failure with no seams leaves no warning, yet the method still returns false.
        if (GetSeamsLength() > 0) NoteUpdateWarning(record, "The plate could not be divided along its seams: " + e.askText());
        e.Acknowledge();
    }
    UNDO_ZAN_delete_mark(mark, kSubSystemsDivideMark);
    if (!divided) return false;

    // Asked for again after the division, since the list must describe the divided bodies.
    const std::vector<int> bodies = SubSystemsKernelBodies(m_divideFace->AskBodies());
    // Edges gathers the results of all seams, while intersections keeps those of intersection
    // seams apart by curve, so that they can be paired up afterwards.
    std::vector<int> edges;
    EdgeMap intersections;
    for (int i = 0; i < GetSeamsLength(); ++i) {
        const tag_t seam = GetSeamsElement(i);
        FindEdgesProducedBySeamCurve(seam, record, bodies, edges, Seam::IsIntersectionSeam(seam) ? &intersections : nullptr);
    }
    // Must run before the face sets are collected: it writes the negative densities by which the
    // loop below leaves out the strip between paired seams.
    FlagFacesBetweenIntersectionSeams(intersections);
    for (int body : bodies) {
        std::vector<tag_t> own;
        // The edge list mixes the bodies, but the face-set search works on one body at a time, so
        // only its own edges are picked. The owner is read through an adjacent face; an edge
        // without faces goes to no body.
        for (int edge : edges) {
            tag_t owner = NULL_TAG;
            int n = 0;
            tag_t* faces = nullptr;
            QG_EDGE_ask_faces(static_cast<tag_t>(edge), &n, &faces);
            if (n > 0) QG_FACE_ask_body(faces[0], &owner);
            SM_free(faces);
            if (owner == static_cast<tag_t>(body)) own.push_back(static_cast<tag_t>(edge));
        }
        QG_BODY_find_face_sets_o_t options{1, QG_FACESET_bound_edges};
        int n = 0;
        QG_FACE_SET_t* sets = nullptr;
        QG_BODY_find_face_sets(static_cast<tag_t>(body), static_cast<int>(own.size()), own.data(), &options, &n, &sets);
        // One flagged face drops its whole set. If two paired seams cut a plate into left part,
        // strip and right part, the strip is skipped and two sets are returned.
        for (int k = 0; k < n; ++k) {
            std::vector<int> set(sets[k].faces, sets[k].faces + sets[k].n_faces);
            if (std::any_of(set.begin(), set.end(), [](int f) { return SubSystemsFlagged(static_cast<tag_t>(f)); }))
                continue;
            faceSets.push_back(set);
        }
        QG_FACE_SET_array_f(n, sets);
    }
    return true;
}

void SubSystems::FindEdgesProducedBySeamCurve(tag_t curve, const FEATURE_RECORD*, const std::vector<int>& bodies,
                                              std::vector<int>& edges, EdgeMap* map) const {
    // Edges and map are added to, never cleared, so a caller can gather several seams by repeated
    // calls.
    if (!curve || bodies.empty() || !m_divideFace) return;
    TRACK_label_table* labels = m_divideFace->GetLabelTable();
    if (!m_divideFace->GetSection() || !labels) return;
    std::vector<tag_t> side1, side2;
    // Each usable label gives a side and a source curve. Faces labelled with this seam are sorted
    // by side; labels whose face no longer resolves, or lies on a body not asked for, are passed
    // over.
    for (int i = 0; i < labels->AskNumEntities(); ++i) {
        const TRACK_curve_target_entity* entity = labels->AskEntity(i);
        int side = 0, element = 0;
        if (!DIVIDEFACE_side_of_label(entity, &side, &element)) continue;
        if (entity->AskOrigination()->AskSource(0) != curve) continue;
        const tag_t hostFace = entity->AskCurve();
        const tag_t face = hostFace && OM::TAG_ask_pointer_of_tag(hostFace) ? TOPOL_ask_kernel_entity(hostFace) : NULL_TAG;
        if (!face) continue;
        tag_t body = NULL_TAG;
        QG_FACE_ask_body(face, &body);
        if (std::find(bodies.begin(), bodies.end(), static_cast<int>(body)) == bodies.end()) continue;
        (side == 1 ? side1 : side2).push_back(face);
    }
    // A divided edge is one shared by a face of side 1 and a face of side 2. If face A has edges
    // 1, 2, 3 and face B has edges 3, 4, the result is edge 3.
    for (tag_t a : side1)
        for (tag_t b : side2) {
            // A face labelled on both sides would share all its edges with itself, and its outer
            // edges would wrongly count as divided.
            if (a == b) continue;
            const std::vector<tag_t> ea = SubSystemsKernelEdgesOf(a), eb = SubSystemsKernelEdgesOf(b);
            for (tag_t e : ea) {
                if (std::find(eb.begin(), eb.end(), e) == eb.end()) continue;
                if (std::find(edges.begin(), edges.end(), static_cast<int>(e)) == edges.end())
                    edges.push_back(static_cast<int>(e));
                // The map has its own duplicate check because an edge already found for an earlier
                // seam must still be entered under this curve.
                if (map) {
                    std::vector<int>& entry = (*map)[curve];
                    if (std::find(entry.begin(), entry.end(), static_cast<int>(e)) == entry.end())
                        entry.push_back(static_cast<int>(e));
                }
            }
        }
}

std::vector<tag_t> SubSystems::FindMappedEdgesProducedBySeamCurve(tag_t curve) const {
    std::vector<tag_t> out;
    if (!m_divideFace) return out;
    std::vector<int> edges;
    FindEdgesProducedBySeamCurve(curve, AskRecord(), SubSystemsKernelBodies(m_divideFace->AskBodies()), edges,
                                 nullptr);
    // Edges without a host object are left out, so fewer edges may come back than the kernel
    // search found.
    for (int edge : edges)
        if (const tag_t host = TOPOL_ask_object_of_kernel(static_cast<tag_t>(edge))) out.push_back(host);
    return out;
}

void SubSystems::FlagFacesBetweenIntersectionSeams(EdgeMap& map) const {
    // The map is used up as seams are grouped: each pass takes one curve, gathers the edges of its
    // own object's seams and those of the related seams, and erases both groups so no pair is
    // handled twice.
    while (!map.empty()) {
        const tag_t curve = map.begin()->first;
        std::vector<int> edges1, edges2;
        for (tag_t c : Seam::FindSeamsFromSameObject(curve)) {
            auto at = map.find(c);
            if (at == map.end()) continue;
            edges1.insert(edges1.end(), at->second.begin(), at->second.end());
            map.erase(at);
        }
        for (tag_t c : Seam::FindRelatedIntersectionSeams(curve)) {
            auto at = map.find(c);
            if (at == map.end()) continue;
            edges2.insert(edges2.end(), at->second.begin(), at->second.end());
            map.erase(at);
        }
        // Removes the starting curve even if neither lookup returned it, which guarantees that the
        // loop ends.
        map.erase(curve);
        // A strip needs a seam on both sides; with edges on one side only there is nothing to
        // flag.
        if (!edges1.empty() && !edges2.empty()) FlagFacesBetweenEdges(edges1, edges2);
    }
}

void SubSystems::FlagFacesBetweenEdges(const std::vector<int>& edges1, const std::vector<int>& edges2) const {
    std::vector<tag_t> faces;
    // These faces serve only to find the body. Both lists must be non-empty, which the caller
    // checks, and their edges are taken to lie on that one body.
    for (int first : {edges1.front(), edges2.front()}) {
        int n = 0;
        tag_t* adjacent = nullptr;
        QG_EDGE_ask_faces(static_cast<tag_t>(first), &n, &adjacent);
        for (int i = 0; i < n; ++i)
            if (std::find(faces.begin(), faces.end(), adjacent[i]) == faces.end()) faces.push_back(adjacent[i]);
        SM_free(adjacent);
    }
    if (faces.empty()) return;
    tag_t body = NULL_TAG;
    QG_FACE_ask_body(faces.front(), &body);
    std::vector<tag_t> bounds;
    for (int e : edges1) bounds.push_back(static_cast<tag_t>(e));
    for (int e : edges2) bounds.push_back(static_cast<tag_t>(e));
    QG_BODY_find_face_sets_o_t options{1, QG_FACESET_bound_edges};
    int n = 0;
    QG_FACE_SET_t* sets = nullptr;
    QG_BODY_find_face_sets(body, static_cast<int>(bounds.size()), bounds.data(), &options, &n, &sets);
    auto touches = [](tag_t face, const std::vector<int>& list) {
        const std::vector<tag_t> own = SubSystemsKernelEdgesOf(face);
        return std::any_of(list.begin(), list.end(), [&](int e) {
            return std::find(own.begin(), own.end(), static_cast<tag_t>(e)) != own.end();
        });
    };
    // With both edge lists as bounds, two seams across a plate give left, strip and right; only
    // the strip touches both lists. The two touches may come from different faces, so a strip of
    // several faces is recognised too.
    for (int k = 0; k < n; ++k) {
        bool one = false, two = false;
        for (int i = 0; i < sets[k].n_faces && !(one && two); ++i) {
            one = one || touches(sets[k].faces[i], edges1);
            two = two || touches(sets[k].faces[i], edges2);
        }
        if (!(one && two)) continue;
        for (int i = 0; i < sets[k].n_faces; ++i) {
            const int face = static_cast<int>(sets[k].faces[i]);
            double offset = 0, thickness = 0, density = 0;
            UString material, grade;
            // Only the density changes: a face without the attribute has no
            // offset, thickness or names to keep, and is not given made-up ones.
            if (!Utils::AskFaceMaterialAttribute(face, &offset, &thickness, &density, material, grade)) continue;
            Utils::SetFaceMaterialAttribute(offset, thickness, -1.0, material, grade, face);
        }
        // Only the first set that touches both lists is flagged.
        break;
    }
    QG_FACE_SET_array_f(n, sets);
}

// --- welds ------------------------------------------------------------------------------------

void SubSystems::CopySeamWeldAttributes() const {
    if (!m_divideFace) return;
    // The weld characteristics of a plate joint (weld kind 64) that offer a
    // choice: a seam's own choice follows it onto the edges it divided.
    const std::vector<UString> titles = Utils::AskWeldCharacteristicTitles(64);
    if (titles.empty()) return;
    auto isTitle = [&](const Attr::UserAttribute& a) {
        return std::find_if(titles.begin(), titles.end(), [&](const UString& t) { return t.str() == a.title.str(); }) !=
               titles.end();
    };
    // A laminar edge of the parent that the division split: the choice the
    // user made on the edge follows it onto each of its pieces.
    for (const auto& [piece, source] : m_divideFace->AskSplitEdges()) {
        // An edge with one face is laminar; split edges between two faces are not handled in this
        // loop.
        if (EDGE_ask_faces(piece).size() != 1) continue;
        // An attribute of the same title and type already on the piece is kept, so a choice made
        // there is not overwritten.
        for (const Attr::UserAttribute& a : Attr::GetUserAttributes(source))
            if (isTitle(a) && !Attr::HasUserAttribute(piece, a.title.utf8_str(), a.value.GetType()))
                Attr::SetUserAttribute(piece, a.category.utf8_str(), a.title.utf8_str(), a.value);
    }
    for (int i = 0; i < GetSeamsLength(); ++i) {
        const tag_t seam = GetSeamsElement(i);
        // A seam whose object no longer exists is skipped before its attributes are read.
        if (!seam || !OM::TAG_ask_pointer_of_tag(seam)) continue;
        std::vector<Attr::UserAttribute> own;
        for (const Attr::UserAttribute& a : Attr::GetUserAttributes(seam))
            if (isTitle(a)) own.push_back(a);
        if (own.empty()) continue;
        // The edges are found through the label table, so this has effect only once the division
        // has been applied. Where two seams yield the same edge, the earlier seam's value stays.
        for (tag_t edge : FindMappedEdgesProducedBySeamCurve(seam))
            for (const Attr::UserAttribute& a : own)
                if (!Attr::HasUserAttribute(edge, a.title.utf8_str(), a.value.GetType()))
                    Attr::SetUserAttribute(edge, a.category.utf8_str(), a.title.utf8_str(), a.value);
    }
}

}  // namespace BasicDesign
}  // namespace Ship
}  // namespace Vemo
