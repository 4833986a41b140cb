// Subdivision of an imprinted plate sheet into numbered regions, the
// subdivision the plate builder shows, and the region path that makes a
// plate body region by region.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ship/no/ind/plates/Ship_PlateUtil.h"
#include "ship/no/ind/plates/Ship_PlateUtil_internal.h"
#include "vemo/cformat.h"
#include "vemo/modeling_measure.h"
#include "vemo/object.h"

namespace Vemo {
namespace Ship {

namespace {
namespace K = Kernel;
}  // namespace

std::vector<std::vector<double>> PlateUtil_SampleEdgePoints(tag_t edge, int n) {
    std::vector<std::vector<double>> out;
    if (!edge) return out;
    tag_t curve = NULL_TAG;
    QG_EDGE_ask_curve(edge, &curve);
    // An edge may have no curve of its own; the curve of its first fin then stands in.
    if (!curve) {
        std::vector<tag_t> fins = K::List(QG_EDGE_ask_fins, edge);
        if (!fins.empty()) QG_FIN_ask_curve(fins[0], &curve);
    }
    if (!curve) return out;
    QG_INTERVAL_t interval;
    QG_EDGE_find_interval(edge, &interval);
    double t0 = interval.value[0], t1 = interval.value[1];
    for (int i = 1; i <= n; ++i) {
        double p[3];
        QG_CURVE_eval(curve, t0 + i * (t1 - t0) / (n + 1), 0, p);
        out.push_back({p[0], p[1], p[2]});
    }
    return out;
}

// Copies the face into a sheet of its own, splits the copy at the middle of its u range (at 2 for
// a range of 0 to 4) and takes the middle of the split line. The face itself is not cut. Returns 0
// when `point` is set.
int PlateUtil_AskFaceInteriorPoint(tag_t face, double point[3]) {
    if (!face) return 690000;
    tag_t copy = NULL_TAG;
    bool found = false;
    PLATE_GUARDED({
        QG_FACE_make_sheet_body(1, &face, &copy);
        QG_UVBOX_t box;
        QG_FACE_find_uvbox(face, &box);
        tag_t copyFace = K::BodyFaces(copy).at(0);
        QG_FACE_split_at_param(copyFace, 0.5 * (box.param[0] + box.param[2]), QG_PARAM_u, nullptr, nullptr);
        for (tag_t e : K::BodyEdges(copy)) {
            // The border edges of a one-face sheet have a single face, so an edge with two faces
            // comes from the split and runs through the inside.
            if (K::EdgeFaces(e).size() != 2) continue;
            std::vector<std::vector<double>> mid = PlateUtil_SampleEdgePoints(e, 1);
            if (mid.empty()) continue;
            for (int i = 0; i < 3; ++i) point[i] = mid[0][i];
            found = true;
            break;
        }
    });
    // Also reached after a host error in the block above, because the guard turns it into a code;
    // the copy does not stay behind then.
    PlateDetail::DeleteBody(copy);
    if (found) return 0;
    // The middle u line misses the face (or splitting it failed): a point
    // inside the face found by the host instead.
    double normal[3];
    return MODL_ask_face_point_and_normal(face, point, normal) ? 0 : QG_ERROR_degenerate;
}

// The point lies on the body's first face, not within the volume of a solid. It is left untouched
// for a null or dead body or one without faces, so the caller should set it beforehand.
void PlateUtil_AskBodyInteriorPoint(tag_t body, double point[3]) {
    if (!body || !K::Alive(body)) return;
    std::vector<tag_t> faces = K::BodyFaces(body);
    if (!faces.empty()) PlateUtil_AskFaceInteriorPoint(faces[0], point);
}

// Describes a region by its centre and the box around its faces, so the same geometry gives the
// same text whatever the tags are. The fixed width pads short numbers with blanks, which lets 9
// sort before 10 as text.
std::string PlateUtil_GetRegionKey(const std::set<tag_t>& faces) {
    std::vector<tag_t> list(faces.begin(), faces.end());
    double c[3] = {0, 0, 0};
    std::set<double> axes[3];
    PLATE_GUARDED({
        if (!list.empty())
            QG_TOPOL_eval_mass_props(static_cast<int>(list.size()), list.data(), 0.0, nullptr, nullptr, nullptr, c,
                                     nullptr, nullptr);
        for (tag_t f : list) {
            // The two ends of each face's box go into one sorted set per axis; its first and last
            // values are then the limits of the whole region.
            QG_BOX_t box;
            QG_TOPOL_find_box(f, &box);
            for (int i = 0; i < 3; ++i) {
                axes[i].insert(box.coord[i]);
                axes[i].insert(box.coord[i + 3]);
            }
        }
    });
    auto lo = [&](int i) { return axes[i].empty() ? 0.0 : *axes[i].begin(); };
    auto hi = [&](int i) { return axes[i].empty() ? 0.0 : *axes[i].rbegin(); };
    // Keeps noise at a rounding limit from changing the fifth decimal: 1.234565 and 1.23456499
    // both print as 1.23457 once this is added. It also prevents a tiny negative value from
    // printing as minus zero.
    const double e = 5e-8;
    char buffer[1024];
    std::snprintf(buffer, sizeof buffer, "%s", FormatC("%16.5lf,%16.5lf,%16.5lf; %16.5lf,%16.5lf,%16.5lf,%16.5lf,%16.5lf,%16.5lf; %16.5lf",
                                                       c[0] + e, c[1] + e, c[2] + e, lo(0) + e, lo(1) + e, lo(2) + e,
                                                       hi(0) + e, hi(1) + e, hi(2) + e, lo(2))
                                                   .c_str());
    return buffer;
}

std::vector<tag_t> PlateUtil_AskClosedLaminarEdges(tag_t sheet) {
    std::vector<tag_t> out;
    for (tag_t e : K::BodyEdges(sheet))
        if (K::EdgeFaces(e).size() == 1 && PlateUtil_IsEdgeClosedAtVertices(e)) out.push_back(e);
    return out;
}

// Collects the faces along the sheet's own rim, that is, at closed edges with one face and no
// imprint label. With no definition given no edge counts as labelled, so all closed one-face edges
// are used.
std::vector<tag_t> PlateUtil_AskOuterBoundaryFaces(tag_t sheet, tag_t attdef) {
    std::set<tag_t> faces;
    for (tag_t e : PlateUtil_AskClosedLaminarEdges(sheet)) {
        tag_t label = NULL_TAG;
        if (attdef) QG_ENTITY_ask_first_attrib(e, attdef, &label);
        if (label) continue;
        for (tag_t f : K::EdgeFaces(e)) faces.insert(f);
    }
    return std::vector<tag_t>(faces.begin(), faces.end());
}

// Labelled closed edges act as walls: faces connected without crossing one form a region. Regions
// touching the sheet's own rim or having no boundary object are dropped, and the rest are numbered
// by their geometry. The faces in the records are tags of this sheet and live no longer than it
// does.
void PlateUtil_SplitSheetIntoRegions(tag_t sheet, tag_t attdef, std::vector<PlateUtil_RegionRecord_t>& out) {
    out.clear();
    std::vector<tag_t> all = K::BodyFaces(sheet);
    std::set<tag_t> A(all.begin(), all.end()), E;
    for (tag_t e : K::BodyEdges(sheet)) {
        tag_t label = NULL_TAG;
        if (attdef) QG_ENTITY_ask_first_attrib(e, attdef, &label);
        if (label && PlateUtil_IsEdgeClosedAtVertices(e)) E.insert(e);
    }
    std::vector<std::set<tag_t>> candidates;
    while (!A.empty()) {
        std::set<tag_t> region;
        // The start face must come back in `region`; otherwise `A` would not shrink and the loop
        // would not end.
        PlateUtil_CollectConnectedFaces(*A.begin(), E, region);
        for (tag_t f : region) A.erase(f);
        candidates.push_back(region);
    }
    std::vector<tag_t> outer = PlateUtil_AskOuterBoundaryFaces(sheet, attdef);
    std::set<tag_t> O(outer.begin(), outer.end());
    for (const auto& faces : candidates) {
        // One rim face is enough to drop the whole region, as it is then open towards the outside
        // of the imprinted boundaries.
        if (std::any_of(faces.begin(), faces.end(), [&](tag_t f) { return O.count(f) != 0; })) continue;
        PlateUtil_RegionRecord_t record;
        record.faces = faces;
        for (tag_t f : faces)
            for (tag_t e : K::FaceEdges(f)) {
                if (!E.count(e)) continue;
                // The label on an imprinted edge is the tag of the object that made it, with 0 for
                // none.
                int label = PlateUtil_AskFirstAttribInt(e, attdef);
                if (label == 0) continue;
                tag_t object = static_cast<tag_t>(label);
                // The flip tells on which side of a curve the region lies; for other boundary
                // objects it stays false. An object that made several edges of the region is
                // entered once per edge, and the matching code reduces such repeats by using sets.
                bool flip = PlateUtil_IsCurveBoundaryObject(object) && PlateUtil_IsEdgeAlongCurve(e, object, f);
                record.data.boundaries.push_back({object, flip});
            }
        if (!record.data.boundaries.empty()) out.push_back(record);
    }
    // Numbers that do not depend on kernel tags: the order of the keys.
    std::map<std::string, tag_t> byKey;
    // Regions share no face, so the highest face tag identifies a region while the numbers are
    // handed out.
    for (const auto& r : out) byKey.emplace(PlateUtil_GetRegionKey(r.faces), *r.faces.rbegin());
    std::map<tag_t, int> ordinal;
    int n = 0;
    for (auto& kv : byKey) ordinal[kv.second] = n++;
    for (auto& r : out) {
        auto it = ordinal.find(*r.faces.rbegin());
        // Of two regions with the same key only the first got a number, counted from 0; the other
        // is marked with -1.
        r.data.regionNumber = it == ordinal.end() ? -1 : it->second;
    }
}

// Samples a single point on the region's first face, and one matching body is enough. With a
// tolerance of 0.01 a point 0.05 inside a body holds, and one 0.05 outside does not.
bool PlateUtil_TestRegionAgainstBodies(const std::set<tag_t>& faces, const std::set<tag_t>& bodies, double tolerance) {
    if (bodies.empty() || faces.empty()) return false;
    double p[3];
    // Without a point the answer is false, so the filter for regions outside the bodies, which
    // negates it, keeps such a region.
    if (PlateUtil_AskFaceInteriorPoint(*faces.begin(), p) != 0) return false;
    for (tag_t b : bodies) {
        // Starts as false for each body, since a failed range call or the early return in the
        // block, which leaves only that block, must count as no match.
        bool holds = false;
        PLATE_GUARDED({
            QG_TOPOL_range_o_t options{2, QG_range_bound_none, 0.0, 0.0, 0, QG_range_inside_test_yes};
            int result = 0;
            QG_range_1_t range{};
            QG_TOPOL_range_vector(b, p, &options, &result, &range);
            if (result != QG_range_result_found) return;
            double d = range.distance;
            holds = (d > tolerance + 1e-10 && range.inside) || (d < tolerance - 1e-10 && !range.inside);
        });
        if (holds) return true;
    }
    return false;
}

// Keeps a body only when all its faces are in the set: a box with five of its six faces selected
// is removed.
void PlateUtil_KeepWholeBoundaryBodies(const std::set<tag_t>& faces, std::set<tag_t>& bodies) {
    for (auto it = bodies.begin(); it != bodies.end();) {
        std::vector<tag_t> own = K::BodyFaces(*it);
        std::size_t in = 0;
        for (tag_t f : own) in += faces.count(f);
        // `erase` gives the next valid position; stepping on from the erased one would be
        // undefined.
        it = in == own.size() ? std::next(it) : bodies.erase(it);
    }
}

// Imprints a copy and rolls it back on success and on exceptions, so only the region data appended
// to `out` remains. The filter modes need a solid whose faces are all among the boundaries;
// without one, all regions pass.
void PlateUtil_SubDivideSheet(tag_t sheet, tag_t section, int projectionMode, tag_t direction,
                              const std::vector<PlateUtil_OffsetBoundaryData_t>& boundaries, int filterMode,
                              double tolerance, std::vector<PlateUtil_RegionData_t>& out, int* imprintCode) {
    PlateDetail::UndoMark mark("Ship::PlateUtil_SubDivide");
    if (imprintCode) *imprintCode = 0;
    try {
        tag_t copy = NULL_TAG;
        if (PLATE_GUARDED(QG_ENTITY_copy(sheet, &copy))) return;
        tag_t attdef = PlateUtil_FindOrCreateImprintEdgeAttdef();
        int listCode = 0, sectionCode = 0;
        PlateUtil_ImprintBoundaries(copy, section, projectionMode, direction, boundaries, tolerance, attdef, &listCode,
                                    &sectionCode);
        // When both imprints failed, the code of the section is the one reported.
        if (imprintCode) *imprintCode = sectionCode ? sectionCode : listCode;
        std::vector<PlateUtil_RegionRecord_t> regions;
        PlateUtil_SplitSheetIntoRegions(copy, attdef, regions);
        std::set<tag_t> F, B;
        for (const auto& entry : boundaries)
            for (tag_t object : entry.objects) {
                int type = 0, subtype = 0;
                OBJ_ask_type_and_subtype(object, &type, &subtype);
                // Only faces of solid body objects can make up a body to filter by; curves and
                // other objects still bound regions.
                if (type != OBJ_TYPE_SOLID_BODY || subtype != OBJ_SUBTYPE_FACE) continue;
                tag_t k = K::Of(object);
                if (!k) continue;
                F.insert(k);
                tag_t body = NULL_TAG;
                int bodyType = 0;
                QG_FACE_ask_body(k, &body);
                QG_BODY_ask_type(body, &bodyType);
                if (bodyType == QG_BODY_type_solid) B.insert(body);
            }
        // Has to wait until `F` is complete, or a body whose faces are spread over several entries
        // would be removed.
        PlateUtil_KeepWholeBoundaryBodies(F, B);
        for (const auto& r : regions) {
            bool pass;
            if (filterMode == PlateUtil_RegionAll || B.empty())
                pass = true;
            else if (filterMode == PlateUtil_RegionInsideBody)
                pass = PlateUtil_TestRegionAgainstBodies(r.faces, B, tolerance);
            else if (filterMode == PlateUtil_RegionOutsideBody)
                pass = !PlateUtil_TestRegionAgainstBodies(r.faces, B, tolerance);
            else
                pass = false;
            // The faces are left behind on purpose: they are tags of the copy, which the undo
            // removes.
            if (pass) out.push_back(r.data);
        }
    } catch (...) {
        // The destructor only deletes the mark and keeps the changes, so the rollback has to be
        // done before the exception goes on.
        mark.Undo();
        throw;
    }
    mark.Undo();
}

void PlateUtil_SubDivide(const std::vector<tag_t>& faceObjects, tag_t section, int projectionMode, tag_t direction,
                         const std::vector<PlateUtil_OffsetBoundaryData_t>& boundaries, int filterMode,
                         double tolerance, std::vector<PlateUtil_RegionData_t>& out) {
    // This outer mark covers the temporary sheet made here; the inner call only rolls back its own
    // copy.
    PlateDetail::UndoMark mark("Ship::PlateUtil_SubDivide");
    try {
        tag_t sheet = PlateUtil_CreateMoldSheetFromFaces(faceObjects);
        if (sheet)
            PlateUtil_SubDivideSheet(sheet, section, projectionMode, direction, boundaries, filterMode, tolerance,
                                     out);
    } catch (...) {
        mark.Undo();
        throw;
    }
    mark.Undo();
}

// --- Region path ----------------------------------------------------------------------------

const PlateUtil_RegionRecord_t* PlateUtil_SelectRegion(const std::vector<PlateUtil_RegionRecord_t>& regions,
                                                        const PlateUtil_RegionData_t* stored) {
    // The result points into `regions`, so that vector must stay alive and unchanged while it is
    // used. Null means there are no regions.
    if (regions.empty()) return nullptr;
    if (!stored) return &regions.front();
    std::map<double, const PlateUtil_RegionRecord_t*> byScore;
    for (const auto& r : regions) byScore.emplace(PlateUtil_ScoreRegionMatch(r.data, *stored), &r);
    // The map is sorted by score, so the last entry is the best. Of regions with equal scores the
    // first one stays.
    return byScore.rbegin()->second;
}

tag_t PlateUtil_MakeSheetFromFaceSet(const std::set<tag_t>& faces) {
    return PlateUtil_MakeSheetFromFaces(std::vector<tag_t>(faces.begin(), faces.end()));
}

// Imprints `sheet` itself without an undo mark, so the caller passes one it can give up. The
// imprint has to come first, then the split that reads its edge labels, then the common edges,
// which need the regions' faces. Returns 0 only when `regionBody` is set.
int PlateUtil_CreateRegionBodies(tag_t sheet, const std::vector<PlateUtil_OffsetBoundaryData_t>& boundaries,
                                 tag_t section, int projectionMode, tag_t direction, double tolerance,
                                 const PlateUtil_RegionData_t& stored, const PlateUtil_thickenData_t* thicken,
                                 bool nearestRegion, const double point[3], int labelPrefix, tag_t* regionBody,
                                 PlateUtil_RegionData_t* regionRecord, PlateUtil_FaceLabelMap& labels,
                                 std::vector<PlateUtil_CommonEdge_t>& commonEdges) {
    *regionBody = NULL_TAG;
    if (!sheet) return 3685209;
    tag_t attdef = PlateUtil_FindOrCreateImprintEdgeAttdef();
    int listCode = 0, sectionCode = 0;
    PlateUtil_ImprintBoundaries(sheet, section, projectionMode, direction, boundaries, tolerance, attdef, &listCode,
                                &sectionCode);
    // A plate cut by only some of its boundaries would be a wrong plate:
    // a failed imprint ends here with its code.
    if (sectionCode) return sectionCode;
    if (listCode) return listCode;
    std::vector<PlateUtil_RegionRecord_t> regions;
    PlateUtil_SplitSheetIntoRegions(sheet, attdef, regions);
    std::set<tag_t> common;
    PlateUtil_LabelCommonEdges(sheet, attdef, regions, common, commonEdges);
    const PlateUtil_RegionRecord_t* chosen = PlateUtil_SelectRegion(regions, &stored);
    if (chosen) {
        const PlateUtil_RegionRecord_t* used = chosen;
        // The best score may still belong to a region with other boundaries. If the caller asks
        // for it and gives a point, the region nearest to that point is used then.
        if (nearestRegion && !PlateUtil_IsSameRegion(stored, chosen->data.boundaries) && point) {
            double best = 0;
            for (std::size_t i = 0; i < regions.size(); ++i) {
                // A region without faces gets a very large distance so that a real one wins.
                double d = regions[i].faces.empty() ? 1e9 : PlateUtil_AskMinDistanceToPoint(regions[i].faces, point);
                if (i == 0 || d < best) {
                    best = d;
                    used = &regions[i];
                }
            }
        }
        *regionBody = PlateUtil_MakeSheetFromFaceSet(used->faces);
        // The boundaries are added to those already in the record, so it should come in empty if
        // only this region is wanted.
        if (regionRecord) {
            regionRecord->regionNumber = used->data.regionNumber;
            regionRecord->boundaries.insert(regionRecord->boundaries.end(), used->data.boundaries.begin(),
                                            used->data.boundaries.end());
        }
    }
    if (*regionBody) {
        PlateUtil_DeleteDanglingEdges(*regionBody);
        PLATE_GUARDED(QG_TOPOL_delete_redundant(*regionBody));
        // Asked after the clean-up, because that may have used up the body and its tag must not be
        // worked on then.
        if (K::Alive(*regionBody)) {
            if (thicken) PlateUtil_ThickenSheetBody(*regionBody, thicken, tolerance, labels);
            // Built from the stored number, not the new one, so the label stays the same when the
            // subdivision is renumbered: prefix 3 and region 7 give 300007. Region numbers have to
            // stay below 100000 to keep the prefixes apart.
            PlateUtil_SetRegionEntityAttrib(*regionBody, labelPrefix * 100000 + stored.regionNumber);
            return 0;
        }
        *regionBody = NULL_TAG;
    }
    return 3685209;
}

// Makes a temporary mould sheet, lets the region code cut it and checks the resulting body. The
// caller owns `plateBody`, which is null whenever the returned code is not 0.
int PlateUtil_CreatePlateBodyFromRegions(tag_t collector, const std::vector<PlateUtil_OffsetBoundaryData_t>& boundaries,
                                         tag_t section, int projectionMode, tag_t direction, double tolerance,
                                         const PlateUtil_RegionData_t& stored, const PlateUtil_thickenData_t* thicken,
                                         int labelPrefix, tag_t* plateBody, PlateUtil_RegionData_t* regionRecord,
                                         PlateUtil_FaceLabelMap& labels) {
    *plateBody = NULL_TAG;
    tag_t mould = PlateUtil_CreateMoldSheet(collector);
    if (!mould) return 3685209;
    std::vector<PlateUtil_CommonEdge_t> common;
    int code = 0;
    try {
        // The nearest-region choice is off here, so the best score alone decides. The common edge
        // records are not passed on.
        code = PlateUtil_CreateRegionBodies(mould, boundaries, section, projectionMode, direction, tolerance, stored,
                                            thicken, false, nullptr, labelPrefix, plateBody, regionRecord, labels,
                                            common);
    } catch (...) {
        PlateDetail::DeleteBody(mould);
        throw;
    }
    PlateDetail::DeleteBody(mould);
    // An invalid body is deleted and its tag cleared, so the caller does not receive a body
    // together with a failure code.
    if (*plateBody && !PlateUtil_IsBodyValid(*plateBody)) {
        PlateDetail::DeleteBody(*plateBody);
        *plateBody = NULL_TAG;
        return 3685211;
    }
    // No body is a failure the feature reports as an open boundary, unless an
    // imprint failed with a code of its own.
    if (!*plateBody) return code && code != 3685209 ? code : 3685206;
    return 0;
}

}  // namespace Ship
}  // namespace Vemo
