// Rolling lines: the feature that runs a surface-line engine over the faces
// of a curved plate, keeps the curves it makes (curves made again keep their
// tags) and marks them for manufacturing.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ship/no/ind/Ship_RollingLine_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_common.h"
#include "ship/no/ind/core/ship_utils_feature_tree.h"
#include "vemo/abort.h"
#include "vemo/attr.h"
#include "vemo/body_topology.h"
#include "vemo/debug.h"
#include "vemo/display_state.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/feature_curves.h"
#include "vemo/modeling.h"
#include "vemo/om_check.h"
#include "vemo/om_set.h"
#include "vemo/parent_select.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/sm.h"
#include "vemo/surface_line.h"

namespace Vemo {
namespace Ship {

namespace {

// Turns a set of plate faces plus direction, start point and expression values into curves through
// an interchangeable surface-line engine, then dresses those curves with attributes and display
// settings. ApplyFeature is the outer shell: it turns raised errors into a return code and leaves
// the work to CreateCurves. That method takes an engine from CreateEngine, stores the chord depth,
// replaces the output curves and cleans up the engine's construction. UpdateOutputCurves reads the
// stored chord depth and the old curves' display, so both must still be in place when it runs. The
// remaining methods answer questions about parents, expressions and names, and tolerate inputs
// that are unset.
const char kRollingLineSource[] = "src/ship/no/ind/Ship_RollingLine";
const char kRollingLineName[] = "Rolling Line";

// Types and methods as the builder's enumerations number them.
enum { kRollingManual = 0, kRollingPressure = 1, kRollingGeodesic = 2 };

// An unset expression counts as 0, so CreateEngine can read all four values without testing each
// pointer.
double RollingValueOf(const EXP_expression* e) { return e ? EXP_ask_value_of_exp(e) : 0.0; }

// A tag can outlive its object, so a non-null tag is not enough; it must still resolve to a
// pointer. The methods below test their inputs with this before they use them.
bool RollingLive(tag_t tag) { return tag && OM::TAG_ask_pointer_of_tag(tag); }

// The manufacturing name is read once per process.
const std::string& RollingManufacturingName() {
    // The static is filled at the first call, so a later change of the customer default has no
    // effect until the process restarts. An empty name is a valid result and makes
    // UpdateOutputCurves leave out MK_TYPE.
    static const std::string name = CustomerDefaultText("PMAN_Ship_Manufacturing_Rolling_Line_Name");
    return name;
}

struct RollingDisplay {
    int layer = 0, colour = 0, font = 0, width = 0;
};

// Unlike the manufacturing name, these four are looked up at each call. The second argument is the
// fallback value.
RollingDisplay RollingDisplayDefaults() {
    RollingDisplay d;
    d.layer = CustomerDefaultInt("PMAN_Ship_Rolling_Line_Layer", 1);
    d.colour = CustomerDefaultInt("PMAN_Ship_Rolling_Line_Color", 0);
    d.font = CustomerDefaultInt("PMAN_Ship_Rolling_Line_Font", 1);
    d.width = CustomerDefaultInt("PMAN_Ship_Rolling_Line_Width", 0);
    return d;
}

// Limits v to lo..hi, both included: with 1..7, a font of 9 gives 7 and 0 gives 1. It needs lo <=
// hi, as lo wins otherwise.
int RollingClamp(int v, int lo, int hi) { return std::max(lo, std::min(hi, v)); }

}  // namespace

void RollingLine::RollingLine_ClassConstructor(OM::ClassConstructorCallReason) {
    // The tokens that switch on the performance log and the debug displays of
    // the update; they are offered only while the host checks.
    static bool done = false;
    if (done) return;
    // Set before the check level is tested, so the first call decides for the whole process:
    // raising the level afterwards does not register the tokens.
    done = true;
    if (RDEBUG_ask_check_level() < 1) return;
    for (const char* token :
         {"performance_Ship_ROLLING_LINE", "performance_Ship_ROLLING_LINE_ApplyFeature",
          "Ship_ROLLING_LINE_display_spline_points", "Ship_ROLLING_LINE_display_curve_eval_points",
          "Ship_ROLLING_LINE_display_curvature_test_points", "Ship_ROLLING_LINE_display_chord"})
        RDEBUG_register_token(token);
}

void RollingLine::InitCreate() {
    // The object is logged before its first change here, and only if it is not flagged as exempt
    // from logging.
    if (!(GetOmFlags() & OM::OM_FLAG_NOT_LOGGED)) OM::OM__log(this);
    // Features created here start at version 1, while ConvertZrParms marks converted ones with 0,
    // so the number tells the two origins apart.
    SetAlgorithmVersion(1);
}

char* RollingLine::ask_journal_class_name() const { return SM_string_copy("Features.ShipDesign.RollingLine"); }
char* RollingLine::ask_name_prefix() const { return SM_string_copy(kRollingLineName); }

UString RollingLine::GetName() {
    std::string name = kRollingLineName;
    // The cast to unsigned char is needed because std::toupper is undefined for negative char
    // values. The result is "ROLLING LINE".
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

void RollingLine::ImplementGetParents(const FEATURE_RECORD*, int, OM::Set* parents) const {
    if (!parents) return;
    // Only live inputs are passed on, so an unset direction or point adds nothing. The expressions
    // are not handled here; ImplementAskExps reports them.
    for (tag_t t : {m_surface, m_specifyDirection, m_evaluationPoint})
        if (RollingLive(t)) SHIP_UTILS_add_object_and_parents_to_set(t, parents);
}

void RollingLine::ImplementCheck(const FEATURE_RECORD*, OM_check_control_s*) const {
    // Only a live collector without faces is an error here. An unset or dead surface passes this
    // check, and CreateEngine then hands the engine an empty face list.
    if (RollingLive(m_surface) && SC_ask_faces(m_surface).empty())
        ERROR_raise(kRollingLineSource, __LINE__, SURFLINE_ERR_NOTHING_TO_COLLECT,
                    ERROR_decode(SURFLINE_ERR_NOTHING_TO_COLLECT));
}

void RollingLine::ImplementAskExps(const UString*, const UString*, std::vector<EXP_expression*>& exps,
                                   std::vector<UString>& descriptions) const {
    const std::pair<EXP_expression*, const char*> named[] = {{m_offset, "Offset"},
                                                             {m_angle, "Angle"},
                                                             {m_angleDivisions, "Number of Angle Divisions"},
                                                             {m_planarRadiusLimit, "Planar Radius Limit"}};
    // Each expression and its description are appended together, so equal positions in the two
    // lists belong together as long as the lists come in with equal lengths. Unset expressions are
    // skipped in both.
    for (const auto& n : named)
        if (n.first) {
            exps.push_back(n.first);
            descriptions.push_back(n.second);
        }
}

void RollingLine::ImplementAskUiParents(const FEATURE_RECORD*, int* count, CMCP_parent_select_c** parents) const {
    if (!count || !parents) return;
    if (RollingLive(m_surface)) CMCP_append_parent_select(parents, count, m_surface, "Surface");
    if (RollingLive(m_specifyDirection)) CMCP_append_parent_select(parents, count, m_specifyDirection, "Flow Direction");
    if (RollingLive(m_evaluationPoint)) CMCP_append_parent_select(parents, count, m_evaluationPoint, "Location");
}

int RollingLine::ApplyFeature(const FEATURE_RECORD* record, int mode, int, int, OM::Set*) {
    // The run is not to be broken off half way by a lock an outer operation
    // holds.
    const int lockLevel = ABORT_ask_lock_level();
    // The level is saved, dropped to 0 for the run and put back below. The restore stands after
    // the try block so that it is reached both on success and after a caught Error::Exception.
    if (lockLevel) ABORT_reset_lock_level(0);
    int code = 0;
    try {
        FEATURE_RECORD* r = const_cast<FEATURE_RECORD*>(record);
        // A null or suppressed record does no work and returns 0, with the output curves
        // untouched.
        if (r && !FREC_is_suppressed(r)) {
            CreateCurves(r, mode);
            std::vector<tag_t> curves;
            GetOutputCurves(curves);
            if (curves.empty()) DoErrorRaiseWithDiagnostic(SURFLINE_ERR_NO_LINES);
        }
    } catch (Error::Exception& e) {
        // The error ends here: its code becomes the return value and the exception is
        // acknowledged, so callers must look at the code rather than expect a throw.
        code = e.askCode();
        e.Acknowledge();
    }
    if (lockLevel) ABORT_reset_lock_level(lockLevel);
    return code;
}

ModlCurve::SurfaceLineEngine* RollingLine::CreateEngine() const {
    using namespace ModlCurve;
    // Holds kernel tags, not the collector's face tags. The factories get a pointer into this
    // local vector, which is gone once the method returns.
    std::vector<tag_t> faces;
    if (RollingLive(m_surface))
        for (tag_t face : SC_ask_faces(m_surface)) {
            tag_t kernel = NULL_TAG;
            // A face whose kernel face is gone is passed over.
            if (TOPOL_find_kernel_entity(face, &kernel) == 0 && kernel) faces.push_back(kernel);
        }
    double flow[3] = {0, 0, 0};
    // A failed read may have written part of the array, so it is cleared again; a missing
    // direction and an unreadable one both reach the engine as a zero vector.
    if (RollingLive(m_specifyDirection) && !DIRR_ask_direction(m_specifyDirection, flow)) flow[0] = flow[1] = flow[2] = 0;
    const double zero[3] = {0, 0, 0};
    double point[3] = {0, 0, 0};
    const double* start = nullptr;
    // Option 1 takes the coordinates stored in the feature, option 2 asks the point object. For
    // other options, or when the point is dead or unreadable, start stays null and the engine gets
    // no start point.
    if (m_evaluationPointOption == 1) {
        for (int i = 0; i < 3; ++i) point[i] = m_pointOnFace[i];
        start = point;
    } else if (m_evaluationPointOption == 2 && RollingLive(m_evaluationPoint) && POINT_ask(m_evaluationPoint, point)) {
        start = point;
    }
    const double offset = RollingValueOf(m_offset), angle = RollingValueOf(m_angle),
                 divisions = RollingValueOf(m_angleDivisions), limit = RollingValueOf(m_planarRadiusLimit);
    const double d = GetDistanceTolerance(), a = GetAngleTolerance();
    const int n = static_cast<int>(faces.size());
    const tag_t* f = faces.data();
    const bool hide = m_hideConstructionProcess;
    // Pressure and geodesic lines ignore the construction method and pass -1 in its place.
    if (m_type == kRollingPressure)
        return SurfaceLinePressureLinesFactory::Create(0, d, a, n, f, flow, start, -1, angle, limit);
    if (m_type == kRollingGeodesic)
        return SurfaceLineMarchingGeodesicFactory::Create(0, d, a, n, f, flow, start, -1, limit);
    if (m_type != kRollingManual) return nullptr;
    // Only cases 1 and 2 pass the flow direction; the others pass zero even if the user has set
    // one. Offset, angle, divisions and the hide flag matter only to cases 0 to 2.
    switch (m_constructionMethodOption) {
    case 0:
        return SurfaceLineMarchingAngleFactory::Create(0, d, a, n, f, zero, start, 0, offset, angle, divisions, hide,
                                                       limit);
    case 1:
        return SurfaceLineMarchingAngleCurvatureFactory::Create(0, d, a, n, f, flow, start, 1, offset, angle, divisions,
                                                                hide, limit);
    case 2:
        return SurfaceLineMarchingPlanarFactory::Create(0, d, a, n, f, flow, start, 2, offset, angle, divisions, hide,
                                                        limit);
    case 3:
        return SurfaceLineMarchingMinCurvatureFactory::Create(0, d, a, n, f, zero, start, 3, limit);
    case 4:
        return SurfaceLineMarchingMaxCurvatureFactory::Create(0, d, a, n, f, zero, start, 4, limit);
    case 5:
        return SurfaceLineMarchingHighlightFactory::Create(0, d, a, n, f, zero, start, 5, limit);
    case 6:
        // The number passed on is 8, not the option's own 6, so the option must not be forwarded
        // as it is.
        return SurfaceLineMarchingAsymptoteFactory::Create(0, d, a, n, f, zero, start, 8, limit, 0);
    default:
        return nullptr;
    }
}

void RollingLine::CreateCurves(FEATURE_RECORD*, int) {
    // Cleared first so that a run without an engine, or one that throws early, does not keep the
    // depth of the previous update.
    SetMaximumChordDepth(0);
    std::unique_ptr<ModlCurve::SurfaceLineEngine> engine(CreateEngine());
    std::vector<tag_t> curves;
    int code = 0;
    try {
        if (engine) {
            code = engine->CreateSurfaceLineCurve(curves);
            // Stored before the curves are replaced, because UpdateOutputCurves derives MK_SIZE
            // from it.
            SetMaximumChordDepth(engine->GetMaximumChordDepth());
        }
        // A run that gives no curve leaves the previous ones as they were:
        // the update fails rather than keep curves of other inputs.
        if (!curves.empty()) ReplaceOutputCurves(curves);
    } catch (Error::Exception& e) {
        ERROR_note(kRollingLineSource, __LINE__, e.askCode(), e.what());
        code = e.askCode();
        e.Acknowledge();
        // Each tag is resolved first, so curves that are already gone are skipped. Clearing the
        // list afterwards makes the raise at the end of the method fire with the saved code.
        for (tag_t c : curves)
            if (OM::Object* o = OM::TAG_ask_pointer_of_tag(c)) OM::OM_delete_object(o);
        curves.clear();
    }
    // The engine's construction goes whatever happened.
    if (engine) SurfaceLineUtils::DeleteOrvoTagList(engine->TemporaryCurves());
    engine.reset();
    // Raised last so that the cleanup has already run. The engine's own code is preferred; a null
    // engine leaves it at 0 and gives SURFLINE_ERR_NO_LINES. A non-zero code that comes with
    // curves is not raised.
    if (curves.empty()) DoErrorRaiseWithDiagnostic(code ? code : SURFLINE_ERR_NO_LINES);
}

void RollingLine::UpdateOutputCurves(const std::vector<tag_t>& oldCurves, const std::vector<tag_t>& newCurves) {
    if (newCurves.empty()) return;
    const RollingDisplay defaults = RollingDisplayDefaults();
    RollingDisplay shown = defaults;
    std::vector<tag_t> old;
    for (tag_t c : oldCurves)
        if (RollingLive(c)) old.push_back(c);
    // With no live old curve, as on a first update, the customer defaults stand for all four
    // values.
    if (!old.empty()) {
        // The first old curve gives the values; a later one that differs
        // makes that value unshared.
        RollingDisplay first;
        first.layer = RollingClamp(PART_ask_layer(old[0]), 1, PART_LAYER_LAST_USER);
        first.colour = DISPLAY_ask_color(old[0]);
        first.font = RollingClamp(DISPLAY_ask_line_font(old[0]), 1, 7);
        first.width = RollingClamp(DISPLAY_ask_line_width(old[0]), 0, 2);
        // Each value is judged on its own. Old curves on layers 5, 5 and 7 that all have colour 3
        // give new curves the default layer but colour 3. The loop stops early once no value is
        // shared.
        bool layer = true, colour = true, font = true, width = true;
        for (std::size_t i = 1; i < old.size() && (layer || colour || font || width); ++i) {
            if (PART_ask_layer(old[i]) != first.layer) layer = false;
            if (DISPLAY_ask_color(old[i]) != first.colour) colour = false;
            if (DISPLAY_ask_line_font(old[i]) != first.font) font = false;
            if (DISPLAY_ask_line_width(old[i]) != first.width) width = false;
        }
        shown.layer = layer ? first.layer : defaults.layer;
        shown.colour = colour ? first.colour : defaults.colour;
        shown.font = font ? first.font : defaults.font;
        shown.width = width ? first.width : defaults.width;
    }
    // The geodesic text is fixed while the other two come from customer defaults; if one of those
    // is empty, no MK_SUBTYPE is written.
    std::string subtype;
    if (m_type == kRollingPressure)
        subtype = CustomerDefaultText("PMAN_Ship_Rolling_Line_Pressure_SubType_Name");
    else if (m_type == kRollingGeodesic)
        subtype = "Geodesic";
    else
        subtype = CustomerDefaultText("PMAN_Ship_Rolling_Line_Manual_SubType_Name");
    const PART_part* part = PART_ask_part_of_object(OM_ask_object_tag(this));
    const double scale = PART_ask_kernel_scale(part);
    // The distance tolerance times the kernel scale factor, as the size's
    // threshold.
    const bool sized = std::fabs(m_maximumChordDepth) > GetDistanceTolerance() * scale;
    const std::string& name = RollingManufacturingName();
    for (tag_t c : newCurves) {
        if (!RollingLive(c)) continue;
        if (!name.empty()) SHIP_UTILS_Set_Attr_Value_No_Update(c, "MK_TYPE", name.c_str());
        if (sized) Attr::SetUserAttribute(c, "", "MK_SIZE", Attr::Value(m_maximumChordDepth));
        if (!subtype.empty()) SHIP_UTILS_Set_Attr_Value_No_Update(c, "MK_SUBTYPE", subtype.c_str());
        // The attributes above are written to kept curves too, since type or depth may have
        // changed. Display is set only on curves that are new, so a kept curve retains the layer,
        // colour, font and width it has.
        if (std::find(oldCurves.begin(), oldCurves.end(), c) != oldCurves.end()) continue;
        PART_set_layer(c, shown.layer);
        DISPLAY_set_color(c, shown.colour);
        DISPLAY_set_line_font(c, shown.font);
        DISPLAY_set_line_width(c, shown.width);
    }
}

void RollingLine::ReleaseReferences() {
    SetSurface(NULL_TAG);
    SetSpecifyDirection(NULL_TAG);
    SetEvaluationPoint(NULL_TAG);
    SetOffset(nullptr);
    SetAngle(nullptr);
    SetAngleDivisions(nullptr);
    SetPlanarRadiusLimit(nullptr);
    // Empties the stored list itself; no curve is deleted here.
    OM_set_array_length(this, m_outputCurvesAttId, 0);
}

}  // namespace Ship
}  // namespace Vemo
