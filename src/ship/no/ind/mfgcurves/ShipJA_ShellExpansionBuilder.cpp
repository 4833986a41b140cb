// The shell expansion builder: its inputs, validation and commit, and the
// development of the hull that the feature's update runs through a builder
// of its own. The hull is cut by transverse planes in ship space; each
// section piece (a girth) is laid off upwards in the centre plane from the
// height where it starts, and the curves to map become curves through the
// developed positions of their points.
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ship/no/ind/ShipJA_ShellExpansionBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_ShellExpansion_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_grid_frames.h"
#include "ship/no/ind/core/ship_utils_parts.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "ship/no/ind/definition/ship_feature_callbacks.h"
#include "ship/no/ind/mfgcurves/Ship_ShellExpansion_method.h"
#include "vemo/abort.h"
#include "vemo/attr.h"
#include "vemo/body_topology.h"
#include "vemo/curve_eval.h"
#include "vemo/diagnostic.h"
#include "vemo/display.h"
#include "vemo/display_state.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/feature_curves.h"
#include "vemo/kernel.h"
#include "vemo/kernel_develop.h"
#include "vemo/kernel_ops.h"
#include "vemo/modeling.h"
#include "vemo/modeling_tolerance.h"
#include "vemo/object.h"
#include "vemo/om_host.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/selection.h"
#include "vemo/sm.h"
#include "vemo/update.h"

namespace Vemo {
namespace ShipJA {

using Ship::ShellExpansionCurveData;
using Ship::ShellExpansionPlaneData;

namespace {

const char kShellExpansionBuilderSource[] = "src/ship/no/ind/ShipJA_ShellExpansionBuilder";
// An absolute slack, applied unscaled to coordinates, positions and curve parameters whether they
// are in part or in kernel units. It is also the smallest m_tolerance that validate_nothrow
// accepts.
const double kEpsilon = 1e-10;
// Turns sharper than this make a mapped curve a chain of straight pieces.
const double kCornerAngle = 1.2566370614359172;

// validate_nothrow returns these codes as plain numbers, the development raises them, and
// commit_feature hands either kind back to its caller. kUnmapped is the exception: it is logged as
// a warning and stops nothing.
enum {
    kNoMainPlanes = 3685440,
    kNoGridSet = 3685057,
    kBaseNotYZ = 3685066,
    kUpperNotZ = 3685067,
    kUpperNotAbove = 3685068,
    kForeNotX = 3685069,
    kAftNotX = 3685070,
    kNegativeAdditional = 3685071,
    kTrimmedAway = 3685072,
    kUnmapped = 3685073,
    kNotInGrid = 3685076,
    kNoFeatureRecord = 670060,
    kNoFaces = 672057,
    kFacesOfSeveralBodies = 670063,
    kToleranceTooSmall = 670403,
    kArraysOutOfStep = 670156,
    kNoKernelFace = 690025,
    kNoKernelCurve = 690027,
    kFacesMakeNoSheet = 671664,
    kTransformFailed = 674861,
    kNoTrimDirection = 3715024
};

// The caller passes its own __LINE__, since the macro used in here would name this line for every
// error. Being noreturn, it lets the code after a failed check rely on the value that was checked.
[[noreturn]] void raiseCode(int line, int code) { ERROR_raise(kShellExpansionBuilderSource, line, code, ERROR_decode(code)); }

// The plane's direction (1 x, 2 y, 3 z) and position (part units); 0 for no
// plane or one the grid attributes do not tell.
int planeData(tag_t plane, double* position) {
    SHIP_UTIL_dir_e_t direction = SHIP_UTIL_DIR_NONE;
    bool negative = false;
    *position = 0;
    // The position is zeroed before this return, so a caller that ignores the returned direction,
    // as TrimHullSheetBody does for the fore and aft planes, still reads a defined number.
    if (!plane) return 0;
    SHIP_UTIL_find_plane_data(plane, &direction, &negative, position);
    return static_cast<int>(direction);
}

// An empty selection and a missing selection object both come out as a null tag, which lets
// callers test an optional limit plane with a plain if.
tag_t selected(const SELECT_OBJECT* selection) { return selection ? selection->GetValue() : NULL_TAG; }

bool inGrid(tag_t plane, tag_t grid) {
    if (!grid) return false;
    for (tag_t set : REFSET_ask_sets_of_object(plane))
        if (set == grid) return true;
    return false;
}

// Runs inside catch blocks and in the destructor of WireRelease, where a second error would
// displace the first or end the program; kernel errors are therefore acknowledged and dropped. The
// tag is taken by value, so a caller that keeps its variable has to clear it itself.
void deleteKernel(tag_t entity) {
    if (!entity) return;
    try {
        QG_ENTITY_delete(1, &entity);
    } catch (Error::Exception& e) {
        e.Acknowledge();
    }
}

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// A host curve's midpoint (middle of its parameter range).
Math::Point3 midpointOf(tag_t curve) {
    Math::Point3 m;
    EVC_p_t evaluator = nullptr;
    // A curve without an evaluator yields the default-constructed point, so sorting goes on
    // instead of failing.
    if (EVC_initialize(curve, &evaluator) != 0 || !evaluator) return m;
    double limits[2], p[3];
    EVC_ask_curve_limits(evaluator, limits);
    EVC_evaluate(evaluator, 0, 0.5 * (limits[0] + limits[1]), p, nullptr);
    EVC_free(evaluator);
    m.x = p[0];
    m.y = p[1];
    m.z = p[2];
    return m;
}

// Descending by X, then Y, then Z, each within the tolerance.
bool midpointBefore(const Math::Point3& a, const Math::Point3& b) {
    // An axis decides only when the two values differ by more than the tolerance. For (5, 0, 0)
    // and (5, 0, 3) X and Y tie and the larger Z puts the second point first. Points equal on all
    // three axes compare as neither before the other.
    if (std::fabs(a.x - b.x) > kEpsilon) return a.x > b.x;
    if (std::fabs(a.y - b.y) > kEpsilon) return a.y > b.y;
    if (std::fabs(a.z - b.z) > kEpsilon) return a.z > b.z;
    return false;
}

// GenerateShellExpansionCurves pairs old and new curves of one source by index, so both lists must
// be put in the same spatial order first. Each midpoint is evaluated once up front rather than at
// every comparison, and the stable sort leaves curves with equal midpoints in their given order.
void sortByMidpoint(std::vector<tag_t>& curves) {
    std::vector<std::pair<Math::Point3, tag_t>> keyed;
    for (tag_t c : curves) keyed.push_back({midpointOf(c), c});
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return midpointBefore(a.first, b.first); });
    for (std::size_t i = 0; i < keyed.size(); ++i) curves[i] = keyed[i].second;
}

// Colour, font, width and layer of an output curve of a kind, from the
// customer defaults.
void displayAs(tag_t curve, const char* kind) {
    // The key is prefix, kind and property run together: kind "Outline" with "Color" asks for
    // PMAN_ShipPlanning_ShellExpansion_OutlineColor. The kind strings are therefore part of the
    // names of the customer defaults and cannot be changed on their own.
    auto value = [&](const char* what) {
        std::string key = std::string("PMAN_ShipPlanning_ShellExpansion_") + kind + what;
        return PMAN_ask_int(key.c_str());
    };
    DISPLAY_set_color(curve, value("Color"));
    DISPLAY_set_line_font(curve, value("Font"));
    DISPLAY_set_line_width(curve, value("Width"));
    PART_set_layer(curve, value("Layer"));
    DS_display_object(curve);
}

// A chain of kernel edges (each once) in order along it.
std::vector<tag_t> orderChain(std::vector<tag_t> edges) {
    // Grows one chain from a starting edge until nothing more connects, and returns just that
    // chain. The argument is a copy that is used up here; the caller removes the returned edges
    // from its own list and calls again for the rest. A non-empty input gives back at least one
    // edge, which is what ends the caller's loop.
    std::vector<tag_t> chain;
    if (edges.empty()) return chain;
    auto ends = [](tag_t e, double s[3], double t[3]) {
        double st[3], et[3];
        QG_EDGE_find_end_tangents(e, s, st, t, et);
    };
    // Start at an edge with a free end.
    auto touches = [&](const double p[3], tag_t except) {
        // Compares squared distances, so 1e-12 means ends within 1e-6 of each other. The edge
        // itself is excluded, otherwise each end would touch its own edge and no free end would
        // ever be found.
        for (tag_t e : edges) {
            if (e == except) continue;
            double s[3], t[3];
            ends(e, s, t);
            double ds = 0, dt = 0;
            for (int k = 0; k < 3; ++k) ds += (s[k] - p[k]) * (s[k] - p[k]), dt += (t[k] - p[k]) * (t[k] - p[k]);
            if (ds < 1e-12 || dt < 1e-12) return true;
        }
        return false;
    };
    // In a closed ring every end touches a neighbour, the search below finds no free end, and the
    // chain simply starts at edge 0.
    std::size_t first = 0;
    for (std::size_t i = 0; i < edges.size(); ++i) {
        double s[3], t[3];
        ends(edges[i], s, t);
        if (!touches(s, edges[i]) || !touches(t, edges[i])) {
            first = i;
            break;
        }
    }
    chain.push_back(edges[first]);
    edges.erase(edges.begin() + static_cast<long>(first));
    while (!edges.empty()) {
        // An edge need not run in the direction of the chain, so both ends of the front and the
        // back edge are compared with both ends of a candidate. They are read again on each pass
        // because the last pass may have changed the front or the back. While the chain has one
        // edge, front and back are the same and a match is appended.
        double s0[3], t0[3];
        ends(chain.front(), s0, t0);
        double sN[3], tN[3];
        ends(chain.back(), sN, tN);
        bool grown = false;
        for (std::size_t i = 0; i < edges.size() && !grown; ++i) {
            double s[3], t[3];
            ends(edges[i], s, t);
            auto near = [](const double a[3], const double b[3]) {
                double d = 0;
                for (int k = 0; k < 3; ++k) d += (a[k] - b[k]) * (a[k] - b[k]);
                return d < 1e-12;
            };
            if (near(s, tN) || near(t, tN) || near(s, sN) || near(t, sN)) {
                chain.push_back(edges[i]);
                edges.erase(edges.begin() + static_cast<long>(i));
                // Setting the flag also ends the for loop, so the index is not used on the vector
                // after the erase.
                grown = true;
            } else if (near(s, s0) || near(t, s0) || near(s, t0) || near(t, t0)) {
                chain.insert(chain.begin(), edges[i]);
                edges.erase(edges.begin() + static_cast<long>(i));
                grown = true;
            }
        }
        // The edges still left belong to another section piece; without this break the loop would
        // never end.
        if (!grown) break;
    }
    return chain;
}

// One girth of a chain of section edges: a B-curve parametrised by its
// length from 0 at its lower end.
tag_t girthOfChain(const std::vector<tag_t>& chain) {
    // Converts each edge to a B-curve, joins them, turns the result to run upwards and
    // reparametrises it by length. Edges and heights are in ship space, because the sheet they
    // were cut from is. The temporary pieces and the joined curve are freed on success and on
    // failure; the returned girth belongs to the caller.
    std::vector<tag_t> pieces;
    tag_t joined = NULL_TAG, girth = NULL_TAG;
    try {
        for (tag_t e : chain) {
            tag_t curve = NULL_TAG;
            QG_INTERVAL_t interval;
            logical sense = true;
            double ends[2][3];
            int cls = 0;
            QG_EDGE_ask_geometry(e, true, &curve, &cls, ends, &interval, &sense);
            QG_CURVE_make_bcurve_o_t o = {1, 1e-6, false, false};
            tag_t b = NULL_TAG;
            double achieved = 0;
            QG_CURVE_make_bcurve(curve, interval, &o, &b, &achieved);
            // Stored at once, so that a failure on a later edge still finds this piece to delete.
            pieces.push_back(b);
        }
        // A single piece becomes the joined curve itself. Clearing the list hands over the
        // ownership; otherwise the cleanup would delete the same curve twice.
        if (pieces.size() == 1) {
            joined = pieces.front();
            pieces.clear();
        } else {
            QG_BCURVE_combine_o_t o = {1, 1e-5};
            QG_BCURVE_combine(static_cast<int>(pieces.size()), pieces.data(), &o, &joined);
        }
        QG_INTERVAL_t interval;
        QG_CURVE_ask_interval(joined, &interval);
        double a[3], b[3];
        QG_CURVE_eval(joined, interval.value[0], 0, a);
        QG_CURVE_eval(joined, interval.value[1], 0, b);
        // Index 2 is the height in ship space. A curve from height 8 down to height 2 is reversed
        // to start at 2, while one whose ends are level within kEpsilon keeps its direction. The
        // interval is asked again because it has to be that of the reversed curve.
        if (a[2] > b[2] + kEpsilon) {
            tag_t reversed = NULL_TAG;
            QG_CURVE_make_curve_reversed(joined, &reversed);
            deleteKernel(joined);
            joined = reversed;
            QG_CURVE_ask_interval(joined, &interval);
        }
        // The arc-length parameter is what the development rests on: DevelopIntersectionCurves and
        // MapCurve lay a girth parameter off directly as a distance from the girth's start.
        QG_CURVE_make_approx_o_t o = {1, QG_approx_arc_length, 1e-5};
        QG_CURVE_make_approx(joined, interval, &o, &girth, nullptr);
    } catch (Error::Exception& e) {
        // Whichever step failed, the temporaries go and the caller sees the one code
        // kNoKernelCurve.
        for (tag_t p : pieces) deleteKernel(p);
        deleteKernel(joined);
        ERROR_raise(kShellExpansionBuilderSource, __LINE__, kNoKernelCurve, ERROR_decode(kNoKernelCurve));
    }
    for (tag_t p : pieces) deleteKernel(p);
    deleteKernel(joined);
    return girth;
}

// For a girth, a is the lower end and b the upper one, since girthOfChain has already turned it.
void endsOf(tag_t curve, double a[3], double b[3]) {
    QG_INTERVAL_t interval;
    QG_CURVE_ask_interval(curve, &interval);
    QG_CURVE_eval(curve, interval.value[0], 0, a);
    QG_CURVE_eval(curve, interval.value[1], 0, b);
}

}  // namespace

// --- Initialisation, inputs, validation, commit ---------------------------------

tag_t ShellExpansionBuilder::FindGridReferenceSet() {
    PART_part* part = CONTEXT_ask_work_part();
    if (!part) return NULL_TAG;
    // The fixed name takes precedence; the part's own set name is tried only when no GSD_GRID set
    // exists. Both are looked up in the work part, so the answer depends on which part is the work
    // part at the time of the call.
    if (tag_t set = OCC_find_ref_set_by_name(part, "GSD_GRID")) return set;
    const std::string name = Ship::OwnReferenceSetName(part);
    return name.empty() ? NULL_TAG : OCC_find_ref_set_by_name(part, name.c_str());
}

void ShellExpansionBuilder::InitCreate(CM_part* cm, FEATURE_RECORD* record) {
    init_feat_builder(cm, record);
    PART_part* owner = ask_owning_part();
    try {
        // New objects go into the partition of the owning part, or into the current one when the
        // builder has no owner.
        OM::PartitionScope scope(owner ? PART_ask_partition(owner) : OM::OM_ask_current_partition());
        // Only a new feature needs a collector and a section made for it; for an edit
        // ConvertFrecToBuilderData takes over those of the feature.
        if (!record) {
            const double d = MODL_ask_distance_tolerance();
            tag_t collector = SC_create_face_collector();
            SetFacesToFlatten(static_cast<SC_collector*>(TAG_ask_pointer_of_tag(collector)));
            tag_t section = SC_create_section();
            SC_section_set_tolerances(section, 0.95 * d, d, MODL_ask_angle_tolerance());
            SetCurvesToMap(static_cast<SC_section*>(TAG_ask_pointer_of_tag(section)));
        }
        // The selection objects must exist before the conversion below, which writes the stored
        // planes straight through these pointers.
        SetBasePlane(SELECT_create_object());
        SetUpperLimitPlane(SELECT_create_object());
        SetForeLimitPlane(SELECT_create_object());
        SetAftLimitPlane(SELECT_create_object());
        if (record) ConvertFrecToBuilderData(record);
        // The grid is needed from the start: the sorter's main planes later define ship space in
        // SetupShipData, and its transverse frames give the cutting planes in
        // SetupIntersectionPlanes.
        tag_t grid = FindGridReferenceSet();
        if (!grid) raiseCode(__LINE__, kNoGridSet);
        auto* sorter = new Ship::ShipGridSorter;
        // Handed to the builder before sorting, so that it already has an owner if the sort
        // throws. ReleaseRunTimeData deletes it.
        SetGridSorter(sorter);
        sorter->SortGridPlanes(grid, false);
    } catch (...) {
        // A failed initialisation destroys the builder itself, so the caller must not touch it
        // after the exception.
        JAX_destroy_builder(this);
        throw;
    }
}

// Drops what one development run has built and leaves the grid sorter, which InitCreate fills once
// and every run needs. Each pointer and tag is cleared after its release, so a repeated call does
// nothing, which matters because both the start and the failure path of UpdateShellExpansion call
// it.
void ShellExpansionBuilder::ReleaseWorkingData() {
    delete m_planeDataMap;
    m_planeDataMap = nullptr;
    delete m_curveDataSet;
    m_curveDataSet = nullptr;
    delete m_developDirectionVector;
    m_developDirectionVector = nullptr;
    // The members hold kernel tags as plain integers, hence the casts here and wherever they are
    // passed to the kernel.
    for (int* entity : {&m_qgShipCSys, &m_qgInvShipCSys, &m_hullSheetBody}) {
        deleteKernel(static_cast<tag_t>(*entity));
        *entity = 0;
    }
}

void ShellExpansionBuilder::implement_destroy() { ReleaseRunTimeData(); }

void ShellExpansionBuilder::ReleaseRunTimeData() {
    ReleaseWorkingData();
    delete m_gridSorter;
    m_gridSorter = nullptr;
}

char* ShellExpansionBuilder::ask_journal_class_name() const {
    return SM_string_copy("Features.ShipDesign.ShellExpansionBuilder");
}

Ship::ShellExpansion* ShellExpansionBuilder::Feature() const {
    return Ship::ParmsOfClass<Ship::ShellExpansion>(get_frec(), Ship::ShellExpansionClassId);
}

void ShellExpansionBuilder::ConvertFrecToBuilderData(FEATURE_RECORD* record) {
    // The counterpart of TransferBuilderDataToFrec: an input added to one has to be added to the
    // other, or an edit would lose it. A record with parameters of another class leaves the
    // builder as it is.
    auto* f = Ship::ParmsOfClass<Ship::ShellExpansion>(record, Ship::ShellExpansionClassId);
    if (!f) return;
    // An edit works on the feature's own collector and section.
    SetFacesToFlatten(f->GetFacesToFlatten());
    SetCurvesToMap(f->GetCurvesToMap());
    m_basePlane->SetValue(f->GetBasePlane());
    m_upperLimitPlane->SetValue(f->GetUpperLimitPlane());
    m_foreLimitPlane->SetValue(f->GetForeLimitPlane());
    m_aftLimitPlane->SetValue(f->GetAftLimitPlane());
    SetMapFaceEdges(f->GetMapFaceEdges());
    SetMapTransverseFrames(f->GetMapTransverseFrames());
    SetAssociative(f->GetAssociative());
    SetAdditionalPlanesPerFrame(f->GetAdditionalPlanesPerFrame());
    SetTolerance(f->GetTolerance());
}

void ShellExpansionBuilder::TransferBuilderDataToFrec() {
    // Needs the builder to be bound to its record already, which is why commit_feature calls
    // init_feat_builder on a new record first. The collector and the section are passed on as
    // pointers, the planes as tags.
    Ship::ShellExpansion* f = Feature();
    if (!f) raiseCode(__LINE__, kNoFeatureRecord);
    f->SetFacesToFlatten(m_facesToFlatten);
    f->SetBasePlane(selected(m_basePlane));
    f->SetUpperLimitPlane(selected(m_upperLimitPlane));
    f->SetForeLimitPlane(selected(m_foreLimitPlane));
    f->SetAftLimitPlane(selected(m_aftLimitPlane));
    f->SetCurvesToMap(m_curvesToMap);
    f->SetMapFaceEdges(m_mapFaceEdges);
    f->SetMapTransverseFrames(m_mapTransverseFrames);
    f->SetAssociative(m_associative);
    f->SetAdditionalPlanesPerFrame(m_additionalPlanesPerFrame);
    f->SetTolerance(m_tolerance);
    PART_part* work = CONTEXT_ask_work_part();
    f->SetGridRefSet(work ? OCC_find_ref_set_by_name(work, "GSD_GRID") : NULL_TAG);
}

int ShellExpansionBuilder::validate_nothrow() {
    // Checks run in a fixed order and the first failure is returned, so the order decides which
    // code the user sees. commit_feature calls this before changing anything, UpdateShellExpansion
    // again before developing. Positions are compared in part units here.
    std::vector<tag_t> faces = m_facesToFlatten ? SC_ask_faces(OM_ask_object_tag(m_facesToFlatten)) : std::vector<tag_t>();
    if (faces.empty()) return kNoFaces;
    tag_t body = NULL_TAG;
    for (tag_t face : faces) {
        tag_t kernel = NULL_TAG, kernelBody = NULL_TAG;
        // A face without a kernel entity cannot be assigned to a body, and is reported with the
        // same code as faces of different bodies.
        if (TOPOL_find_kernel_entity(face, &kernel) != 0 || !kernel) return kFacesOfSeveralBodies;
        QG_FACE_ask_body(kernel, &kernelBody);
        if (body && kernelBody != body) return kFacesOfSeveralBodies;
        body = kernelBody;
    }
    tag_t grid = FindGridReferenceSet();
    if (!grid) return kNoGridSet;
    double base = 0, upper = 0, fore = 0, aft = 0;
    const int baseDirection = planeData(selected(m_basePlane), &base);
    // The base plane is the one plane that must be given: with none selected the direction is 0,
    // which fails here too.
    if (baseDirection != SHIP_UTIL_DIR_Y && baseDirection != SHIP_UTIL_DIR_Z) return kBaseNotYZ;
    if (!inGrid(selected(m_basePlane), grid)) return kNotInGrid;
    if (tag_t plane = selected(m_upperLimitPlane)) {
        if (planeData(plane, &upper) != SHIP_UTIL_DIR_Z) return kUpperNotZ;
        if (!inGrid(plane, grid)) return kNotInGrid;
        // Heights can be compared only when the base is a Z plane too; a Y base has no height.
        // Equal heights are refused as well: with base and upper both at 5, 5 + 1e-10 is greater
        // than 5.
        if (baseDirection == SHIP_UTIL_DIR_Z && base + kEpsilon > upper) return kUpperNotAbove;
    }
    // Fore and aft may be given in either order, since TrimHullSheetBody and
    // SetupIntersectionPlanes swap them when needed; only their direction, their grid membership
    // and a coinciding position are checked.
    if (tag_t plane = selected(m_foreLimitPlane)) {
        if (planeData(plane, &fore) != SHIP_UTIL_DIR_X) return kForeNotX;
        if (!inGrid(plane, grid)) return kNotInGrid;
    }
    if (tag_t plane = selected(m_aftLimitPlane)) {
        if (planeData(plane, &aft) != SHIP_UTIL_DIR_X) return kAftNotX;
        if (!inGrid(plane, grid)) return kNotInGrid;
    }
    // Fore and aft limits at one position leave a hull of no width.
    if (selected(m_foreLimitPlane) && selected(m_aftLimitPlane) && std::fabs(fore - aft) <= kEpsilon)
        return kTrimmedAway;
    // The tolerance must stay positive because the development steps planes aside by it and
    // accepts points within distances built from it.
    if (m_tolerance < kEpsilon) return kToleranceTooSmall;
    if (m_additionalPlanesPerFrame < 0) return kNegativeAdditional;
    return 0;
}

int ShellExpansionBuilder::commit_feature(FEATURE_RECORD** record) {
    // Done before the undo mark is set: a refused input leaves the part and the caller's record
    // pointer untouched.
    if (int code = validate_nothrow()) return code;
    // Everything after this mark is one unit that the catch block can take back, including the new
    // feature and any curves its update made.
    const int mark = UNDO_ZAN_set_mark(UNDO_ZAN_INVISIBLE, "Ship_ShellExpansionBuilder::commit_feature");
    int code = 0;
    try {
        // An edit stores the inputs and logs the feature for update; no update is run here, so
        // that is left to the caller. A new feature, in contrast, is updated at once below.
        if (*record) {
            TransferBuilderDataToFrec();
            UPDATE_log_object_to_update(OM_ask_object_tag(*record));
        } else {
            FEATURE_RECORD* made = nullptr;
            code = CM_create_frec(ask_cm_part(), Ship::ShellExpansionClassId, &made);
            if (!code) {
                // Binds the builder to the new record. Feature and TransferBuilderDataToFrec work
                // on the bound record, so this has to come before the naming and the transfer, and
                // both come before the record is included.
                init_feat_builder(ask_cm_part(), made);
                char* name = nullptr;
                Feature()->AskName(&name);
                FREC_set_name(made, name);
                SM_free(name);
                TransferBuilderDataToFrec();
                code = CM_include_frec(made, true);
            }
            if (!code) {
                UPDATE_log_object_created(OM_ask_object_tag(made));
                // This update runs the development for the new feature, through a builder other
                // than this one.
                if (int failed = UPDATE_do_update()) ERROR_raise(kShellExpansionBuilderSource, __LINE__, failed, ERROR_decode(failed));
                // An update that could not build the feature leaves it
                // failed: the commit did not do its job.
                for (const Diagnostic::Entry& d : Diagnostic::AskDiagnostics(OM_ask_object_tag(made)))
                    if (d.type == Diagnostic::TYPE_ERROR && d.code)
                        ERROR_raise(kShellExpansionBuilderSource, __LINE__, d.code, d.text.c_str());
                *record = made;
                // Without associativity the feature is only a means to make the curves. They are
                // detached from it first, then a second update deletes the feature. The commit
                // returns 0 with a null record, so a null record alone does not mean failure.
                if (!m_associative) {
                    ShellExpansion_UnparameterizeCurves(made);
                    UPDATE_log_object_to_delete(OM_ask_object_tag(made));
                    UPDATE_log_entity_changed(OM_ask_object_tag(made));
                    if (int failed = UPDATE_do_update())
                        ERROR_raise(kShellExpansionBuilderSource, __LINE__, failed, ERROR_decode(failed));
                    *record = nullptr;
                }
            }
        }
        // Turns a returned code into an exception, so that it takes the same rollback as a thrown
        // one.
        if (code) ERROR_raise(kShellExpansionBuilderSource, __LINE__, code, ERROR_decode(code));
        UNDO_ZAN_delete_mark(mark, nullptr);
    } catch (Error::Exception& e) {
        e.SetLocation(kShellExpansionBuilderSource, __LINE__);
        e.Acknowledge();
        // Rolls the part back to its state before the commit. The record pointer is cleared for a
        // failed edit as well as for a failed creation, so the caller has to keep its own
        // reference if it needs one.
        UNDO_ZAN_undo_to_mark(mark, nullptr);
        UNDO_ZAN_delete_mark(mark, nullptr);
        *record = nullptr;
        return e.askCode();
    }
    return 0;
}

// --- The development -------------------------------------------------------------

void ShellExpansionBuilder::UpdateShellExpansion() {
    if (!get_frec()) raiseCode(__LINE__, kNoFeatureRecord);
    // Inputs were valid at commit, but grid, planes or faces may have changed by the time a later
    // update runs.
    if (int code = validate_nothrow()) raiseCode(__LINE__, code);
    ReleaseWorkingData();
    try {
        // The order is fixed, as each step reads what the earlier ones left: ship space, then the
        // sheet in ship space, the trimmed sheet, the curves with the edges of that trimmed sheet,
        // the planes placed from the curves and the sheet's extent, the girths, their developed
        // positions, and last the output curves.
        SetupShipData();
        CreateHullSheetBody();
        TrimHullSheetBody();
        SetupCurveData();
        SetupIntersectionPlanes();
        IntersectHullWithPlanes();
        DevelopIntersectionCurves();
        GenerateShellExpansionCurves();
    } catch (...) {
        // A failed run leaves no half-built data behind. After a successful one the data stays
        // until the next run or the destruction of the builder.
        ReleaseWorkingData();
        throw;
    }
}

CSYS_s ShellExpansionBuilder::GetShipCSys() {
    CSYS_s c;
    // The axes fill the matrix row by row: elements 0 to 2 are X, 3 to 5 are Y, 6 to 8 are Z.
    // SetupShipData builds both transforms on this layout. The origin is in kernel units.
    for (int k = 0; k < 3; ++k) {
        c.origin[k] = m_shipOrigin[k];
        c.matrix[k] = m_shipXAxis[k];
        c.matrix[3 + k] = m_shipYAxis[k];
        c.matrix[6 + k] = m_shipZAxis[k];
    }
    return c;
}

void ShellExpansionBuilder::SetupShipData() {
    tag_t planes[3] = {m_gridSorter->m_mainPlaneX, m_gridSorter->m_mainPlaneY, m_gridSorter->m_mainPlaneZ};
    for (tag_t p : planes)
        if (!p) raiseCode(__LINE__, kNoMainPlanes);
    // Points are scaled from part to kernel units; the plane normals are directions and are only
    // normalised.
    const double s = Ship::Units::PartToKernel();
    double origin[3] = {0, 0, 0}, axes[3][3];
    for (int i = 0; i < 3; ++i) {
        double o[3];
        DPLANE_ask(planes[i], o, axes[i]);
        const double n = std::sqrt(dot(axes[i], axes[i]));
        for (int k = 0; k < 3; ++k) axes[i][k] /= n;
        // The X main plane alone supplies the origin; the Y and Z main planes contribute just
        // their normals.
        if (i == 0)
            for (int k = 0; k < 3; ++k) origin[k] = o[k] * s;
    }
    SetShipOrigin({origin[0], origin[1], origin[2]});
    SetShipXAxis({axes[0][0], axes[0][1], axes[0][2]});
    SetShipYAxis({axes[1][0], axes[1][1], axes[1][2]});
    SetShipZAxis({axes[2][0], axes[2][1], axes[2][2]});
    const CSYS_s c = GetShipCSys();
    // Ship space to absolute: the axes are the rows of the system's matrix.
    double toAbsolute[4][4] = {}, toShip[4][4] = {};
    // The axes become the columns of the matrix to absolute space and the rows of the one to ship
    // space. The second is the inverse of the first because the axes are unit vectors, and only as
    // long as they are perpendicular to each other.
    for (int r = 0; r < 3; ++r) {
        for (int k = 0; k < 3; ++k) {
            toAbsolute[r][k] = c.matrix[3 * k + r];
            toShip[r][k] = c.matrix[3 * r + k];
        }
        toAbsolute[r][3] = c.origin[r];
        // The translation back is minus the origin's component along each axis. With the origin at
        // (10, 0, 0) and axes parallel to the absolute ones this gives -10 for X, so absolute (12,
        // 0, 0) becomes ship (2, 0, 0).
        toShip[r][3] = -(c.matrix[3 * r] * c.origin[0] + c.matrix[3 * r + 1] * c.origin[1] +
                         c.matrix[3 * r + 2] * c.origin[2]);
    }
    toAbsolute[3][3] = toShip[3][3] = 1;
    tag_t forward = NULL_TAG, inverse = NULL_TAG;
    QG_TRANSF_create(toAbsolute, &forward);
    // Stored before the second transform is created, so that ReleaseWorkingData can free it if
    // that creation fails.
    SetQgShipCSys(static_cast<int>(forward));
    QG_TRANSF_create(toShip, &inverse);
    SetQgInvShipCSys(static_cast<int>(inverse));
    // The ship's unit Z axis in absolute space: the direction in which girths are laid off. The
    // builder owns the vector.
    SetDevelopDirectionVector(new Math::Vector3{c.matrix[6], c.matrix[7], c.matrix[8]});

    PART_part* work = CONTEXT_ask_work_part();
    char* configured = PMAN_ask_string("PMAN_ShipPlanning_ShellExpansion_RefSet");
    // A std::string must not be built from a null pointer, so an unset default becomes an empty
    // name.
    std::string name = configured ? configured : "";
    SM_free(configured);
    tag_t set = name.empty() ? NULL_TAG : OCC_find_ref_set_by_name(work, name.c_str());
    // Three cases meet here: a configured set that exists is used as found, a configured name
    // without a set gets one created, and an empty name falls back to SHELL_EXPANSION, which is
    // looked up before it is created.
    if (!set) {
        if (name.empty()) name = "SHELL_EXPANSION";
        set = OCC_find_ref_set_by_name(work, name.c_str());
        if (!set) {
            const double zero[3] = {0, 0, 0}, identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
            set = PART_create_ref_set(work, name.c_str(), zero, identity);
        }
    }
    SetReferenceSetTag(set);
}

void ShellExpansionBuilder::CreateHullSheetBody() {
    std::vector<tag_t> kernelFaces;
    for (tag_t face : SC_ask_faces(OM_ask_object_tag(m_facesToFlatten))) {
        tag_t kernel = NULL_TAG;
        if (TOPOL_find_kernel_entity(face, &kernel) != 0 || !kernel) raiseCode(__LINE__, kNoKernelFace);
        kernelFaces.push_back(kernel);
    }
    if (kernelFaces.empty()) raiseCode(__LINE__, kNoKernelFace);
    tag_t sheet = NULL_TAG;
    try {
        QG_FACE_make_sheet_body(static_cast<int>(kernelFaces.size()), kernelFaces.data(), &sheet);
    } catch (Error::Exception& e) {
        // Only the error for faces that do not form a sheet is translated into a code of this
        // builder; other kernel errors pass on unchanged.
        if (e.askCode() != QG_ERROR_sheet_from_faces) throw;
        e.Acknowledge();
        raiseCode(__LINE__, kFacesMakeNoSheet);
    }
    // Recorded before the transform, so that the sheet is freed with the working data if the
    // transform fails.
    SetHullSheetBody(static_cast<int>(sheet));
    try {
        const double d = MODL_ask_distance_tolerance() * Ship::Units::PartToKernel();
        // Moves the sheet into ship space, where trims and sections become planes square to X, Y
        // or Z. The selected host faces stay in absolute space, which is why SetupCurveData has to
        // convert points back before looking for them there.
        QG_BODY_transform(sheet, static_cast<tag_t>(m_qgInvShipCSys), d);
    } catch (Error::Exception& e) {
        e.Acknowledge();
        raiseCode(__LINE__, kTransformFailed);
    }
}

// Takes the position in part units and scales it itself. With keepFront true the part on the
// positive side of the axis stays: the base trim passes true to keep what is above it, the upper
// limit false to keep what is below. The hull sheet is changed in place.
void ShellExpansionBuilder::TrimWithPlane(int direction, double position, bool keepFront) {
    const double s = Ship::Units::PartToKernel();
    QG_AXIS2_sf_t basis = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    switch (direction) {
        case SHIP_UTIL_DIR_X:
            basis.location[0] = position * s;
            basis.axis[0] = 1;
            // The reference direction only has to be perpendicular to the axis; the trim depends
            // on the plane, not on how it is turned in itself.
            basis.ref_direction[1] = 1;
            break;
        case SHIP_UTIL_DIR_Y:
            basis.location[1] = position * s;
            basis.axis[1] = 1;
            basis.ref_direction[2] = 1;
            break;
        case SHIP_UTIL_DIR_Z:
            basis.location[2] = position * s;
            basis.axis[2] = 1;
            basis.ref_direction[1] = 1;
            break;
        default: raiseCode(__LINE__, kNoTrimDirection);
    }
    tag_t plane = NULL_TAG;
    QG_PLANE_create(&basis, &plane);
    int pieces = 0;
    try {
        QG_BODY_trim_with_fence(static_cast<tag_t>(m_hullSheetBody), plane, keepFront, 1e-5, &pieces);
    } catch (...) {
        // The cutting plane is a temporary of this call and is freed on the failure path as well
        // as on the normal one.
        deleteKernel(plane);
        throw;
    }
    deleteKernel(plane);
    // Nothing is left of the body, so its tag is cleared before raising; otherwise
    // ReleaseWorkingData would try to delete an entity that no longer exists.
    if (pieces == 0) {
        // The sheet went with the trim.
        SetHullSheetBody(0);
        raiseCode(__LINE__, kTrimmedAway);
    }
}

void ShellExpansionBuilder::TrimHullSheetBody() {
    double base = 0;
    const int baseDirection = planeData(selected(m_basePlane), &base);
    // A Z base keeps what is above it. A Y base keeps the side away from the centre: at 4 the part
    // beyond 4 stays, at -4 the part below -4. A Y base at 0 makes no cut here, and the centre cut
    // at the end settles the side.
    if (baseDirection == SHIP_UTIL_DIR_Z) {
        TrimWithPlane(SHIP_UTIL_DIR_Z, base, true);
    } else if (baseDirection == SHIP_UTIL_DIR_Y && std::fabs(base) > kEpsilon) {
        TrimWithPlane(SHIP_UTIL_DIR_Y, base, base >= 0);
    }
    tag_t forePlane = selected(m_foreLimitPlane), aftPlane = selected(m_aftLimitPlane);
    double fore = 0, aft = 0;
    if (forePlane) planeData(forePlane, &fore);
    if (aftPlane) planeData(aftPlane, &aft);
    // Makes fore the larger X whichever way the planes were picked: fore 10 and aft 40 become 40
    // and 10, and the cuts keep the hull between them. With one limit alone its own role decides
    // which side stays.
    if (forePlane && aftPlane && aft > fore + kEpsilon) std::swap(fore, aft);
    if (forePlane) TrimWithPlane(SHIP_UTIL_DIR_X, fore, false);
    if (aftPlane) TrimWithPlane(SHIP_UTIL_DIR_X, aft, true);
    if (tag_t upperPlane = selected(m_upperLimitPlane)) {
        double upper = 0;
        planeData(upperPlane, &upper);
        TrimWithPlane(SHIP_UTIL_DIR_Z, upper, false);
    }
    // The box is taken after the other trims, so the choice of side depends on the hull that is
    // really left.
    QG_BOX_t box;
    QG_TOPOL_find_box(static_cast<tag_t>(m_hullSheetBody), &box);
    const double ymin = box.coord[1], ymax = box.coord[4];
    // A sheet on both sides of the centre plane is cut to one half. The positive side is kept
    // unless the negative one reaches more than ten times as far: from -12 to 12 the positive half
    // stays, from -12 to 1 the negative one, as 12 exceeds 10.
    if (ymin < -kEpsilon && ymax > kEpsilon)
        TrimWithPlane(SHIP_UTIL_DIR_Y, 0, !(std::fabs(ymin) > 10 * std::fabs(ymax) + kEpsilon));
    // Comes before SetupCurveData, which reads the precision of edges and vertices; MapCurve
    // derives its search distance from that.
    QG_BODY_reset_precision(static_cast<tag_t>(m_hullSheetBody));
}

void ShellExpansionBuilder::SetupCurveData() {
    delete m_curveDataSet;
    SetCurveDataSet(new ShellExpansionCurveSet);
    const double ds = MODL_ask_distance_tolerance() * Ship::Units::PartToKernel();
    const tag_t inverse = static_cast<tag_t>(m_qgInvShipCSys);
    // Curves of the section.
    if (m_curvesToMap) {
        const tag_t section = OM_ask_object_tag(m_curvesToMap);
        for (const std::vector<tag_t>& chain : SC_section_ask_output(section)) {
            for (tag_t member : chain) {
                // A curve deleted since it was selected is no input any more.
                if (!OBJ_is_alive(member)) continue;
                tag_t whole = NULL_TAG, trimmed = NULL_TAG, moved = NULL_TAG;
                EVC_p_t evaluator = nullptr;
                // Both the kernel curve and an evaluator are needed: the evaluator supplies the
                // limits of the host curve that the kernel curve is cut to. If either is missing,
                // whatever was made is freed and the whole run fails.
                if (pxcvpr1(member, &whole) != 0 || !whole || EVC_initialize(member, &evaluator) != 0 || !evaluator) {
                    deleteKernel(whole);
                    raiseCode(__LINE__, kNoKernelCurve);
                }
                double limits[2];
                EVC_ask_curve_limits(evaluator, limits);
                EVC_free(evaluator);
                try {
                    QG_CURVE_make_bcurve_o_t o = {1, ds, false, false};
                    double achieved = 0;
                    QG_CURVE_make_bcurve(whole, {{limits[0], limits[1]}}, &o, &trimmed, &achieved);
                    // The girths lie in ship space, so the curve must be moved there before
                    // MapCurve can measure distances between them.
                    QG_CURVE_make_transformed(trimmed, inverse, &moved);
                } catch (Error::Exception& e) {
                    e.Acknowledge();
                    deleteKernel(whole);
                    deleteKernel(trimmed);
                    raiseCode(__LINE__, kNoKernelCurve);
                }
                deleteKernel(whole);
                deleteKernel(trimmed);
                // The source is the key under which GenerateShellExpansionCurves finds the curve's
                // earlier results again. If the section names no source for the member, the member
                // itself is the key. A section curve is no boundary edge and brings no precision
                // of its own, hence false and 0.
                tag_t source = SC_section_ask_curve_source(section, member);
                m_curveDataSet->insert(std::make_shared<ShellExpansionCurveData>(source ? source : member, moved, false, 0.0));
            }
        }
    }
    // Edges of the hull sheet: its boundary, and the inner edges when asked.
    const std::vector<tag_t> hostFaces = SC_ask_faces(OM_ask_object_tag(m_facesToFlatten));
    if (hostFaces.empty()) raiseCode(__LINE__, kNoKernelFace);
    // Edges of the selected faces before sheet and trim, in absolute space; the sheet's edges are
    // traced back to these below.
    std::vector<tag_t> originalEdges;
    for (tag_t face : hostFaces) {
        tag_t kernel = NULL_TAG;
        TOPOL_find_kernel_entity(face, &kernel);
        int n = 0;
        tag_t* edges = nullptr;
        QG_FACE_ask_edges(kernel, &n, &edges);
        originalEdges.insert(originalEdges.end(), edges, edges + n);
        SM_free(edges);
    }
    // An edge between two selected faces is looked through once.
    std::sort(originalEdges.begin(), originalEdges.end());
    originalEdges.erase(std::unique(originalEdges.begin(), originalEdges.end()), originalEdges.end());
    const tag_t forward = static_cast<tag_t>(m_qgShipCSys);
    double toAbsolute[4][4];
    QG_TRANSF_ask(forward, toAbsolute);
    // Takes a point of the sheet from ship space back to absolute space, where the selected faces
    // and their edges are.
    auto absolute = [&](const double p[3], double out[3]) {
        for (int r = 0; r < 3; ++r)
            out[r] = toAbsolute[r][0] * p[0] + toAbsolute[r][1] * p[1] + toAbsolute[r][2] * p[2] + toAbsolute[r][3];
    };
    int n = 0;
    tag_t* edges = nullptr;
    QG_BODY_ask_edges(static_cast<tag_t>(m_hullSheetBody), &n, &edges);
    // Copied and freed at once, so that an error raised inside the loop does not leak the kernel's
    // array.
    std::vector<tag_t> sheetEdges(edges, edges + n);
    SM_free(edges);
    for (tag_t edge : sheetEdges) {
        int nFaces = 0;
        tag_t* faces = nullptr;
        QG_EDGE_ask_faces(edge, &nFaces, &faces);
        std::vector<tag_t> edgeFaces(faces, faces + nFaces);
        SM_free(faces);
        const bool boundary = nFaces == 1;
        // An edge with one face is on the boundary and is always taken; one between two faces only
        // when face edges are to be mapped. An edge with any other number of faces is passed over.
        if (!boundary && !(nFaces == 2 && m_mapFaceEdges)) continue;
        double precision = 0;
        QG_EDGE_ask_precision(edge, &precision);
        if (precision <= kEpsilon) precision = 0;
        tag_t vertices[2] = {NULL_TAG, NULL_TAG};
        QG_EDGE_ask_vertices(edge, vertices);
        // The loosest of the edge and its two vertices counts. An edge with precision 0 and a
        // vertex with 0.002 gives 0.002, and MapCurve widens its search by that amount.
        for (tag_t v : vertices) {
            double vp = 0;
            if (v) QG_VERTEX_ask_precision(v, &vp);
            if (vp > precision + kEpsilon) precision = vp;
        }
        tag_t curve = NULL_TAG, bcurve = NULL_TAG;
        QG_INTERVAL_t interval;
        logical sense = true;
        double ends[2][3];
        int cls = 0;
        QG_EDGE_ask_geometry(edge, true, &curve, &cls, ends, &interval, &sense);
        try {
            QG_CURVE_make_bcurve_o_t o = {1, ds, false, false};
            double achieved = 0;
            QG_CURVE_make_bcurve(curve, interval, &o, &bcurve, &achieved);
        } catch (Error::Exception& e) {
            e.Acknowledge();
            raiseCode(__LINE__, kNoKernelCurve);
        }
        // The source: the host edge of the selected faces the edge lies on,
        // else (an edge the trim made) the host face of its first face.
        double mid[3], midAbs[3];
        // The middle of the edge stands for the whole of it when its source is looked for, because
        // an end point would lie on neighbouring edges as well.
        QG_INTERVAL_t bi;
        QG_CURVE_ask_interval(bcurve, &bi);
        QG_CURVE_eval(bcurve, 0.5 * (bi.value[0] + bi.value[1]), 0, mid);
        absolute(mid, midAbs);
        tag_t source = NULL_TAG;
        for (tag_t original : originalEdges) {
            tag_t at = NULL_TAG;
            // Only an answer that is the edge itself counts as lying on it; any other result
            // leaves the search to go on.
            QG_EDGE_contains_vector(original, midAbs, &at);
            if (at == original) {
                source = TOPOL_ask_object_of_kernel(original);
                break;
            }
        }
        if (!source) {
            for (tag_t face : hostFaces) {
                tag_t kernel = NULL_TAG;
                TOPOL_find_kernel_entity(face, &kernel);
                int where = 0;
                // The search distance is ten times the larger of the distance tolerance and the
                // edge's precision: 0.00001 and 0.0001 give 0.001.
                QG_FACE_contains_vector(kernel, midAbs, 10 * std::max(ds, precision), &where);
                if (where != QG_CLASS_null) {
                    source = face;
                    break;
                }
            }
        }
        if (!source) {
            // No curve record holds the B-curve yet, so it has to be freed here before raising.
            deleteKernel(bcurve);
            raiseCode(__LINE__, kNoKernelCurve);
        }
        m_curveDataSet->insert(std::make_shared<ShellExpansionCurveData>(source, bcurve, boundary, precision));
    }
}

void ShellExpansionBuilder::SetupIntersectionPlanes() {
    const double s = Ship::Units::PartToKernel();
    const double T = m_tolerance * s;
    // The transverse frames of the grid in order.
    std::vector<std::pair<double, tag_t>> frames;
    // The position is read from the plane again and scaled, instead of using the sorter's key, so
    // that it is computed in the same way as the limit positions it is compared with below.
    for (const auto& [at, plane] : m_gridSorter->m_transverseFrames) {
        double position = 0;
        planeData(plane, &position);
        frames.push_back({position * s, plane});
    }
    std::sort(frames.begin(), frames.end());
    // Without limit planes the range runs from the first to the last frame; a limit plane replaces
    // its end of that range. A grid without frames starts from 0 and 0.
    double aft = frames.empty() ? 0 : frames.front().first, fore = frames.empty() ? 0 : frames.back().first;
    tag_t forePlane = selected(m_foreLimitPlane), aftPlane = selected(m_aftLimitPlane);
    double p = 0;
    if (aftPlane) planeData(aftPlane, &p), aft = p * s;
    if (forePlane) planeData(forePlane, &p), fore = p * s;
    if (forePlane && aftPlane && fore + kEpsilon < aft) std::swap(fore, aft);
    std::size_t first = 0, last = frames.size();
    if (forePlane || aftPlane) {
        first = frames.size();
        // The exact comparison works because both values come from planeData times the same
        // factor, so one plane gives identical numbers. An end without a limit plane holds the
        // position of an outer frame and matches too. If no frame lies at the aft position, first
        // stays past the end and no frame planes are inserted.
        for (std::size_t i = 0; i < frames.size(); ++i)
            if (frames[i].first == aft) {
                first = i;
                break;
            }
        for (std::size_t i = first; i < frames.size(); ++i)
            if (frames[i].first == fore) {
                last = i + 1;
                break;
            }
    }
    delete m_planeDataMap;
    // The distance given to the map is slightly below T, so planes placed a full T beside another
    // one are farther apart than it.
    SetPlaneDataMap(Ship::ShellExpansionCreatePlaneMap(0.99 * T));
    ShellExpansionPlaneMap& map = *m_planeDataMap;
    const int N = m_additionalPlanesPerFrame;
    for (std::size_t i = first; i < last && i < frames.size(); ++i) {
        const double at = frames[i].first;
        Ship::ShellExpansionInsertPlane(map, at, frames[i].second, 0);
        // Additional planes divide the gap to the next frame evenly: frames at 10 and 14 with
        // three additional planes give a step of 1 and planes at 11, 12 and 13. They carry the tag
        // of the frame before them and an index from 1; index 0 marks the frame itself. None are
        // placed from the fore limit onwards.
        if (N > 0 && at < fore - 0.99 * T && i + 1 < frames.size()) {
            const double step = (frames[i + 1].first - at) / (N + 1);
            for (int k = 1; k <= N; ++k) Ship::ShellExpansionInsertPlane(map, at + k * step, frames[i].second, k);
        }
    }
    const tag_t sheet = static_cast<tag_t>(m_hullSheetBody);
    if (!sheet) raiseCode(__LINE__, kNoKernelFace);
    const double px[3] = {1, 0, 0}, mx[3] = {-1, 0, 0}, py[3] = {0, 1, 0}, pz[3] = {0, 0, 1};
    // The largest and the smallest X of the trimmed sheet, found by searching along +X and -X.
    double hi[3], lo[3];
    tag_t topol = NULL_TAG;
    QG_BODY_find_extreme(sheet, px, py, pz, hi, &topol);
    QG_BODY_find_extreme(sheet, mx, py, pz, lo, &topol);
    // The hull's end is used unless it reaches beyond the limit; the planes then go T inside of
    // it, since a plane exactly at the end might only touch the sheet. With the limit at 100, the
    // hull ending at 100.5 and T 0.01, the fore one lies at 99.99. The null tag marks a plane that
    // belongs to no frame.
    const double maxX = hi[0] > fore + kEpsilon ? fore : hi[0];
    const double minX = lo[0] < aft - kEpsilon ? aft : lo[0];
    Ship::ShellExpansionInsertPlane(map, std::min(maxX, fore) - T, NULL_TAG, 0);
    Ship::ShellExpansionInsertPlane(map, std::max(minX, aft) + T, NULL_TAG, 0);
    // Each curve gets a plane at its ends and at its extreme X values, because MapCurve looks
    // those very positions up in the map. Positions outside the limits are left out, and MapCurve
    // then finds no plane for them.
    for (const auto& record : *m_curveDataSet)
        for (double x : {record->GetStartX(), record->GetEndX(), record->GetMinX(), record->GetMaxX()})
            if (x >= aft - kEpsilon && x <= fore + kEpsilon) Ship::ShellExpansionInsertPlane(map, x, NULL_TAG, 0);
}

void ShellExpansionBuilder::IntersectHullWithPlanes() {
    const double s = Ship::Units::PartToKernel();
    const double T = m_tolerance * s;
    double base = 0;
    const int baseDirection = planeData(selected(m_basePlane), &base);
    double centre = 0;
    if (m_gridSorter->m_mainPlaneY) planeData(m_gridSorter->m_mainPlaneY, &centre);
    const tag_t sheet = static_cast<tag_t>(m_hullSheetBody);
    ShellExpansionPlaneMap& map = *m_planeDataMap;
    // Tells whether a section in too many pieces may still be retried at a plane next to it; see
    // its use below.
    bool split = true;
    // Under the caller's abort lock the run is not abortable; otherwise an
    // abort asked before it began does not stop it, one asked during it
    // does after the plane at hand.
    const bool abortable = ABORT_ask_lock_level() == 0;
    if (abortable) ABORT_clear_request();
    // The loop may insert planes into the map it walks. The iterator stays valid, and a new plane
    // lies T ahead of the current one, so the walk still comes to it.
    for (auto it = map.begin(); it != map.end(); ++it) {
        if (abortable && it != map.begin()) ABORT_check(kShellExpansionBuilderSource, __LINE__);
        ShellExpansionPlaneData& plane = *it->second;
        // The cut of the one working sheet; the sheet itself stays as it
        // is, so every plane costs the same however many came before.
        tag_t wire = NULL_TAG;
        QG_BODY_section_with_plane(sheet, plane.GetPlane(), 1e-6, &wire);
        // The plane misses the sheet; it stays in the map without a girth, which later steps test
        // for.
        if (!wire) {
            split = true;
            continue;
        }
        int nNew = 0;
        tag_t* made = nullptr;
        QG_BODY_ask_edges(wire, &nNew, &made);
        std::vector<tag_t> cut(made, made + nNew);
        SM_free(made);
        // Frees the section's wire on every way out of this pass, be it a continue or an
        // exception. It must live until the girths are made, as the chains hold edges of that
        // wire.
        struct WireRelease {
            tag_t body;
            ~WireRelease() { deleteKernel(body); }
        } release{wire};
        // The new edges chained into section pieces.
        std::vector<std::vector<tag_t>> chains;
        {
            std::vector<tag_t> left = cut;
            // orderChain returns the edges connected to its starting edge, so each pass takes one
            // section piece out of the list until none is left.
            while (!left.empty()) {
                std::vector<tag_t> chain = orderChain(left);
                for (tag_t e : chain) left.erase(std::find(left.begin(), left.end(), e));
                chains.push_back(chain);
            }
        }
        // Three or more pieces are not developed. The first time, a substitute plane is placed T
        // further on; if that one is in three or more pieces too, no other is added, so a badly
        // split region cannot produce planes without end. MapCurve bridges the gap by looking at
        // neighbouring planes within 2 T.
        if (chains.size() >= 3) {
            if (split) {
                Ship::ShellExpansionInsertPlane(map, plane.GetPosition() + T, NULL_TAG, 0);
                split = false;
            } else {
                split = true;
            }
            continue;
        }
        split = true;
        bool accepted = true;
        for (const std::vector<tag_t>& chain : chains) {
            tag_t girth = girthOfChain(chain);
            double a[3], b[3];
            endsOf(girth, a, b);
            // With a Z base a piece whose ends are at the same height, a closed one for instance,
            // has no lower end to be laid off from and is dropped.
            const bool good = !(baseDirection == SHIP_UTIL_DIR_Z && std::fabs(a[2] - b[2]) <= kEpsilon);
            const int axis = baseDirection == SHIP_UTIL_DIR_Y ? 1 : 2;
            // A piece counts as anchored when one of its ends is within T of the base plane, or
            // for a Z base of the centre plane. With a Y base the centre condition is met by
            // definition, so no plane is rejected below.
            const bool onBase = std::fabs(s * base - a[axis]) <= T || std::fabs(s * base - b[axis]) <= T;
            const bool onCentre = baseDirection != SHIP_UTIL_DIR_Z || std::fabs(s * centre - a[1]) <= T ||
                                  std::fabs(s * centre - b[1]) <= T;
            // One piece that touches neither plane spoils the whole section, and where there are
            // two pieces each must reach the centre. The flag stays false for the remaining
            // pieces, whose girths are then freed at once, and those already stored are cleared
            // after the loop.
            if (!onBase && !onCentre) accepted = false;
            if (chains.size() == 2 && !onCentre) accepted = false;
            if (!good || !accepted || (!onBase && !onCentre)) {
                deleteKernel(girth);
                continue;
            }
            if (!plane.GetGirth(0)) {
                plane.SetGirth(0, girth);
                // For now this holds the start in ship space; DevelopIntersectionCurves replaces
                // it with the developed position.
                plane.DevelopedStart(0) = {a[0], a[1], a[2]};
            } else {
                plane.SetGirth(1, girth);
                plane.DevelopedStart(1) = {a[0], a[1], a[2]};
                plane.SetTwoPieces(true);
                // Piece 0 is the one that starts higher: starts at heights 2 and 9 are swapped so
                // that 9 comes first. The tolerance keeps level pieces in the order found.
                if (plane.DevelopedStart(1).z > plane.DevelopedStart(0).z + kEpsilon) plane.SwapGirths();
            }
        }
        if (!accepted) plane.ClearGirths();
        // The frames' sections are shown as soon as they are found.
        if (plane.GetFramePlane() && plane.GetAdditionalIndex() == 0) {
            for (int i = 0; i < 2; ++i) {
                if (!plane.GetGirth(i)) continue;
                tag_t shown = NULL_TAG, wire = NULL_TAG;
                // Girths are in ship space, so the copy to be shown is moved back to absolute
                // space first. Copy and wire are deleted straight after the display call.
                QG_CURVE_make_transformed(plane.GetGirth(i), static_cast<tag_t>(m_qgShipCSys), &shown);
                QG_INTERVAL_t interval;
                QG_CURVE_ask_interval(shown, &interval);
                QG_CURVE_make_wire_body(1, &shown, &interval, nullptr, &wire, nullptr, nullptr, nullptr);
                DSS_TEMP_display_lithon(wire, 0, -1, 233, 1, 0);
                deleteKernel(wire);
                deleteKernel(shown);
            }
        }
    }
    // The check at the top of the loop does not run after the last plane, so a request made during
    // that one is caught here.
    if (abortable) ABORT_check(kShellExpansionBuilderSource, __LINE__);
}

void ShellExpansionBuilder::DevelopIntersectionCurves() {
    ShellExpansionPlaneMap& map = *m_planeDataMap;
    // Has to run while the starts are still in ship space, before the loop below overwrites them.
    Ship::ShellExpansionJoinTwoPieceRuns(map);
    const Math::Vector3& up = *m_developDirectionVector;
    for (auto& [at, plane] : map) {
        for (int i = 0; i < 2; ++i) {
            if (!plane->GetGirth(i)) continue;
            // A reference, so the start is converted in place and this method may run once per set
            // of girths. The Y value is dropped, which puts the point in the centre plane. With
            // the ship's origin at (100, 0, 0) and parallel axes, start (5, 3, 2) becomes (105, 0,
            // 2), and a girth of length 7 ends at (105, 0, 9).
            Math::Point3& start = plane->DevelopedStart(i);
            const double x = start.x, z = start.z;
            Math::Point3 p;
            p.x = m_shipOrigin[0] + x * m_shipXAxis[0] + z * m_shipZAxis[0];
            p.y = m_shipOrigin[1] + x * m_shipXAxis[1] + z * m_shipZAxis[1];
            p.z = m_shipOrigin[2] + x * m_shipXAxis[2] + z * m_shipZAxis[2];
            start = p;
            const double length = plane->GirthLength(i);
            plane->DevelopedEnd(i) = {p.x + length * up.x, p.y + length * up.y, p.z + length * up.z};
        }
    }
}

// Finds where the curve meets the section girths, turns each meeting point into its developed
// position and puts a curve through these in the order of the original curve. Ends are treated
// first and more generously than inner points. A null tag means no curve could be made;
// GenerateShellExpansionCurves then reports the source as unmapped instead of failing.
tag_t ShellExpansionBuilder::MapCurve(const ShellExpansionCurveData& record) {
    ShellExpansionPlaneMap& map = *m_planeDataMap;
    if (map.empty()) return NULL_TAG;
    const double s = Ship::Units::PartToKernel();
    const double T = m_tolerance * s;
    const double ds = MODL_ask_distance_tolerance() * s;
    // The distance within which a curve counts as meeting a girth: a precision of 0.001 and T of
    // 0.004 give 0.01.
    const double P = 2 * (record.GetPrecision() + T);
    const Math::Vector3& up = *m_developDirectionVector;
    const tag_t curve = record.GetCurve();
    QG_INTERVAL_t ci;
    QG_CURVE_ask_interval(curve, &ci);
    // Keyed by the parameter on the original curve, which sorts the points along it no matter in
    // which order planes and ends supply them. A point found again at the same parameter replaces
    // the earlier one.
    std::map<double, Math::Point3> points;
    // The parameter g is a length along the girth, so the developed point is simply g above the
    // start: a start at height 2 and g of 3 give height 5.
    auto developed = [&](const ShellExpansionPlaneData& plane, int i, double g) {
        const Math::Point3& S = plane.DevelopedStart(i);
        return Math::Point3{S.x + g * up.x, S.y + g * up.y, S.z + g * up.z};
    };
    // End points.
    int recordedEnds = 0;
    for (int end = 0; end < 2; ++end) {
        const double t = ci.value[end];
        double p[3];
        QG_CURVE_eval(curve, t, 0, p);
        // SetupIntersectionPlanes placed a plane at this X unless it was outside the limits, in
        // which case this end has no developed position.
        auto it = map.find(p[0]);
        if (it == map.end()) continue;
        double e = 0;
        // The plane at the end may have no girth, because it missed the sheet or its section was
        // rejected. A neighbour within 2 T then takes its place, the one ahead being tried first,
        // and e keeps how far aside it lies.
        if (!it->second->GetGirth(0)) {
            auto next = std::next(it);
            if (next != map.end() && std::fabs(next->first - p[0]) <= 2 * T) {
                e = std::fabs(next->first - p[0]);
                it = next;
            } else if (it != map.begin() && std::fabs(std::prev(it)->first - p[0]) <= 2 * T) {
                e = std::fabs(std::prev(it)->first - p[0]);
                it = std::prev(it);
            } else {
                continue;
            }
            if (!it->second->GetGirth(0)) continue;
        }
        const ShellExpansionPlaneData& plane = *it->second;
        int use = -1;
        double g = 0, r = 0;
        double g1 = 0, r1 = 0, g2 = 0, r2 = 0;
        bool has1 = false, has2 = false;
        for (int i = 0; i < 2; ++i) {
            if (!plane.GetGirth(i)) continue;
            QG_INTERVAL_t gi;
            QG_CURVE_ask_interval(plane.GetGirth(i), &gi);
            double tt = 0, rr = 0;
            // The nearest point on the girth yields two things: its parameter, which is the
            // developed height above the start, and the distance by which the curve misses it.
            QG_CURVE_find_nearest(plane.GetGirth(i), gi, p, &tt, &rr);
            (i == 0 ? g1 : g2) = tt;
            (i == 0 ? r1 : r2) = rr;
            (i == 0 ? has1 : has2) = true;
        }
        if (has1) use = 0, g = g1, r = r1;
        // With two pieces the nearer one is used, and piece 0 when they are equally near.
        if (has2 && (!has1 || r2 < r1 - kEpsilon)) use = 1, g = g2, r = r2;
        if (use < 0) continue;
        // The sideways step to a neighbouring plane is not counted as a miss: a distance of 0.012
        // measured from a plane 0.01 aside leaves 0.002.
        double distance = r - e;
        if (!record.IsCurve()) {
            QG_INTERVAL_t gi;
            QG_CURVE_ask_interval(plane.GetGirth(use), &gi);
            // The end of an edge may lie just past the end of the girth. The girth is then taken
            // as extended by the remaining distance, and the point is accepted whatever that
            // distance is. With r 0.03 and e 0.01, g of 0 becomes -0.02, and at the top of a girth
            // of length 12 it becomes 12.02. Selected curves get no such extension.
            if (g < gi.value[0] + kEpsilon) {
                g -= r - e;
                distance = 0;
            } else if (g > gi.value[1] - kEpsilon) {
                g += r - e;
                distance = 0;
            }
        }
        if (distance < P + kEpsilon) {
            points[t] = developed(plane, use, g);
            ++recordedEnds;
        }
    }
    // Inner points.
    auto lo = map.find(record.GetMinX());
    // Where no plane lies at an extreme of the curve, the search runs from the first or to the
    // last plane of the map.
    if (lo == map.end()) lo = map.begin();
    auto hi = map.find(record.GetMaxX());
    if (hi == map.end()) hi = std::prev(map.end());
    // A curve within T along X runs beside a section instead of crossing it. If its ends were not
    // both found, the ends of the girths are projected onto it and those close enough supply the
    // points. With both ends found, the general search below is used.
    if (record.GetMaxX() - record.GetMinX() <= T && recordedEnds < 2) {
        const ShellExpansionPlaneData& plane = *lo->second;
        for (int i = 0; i < 2; ++i) {
            if (!plane.GetGirth(i)) continue;
            QG_INTERVAL_t gi;
            QG_CURVE_ask_interval(plane.GetGirth(i), &gi);
            for (double g : {gi.value[0], gi.value[1]}) {
                double q[3], tc = 0, r = 0;
                QG_CURVE_eval(plane.GetGirth(i), g, 0, q);
                QG_CURVE_find_nearest(curve, ci, q, &tc, &r);
                if (r < P - kEpsilon) points[tc] = developed(plane, i, g);
            }
        }
    } else if (lo->first <= hi->first) {
        // The end test sits in the body so that the plane at hi is included; the comparison of the
        // two keys above guarantees that hi is reached.
        for (auto it = lo;; ++it) {
            const ShellExpansionPlaneData& plane = *it->second;
            for (int i = 0; i < 2; ++i) {
                if (!plane.GetGirth(i)) continue;
                QG_INTERVAL_t gi;
                QG_CURVE_ask_interval(plane.GetGirth(i), &gi);
                int n = 0;
                QG_CURVE_minimum_t* minima = nullptr;
                // All local minima are taken, not just the nearest point, because a curve can
                // cross the same section several times. Each minimum within P gives one point: t1
                // is its length on the girth, t2 its place on the curve.
                QG_CURVE_find_local_minima(plane.GetGirth(i), gi, curve, ci, &n, &minima);
                for (int k = 0; k < n; ++k)
                    if (minima[k].distance < P - kEpsilon) points[minima[k].t2] = developed(plane, i, minima[k].t1);
                SM_free(minima);
            }
            if (it == hi) break;
        }
    }
    // In curve order, without points closer than the distance tolerance.
    std::vector<Math::Point3> kept;
    bool cornered = false;
    for (const auto& [t, p] : points) {
        if (!kept.empty()) {
            const Math::Point3& q = kept.back();
            const double gap = std::sqrt((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) + (p.z - q.z) * (p.z - q.z));
            // Measured from the last point kept, not from the last one seen, so a dense run of
            // points is thinned rather than dropped altogether.
            if (gap < ds - kEpsilon) continue;
        }
        kept.push_back(p);
        if (kept.size() >= 3) {
            // Compares the directions of the last two chords. The limit is 72 degrees, so a
            // right-angled turn marks the curve as cornered. Rounding can push the cosine just
            // past 1, for which acos has no value, hence the clamp.
            const Math::Point3 &a = kept[kept.size() - 3], &b = kept[kept.size() - 2], &c = kept.back();
            const double u[3] = {b.x - a.x, b.y - a.y, b.z - a.z}, v[3] = {c.x - b.x, c.y - b.y, c.z - b.z};
            const double cosine = dot(u, v) / std::sqrt(dot(u, u) * dot(v, v));
            if (std::acos(std::clamp(cosine, -1.0, 1.0)) > kCornerAngle) cornered = true;
        }
    }
    if (kept.size() < 2) return NULL_TAG;
    // The arrays of three doubles lie one after another in the vector, which is what lets the
    // spline calls below read it as rows of coordinates.
    std::vector<std::array<double, 3>> positions;
    for (const Math::Point3& p : kept) positions.push_back({p.x, p.y, p.z});
    tag_t kernel = NULL_TAG;
    // A smooth spline would swing out around a sharp corner, so straight pieces between
    // neighbouring points are joined instead. The test comes before the closed one, so a closed
    // curve with corners is built this way too.
    if (cornered) {
        std::vector<tag_t> pieces;
        try {
            for (std::size_t i = 0; i + 1 < positions.size(); ++i) {
                double two[2][3] = {{positions[i][0], positions[i][1], positions[i][2]},
                                    {positions[i + 1][0], positions[i + 1][1], positions[i + 1][2]}};
                tag_t piece = NULL_TAG;
                try {
                    QG_BCURVE_create_spline(2, two, nullptr, &piece);
                } catch (Error::Exception& e) {
                    // A piece the kernel does not make is left out.
                    if (e.askCode() != QG_ERROR_curve_failed) throw;
                    e.Acknowledge();
                    continue;
                }
                pieces.push_back(piece);
            }
            if (pieces.empty()) return NULL_TAG;
            QG_BCURVE_combine_o_t o = {1, 1e-5};
            if (pieces.size() == 1) {
                // As in girthOfChain, the single piece becomes the result, and the emptied list
                // keeps the cleanup from deleting it.
                kernel = pieces.front();
                pieces.clear();
            } else {
                QG_BCURVE_combine(static_cast<int>(pieces.size()), pieces.data(), &o, &kernel);
            }
        } catch (Error::Exception& e) {
            e.Acknowledge();
            for (tag_t p : pieces) deleteKernel(p);
            return NULL_TAG;
        }
        for (tag_t p : pieces) deleteKernel(p);
    } else if (record.IsClosed()) {
        // Closed: periodic, without the point that repeats the first.
        if (positions.size() < 4) return NULL_TAG;
        // The periodic spline closes itself, so a last point within the distance tolerance of the
        // first would be a double. At least four points are required before this, which leaves
        // three or more after the removal.
        const auto& f = positions.front();
        const auto& l = positions.back();
        const double gap = std::sqrt((f[0] - l[0]) * (f[0] - l[0]) + (f[1] - l[1]) * (f[1] - l[1]) + (f[2] - l[2]) * (f[2] - l[2]));
        if (gap < ds) positions.pop_back();
        try {
            QG_BCURVE_create_periodic_spline(static_cast<int>(positions.size()),
                                             reinterpret_cast<const double(*)[3]>(positions.data()), &kernel);
        } catch (Error::Exception& e) {
            e.Acknowledge();
            return NULL_TAG;
        }
    } else {
        try {
            QG_BCURVE_create_spline(static_cast<int>(positions.size()),
                                    reinterpret_cast<const double(*)[3]>(positions.data()), nullptr, &kernel);
        } catch (Error::Exception& e) {
            e.Acknowledge();
            return NULL_TAG;
        }
    }
    tag_t made = NULL_TAG;
    // The host curve is made from the kernel curve, and the kernel curve is deleted whether or not
    // that worked.
    int code = PX_create_curve_from_lithon(kernel, &made);
    deleteKernel(kernel);
    if (code) return NULL_TAG;
    displayAs(made, record.IsCurve() ? "MappedCurve" : record.IsOutline() ? "Outline" : "MappedEdge");
    return made;
}

void ShellExpansionBuilder::GenerateShellExpansionCurves() {
    Ship::ShellExpansion* f = Feature();
    FEATURE_RECORD* record = get_frec();
    // Entry i of one array belongs to entry i of the other. With different counts no curve can be
    // matched to its source, so the run stops before it changes anything.
    if (f->GetSourceTagsCount() != f->GetAssociatedTagsCount())
        ERROR_raise(kShellExpansionBuilderSource, __LINE__, kArraysOutOfStep, "Source and Associated Tags are out of synch.");
    std::map<tag_t, std::vector<tag_t>> oldMap, newMap;
    for (int i = 0; i < f->GetSourceTagsCount(); ++i) {
        tag_t curve = f->GetAssociatedTag(i);
        // A result deleted since the last update is left out here, so its source gets a new curve
        // below.
        if (curve && OBJ_is_alive(curve)) oldMap[f->GetSourceTag(i)].push_back(curve);
    }
    // Frame lines.
    if (m_mapTransverseFrames) {
        for (auto& [at, plane] : *m_planeDataMap) {
            // Only the frames themselves give lines. Additional planes carry the frame's tag too,
            // so the index has to be tested as well.
            if (!plane->GetFramePlane() || plane->GetAdditionalIndex() != 0) continue;
            for (int i = 0; i < 2; ++i) {
                if (!plane->GetGirth(i)) continue;
                const Math::Point3 &a = plane->DevelopedStart(i), &b = plane->DevelopedEnd(i);
                const double start[3] = {a.x, a.y, a.z};
                double dir[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
                const double length = std::sqrt(dot(dir, dir));
                // Written this way round the test skips a length that is not a number as well as a
                // zero one, and the division below needs neither.
                if (!(length > 0)) continue;
                for (double& v : dir) v /= length;
                tag_t line = NULL_TAG, made = NULL_TAG;
                QG_LINE_create(start, dir, &line);
                // The direction has unit length, so the line's parameter runs from 0 to its
                // length.
                const double interval[2] = {0, length};
                int code = kcrvev(line, interval, &made);
                deleteKernel(line);
                if (code) ERROR_raise(kShellExpansionBuilderSource, __LINE__, code, ERROR_decode(code));
                displayAs(made, "TransverseFrames");
                newMap[plane->GetFramePlane()].push_back(made);
            }
        }
    }
    // Mapped curves and edges.
    std::vector<tag_t> failed;
    const double first = m_planeDataMap->empty() ? 0 : m_planeDataMap->begin()->first;
    const double last = m_planeDataMap->empty() ? 0 : std::prev(m_planeDataMap->end())->first;
    const double T = m_tolerance * Ship::Units::PartToKernel();
    for (const auto& data : *m_curveDataSet) {
        // A curve wholly fore or aft of the planes lies outside the developed part of the hull. It
        // is passed over without counting as failed, so it causes no warning.
        if ((data->GetMinX() < first - T && data->GetMaxX() < first - T) ||
            (data->GetMinX() > last + T && data->GetMaxX() > last + T))
            continue;
        tag_t made = MapCurve(*data);
        if (made)
            newMap[data->GetSource()].push_back(made);
        else
            failed.push_back(data->GetSource());
    }
    // Curves that could not be mapped are reported together in one warning that shows their
    // sources. commit_feature raises only on diagnostics of the error type, so the feature is
    // still made with the curves that did succeed.
    if (!failed.empty()) {
        std::vector<const Diagnostic::DisplayData*> shown;
        for (tag_t source : failed) shown.push_back(Diagnostic::CreatePersistentDisplayData(source));
        FEATURE_RECORD* target = UPDATE_ask_frec_being_updated();
        if (!target) target = record;
        Diagnostic::LogDiagnostic(OM_ask_object_tag(target), kUnmapped, ERROR_decode(kUnmapped), shown, 0,
                                  Diagnostic::TYPE_WARNING);
    }
    // Reconciliation with the curves of the last update.
    for (auto it = oldMap.begin(); it != oldMap.end();) {
        // The source is no longer mapped, for instance because its curve was deselected, so its
        // results are deleted.
        if (!newMap.count(it->first)) {
            for (tag_t c : it->second) UPDATE_log_entity_to_delete(c);
            it = oldMap.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& [source, made] : newMap) {
        // Creates an empty list for a source that is new in this run. After the loop oldMap
        // describes the final curves, and everything below reads it rather than newMap.
        std::vector<tag_t>& old = oldMap[source];
        sortByMidpoint(made);
        sortByMidpoint(old);
        std::size_t i = 0;
        // An old curve keeps its identity and takes over the new geometry, so whatever refers to
        // it stays valid; the new curve is then discarded. With three old and two new curves, two
        // are refreshed and the third is deleted below. With one old and three new, one is
        // refreshed and two are added.
        for (; i < made.size() && i < old.size(); ++i) {
            RM_replace_object_data(old[i], made[i]);
            UPDATE_log_entity_to_delete(made[i]);
            DS_display_object(old[i]);
        }
        for (; i < made.size(); ++i) {
            old.push_back(made[i]);
            // Attributes are copied for added curves only; a refreshed curve is not given them
            // again.
            if (source && OBJ_is_alive(source)) Attr_CopyUserAttributes(source, made[i]);
            DS_display_object(made[i]);
        }
        while (old.size() > made.size()) {
            UPDATE_log_entity_to_delete(old.back());
            old.pop_back();
        }
    }
    const tag_t set = GetReferenceSetTag();
    std::vector<tag_t> members = REFSET_ask_members(set);
    // Refreshed curves are usually members already, so only the missing ones are added.
    std::set<tag_t> inSet(members.begin(), members.end());
    std::vector<tag_t> add;
    for (const auto& [source, curves] : oldMap)
        for (tag_t c : curves)
            if (!inSet.count(c)) add.push_back(c);
    if (!add.empty()) REFSET_add_members(set, static_cast<int>(add.size()), add.data());
    // Both arrays are rewritten from the reconciled map with one entry each per curve, which keeps
    // the counts equal as the check at the top of this method demands on the next update. A source
    // with several curves appears once for each of them.
    f->SetSourceTagsCount(0);
    f->SetAssociatedTagsCount(0);
    int i = 0;
    for (const auto& [source, curves] : oldMap)
        for (tag_t c : curves) {
            f->SetSourceTag(i, source);
            f->SetAssociatedTag(i, c);
            es_dcurve_create_link_rec(c, OM_ask_object_tag(record));
            ++i;
        }
}

}  // namespace ShipJA
}  // namespace Vemo
