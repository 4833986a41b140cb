// The stiffener maker's cross-section wire: the section's curves (a library
// sketch's, or a plate section's four lines) as one kernel wire in section
// coordinates, its edges classified by role and numbered, a wire of its
// base line, and where the anchor point lies from the molding and base lines.
#include <cmath>

#include "ship/no/ind/profiles/Ship_StiffenerMaker.h"
#include "ship/no/ind/profiles/Ship_StiffenerMaker_internal.h"
#include "ship/no/ind/rules/shipzr_string_attributes.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/modeling.h"
#include "vemo/modeling_tolerance.h"
#include "vemo/sketch.h"
#include "vemo/sketch_feature.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {

namespace SM = StiffenerMakerDetail;

namespace {

// One curve of the section on its way into the wire. The kernel curve belongs to the vector that
// holds it until DeleteCurves runs. The plate section leaves sketchCurve null and start and end at
// zero; there the interval alone bounds the line.
struct SectionCurve {
    tag_t curve = NULL_TAG;     // kernel curve, section coordinates, kernel units
    tag_t sketchCurve = NULL_TAG;
    int role = StiffenerMaker::kNoRole;
    QG_INTERVAL_t interval{};
    double start[3] = {0, 0, 0}, end[3] = {0, 0, 0};
};

// Deletes the kernel curves and empties the vector, so a second call on the same vector finds
// nothing to delete. Copies of the entries made earlier keep tags of curves that are gone.
void DeleteCurves(std::vector<SectionCurve>& curves) {
    std::vector<tag_t> tags;
    for (SectionCurve& c : curves) tags.push_back(c.curve);
    SM::DeleteLive(tags);
    curves.clear();
}

// Compares the whole text, case included, with the name of each role from kMoldingLine to
// kTopLine. A null or unknown text is no error: the curve joins the wire without a role.
int RoleOfText(const char* text) {
    if (!text) return StiffenerMaker::kNoRole;
    for (int role = StiffenerMaker::kMoldingLine; role <= StiffenerMaker::kTopLine; ++role)
        if (std::string(text) == StiffenerMaker::RoleName(role)) return role;
    return StiffenerMaker::kNoRole;
}

// The edge's two vertices; false unless it has both.
bool Vertices(tag_t edge, tag_t v[2]) {
    // Both entries are cleared first, so a ring edge or a null edge leaves no stale tags for the
    // caller.
    v[0] = v[1] = NULL_TAG;
    if (!edge) return false;
    QG_EDGE_ask_vertices(edge, v);
    return v[0] && v[1];
}

// Gives the position in kernel units, as the vertex stands now; on a placed copy that is the
// placed position.
void PointOf(tag_t vertex, double p[3]) {
    tag_t point = NULL_TAG;
    QG_VERTEX_ask_point(vertex, &point);
    QG_POINT_ask(point, p);
}

// Marks the two vertices of a base-line edge 1 and 2.
void MarkBaseLineEnds(tag_t edge) {
    // Called for the base edge in the section wire and for the separate base-line wire, so the
    // ends of both carry the same attribute. 1 and 2 follow the order in which the kernel returns
    // the vertices. An edge without two vertices stays unmarked.
    tag_t v[2];
    if (!Vertices(edge, v)) return;
    StiffenerMaker::AddStiffenerQgAttr(v[0], StiffenerMaker::kBaseLineEnd, 1);
    StiffenerMaker::AddStiffenerQgAttr(v[1], StiffenerMaker::kBaseLineEnd, 2);
}

}  // namespace

// Gathers the curves with role and interval, joins them into m_sectionWireBody, builds the
// base-line wire, then writes roles, thickness and numbers onto the edges. The order matters: the
// curves must outlive both wires, and the numbering walk needs the edges found by role.
void StiffenerMaker::CreateQgAbsoluteCrossSectionWireBody() {
    const double s = SM::Scale();
    std::vector<SectionCurve> curves;
    // The largest size_t stands for no base line. It fails each later test against curves.size(),
    // so a section without one gets no base-line wire here and is refused further down by the role
    // check.
    std::size_t baseIndex = static_cast<std::size_t>(-1);
    // Set in the sketch branch only, so the distance between the two lines is measured for sketch
    // sections and not for plate sections.
    tag_t moldingCurve = NULL_TAG, opposingCurve = NULL_TAG;
    if (m_sectionType == JA_STIFFENER_STOCK_BUILDER_StockSectionType_Profile) {
        if (!m_profileSketch) SM::RaiseHost(__LINE__, MODL_ERR_SECTION_SKETCH, "no section sketch");
        // The profile may be the sketch itself or the feature that holds it; both lead to the same
        // list of members.
        tag_t sketch = SKETCH_is_sketch(m_profileSketch) ? m_profileSketch : SKETCH_ask_sketch_of_feature(m_profileSketch);
        std::vector<tag_t> members = sketch ? SKETCH_ask_geometry(sketch) : std::vector<tag_t>();
        if (members.empty()) SM::RaiseHost(__LINE__, MODL_ERR_SECTION_SKETCH, "a sketch without curves");
        for (tag_t member : members) {
            SectionCurve c;
            c.sketchCurve = member;
            int status = SKETCH_ask_kernel_curve(member, s, &c.curve, c.start, c.end);
            // Members with these statuses add nothing to the section and do not stop it. Any other
            // nonzero status, or a missing curve, ends the build.
            if (status == SKETCH_ERR_POINT_MEMBER || status == ERROR_CONSTRUCTION_GEOMETRY || status == 16) continue;
            if (status != 0 || !c.curve) {
                // RaiseHost leaves the method, so the curves converted so far must be deleted
                // before it.
                DeleteCurves(curves);
                SM::RaiseHost(__LINE__, FEATURE_ERR_CURVE_CONVERSION, "sketch curve into the kernel");
            }
            char* text = nullptr;
            // The text is allocated for the caller and has to go back through SM_free once the
            // role is read. It starts as null, which RoleOfText turns into kNoRole.
            SHIPZR_get_string_attribute(member, "MK_TYPE", &text);
            c.role = RoleOfText(text);
            SM_free(text);
            if (c.role == kMoldingLine) moldingCurve = member;
            if (c.role == kOpposingMoldingLine) opposingCurve = member;
            try {
                // The wire needs parameters, not points, so each end is turned into its parameter
                // on the kernel curve.
                QG_CURVE_parameterise_vector(c.curve, c.start, &c.interval.value[0]);
                QG_CURVE_parameterise_vector(c.curve, c.end, &c.interval.value[1]);
            } catch (Vemo::Error::Exception& e) {
                e.Acknowledge();
                // The current curve is not in the vector yet; adding it first lets DeleteCurves
                // remove it with the others.
                curves.push_back(c);
                DeleteCurves(curves);
                SM::RaiseHost(__LINE__, MODL_ERR_SECTION_SKETCH, "no parameter for a curve end");
            }
            if (c.role == kBaseLine) {
                // Taken before the push_back below, so the size is the index this curve is about
                // to get.
                baseIndex = curves.size();
                // This is the straight distance between the ends, converted back from kernel
                // units; on a curved base line it is the chord. With several base lines the last
                // one counts.
                m_baseLineLength = SM::Distance(c.start, c.end) * SM::InverseScale();
            }
            curves.push_back(c);
        }
    } else {
        // The tolerance is compared with the unscaled height and thickness; scaling into kernel
        // units comes after both checks. Written as a negated "greater than", the tests also
        // refuse a NaN.
        const double distanceTolerance = MODL_ask_distance_tolerance();
        if (!(m_plateHeightValue > distanceTolerance))
            SM::RaiseHost(__LINE__, FEATURE_ERR_HEIGHT_TOO_SMALL, "the plate height is not above the distance tolerance");
        if (!(m_plateThicknessValue > distanceTolerance)) SM::Raise(__LINE__, SM::kPlateThickness);
        const double h = m_plateHeightValue * s, t = m_plateThicknessValue * s;
        struct Line {
            double start[3], dir[3], length;
        };
        const bool er = m_type == JA_STIFFENER_BUILDER_types_EdgeReinforcement;
        // Each line starts where the one before it ends, which closes the loop. With h = 100 and t
        // = 10 the corners are (0,100), (0,0), (10,0), (10,100) and back to (0,100); the second
        // line, of length 10 on y = 0, is the base line.
        const Line stiffenerLines[4] = {{{0, h, 0}, {0, -1, 0}, h},
                                        {{0, 0, 0}, {1, 0, 0}, t},
                                        {{t, 0, 0}, {0, 1, 0}, h},
                                        {{t, h, 0}, {-1, 0, 0}, t}};
        // The same loop laid flat and centred on x = 0. With h = 100 and t = 10 it runs (50,0),
        // (-50,0), (-50,10), (50,10) and back, so the base line is the short side at x = -50.
        const Line reinforcementLines[4] = {{{h / 2, 0, 0}, {-1, 0, 0}, h},
                                            {{-h / 2, 0, 0}, {0, 1, 0}, t},
                                            {{-h / 2, t, 0}, {1, 0, 0}, h},
                                            {{h / 2, t, 0}, {0, -1, 0}, t}};
        const Line* lines = er ? reinforcementLines : stiffenerLines;
        for (int i = 0; i < 4; ++i) {
            SectionCurve c;
            QG_LINE_create(lines[i].start, lines[i].dir, &c.curve);
            // The role is the line's position counted from 1, so the order of the two tables has
            // to follow the role numbers.
            c.role = i + 1;
            // The directions are unit vectors, so the parameter along a line is the distance from
            // its start and the interval runs from 0 to the length.
            c.interval.value[0] = 0.0;
            c.interval.value[1] = lines[i].length;
            curves.push_back(c);
        }
        baseIndex = 1;
        m_baseLineLength = m_plateThicknessValue;
    }

    // One wire of all curves.
    std::vector<tag_t> tags;
    std::vector<QG_INTERVAL_t> intervals;
    // Tags and intervals stay parallel to curves. The kernel answers with one index per edge into
    // these arrays, and that index is the way back from an edge to its role.
    for (const SectionCurve& c : curves) tags.push_back(c.curve), intervals.push_back(c.interval);
    int nEdges = 0;
    tag_t* edgeArray = nullptr;
    int* edgeIndex = nullptr;
    try {
        QG_make_wire_body_o_t options{1, 1e-6, 0, 0};
        QG_CURVE_make_wire_body(static_cast<int>(tags.size()), tags.data(), intervals.data(), &options,
                                &m_sectionWireBody, &nEdges, &edgeArray, &edgeIndex);
    } catch (...) {
        DeleteCurves(curves);
        throw;
    }
    std::vector<tag_t> edges = SM::Take(nEdges, edgeArray);
    std::vector<int> index(edgeIndex, edgeIndex + (edgeIndex ? nEdges : 0));
    SM_free(edgeIndex);

    // The base-line wire is made of a copy of the base-line curve.
    tag_t baseCurve = baseIndex < curves.size() ? curves[baseIndex].curve : NULL_TAG;
    QG_INTERVAL_t baseInterval = baseIndex < curves.size() ? curves[baseIndex].interval : QG_INTERVAL_t{};
    // Copied before DeleteCurves empties the original. After that only role and sketchCurve may be
    // read from it, since the curve tags no longer exist.
    std::vector<SectionCurve> roles = curves;  // role and sketch curve of each curve index
    try {
        tag_t firstVertex[2] = {NULL_TAG, NULL_TAG};
        if (!edges.empty()) QG_EDGE_ask_vertices(edges.front(), firstVertex);
        // The vertex that CreateCrossSectionQgBodies tracks through each copy of the full section.
        // A section whose first edge has no vertex gives nothing to track and is refused.
        m_sectionFirstVertex = firstVertex[0];
        if (!m_sectionFirstVertex) SM::Raise(__LINE__, SM::kNoVertices);

        std::vector<tag_t> baseEdges;
        for (std::size_t i = 0; i < edges.size(); ++i)
            if (index[i] == static_cast<int>(baseIndex)) baseEdges.push_back(edges[i]);
        tag_t v[2];
        // The base-line edge is recorded only when exactly one edge came from the base curve. If
        // it stays unset, the complex mounting offset later stops for want of a vertex.
        if (baseEdges.size() == 1 && Vertices(baseEdges[0], v)) {
            m_baseLineEdge = baseEdges[0];
            MarkBaseLineEnds(m_baseLineEdge);
        }
        if (baseCurve) {
            tag_t copy = NULL_TAG;
            QG_ENTITY_copy(baseCurve, &copy);
            try {
                m_baseLineWireBody = MakeQGWireBodyFromCurveAndInterval(copy, baseInterval);
            } catch (...) {
                // The copy is deleted on both paths, here and after success, so it never outlasts
                // this block.
                SM::DeleteLive({copy});
                throw;
            }
            SM::DeleteLive({copy});
            std::vector<tag_t> baseWireEdges = SM::Edges(m_baseLineWireBody);
            if (!baseWireEdges.empty()) MarkBaseLineEnds(baseWireEdges.front());
        }
    } catch (...) {
        DeleteCurves(curves);
        throw;
    }
    DeleteCurves(curves);

    double thickness = 0.0;
    bool haveThickness = false;
    if (moldingCurve && opposingCurve) {
        QG_range_2_t range{};
        int result = 0;
        QG_TOPOL_range_o_t options{3, QG_range_bound_none, 0.0, 1e-10, 0, 0};
        tag_t ea = NULL_TAG, eb = NULL_TAG;
        // Here the first edge of each role is measured, while the loop further down keeps the last
        // one of each.
        for (std::size_t i = 0; i < edges.size(); ++i) {
            int role = roles[static_cast<std::size_t>(index[i])].role;
            if (role == kMoldingLine && !ea) ea = edges[i];
            if (role == kOpposingMoldingLine && !eb) eb = edges[i];
        }
        if (ea && eb) {
            QG_TOPOL_range(ea, eb, &options, &result, &range);
            if (result == QG_range_result_found) {
                // The smallest distance between the two edges, brought back from kernel units. If
                // the kernel finds none, both edges simply go without the thickness attribute.
                thickness = range.distance * SM::InverseScale();
                haveThickness = true;
            }
        }
    }

    tag_t moldingEdge = NULL_TAG, opposingEdge = NULL_TAG, baseEdge = NULL_TAG;
    for (std::size_t i = 0; i < edges.size(); ++i) {
        const SectionCurve& c = roles[static_cast<std::size_t>(index[i])];
        if (c.role != kNoRole) AddStiffenerQgAttr(edges[i], kSectionRole, c.role);
        if (c.role == kMoldingLine) moldingEdge = edges[i];
        if (c.role == kOpposingMoldingLine) opposingEdge = edges[i];
        if (c.role == kBaseLine) baseEdge = edges[i];
        if ((c.role == kMoldingLine || c.role == kOpposingMoldingLine) && haveThickness)
            AddStiffenerQgThicknessAttr(edges[i], thickness);
        if (m_sectionType == JA_STIFFENER_STOCK_BUILDER_StockSectionType_Profile)
            AddStiffenerQgAttr(edges[i], kSketchCurve, static_cast<int>(c.sketchCurve));
    }
    // The walk and the anchor offsets below need all three edges, so a sketch lacking any of these
    // roles stops here.
    if (!moldingEdge || !opposingEdge || !baseEdge) SM::Raise(__LINE__, SM::kMissingRoles);

    // Number the edges from the molding line towards the base line.
    QG_EDGE_propagate_orientation(moldingEdge);
    bool forward = true;
    tag_t edge = moldingEdge;
    // A trial walk from the molding edge's end. Meeting the base line first, or running out of
    // edges, keeps the direction; meeting the opposing line first turns it round. The step count
    // bounds the walk on a closed wire.
    for (std::size_t step = 0; step < edges.size(); ++step) {
        edge = FindAdjacentEdgeAtEnd(edge, true);
        if (!edge) break;
        if (edge == baseEdge) break;
        if (edge == opposingEdge) {
            forward = false;
            break;
        }
    }
    edge = moldingEdge;
    // Numbers start at 1 on the molding edge and rise by one per step, at most up to the number of
    // edges. In an open section, edges on the other side of the molding line are not reached and
    // get no number.
    for (int number = 1; edge && number <= static_cast<int>(edges.size()); ++number) {
        int existing = 0;
        if (number > 1 && GetStiffenerQgAttr(edge, kSectionEdgeNumber, existing)) break;  // round a closed section
        AddStiffenerQgAttr(edge, kSectionEdgeNumber, number);
        edge = FindAdjacentEdgeAtEnd(edge, forward);
    }
    FindAnchorPointOffsets(moldingEdge, opposingEdge, baseEdge);
}

// Treats each line as the straight line through its two vertices, and takes the length of perp as
// the anchor's distance from it. Both offsets stay in kernel units, unlike m_baseLineLength.
void StiffenerMaker::FindAnchorPointOffsets(tag_t moldingEdge, tag_t opposingEdge, tag_t baseEdge) {
    const double s = SM::Scale();
    const double a[3] = {m_anchorPoint.x * s, m_anchorPoint.y * s, m_anchorPoint.z * s};
    tag_t mv[2], ov[2], bv[2];
    Vertices(moldingEdge, mv);
    Vertices(opposingEdge, ov);
    Vertices(baseEdge, bv);
    double m0[3], m1[3], o0[3], b0[3], b1[3];
    PointOf(mv[0], m0);
    PointOf(mv[1], m1);
    PointOf(ov[0], o0);
    PointOf(bv[0], b0);
    PointOf(bv[1], b1);

    auto unit = [](const double from[3], const double to[3], double u[3]) {
        double d[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
        double l = std::sqrt(SM::Dot(d, d));
        // Ends closer than 1e-10 give a zero vector instead of a division by almost nothing.
        for (int i = 0; i < 3; ++i) u[i] = l > 1e-10 ? d[i] / l : 0.0;
    };
    double u[3], perp[3], binormal[3];
    unit(m0, m1, u);
    double am[3] = {a[0] - m0[0], a[1] - m0[1], a[2] - m0[2]};
    VEC3_make_trihedral(am, u, perp, binormal);
    m_anchorMoldingOffset = std::sqrt(SM::Dot(perp, perp));
    double om[3] = {o0[0] - m0[0], o0[1] - m0[1], o0[2] - m0[2]};
    // Negative on the side of the opposing line. With the molding line on x = 0 and the opposing
    // line on x = 10, an anchor at x = 4 gives 4 * 10 > 0 and so -4; an anchor at x = -3 gives +3.
    if (m_anchorMoldingOffset > 1e-10 && SM::Dot(om, perp) > 1e-10) m_anchorMoldingOffset = -m_anchorMoldingOffset;

    unit(b0, b1, u);
    double ab[3] = {a[0] - b0[0], a[1] - b0[1], a[2] - b0[2]};
    VEC3_make_trihedral(ab, u, perp, binormal);
    m_anchorBaseOffset = std::sqrt(SM::Dot(perp, perp));
    if (m_anchorBaseOffset <= 1e-10) return;
    double d0[3] = {m0[0] - b0[0], m0[1] - b0[1], m0[2] - b0[2]};
    double d1[3] = {m1[0] - b0[0], m1[1] - b0[1], m1[2] - b0[2]};
    const double l0 = std::sqrt(SM::Dot(d0, d0)), l1 = std::sqrt(SM::Dot(d1, d1));
    // The molding end farther from b0 shows on which side of the base line the section stands. The
    // nearer one may coincide with b0, as in the plate stiffener, and would give no direction.
    // Equal distances take the second end.
    const double* longer = l0 > l1 + 1e-10 ? d0 : d1;
    const double l = l0 > l1 + 1e-10 ? l0 : l1;
    double side[3] = {0, 0, 0};
    if (l > 1e-10)
        for (int i = 0; i < 3; ++i) side[i] = longer[i] / l;
    // Negative on the section's side. With the base line on y = 0 and the molding line rising to y
    // = 100, an anchor at y = 30 gives -30 and one at y = -5 gives +5.
    if (SM::Dot(side, perp) > 1e-10) m_anchorBaseOffset = -m_anchorBaseOffset;
}

}  // namespace Ship
}  // namespace Vemo
