// The cutting face of a plate, its markings and its labels. Labels are
// placed in plate coordinates: every tried rectangle is measured against
// the plate edges, the markings and the labels already placed, each held as
// short straight pieces in a grid, so a try looks only at the pieces of the
// cells it covers; a rectangle fits when it lies on the plate and keeps
// each margin.
#include "ship/no/ind/mfgoutput/Ship_ManufacturingOutCuttingFace.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>

#include "ship/no/ind/core/ship_utils_common.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "ship/no/ind/Ship_MarkingLineDesign_SchemaRegistrant.h"
#include "ship/no/ind/mfgoutput/Ship_ManufacturingOutConfig.h"
#include "ship/no/ind/mfgoutput/Ship_ManufacturingOutCurveApprox.h"
#include "ship/no/ind/mfgoutput/Ship_ManufacturingOutState.h"
#include "vemo/attr.h"
#include "vemo/body_topology.h"
#include "vemo/cformat.h"
#include "vemo/curve_loops.h"
#include "vemo/datum.h"
#include "vemo/drafting_note.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/modeling.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/sheet_metal.h"
#include "vemo/sm.h"
#include "vemo/temp_markers.h"

namespace Vemo {
namespace Ship {
namespace MfgOut {

namespace K = Vemo::Ship::Kernel;

// Samples the curve for measuring label distances, not for output, so the chord tolerance is held
// at 0.1 part units or more to keep the number of points low. Shrinkage acts on the model point
// and has to come before ToPlate. The array is allocated by the kernel call and freed here.
std::vector<std::pair<double, double>> PlatePolyline(tag_t kernelCurve, QG_INTERVAL_t interval, bool shrink) {
    std::vector<std::pair<double, double>> out;
    const RunState& st = State();
    QG_CURVE_output_vectors_o_t options{1, std::max(st.distanceTolerance, 0.1) * Units::PartToKernel(), 0.2, 0};
    int n = 0;
    double* v = nullptr;
    QG_CURVE_output_vectors(kernelCurve, interval, &options, &n, &v, nullptr);
    const double k2p = Units::KernelToPart();
    for (int i = 0; i < n; ++i) {
        double p[3] = {v[3 * i] * k2p, v[3 * i + 1] * k2p, v[3 * i + 2] * k2p};
        double q[3];
        if (shrink) ApplyShrink(p, q);
        else std::copy(p, p + 3, q);
        double x = 0, y = 0;
        ToPlate(q, &x, &y);
        out.emplace_back(x, y);
    }
    SM_free(v);
    return out;
}

namespace {

using Pt = std::pair<double, double>;

// The smallest width or height of a text that is placed (the kernel's
// precision).
const double kPlaceablePrecision = 1e-8;

// Colours of the tried label rectangles on the debug display.
const int kTextFitTaken = 3, kTextFitRefused = 1;

// Comparing the lengths first stops a longer text that merely begins with b from matching.
bool faceEqualNoCase(const std::string& a, const char* b) {
    return a.size() == std::strlen(b) && strncasecmp(a.c_str(), b, a.size()) == 0;
}

// An absent attribute, an object of 0 and an empty value all give an empty text; a caller that
// must tell them apart passes found.
std::string faceString(tag_t object, const char* title, bool* found = nullptr) {
    Attr::UserAttribute a;
    const bool has = object && Attr::GetUserAttribute(object, title, Attr::TYPE_STRING, &a);
    if (found) *found = has;
    return has ? a.value.GetString().str() : std::string();
}

// The oriented unit normal of a kernel face at the middle of its box.
bool faceNormal(tag_t face, double normal[3], double point[3]) {
    // The surface normal is flipped when face and surface are oppositely oriented, so the result
    // follows the face's own orientation. The point is left in kernel units. On a false return
    // neither output has been touched.
    QG_UVBOX_t box{};
    tag_t surf = 0;
    logical same = 1;
    if (QG_FACE_find_uvbox(face, &box) != 0 || QG_FACE_ask_oriented_surf(face, &surf, &same) != 0) return false;
    double p[3];
    QG_SURF_eval_with_normal(surf, 0.5 * (box.param[0] + box.param[2]), 0.5 * (box.param[1] + box.param[3]), 0, 0, 0,
                             p, normal);
    if (!same)
        for (int k = 0; k < 3; ++k) normal[k] = -normal[k];
    if (point)
        for (int k = 0; k < 3; ++k) point[k] = p[k];
    return true;
}

// --- label space -----------------------------------------------------------------

struct Piece {
    Pt a, b;
};

// Serves as the index into the pieces and grid arrays of LabelSpace, so the values must stay 0 to
// 2.
enum Group { GroupEdges, GroupMarkings, GroupLabels };

// Everything a new label must keep clear of, in plate coordinates. Each grid maps a cell to
// indices into the pieces of the same group. The first loop is taken as the plate's outline and
// the others as openings, as onPlate reads them.
struct LabelSpace {
    std::vector<std::vector<Pt>> loops;  // plate edges as closed polylines
    std::vector<Piece> pieces[3];
    std::unordered_map<long long, std::vector<int>> grid[3];
    // Cell indices are computed from this size both when storing and when searching. Changing it
    // while pieces are stored would make them impossible to find.
    double cell = 50.0;
    double box[4] = {0, 0, 0, 0};
};

// One space is shared by all functions here and outlives a run, so ResetLabelSpace has to be
// called before a new plate is entered.
LabelSpace& space() {
    static LabelSpace s;
    return s;
}

// Cells left of or below the origin have negative indices: the key is
// made from their bits, unsigned.
long long cellKey(long long i, long long j) {
    // The column fills the upper 32 bits and the row the lower: cell (1, 2) becomes 4294967298.
    // Masking the row keeps a negative one from spilling into the column. Keys are distinct as
    // long as both indices fit in 32 bits.
    const unsigned long long high = static_cast<unsigned long long>(i) << 32;
    return static_cast<long long>(high ^ (static_cast<unsigned long long>(j) & 0xffffffffULL));
}

void addPiece(Group g, Pt a, Pt b) {
    LabelSpace& s = space();
    const int index = static_cast<int>(s.pieces[g].size());
    s.pieces[g].push_back({a, b});
    // A piece is listed in each cell of its bounding box, including some it does not cross. With
    // cells of 50, a piece from (10,10) to (120,30) enters columns 0 to 2 of row 0. Rounding down,
    // rather than towards zero, puts -10 in cell -1.
    const long long i0 = static_cast<long long>(std::floor(std::min(a.first, b.first) / s.cell));
    const long long i1 = static_cast<long long>(std::floor(std::max(a.first, b.first) / s.cell));
    const long long j0 = static_cast<long long>(std::floor(std::min(a.second, b.second) / s.cell));
    const long long j1 = static_cast<long long>(std::floor(std::max(a.second, b.second) / s.cell));
    for (long long i = i0; i <= i1; ++i)
        for (long long j = j0; j <= j1; ++j) s.grid[g][cellKey(i, j)].push_back(index);
}

double pointSegment(Pt p, Pt a, Pt b) {
    const double dx = b.first - a.first, dy = b.second - a.second;
    const double l2 = dx * dx + dy * dy;
    // The foot of the perpendicular is held within the segment: for the segment (0,0) to (10,0),
    // the point (3,4) is at distance 4, while (13,4) is measured to the end and gives 5. A segment
    // of zero length is measured as its point a.
    double t = l2 > 0 ? ((p.first - a.first) * dx + (p.second - a.second) * dy) / l2 : 0;
    t = std::max(0.0, std::min(1.0, t));
    return std::hypot(p.first - (a.first + t * dx), p.second - (a.second + t * dy));
}

double cross2(Pt o, Pt a, Pt b) { return (a.first - o.first) * (b.second - o.second) - (a.second - o.second) * (b.first - o.first); }

// Each segment must have its ends on different sides of the other's line. Segments lying on one
// line give zeros and do not count as crossing; groupNear catches those through its distance
// tests.
bool segmentsCross(Pt a, Pt b, Pt c, Pt d) {
    const double d1 = cross2(c, d, a), d2 = cross2(c, d, b), d3 = cross2(a, b, c), d4 = cross2(a, b, d);
    return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0));
}

// Counts the sides met by a ray towards positive X; an odd number means inside. The test on the
// second coordinate gives a shared corner to just one of its sides and rules out a division by
// zero on horizontal ones. An empty polygon contains no point.
bool insidePolygon(Pt p, const std::vector<Pt>& poly) {
    bool in = false;
    for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const Pt& a = poly[i];
        const Pt& b = poly[j];
        if ((a.second > p.second) != (b.second > p.second) &&
            p.first < (b.first - a.first) * (p.second - a.second) / (b.second - a.second) + a.first)
            in = !in;
    }
    return in;
}

// Whether any piece of the group comes within the margin of the rectangle
// (its four corners in order).
bool groupNear(Group g, const Pt corners[4], double margin) {
    LabelSpace& s = space();
    double lo[2] = {corners[0].first, corners[0].second}, hi[2] = {lo[0], lo[1]};
    for (int k = 1; k < 4; ++k) {
        lo[0] = std::min(lo[0], corners[k].first), hi[0] = std::max(hi[0], corners[k].first);
        lo[1] = std::min(lo[1], corners[k].second), hi[1] = std::max(hi[1], corners[k].second);
    }
    // The searched cells cover the rectangle's bounding box widened by the margin, so a piece just
    // outside the rectangle but too close is found too.
    const long long i0 = static_cast<long long>(std::floor((lo[0] - margin) / s.cell));
    const long long i1 = static_cast<long long>(std::floor((hi[0] + margin) / s.cell));
    const long long j0 = static_cast<long long>(std::floor((lo[1] - margin) / s.cell));
    const long long j1 = static_cast<long long>(std::floor((hi[1] + margin) / s.cell));
    std::set<int> seen;
    for (long long i = i0; i <= i1; ++i)
        for (long long j = j0; j <= j1; ++j) {
            auto it = s.grid[g].find(cellKey(i, j));
            if (it == s.grid[g].end()) continue;
            for (int index : it->second) {
                // A long piece is listed in several cells and needs measuring only once.
                if (!seen.insert(index).second) continue;
                const Piece& p = s.pieces[g][index];
                for (int k = 0; k < 4; ++k) {
                    const Pt& c = corners[k];
                    const Pt& d = corners[(k + 1) % 4];
                    if (segmentsCross(p.a, p.b, c, d)) return true;
                    // Two segments that do not cross are closest at an end of one of them, so
                    // end-to-segment distances are enough; corner d gets its turn as c of the next
                    // side. A distance equal to the margin already counts as too near, and with
                    // margin 0 a mere touch does.
                    if (pointSegment(c, p.a, p.b) <= margin || pointSegment(p.a, c, d) <= margin ||
                        pointSegment(p.b, c, d) <= margin)
                        return true;
                }
                // A piece wholly inside the rectangle.
                if (insidePolygon(p.a, std::vector<Pt>(corners, corners + 4))) return true;
            }
        }
    return false;
}

// Without loops no point is on the plate. A point has to be inside the first loop and outside the
// rest.
bool onPlate(Pt p) {
    const LabelSpace& s = space();
    if (s.loops.empty() || !insidePolygon(p, s.loops[0])) return false;
    for (std::size_t k = 1; k < s.loops.size(); ++k)
        if (insidePolygon(p, s.loops[k])) return false;
    return true;
}

// The plate polyline of a host curve (plate coordinates).
std::vector<Pt> platePolyline(tag_t curve, bool shrink) {
    const tag_t k = CURVE_ask_kernel_curve(curve);
    if (!k) return {};
    double iv[2];
    CURVE_ask_interval(curve, iv);
    return PlatePolyline(k, QG_INTERVAL_t{{iv[0], iv[1]}}, shrink);
}

double fontScale(int kind) {
    const RunState& s = State();
    // An unknown kind takes the scale for markings, which keeps the array access in range. A scale
    // of practically zero counts as not configured and becomes 1.
    const double scale = s.fontScale[kind >= 0 && kind <= 4 ? kind : LabelMarking];
    return std::fabs(scale) < s.distanceTolerance ? 1.0 : scale;
}

// Unlike approxCoordinate this takes values that are already plate coordinates. WriteLabel also
// uses it for the font scale, written as an equal X and Y.
void plateCoordinate(XML_node_t parent, const char* name, double x, double y) {
    RunState& s = State();
    XML_node_t point = XML_create_element(s.out, name);
    for (const auto& axis : {std::make_pair("X", x), std::make_pair("Y", y)}) {
        XML_node_t c = XML_create_element(s.out, axis.first);
        XML_append_child(c, XML_create_text(s.out, FormatReal(axis.second).c_str()));
        XML_append_child(point, c);
    }
    XML_append_child(parent, point);
}

// Empty lines are kept, so "A$%$%B" gives three lines and an empty text one. TextMetrics and
// WriteLabel both split here and so agree on the number of lines.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (true) {
        const std::size_t next = text.find("$%", at);
        lines.push_back(text.substr(at, next == std::string::npos ? std::string::npos : next - at));
        if (next == std::string::npos) break;
        at = next + 2;
    }
    return lines;
}

// Mode 1: a grid search over the free plate area.
bool placeBlock(double width, double height, double scale, double divX, double divY, double pos[2], double dir[2]) {
    const RunState& s = State();
    const LabelSpace& sp = space();
    // A text without a width or a height is never placed: its steps would
    // not move the search on.
    if (sp.loops.empty() || !(width >= kPlaceablePrecision && height >= kPlaceablePrecision)) return false;
    // The axes point away from the preferred side, so the smallest u and v lie there and the
    // search starts from it: with xPreference 1, u is -x and the smallest u is the largest x.
    // Turning u and v back into a point in tryAt relies on the preferences being 1 or -1.
    const double U[2] = {-s.xPreference, 0}, V[2] = {0, -s.yPreference};
    // With a positive yPreference the search starts at the top. The text then runs towards
    // negative X and its lines rise towards negative Y, so the rectangle extends from the top edge
    // into the plate.
    double d0[2] = {s.yPreference > 0 ? -1.0 : 1.0, 0};
    double umin = 1e300, umax = -1e300, vmin = 1e300, vmax = -1e300;
    for (const auto& loop : sp.loops)
        for (const Pt& p : loop) {
            const double u = p.first * U[0] + p.second * U[1], v = p.first * V[0] + p.second * V[1];
            umin = std::min(umin, u), umax = std::max(umax, u), vmin = std::min(vmin, v), vmax = std::max(vmax, v);
        }
    umin += s.marginToEdges, umax -= s.marginToEdges, vmin += s.marginToEdges, vmax -= s.marginToEdges;
    const double du = umax - umin, dv = vmax - vmin;
    if (du <= 0 || dv <= 0) return false;
    // Larger divisors give finer steps; TextBlock calls with 6 and 4 first and coarser values
    // later.
    double su = width / divX, sv = height / divY;
    // Success also enters the rectangle in the label space, through FitsAt. The search must
    // therefore stop at the first hit, or places would stay reserved for labels that are not
    // written.
    auto tryAt = [&](double u, double v, const double d[2]) {
        const double p[2] = {u * U[0] + v * V[0], u * U[1] + v * V[1]};
        if (!FitsAt(p, d, width, height, scale)) return false;
        pos[0] = p[0], pos[1] = p[1], dir[0] = d[0], dir[1] = d[1];
        return true;
    };
    // A cheap first attempt along the diagonal from the preferred corner, before the full grid is
    // searched.
    for (int k = 0; k < 100; ++k) {
        const double u = umin + k * su, v = vmin + k * sv;
        if (u > umax || v > vmax) break;
        if (tryAt(u, v, d0)) return true;
    }
    // Limits the grid to about 20 steps along the longer side and 5 along the shorter. For dv =
    // 1000 with sv = 10 the step grows to 50, and for du = 400 with su = 20 to 80.
    if (du <= dv) {
        if (dv / sv > 20) sv = dv * 0.05;
        if (du / su > 5) su = du * 0.2;
    } else {
        if (dv / sv > 5) sv = dv * 0.2;
        if (du / su > 20) su = du * 0.05;
    }
    // The second direction is turned towards positive Y by 45 degrees from the line of d0. It is
    // tried only after the whole grid has failed with the first.
    double d1[2] = {d0[0], d0[1] + 1.0};
    const double l = std::hypot(d1[0], d1[1]);
    d1[0] /= l, d1[1] /= l;
    for (const double* d : {static_cast<const double*>(d0), static_cast<const double*>(d1)})
        for (double u = umin; u <= umax; u += su)
            for (double v = vmin; v <= vmax; v += sv)
                if (tryAt(u, v, d)) return true;
    return false;
}

// Modes 2 and 3: along the curve from its middle outwards, above the curve
// and then below it, the offset growing after each try.
bool placeAlong(int mode, tag_t curve, double width, double height, double scale, double pos[2], double dir[2]) {
    const RunState& s = State();
    const tag_t k = CURVE_ask_kernel_curve(curve);
    if (!k) return false;
    double iv[2];
    CURVE_ask_interval(curve, iv);
    const double t0 = iv[0], t1 = iv[1];
    double length = 0;
    QG_CURVE_find_length(k, QG_INTERVAL_t{{t0, t1}}, &length);
    length *= Units::KernelToPart();
    // Each step moves one label width along the curve, converted to the parameter: a length of 100
    // and a width of 20 give a fifth of the interval. A curve shorter than the label is tried at
    // quarter points instead.
    const double dt = length < width ? (t1 - t0) * 0.25 : (t1 - t0) / (length / width);
    const double tm = 0.5 * (t0 + t1);
    const double k2p = Units::KernelToPart();
    // groupNear counts a distance equal to the margin as too near, so the label starts slightly
    // beyond it. Otherwise it could be refused because of the very curve it belongs to.
    const double firstOffset = s.marginToMarkings + 0.0005 * k2p;
    // Tries the middle, then one step to either side, then two, and so on. It ends when both sides
    // have left the interval; the cap on step stops it in any case.
    for (int step = 0;; ++step) {
        bool anyInside = false;
        for (int sign : {1, -1}) {
            if (step == 0 && sign < 0) continue;
            const double t = tm + sign * step * dt;
            if (!(t > t0 && t < t1) && step > 0) continue;
            anyInside = true;
            double e[6];
            QG_CURVE_eval(k, t, 1, e);
            double P[3] = {e[0] * k2p, e[1] * k2p, e[2] * k2p};
            double Pm[3];
            // Mode 2 follows the curve as it is written with shrinkage, mode 3 the unshrunk curve.
            // This must agree with the transform flag of the matching writeMarking call, or the
            // label would sit beside another position than the marking.
            if (mode == 2) ApplyShrink(P, Pm);
            else std::copy(P, P + 3, Pm);
            double px = 0, py = 0;
            ToPlate(Pm, &px, &py);
            // The tangent is projected on the plate's axes. Where it stands perpendicular to the
            // plate or vanishes there is no reading direction, and the position is passed over.
            double D[2] = {K::Dot(e + 3, s.rows[0]), K::Dot(e + 3, s.rows[1])};
            const double l = std::hypot(D[0], D[1]);
            if (!(l > 0)) continue;
            D[0] /= l, D[1] /= l;
            // Turns the text so that it reads towards positive X whichever way the curve runs; N
            // then points above the text.
            if (D[0] < 0) D[0] = -D[0], D[1] = -D[1];
            const double N[2] = {-D[1], D[0]};
            double o = firstOffset;
            for (int attempt = 0; attempt < 4; ++attempt) {
                // Both candidates are centred on the curve point. For height 10 and o = 2, the
                // upper one reaches from 2 to 12 above the curve, while the lower one has its base
                // 12 below and its top 2 below.
                const double above[2] = {px + o * N[0] - D[0] * width / 2, py + o * N[1] - D[1] * width / 2};
                const double below[2] = {px - (o + height) * N[0] - D[0] * width / 2,
                                         py - (o + height) * N[1] - D[1] * width / 2};
                for (const double* c : {above, below})
                    if (FitsAt(c, D, width, height, scale)) {
                        pos[0] = c[0], pos[1] = c[1], dir[0] = D[0], dir[1] = D[1];
                        return true;
                    }
                o += height / 2;
            }
        }
        if (!anyInside || step > 1000) break;
    }
    return false;
}

// The part's curve objects carrying the attribute, splines first, then
// arcs, conics and lines, each kind in tag order.
std::vector<tag_t> curvesWith(const std::function<bool(tag_t)>& test) {
    // The sorted order makes repeated runs treat the curves in the same sequence, which matters
    // because a label placed earlier takes room from later ones. A curve without a kernel curve
    // gets rank 0, beside the splines.
    std::vector<std::pair<int, tag_t>> found;
    const RunState& s = State();
    if (!s.part) return {};
    for (OM::Object* o : OM::OM_ask_partition_objects_of_class(PART_ask_partition(s.part), WireFrame::CurveClassId)) {
        const tag_t c = OM_ask_object_tag(o);
        if (!test(c)) continue;
        const tag_t k = CURVE_ask_kernel_curve(c);
        int cls = 0;
        if (k) QG_ENTITY_ask_class(k, &cls);
        const int rank = cls == QG_CLASS_circle ? 1 : cls == QG_CLASS_ellipse ? 2 : cls == QG_CLASS_line ? 3 : 0;
        found.emplace_back(rank, c);
    }
    std::sort(found.begin(), found.end());
    std::vector<tag_t> out;
    for (const auto& f : found) out.push_back(f.second);
    return out;
}

bool inContourPlane(tag_t curve) {
    const RunState& s = State();
    const tag_t k = CURVE_ask_kernel_curve(curve);
    if (!k) return false;
    double iv[2];
    CURVE_ask_interval(curve, iv);
    const double k2p = Units::KernelToPart();
    // Samples both ends and the middle, so a curve bulging out of the plane between them is
    // noticed at the middle. The allowance is a hundred times the distance tolerance.
    for (double t : {iv[0], 0.5 * (iv[0] + iv[1]), iv[1]}) {
        double p[3];
        QG_CURVE_eval(k, t, 0, p);
        double d[3] = {p[0] * k2p - s.origin[0], p[1] * k2p - s.origin[1], p[2] * k2p - s.origin[2]};
        if (std::fabs(K::Dot(d, s.normal) - s.planeOffset) > 100 * s.distanceTolerance) return false;
    }
    return true;
}

// The curves put end to end (a chain of the curve-loop service) with the
// flags of those that run against the chain.
void orderChain(std::vector<tag_t>* curves, std::vector<int>* reversed) {
    // All flags start as 0, meaning along the chain, and remain so for a single curve or when the
    // loop service does not return the same number of curves. In the latter case the given order
    // is kept too.
    reversed->assign(curves->size(), 0);
    if (curves->size() < 2) return;
    MODL_loops_s loops;
    MODL_build_loops(*curves, State().distanceTolerance, &loops);
    std::vector<tag_t> chain;
    for (const auto& c : loops.closed) chain.insert(chain.end(), c.begin(), c.end());
    for (const auto& c : loops.open) chain.insert(chain.end(), c.begin(), c.end());
    chain.insert(chain.end(), loops.leftover.begin(), loops.leftover.end());
    if (chain.size() != curves->size()) return;
    *curves = chain;
    // A curve runs against the chain when its start is not where the one
    // before ends (the first by the one after it).
    auto ends = [](tag_t c, double a[3], double b[3]) {
        const tag_t k = CURVE_ask_kernel_curve(c);
        double iv[2];
        CURVE_ask_interval(c, iv);
        QG_CURVE_eval(k, iv[0], 0, a);
        QG_CURVE_eval(k, iv[1], 0, b);
    };
    // The end points below are raw kernel positions, so the tolerance is converted instead of the
    // points.
    const double tol = State().distanceTolerance * Units::PartToKernel();
    for (std::size_t i = 0; i < chain.size(); ++i) {
        double a[3], b[3];
        ends(chain[i], a, b);
        if (i > 0) {
            double pa[3], pb[3];
            ends(chain[i - 1], pa, pb);
            // Where the previous curve ends in travel depends on its own flag, so the flags have
            // to be settled from front to back.
            const double* prevEnd = (*reversed)[i - 1] ? pa : pb;
            (*reversed)[i] = K::Distance(a, prevEnd) <= tol ? 0 : 1;
        } else {
            // The first curve has no predecessor. It runs along the chain when its end touches
            // either end of the second curve.
            double na[3], nb[3];
            ends(chain[1], na, nb);
            (*reversed)[0] = (K::Distance(b, na) <= tol || K::Distance(b, nb) <= tol) ? 0 : 1;
        }
    }
}

void writeMarking(XML_node_t element, bool isUser, bool transform, const std::vector<tag_t>& curves,
                  const std::vector<int>* reversed) {
    RunState& s = State();
    if (curves.empty()) return;
    // Without an element this is the measuring pass: the curves only enter the label space as
    // obstacles and no XML is made. The public marking functions below are called in this form as
    // well as with an element, so both passes have to select the same curves.
    if (!element) {
        for (tag_t c : curves) AddMarkingPolyline(platePolyline(c, transform));
        return;
    }
    // Which side of the plate the marking lies on.
    {
        const tag_t k = CURVE_ask_kernel_curve(curves[0]);
        double iv[2], p[3];
        CURVE_ask_interval(curves[0], iv);
        QG_CURVE_eval(k, iv[0], 0, p);
        const double k2p = Units::KernelToPart();
        double d[3] = {p[0] * k2p - s.origin[0], p[1] * k2p - s.origin[1], p[2] * k2p - s.origin[2]};
        // The side is judged from the start of the first curve alone. The dynamic value has to be
        // set before FillLevel, which copies it into the templates.
        const bool cutting = std::fabs(K::Dot(d, s.normal) - s.planeOffset) <= s.distanceTolerance;
        s.dynamic[DynPlateSide] = Translate(cutting ? "Cutting" : "Opposite");
    }
    XML_node_t marking = XML_create_element(s.out, "Marking");
    FillLevel("marking_level", false, curves);
    CopyProperties(marking, DestMarking, isUser ? SubUser : SubNotUser);
    ResetLevel("marking_level");
    // Shrinkage is in force only while the curves are written. It is cleared below so that
    // contours or labels written later are not affected.
    s.applyShrink = transform && s.hasShrink;
    for (std::size_t i = 0; i < curves.size(); ++i) {
        CurveRef ref;
        ref.curve = CURVE_ask_kernel_curve(curves[i]);
        CURVE_ask_interval(curves[i], ref.interval.value);
        const bool simplify = s.algorithm == "OrvoCurveSimplification";
        // The simplification route keeps the curves' own direction. Otherwise the chain's flags
        // decide, and without flags each curve is written from its end to its start.
        ref.reversed = simplify ? false : (reversed ? (*reversed)[i] != 0 : true);
        ref.levelObject = curves[i];
        // A curve that fails is logged and left out; the marking is still written with the
        // remaining ones.
        if (!ref.curve || !WriteCurve(marking, ref, true)) Log("Cannot approximate curve for marking", static_cast<int>(curves[i]));
    }
    s.applyShrink = false;
    XML_append_child(element, marking);
}

bool isMarkingLine(tag_t c) { return faceEqualNoCase(faceString(c, "MK_TYPE"), "markingLine"); }

// A marking-line symbol: four curves in reading order, written as the
// display directive asks, then its label along its "markingLine" curve.
void writeSymbol(XML_node_t element, std::vector<tag_t> chain) {
    // The chain must hold at least one curve, since its first is used for logging and as the
    // fallback for the label.
    const RunState& s = State();
    std::vector<int> rev;
    orderChain(&chain, &rev);
    if (chain.size() != 4) {
        if (element) Log("Cannot find 4 connected curves of marking line", static_cast<int>(chain.front()));
        writeMarking(element, false, true, chain, &rev);
    } else {
        // A symbol curve in second place means the chain was found from its far end. Besides the
        // order, each direction flag has to be inverted, because the curves are now travelled the
        // other way.
        if (faceEqualNoCase(faceString(chain[1], "MK_TYPE"), "markingLineSymbol")) {
            std::reverse(chain.begin(), chain.end());
            std::reverse(rev.begin(), rev.end());
            for (int& r : rev) r = r ? 0 : 1;
        }
        // The range excludes its upper end: "7" shows the first two curves, "C" the first three,
        // "I" only the second, "L" the second and third, "U" all but the first. Other values show
        // all four.
        std::size_t from = 0, to = 4;
        const std::string& d = s.markingLineDisplay;
        if (d == "7") from = 0, to = 2;
        else if (d == "C") from = 0, to = 3;
        else if (d == "I") from = 1, to = 2;
        else if (d == "L") from = 1, to = 3;
        else if (d == "U") from = 1, to = 4;
        std::vector<tag_t> part(chain.begin() + from, chain.begin() + to);
        std::vector<int> partRev(rev.begin() + from, rev.begin() + to);
        writeMarking(element, false, true, part, &partRev);
    }
    if (!element) return;
    tag_t line = chain.front();
    for (tag_t c : chain)
        if (isMarkingLine(c)) {
            line = c;
            break;
        }
    // The whole chain supplies the attributes, even if only part of it is displayed. The label
    // text is read after FillLevel because that call reloads the directives.
    FillLevel("marking_label_level", false, chain);
    WriteLabel(element, 2, LabelMarking, line, nullptr, nullptr, State().markingLineLabel);
    ResetLevel("marking_label_level");
}

}  // namespace

// Multiplies by the left 3 by 3 part and adds the last column. The two arrays must be different
// ones, as out is written while in is still being read.
void ApplyShrink(const double in[3], double out[3]) {
    const RunState& s = State();
    for (int r = 0; r < 3; ++r)
        out[r] = s.shrink[r][0] * in[0] + s.shrink[r][1] * in[1] + s.shrink[r][2] * in[2] + s.shrink[r][3];
}

void FindCuttingFace(PART_part* part) {
    RunState& s = State();
    const tag_t partTag = OM_ask_object_tag(part);
    s.solid = 0;
    // Takes the first body that belongs to the part itself, is solid and lies on the filtered
    // layer; a layerFilter of 0 admits all layers.
    for (tag_t body : BodiesOfPartOrOccurrence(partTag)) {
        if (PART_ask_part_of_object(body) != part) continue;
        const tag_t k = K::Of(body);
        int type = 0;
        if (!k || QG_BODY_ask_type(k, &type) != 0 || type != QG_BODY_type_solid) continue;
        if (s.layerFilter && PART_ask_layer(body) != s.layerFilter) continue;
        s.solid = body;
        break;
    }
    if (!s.solid) {
        Log("No solid body found", static_cast<int>(partTag));
        s.dynamic[DynFoundCuttingSide] = Translate("False");
        return;
    }
    const tag_t body = K::Of(s.solid);
    tag_t chosen = 0;
    bool marked = false;
    double best = -999;
    // A face marked "cuttingSide" ends the search at once. Failing that, the face whose normal
    // agrees best with the third plate axis wins, the first one on a tie. The initial -999 lies
    // below the dot product of two unit vectors, so the first usable face is accepted.
    for (tag_t face : K::BodyFaces(body)) {
        if (faceString(K::HostOf(face), "MK_SIDE") == "cuttingSide") {
            chosen = face;
            marked = true;
            break;
        }
        double n[3];
        if (!faceNormal(face, n, nullptr)) continue;
        const double d = K::Dot(n, s.rows[2]);
        if (d > best) best = d, chosen = face;
    }
    if (!chosen) {
        Log("No cutting face found in body", static_cast<int>(body));
        return;
    }
    double n[3], p[3];
    faceNormal(chosen, n, p);
    for (int k = 0; k < 3; ++k) s.normal[k] = n[k];
    // The thickness: how far the body reaches behind the face.
    const double minus[3] = {-n[0], -n[1], -n[2]};
    // The two perpendicular directions complete the frame for the search of the body's furthest
    // point against the normal. The distance is taken along the normal only, so it does not matter
    // where on the back that point lies.
    double perp1[3], perp2[3];
    QG_VECTOR_perpendicular(n, nullptr, perp1);
    K::Cross(n, perp1, perp2);
    double far[3];
    tag_t topol = 0;
    QG_BODY_find_extreme(body, minus, perp1, perp2, far, &topol);
    double d[3] = {p[0] - far[0], p[1] - far[1], p[2] - far[2]};
    s.thickness = K::Dot(d, n) * Units::KernelToPart();
    // The face and every face met across a smooth edge.
    std::vector<tag_t> faces{chosen};
    // The list grows while it is walked, hence the index instead of an iterator. Faces already
    // listed are not added again, which ends the walk on closed rings of smooth faces.
    for (std::size_t i = 0; i < faces.size(); ++i)
        for (tag_t edge : K::FaceEdges(faces[i])) {
            logical smooth = 0;
            QG_EDGE_is_smooth(edge, 0.01, &smooth);
            if (!smooth) continue;
            for (tag_t f : K::EdgeFaces(edge))
                if (std::find(faces.begin(), faces.end(), f) == faces.end()) faces.push_back(f);
        }
    tag_t sheet = 0;
    QG_FACE_make_sheet_body(static_cast<int>(faces.size()), faces.data(), &sheet);
    s.cuttingFace = chosen;
    s.sheet = sheet;
    if (sheet) QG_ENTITY_copy(sheet, &s.labelHolder);
    // "True" stands for a marked face, "Default" for one chosen by its direction and "False" for a
    // sheet that could not be made.
    s.dynamic[DynFoundCuttingSide] = Translate(!sheet ? "False" : marked ? "True" : "Default");
    if (!sheet) Log("Cutting side sheet not found", 0);
}

// Assigning a fresh object drops loops, pieces and grids together and puts the cell size back to
// 50.
void ResetLabelSpace() { space() = LabelSpace(); }

// Has to come before any marking or label is entered, because it sets the cell size by which they
// are filed. The outline is expected as the first loop.
void AddPlateEdges(const std::vector<std::vector<std::pair<double, double>>>& loops) {
    LabelSpace& s = space();
    double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
    for (const auto& loop : loops)
        for (const Pt& p : loop)
            lo[0] = std::min(lo[0], p.first), lo[1] = std::min(lo[1], p.second), hi[0] = std::max(hi[0], p.first),
            hi[1] = std::max(hi[1], p.second);
    // About 64 cells along the plate's longer side.
    if (hi[0] > lo[0]) s.cell = std::max(std::max(hi[0] - lo[0], hi[1] - lo[1]) / 64.0, 1e-3);
    s.loops = loops;
    for (const auto& loop : loops)
        for (std::size_t i = 0; i < loop.size(); ++i) addPiece(GroupEdges, loop[i], loop[(i + 1) % loop.size()]);
}

void AddMarkingPolyline(const std::vector<std::pair<double, double>>& polyline) {
    // Unlike plate edges a marking stays open: its last point is not joined to the first, and a
    // single point adds nothing.
    for (std::size_t i = 0; i + 1 < polyline.size(); ++i) addPiece(GroupMarkings, polyline[i], polyline[i + 1]);
}

// The width is that of the widest line and the height counts full line pitches. With xBasis 6,
// yBasis 10, scale 2 and no special widths, "AB$%C" is 24 wide with a pitch of 20 and a height of
// 40.
void TextMetrics(const std::string& text, double scale, double* width, double* height, double* pitch) {
    const RunState& s = State();
    const std::vector<std::string> lines = splitLines(text);
    double widest = 0;
    for (const std::string& line : lines) {
        double w = 0;
        for (char c : line) {
            double cw = s.xBasis;
            for (const auto& entry : s.charWidths)
                if (entry.first == c) {
                    cw = entry.second;
                    break;
                }
            w += scale * cw;
        }
        widest = std::max(widest, w);
    }
    *width = widest;
    *pitch = scale * s.yBasis;
    *height = *pitch * static_cast<double>(lines.size());
}

// Answers whether the rectangle fits and, if so, reserves it at once as a label. Asking twice for
// the same place therefore fails the second time, and a caller should ask only when it will use
// the place. Without plate edges no rectangle fits.
bool FitsAt(const double position[2], const double direction[2], double width, double height, double scale) {
    const RunState& s = State();
    if (space().pieces[GroupEdges].empty()) return false;
    const double u[2] = {direction[0], direction[1]}, v[2] = {-direction[1], direction[0]};
    // The part of the pitch not filled by the characters lies at the bottom and is left out of the
    // test: yBasis 10, yCharHeight 7 and scale 2 raise the lower side by 6.
    const double low = (s.yBasis - s.yCharHeight) * scale;
    Pt corners[4];
    // The corners go round the rectangle, so that consecutive ones form a side. groupNear and the
    // reservation below depend on this order.
    const double along[4] = {0, width, width, 0}, across[4] = {low, low, height, height};
    for (int k = 0; k < 4; ++k)
        corners[k] = {position[0] + along[k] * u[0] + across[k] * v[0], position[1] + along[k] * u[1] + across[k] * v[1]};
    bool fits = true;
    // Testing the corners is not enough where an opening lies under the middle of the label; the
    // edge group's distance test finds that.
    for (const Pt& c : corners)
        if (!onPlate(c)) fits = false;
    fits = fits && !groupNear(GroupEdges, corners, s.marginToEdges) &&
           !groupNear(GroupMarkings, corners, s.marginToMarkings) && !groupNear(GroupLabels, corners, s.marginToLabels);
    if (s.textFit) {
        // Every tried rectangle on the temporary display: its corners on the
        // contour plane, a taken one in another colour.
        for (const Pt& c : corners) {
            double model[3];
            for (int k = 0; k < 3; ++k)
                model[k] = s.origin[k] + s.planeOffset * s.normal[k] + c.first * s.rows[0][k] + c.second * s.rows[1][k];
            DSS_TEMP_display_marker(model, DSS_TEMP_MARKER_POINT, fits ? kTextFitTaken : kTextFitRefused);
        }
    }
    if (!fits) return false;
    for (int k = 0; k < 4; ++k) addPiece(GroupLabels, corners[k], corners[(k + 1) % 4]);
    return true;
}

bool WriteLabel(XML_node_t element, int mode, int kind, tag_t curve, const double* position, const double* direction,
                const std::string& text) {
    RunState& s = State();
    if (text.empty()) return false;
    const double scale = fontScale(kind);
    double width = 0, height = 0, pitch = 0;
    TextMetrics(text, scale, &width, &height, &pitch);
    double pos[2] = {0, 0}, dir[2] = {1, 0};
    // A given place is taken as it is: it is neither tested nor reserved here. Without one, mode 1
    // searches the plate and other modes follow the curve, and the successful search has already
    // reserved the rectangle.
    if (position && direction) {
        pos[0] = position[0], pos[1] = position[1], dir[0] = direction[0], dir[1] = direction[1];
    } else {
        const bool placed = width >= kPlaceablePrecision && height >= kPlaceablePrecision &&
                            (mode == 1 ? placeBlock(width, height, scale, 6, 4, pos, dir)
                                       : placeAlong(mode, curve, width, height, scale, pos, dir));
        if (!placed) {
            Log(FormatC("Cannot place label '%s' on plate for curve", text.c_str()).c_str(), static_cast<int>(curve));
            return false;
        }
    }
    // A direction too short to use, such as one perpendicular to the plate, is replaced by the
    // plate's X axis.
    const double l = std::hypot(dir[0], dir[1]);
    if (l > s.lengthTolerance) dir[0] /= l, dir[1] /= l;
    else dir[0] = 1, dir[1] = 0;
    const std::vector<std::string> lines = splitLines(text);
    const double n = static_cast<double>(lines.size());
    for (std::size_t j = 0; j < lines.size(); ++j) {
        // The first line highest.
        const double shift = (n - 1 - static_cast<double>(j)) * pitch;
        const double ax = pos[0] - dir[1] * shift, ay = pos[1] + dir[0] * shift;
        XML_node_t label = XML_create_element(s.out, "Label");
        CopyProperties(label, DestLabel, SubNone);
        if (kind == LabelTextBlock) CopyProperties(label, DestTextBlock, SubNone);
        plateCoordinate(label, "StartPoint", ax, ay);
        // The end point lies one unit from the start and conveys only the direction, not the
        // length of the text.
        plateCoordinate(label, "EndPoint", ax + dir[0], ay + dir[1]);
        plateCoordinate(label, "FontSizeScale", scale, scale);
        XML_node_t t = XML_create_element(s.out, "Text");
        XML_append_child(t, XML_create_text(s.out, lines[j].c_str()));
        XML_append_child(label, t);
        XML_append_child(element, label);
    }
    return true;
}

namespace {

// A note of the part as a label at its own place: its lines trimmed of
// trailing ETX, LF and CR, upper-cased, empty ones dropped; lettered at its
// character size along its text direction, the anchor on the last line.
void annotationLabel(XML_node_t element, tag_t note) {
    RunState& s = State();
    std::string text;
    int count = 0;
    for (std::string line : DRAFT_ask_note_lines(note)) {
        while (!line.empty() && (line.back() == '\x03' || line.back() == '\n' || line.back() == '\r')) line.pop_back();
        if (line.empty()) continue;
        for (char& c : line) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // Joins the lines with the separator that splitLines looks for; count holds only the lines
        // kept, so dropped ones take no space in the anchor below.
        text += (count++ ? "$%" : "") + line;
    }
    if (text.empty()) return;
    const DRAFT_lettering_s lettering = DRAFT_ask_note_lettering(note);
    double origin[3], m[9];
    DRAFT_ask_note_origin(note, origin);
    DRAFT_ask_note_orientation(note, m);
    const double c = std::cos(lettering.text_angle), sn = std::sin(lettering.text_angle);
    double direction[3], up[3];
    // Rows one and two of the note's matrix are its X and Y axes; turning both by the text angle
    // gives the reading direction and the direction across the lines.
    for (int k = 0; k < 3; ++k) {
        direction[k] = c * m[k] + sn * m[3 + k];
        up[k] = -sn * m[k] + c * m[3 + k];
    }
    const double spacing = lettering.line_spacing > 0 ? lettering.line_spacing : 1.5 * lettering.char_size;
    double anchor[3];
    // Moves down from the note's origin by one spacing per kept line, since WriteLabel expects the
    // place of the last line.
    for (int k = 0; k < 3; ++k) anchor[k] = origin[k] - count * spacing * up[k];
    double position[2];
    ToPlate(anchor, &position[0], &position[1]);
    const double planar[2] = {K::Dot(direction, s.rows[0]), K::Dot(direction, s.rows[1])};
    const double userScale = s.fontScale[LabelUser];
    // WriteLabel takes its size from the scale table, so the entry for user labels is replaced for
    // this one note. The saved value is put back at the end, or later user labels would take on
    // this note's size.
    s.fontScale[LabelUser] = lettering.char_size / s.yBasis;
    FillLevel("label_level", false, {note});
    WriteLabel(element, 0, LabelUser, note, position, planar, text);
    ResetLevel("label_level");
    s.fontScale[LabelUser] = userScale;
}

// The part's notes that pass the test.
std::vector<tag_t> notesWith(const std::function<bool(tag_t)>& test) {
    std::vector<tag_t> out;
    for (tag_t note : DRAFT_ask_notes(State().part))
        if (test(note)) out.push_back(note);
    return out;
}

}  // namespace

void MarkingLines(XML_node_t element) {
    std::vector<tag_t> grouped, manufacturing;
    for (tag_t c : curvesWith([](tag_t c) {
             const std::string t = faceString(c, "MK_TYPE");
             return (faceEqualNoCase(t, "markingLine") || faceEqualNoCase(t, "markingLineSymbol")) && inContourPlane(c);
         })) {
        // Only the types -1 and 1 are handled; curves of another type are passed over in both
        // passes.
        const int type = MarkingLineDesignData::GetMarkingLineType(c);
        if (type == -1) grouped.push_back(c);
        else if (type == 1) manufacturing.push_back(c);
    }
    if (!element) {
        for (tag_t c : grouped) AddMarkingPolyline(platePolyline(c, true));
        for (tag_t c : manufacturing) AddMarkingPolyline(platePolyline(c, true));
        return;
    }
    // Type -1: connected chains, split before a second "markingLine" curve.
    if (!grouped.empty()) {
        MODL_loops_s loops;
        MODL_build_loops(grouped, State().distanceTolerance, &loops);
        std::vector<std::vector<tag_t>> chains = loops.closed;
        chains.insert(chains.end(), loops.open.begin(), loops.open.end());
        for (tag_t c : loops.leftover) chains.push_back({c});
        for (const auto& chain : chains) {
            std::vector<tag_t> current;
            int lines = 0;
            for (tag_t c : chain) {
                // A chain with two marking lines holds two symbols: with L for a marking line and
                // s for a symbol curve, L s s L s is written as L s s and L s. The count restarts
                // at 1 because the curve at hand opens the new group.
                if (isMarkingLine(c) && ++lines > 1) {
                    writeSymbol(element, current);
                    current.clear();
                    lines = 1;
                }
                current.push_back(c);
            }
            if (!current.empty()) writeSymbol(element, current);
        }
    }
    // Type 1: grouped by their source text.
    std::sort(manufacturing.begin(), manufacturing.end());
    std::set<tag_t> written;
    for (tag_t c : manufacturing) {
        if (written.count(c)) continue;
        const std::string source = faceString(c, "MK_SOURCE");
        std::vector<tag_t> group;
        // Sources are compared without regard to case, and curves without a source text form one
        // group together.
        for (tag_t o : manufacturing)
            if (!written.count(o) && faceEqualNoCase(faceString(o, "MK_SOURCE"), source.c_str())) group.push_back(o);
        for (tag_t o : group) written.insert(o);
        int lines = 0;
        for (tag_t o : group) lines += isMarkingLine(o) ? 1 : 0;
        // Up to four curves with one, three or four marking lines count as a symbol and get its
        // display rules and label. Other groups are written whole, put into chain order only when
        // they have three or four curves.
        if (group.size() <= 4 && (lines == 1 || lines == 3 || lines == 4)) {
            writeSymbol(element, group);
            continue;
        }
        std::vector<int> rev;
        if (group.size() == 3 || group.size() == 4) {
            orderChain(&group, &rev);
            writeMarking(element, false, true, group, &rev);
        } else {
            writeMarking(element, false, true, group, nullptr);
        }
        // One label for the group, along its first marking line.
        for (tag_t o : group)
            if (isMarkingLine(o)) {
                FillLevel("marking_label_level", false, group);
                WriteLabel(element, 2, LabelMarking, o, nullptr, nullptr, State().markingLineLabel);
                ResetLevel("marking_label_level");
                break;
            }
    }
    // Notes of marking-line symbols.
    for (tag_t note : notesWith([](tag_t n) { return faceEqualNoCase(faceString(n, "MK_TYPE"), "markingLineSymbol"); }))
        annotationLabel(element, note);
}

namespace {

// The radius of a flat-pattern face of a bend: its side's.
double bendFaceRadius(const SBSM_bend_data_s& d) {
    return d.side == SBSM_SIDE_inner ? d.inner_radius : d.outer_radius;
}

// Sets the bend's dynamic values from the data of its flat faces: the
// face on the cutting side (its normal along the plate normal) and the
// other one. A side whose faces carry no data takes the bend's own data on
// the other cylinder than the side that has them, so that every bend
// writes its own values, inner and outer radius apart.
void bendValues(const SBSM_bend_line_s& bend) {
    RunState& s = State();
    std::optional<SBSM_bend_data_s> cutData, otherData;
    for (const tag_t face : bend.faces) {
        SBSM_bend_data_s data;
        if (!SBSM_UTIL_ask_face_bend_data(face, &data)) continue;
        double n[3];
        // A face whose normal cannot be found counts as lying on the other side. On each side the
        // first face with data is kept.
        const bool facing = faceNormal(face, n, nullptr) && K::Dot(n, s.normal) > 0;
        if (facing && !cutData) cutData = data;
        else if (!facing && !otherData) otherData = data;
    }
    const auto beyond = [&bend](const std::optional<SBSM_bend_data_s>& known) {
        SBSM_bend_data_s d = bend.data;
        if (known) d.side = known->side == SBSM_SIDE_inner ? SBSM_SIDE_outer : SBSM_SIDE_inner;
        return d;
    };
    // The order covers a bend without any face data: the cut side then takes the bend's own data,
    // and the other side the same data on the opposite cylinder.
    if (!cutData) cutData = beyond(otherData);
    if (!otherData) otherData = beyond(cutData);
    const SBSM_bend_data_s* cut = &*cutData;
    const SBSM_bend_data_s* other = &*otherData;
    const double k2p = Units::KernelToPart();
    const double r1 = bendFaceRadius(*cut) * k2p, r2 = bendFaceRadius(*other) * k2p;
    const double inner = std::min(r1, r2), outer = std::max(r1, r2);
    const double k = cut->k_factor;
    const double degrees = 57.29577951308232;
    s.dynamic[DynBendRadiusInner] = FormatRealWith(s.linearCharFormat, inner);
    s.dynamic[DynBendRadiusOuter] = FormatRealWith(s.linearCharFormat, outer);
    // Interpolates between the radii by the K-factor: inner 2, outer 5 and k = 0.4 give 2 * 0.6 +
    // 5 * 0.4 = 3.2.
    s.dynamic[DynBendRadiusNeutral] = FormatRealWith(s.linearCharFormat, inner * (1 - k) + outer * k);
    s.dynamic[DynBendRadiusCutSide] = FormatRealWith(s.linearCharFormat, r1);
    s.dynamic[DynBendRadiusOppositeSide] = FormatRealWith(s.linearCharFormat, r2);
    s.dynamic[DynBendIncludedAngle] = FormatRealWith(s.angularCharFormat, cut->angle * degrees);
    // The stored angle is the included one in radians, and the bend angle is what is missing to
    // half a turn: 60 degrees included make a bend of 120.
    s.dynamic[DynBendAngle] = FormatRealWith(s.angularCharFormat, (3.141592653589793 - cut->angle) * degrees);
    // The direction is read from the inner face's data: its up bit, seen
    // from the side that is cut.
    const bool chosenOnCut = cut->side == SBSM_SIDE_inner || other->side != SBSM_SIDE_inner;
    const SBSM_bend_data_s& chosen = chosenOnCut ? *cut : *other;
    const bool up = (chosen.flags & SBSM_BEND_FLAG_up) != 0;
    // Seen from the cut side the sense is the opposite of the up bit, so the bit set there gives
    // "Down" and the bit clear "Up". Data from the other side is used with its bit as it stands.
    s.dynamic[DynBendDirection] = Translate(up != chosenOnCut ? "Up" : "Down");
}

}  // namespace

void BendLines(XML_node_t element) {
    RunState& s = State();
    const tag_t body = K::Of(s.solid);
    if (!body) return;
    std::vector<SBSM_bend_line_s> bends;
    if (SBSM_UTIL_ask_bend_lines(body, &bends) != 0) return;
    const double k2p = Units::KernelToPart();
    for (const SBSM_bend_line_s& bend : bends) {
        if (bend.faces.empty()) continue;
        const double a[3] = {bend.start[0] * k2p, bend.start[1] * k2p, bend.start[2] * k2p};
        const double b[3] = {bend.end[0] * k2p, bend.end[1] * k2p, bend.end[2] * k2p};
        // Leaves out a bend line without usable length before a curve is created for it.
        if (!(K::Distance(a, b) > s.lengthTolerance)) continue;
        if (!element) {
            // The label space needs only the line's two ends.
            Pt p, q;
            ToPlate(a, &p.first, &p.second);
            ToPlate(b, &q.first, &q.second);
            AddMarkingPolyline({p, q});
            continue;
        }
        // The bend line as a curve of the part for the time of the run (the
        // run's undo mark takes it away).
        const tag_t line = CURVE_create_line(a, b);
        // The bend's values must be in place before writeMarking and WriteLabel, which copy filled
        // templates. The line is written without shrinkage, matching the measuring pass above and
        // mode 3 of the label search.
        bendValues(bend);
        writeMarking(element, false, false, {line}, nullptr);
        // The alternate text is tried when the first one is empty or found no room.
        if (!WriteLabel(element, 3, LabelBend, line, nullptr, nullptr, s.bendCenterLineLabel))
            WriteLabel(element, 3, LabelBend, line, nullptr, nullptr, s.alternateBendCenterLineLabel);
    }
}


void ReferenceLines(XML_node_t element) {
    for (tag_t c : curvesWith([](tag_t c) {
             return faceEqualNoCase(faceString(c, "MK_TYPE"), "ReferenceLine") && inContourPlane(c);
         })) {
        // Runs in both passes, as an obstacle first and as a marking when an element is given; the
        // label belongs to the writing pass only.
        writeMarking(element, false, true, {c}, nullptr);
        if (element) WriteLabel(element, 2, LabelReference, c, nullptr, nullptr, faceString(c, "MK_SOURCE"));
    }
}

namespace {

// The title has to match exactly, including case; the attribute's type and value do not matter.
bool hasAttribute(tag_t object, const std::string& title) {
    for (const Attr::UserAttribute& a : Attr::GetUserAttributes(object))
        if (a.title.str() == title) return true;
    return false;
}

// A curve attribute as label text: integers and reals through the label
// formats, texts and dates as they are; "" when the curve has none.
std::string labelAttributeText(tag_t curve, const std::string& title) {
    const RunState& s = State();
    std::string text;
    AttributeText(curve, title, s.integerCharFormat, s.linearCharFormat, true, &text);
    return text;
}

}  // namespace

void OutputCurves(XML_node_t element) {
    for (XML_node_t directive : Directives("OutputCurve")) {
        const std::vector<XML_node_t> values = XML_find_elements_by_tag_name(directive, "Value");
        std::string title;
        // If several Value elements are named "Title", the last one counts. A directive without a
        // title selects nothing.
        for (XML_node_t v : values)
            if (XML_ask_attribute(v, "name") == "Title") title = XML_ask_text(v);
        if (title.empty()) continue;
        for (tag_t c : curvesWith([&](tag_t c) { return hasAttribute(c, title) && inContourPlane(c); })) {
            writeMarking(element, false, true, {c}, nullptr);
            if (!element) continue;
            std::string text;
            // Each Value adds its attribute, then its dynamic value, then its own text, in
            // document order: an attribute reading 12 followed by the text "mm" gives "12mm". The
            // title itself is not part of the label.
            for (XML_node_t v : values) {
                if (XML_ask_attribute(v, "name") == "Title") continue;
                const std::string attribute = XML_ask_attribute(v, "orvoattribute");
                if (!attribute.empty()) text += labelAttributeText(c, attribute);
                if (const std::string* dynamic = DynamicValue(XML_ask_attribute(v, "orvodynamic"))) text += *dynamic;
                text += XML_ask_text(v);
            }
            WriteLabel(element, 2, LabelUser, c, nullptr, nullptr, text);
        }
    }
}

void UserElements(XML_node_t element) {
    // A copy, because writeMarking reloads directives through FillLevel while the title is still
    // needed to pick the notes.
    const std::string title = State().userElement;
    if (title.empty()) return;
    // Unlike the other markings these curves are not restricted to the contour plane.
    for (tag_t c : curvesWith([&](tag_t c) { return hasAttribute(c, title); }))
        writeMarking(element, true, true, {c}, nullptr);
    if (!element) return;
    for (tag_t note : notesWith([&](tag_t n) { return hasAttribute(n, title); })) annotationLabel(element, note);
}

namespace {

// The datum plane that fixes the text block: the part's first (by tag)
// carrying an attribute of the configured title; 0 when none does.
tag_t textBlockPlane(const std::string& title) {
    const RunState& s = State();
    if (title.empty() || !s.part) return NULL_TAG;
    std::vector<tag_t> planes;
    // The order in which the part returns its objects is not relied on; the smallest tag decides.
    for (OM::Object* o : OM::OM_ask_partition_objects_of_class(PART_ask_partition(s.part), DPLANEClassId))
        if (hasAttribute(OM_ask_object_tag(o), title)) planes.push_back(OM_ask_object_tag(o));
    return planes.empty() ? NULL_TAG : *std::min_element(planes.begin(), planes.end());
}

}  // namespace

void TextBlock(XML_node_t element) {
    RunState& s = State();
    // A block placed by the yard: at the datum plane's point along its X
    // direction, without any search.
    if (!s.textBlockLocation.empty()) {
        const tag_t plane = textBlockPlane(s.textBlockLocation);
        double point[3], matrix[9];
        // When the plane is missing or cannot give its point or matrix, the block falls back to
        // the search below after a log entry.
        if (plane && DPLANE_ask_point(plane, point) && DPLANE_ask_matrix(plane, matrix)) {
            double pos[2];
            ToPlate(point, &pos[0], &pos[1]);
            const double dir[2] = {K::Dot(matrix, s.rows[0]), K::Dot(matrix, s.rows[1])};
            if (!WriteLabel(element, 0, LabelTextBlock, 0, pos, dir, s.textBlock))
                Log("Text Block could not be placed on plate", 0);
            return;
        }
        Log(FormatC("No datum plane carries the text block location '%s'", s.textBlockLocation.c_str()).c_str(), 0);
    }
    const double blockScale = s.fontScale[LabelTextBlock];
    // Measures the text anew for each try, because the scale may have changed in between. A hit
    // also reserves the rectangle in the label space.
    auto attempt = [&](const std::string& text, double divX, double divY, double pos[2], double dir[2]) {
        if (text.empty()) return false;
        double w = 0, h = 0, p = 0;
        TextMetrics(text, fontScale(LabelTextBlock), &w, &h, &p);
        if (placeBlock(w, h, fontScale(LabelTextBlock), divX, divY, pos, dir)) return true;
        return false;
    };
    double pos[2], dir[2];
    std::string text = s.textBlock;
    // The tries become more modest: the full text in fine steps, the alternate text in coarser
    // ones, then the alternate text with half the configured scale.
    bool placed = attempt(text, 6, 4, pos, dir);
    if (!placed) {
        double w = 0, h = 0, p = 0;
        TextMetrics(text, fontScale(LabelTextBlock), &w, &h, &p);
        LogSystemOnly("Can't place text block on plate", static_cast<int>(w));
        if (!s.alternateTextBlock.empty()) {
            text = s.alternateTextBlock;
            placed = attempt(text, 3, 2, pos, dir);
            if (!placed) {
                s.fontScale[LabelTextBlock] = blockScale / 2;
                placed = attempt(text, 1, 1, pos, dir);
            }
        }
    }
    // The place is handed over explicitly; a second search would refuse it, as the rectangle is
    // already reserved.
    if (placed) WriteLabel(element, 0, LabelTextBlock, 0, pos, dir, text);
    else Log("Text Block could not be placed on plate", 0);
    // Restored only after WriteLabel, which reads the scale again and has to use the one the block
    // was placed with.
    s.fontScale[LabelTextBlock] = blockScale;
}

}  // namespace MfgOut
}  // namespace Ship
}  // namespace Vemo
