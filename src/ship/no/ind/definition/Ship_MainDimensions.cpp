// The main dimensions: the ship's extents, perpendiculars, baseline,
// waterline and midship, its coordinate system and the fourteen grid planes
// every other grid feature is placed by.
#include <cmath>
#include <cstdio>
#include <utility>

#include "ship/no/ind/Ship_MainDimensions_SchemaRegistrant.h"
#include "ship/no/ind/core/Ship_PmanAccessors.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_parts.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "vemo/cformat.h"
#include "vemo/commit_services.h"
#include "vemo/csys.h"
#include "vemo/datum.h"
#include "vemo/modeling.h"
#include "vemo/display_state.h"
#include "vemo/env.h"
#include "vemo/exp.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/modeling_tolerance.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {

namespace {

// Builds the reference geometry of the ship from ten length expressions and keeps it up to date.
// CreateGeometries first lets a changed hull body rewrite the extents, then checks the limits, and
// then creates the coordinate system, three axis lines and the planes, storing the resulting tags.
// ImplementPostUpdate later names, colours and layers those objects. One plane index runs through
// the table, GetPlane, SetPlane and the distances, so their order must change together. The
// remaining methods report boundary, axes, planes, parents, children and expressions to callers.
const char kMainDimensionsSource[] = "src/ship/no/ind/Ship_MainDimensions";
const double kMainDimensionsTolerance = 1e-10;

// The row number is the plane index. CreateGeometries takes the direction from it,
// ImplementPostUpdate the name and axis.
struct PlaneRow {
    const char* name;
    const char* axis;  // the axis text, also GSDDIR of the limit and help planes
    SHIP_FrameDir_e direction;
};

// The fourteen planes in their fixed order: coordinate planes, limits, help planes.
const PlaneRow kMainDimensionPlanes[MainDimensions::kPlaneCount] = {
    {"X", "X", SHIP_FRAME_DIR_PLUS_X},     {"Y", "Y", SHIP_FRAME_DIR_PLUS_Y},
    {"Z", "Z", SHIP_FRAME_DIR_PLUS_Z},     {"X_MIN", "X", SHIP_FRAME_DIR_PLUS_X},
    {"X_MAX", "X", SHIP_FRAME_DIR_PLUS_X}, {"Y_MIN", "Y", SHIP_FRAME_DIR_PLUS_Y},
    {"Y_MAX", "Y", SHIP_FRAME_DIR_PLUS_Y}, {"Z_MIN", "Z", SHIP_FRAME_DIR_PLUS_Z},
    {"Z_MAX", "Z", SHIP_FRAME_DIR_PLUS_Z}, {"APP", "X", SHIP_FRAME_DIR_PLUS_X},
    {"FPP", "X", SHIP_FRAME_DIR_PLUS_X},   {"BASE", "Z", SHIP_FRAME_DIR_PLUS_Z},
    {"CWL", "Z", SHIP_FRAME_DIR_PLUS_Z},   {"MID", "X", SHIP_FRAME_DIR_PLUS_X},
};

// A missing expression counts as 0. For a maximum extent LimitsCode then refuses the feature,
// while a missing minimum passes as 0.
double expressionValue(const EXP_expression* e) { return e ? SHIP_UTILS_EvaluateExpressionRHS(e) : 0.0; }

tag_t mainDimensionPlaneEntity(tag_t feature) { return DATUM_ask_plane_of_feature(feature); }

// Gives the position of the axis in a coordinate triple; a text starting with neither X nor Y
// counts as Z.
int axisIndex(const char* axis) { return axis[0] == 'X' ? 0 : axis[0] == 'Y' ? 1 : 2; }

}  // namespace

// Maps the common index to three stores: 0 to 2 coordinate planes, 3 to 8 limits, 9 to 13 help
// planes with midship last. Index 7, for instance, is boundary slot 4, which is Z_MIN.
unsigned int MainDimensions::GetPlane(int index) const {
    if (index < 3) return GetCsysPlaneFeature(index);
    if (index < 9) return GetBoundaryPlaneFeature(index - 3);
    return GetAdditionalPlaneFeature(index - 9);
}

// Has to split the index exactly as GetPlane does, or a plane would be read back from another
// slot.
void MainDimensions::SetPlane(int index, unsigned int tag) {
    if (index < 3)
        SetCsysPlaneFeature(index, tag);
    else if (index < 9)
        SetBoundaryPlaneFeature(index - 3, tag);
    else
        SetAdditionalPlaneFeature(index - 9, tag);
}

// There is no expression for the lower Y limit; it mirrors the upper one, so yMax = 16 gives -16
// to 16. The result code is 0 in every case.
int MainDimensions::GetBoundary(SHIP_Boundary_s& b) const {
    b.x_min = expressionValue(m_xMin);
    b.x_max = expressionValue(m_xMax);
    b.y_max = expressionValue(m_yMax);
    b.y_min = -b.y_max;
    b.z_min = expressionValue(m_zMin);
    b.z_max = expressionValue(m_zMax);
    return 0;
}

// Measures the hull's box along the axes of the work coordinate system. A null body returns 0 and
// leaves the boundary as it was passed in, so the caller must initialise it. Errors come back as a
// code, not as an exception.
int MainDimensions::CalculateShipBoundary(tag_t body, SHIP_Boundary_s& boundary) {
    if (!body) return 0;
    tag_t copy = NULL_TAG;
    try {
        // An occurrence has its geometry in its prototype, so that is the body which gets named
        // and measured.
        tag_t prototype = OCC_is_occurrence(body) ? OCC_ask_prototype(body) : body;
        OBJ_set_name(prototype, "SHIPBODY");
        tag_t kernel = SOLID_ask_kernel_body(prototype);
        if (!kernel)
            ERROR_raise(kMainDimensionsSource, __LINE__, ERROR_INVALID_ARGUMENT, "The hull body has no geometry.");
        // The measurement runs on a copy. It is deleted on both the normal and the error path, and
        // the tag is cleared after the first so that the handler does not delete it twice.
        if (int code = QG_ENTITY_copy(kernel, &copy)) ERROR_raise(kMainDimensionsSource, __LINE__, code, nullptr);
        double scale = PART_ask_kernel_scale(CONTEXT_ask_work_part());
        double origin[3], m[9];
        CONTEXT_ask_wcs_origin(origin);
        CONTEXT_ask_wcs_orientation(m);
        QG_TOPOL_find_nabox_o_t options{};
        options.o_t_version = 1;
        options.have_basis = 1;
        // The kernel works in its own units, so the origin is scaled on the way in and the box
        // divided by the same factor on the way out. Row 3 of the matrix is the Z axis of the
        // basis and row 1 its X direction.
        for (int i = 0; i < 3; ++i) {
            options.basis_set.location[i] = origin[i] * scale;
            options.basis_set.axis[i] = m[6 + i];
            options.basis_set.ref_direction[i] = m[i];
        }
        QG_NABOX_t box{};
        if (int code = QG_TOPOL_find_nabox(1, &copy, nullptr, &options, &box))
            ERROR_raise(kMainDimensionsSource, __LINE__, code, nullptr);
        QG_ENTITY_delete(1, &copy);
        copy = NULL_TAG;
        // The box holds three minima followed by three maxima, so entries 0 and 3 belong to X, 1
        // and 4 to Y, 2 and 5 to Z.
        boundary.x_min = box.box[0] / scale;
        boundary.x_max = box.box[3] / scale;
        // Kept as a magnitude: a hull from -16 to 16 gives 16 here, whereas GetBoundary reports
        // its lower Y limit with a sign. The stored body boundary uses the same form, so the two
        // can be compared.
        boundary.y_min = std::fabs(box.box[1] / scale);
        boundary.y_max = box.box[4] / scale;
        boundary.z_min = box.box[2] / scale;
        boundary.z_max = box.box[5] / scale;
    } catch (Error::Exception& e) {
        if (copy) QG_ENTITY_delete(1, &copy);
        e.SetLocation(kMainDimensionsSource, __LINE__);
        return e.askCode();
    }
    return 0;
}

// True means the extents should follow the hull. False covers two cases: the box is the same as
// last time, or it no longer holds the perpendiculars, baseline or waterline, and then the present
// extents stay.
bool MainDimensions::CheckShipBodyModified(const SHIP_Boundary_s& b) const {
    double app = expressionValue(m_aftPerpendicular), fpp = expressionValue(m_forwardPerpendicular);
    double cwl = expressionValue(m_waterline), base = expressionValue(m_baseline);
    if (app < b.x_min - kMainDimensionsTolerance || fpp > b.x_max + kMainDimensionsTolerance) return false;
    for (double z : {cwl, base})
        if (z < b.z_min - kMainDimensionsTolerance || z > b.z_max + kMainDimensionsTolerance) return false;
    const double now[6] = {b.x_min, b.x_max, b.y_min, b.y_max, b.z_min, b.z_max};
    // Compared with the box last stored from the body, not with the expressions, so an extent
    // edited by hand does not by itself count as a change of the hull.
    for (int i = 0; i < 6; ++i)
        if (std::fabs(now[i] - m_shipBodyBoundary[i]) > kMainDimensionsTolerance) return true;
    return false;
}

// Writes the box into the five extent expressions, skipping missing ones, and remembers all six
// values. The expressions get six decimals while the remembered box keeps full precision, so
// rounding does not make the next comparison report a change.
void MainDimensions::UpdateShipBoundary(const SHIP_Boundary_s& b) {
    tag_t work = OM_ask_object_tag(CONTEXT_ask_work_part());
    const std::pair<EXP_expression*, double> edits[] = {
        {m_xMin, b.x_min}, {m_xMax, b.x_max}, {m_yMax, b.y_max}, {m_zMin, b.z_min}, {m_zMax, b.z_max}};
    for (const auto& e : edits)
        if (e.first) EXP_edit_exp(work, e.first, FormatC("%f", e.second).c_str());
    const double all[6] = {b.x_min, b.x_max, b.y_min, b.y_max, b.z_min, b.z_max};
    for (int i = 0; i < 6; ++i) SetShipBodyBoundary(i, all[i]);
}

// Returns 0 or the code of the first check that fails, so the order decides which message appears.
// With extents 0 to 150, aft 130 and forward 120 both lie inside, and 3685454 reports that they
// are swapped.
int MainDimensions::LimitsCode(const PART_part* part, double xMin, double xMax, double yMax, double zMin,
                               double zMax, double aft, double forward, double base, double waterline,
                               double midship) {
    // The tolerance makes the bounds uneven around zero: a minimum of 0 passes, but a maximum of 0
    // is refused, since 0 is below 1e-10. The origin thus lies within the extents or on a lower
    // limit.
    const double tolerance = 1e-10;
    const std::pair<bool, int> checks[] = {
        {xMin > tolerance, 3685445},          {xMax < tolerance, 3685446},
        {yMax < tolerance, 3685447},          {zMin > tolerance, 3685448},
        {zMax < tolerance, 3685449},          {aft < xMin - tolerance, 3685450},
        {aft > xMax + tolerance, 3685451},    {forward < xMin - tolerance, 3685452},
        {forward > xMax + tolerance, 3685453}, {aft > forward + tolerance, 3685454},
        {base < zMin - tolerance, 3685455},   {base > zMax + tolerance, 3685456},
        {waterline < zMin - tolerance, 3685457}, {waterline > zMax + tolerance, 3685458},
        {midship < xMin - tolerance, 3685459}, {midship > xMax + tolerance, 3685460},
    };
    // A value that is not a number gets through this loop, because comparisons with it are false;
    // the model size check below is what stops it.
    for (const auto& c : checks)
        if (c.first) return c.second;
    // Every value places a plane: one the kernel cannot model (beyond its
    // size, or no number at all) is refused by its own name.
    const std::pair<double, int> placed[] = {
        {xMin, 3686683}, {xMax, 3686684},    {yMax, 3686685}, {zMin, 3686686},      {zMax, 3686687},
        {aft, 3686688},  {forward, 3686689}, {base, 3686690}, {waterline, 3686691}, {midship, 3686692},
    };
    for (const auto& p : placed)
        if (!Units::FitsModel(p.first, part)) return p.second;
    return 0;
}

// Applies the same limits to the stored expressions, with the part that owns this object deciding
// the model size.
int MainDimensions::LimitsCode() const {
    return LimitsCode(PART_ask_part_of_object(OM_ask_object_tag(this)), expressionValue(m_xMin),
                      expressionValue(m_xMax), expressionValue(m_yMax), expressionValue(m_zMin),
                      expressionValue(m_zMax), expressionValue(m_aftPerpendicular),
                      expressionValue(m_forwardPerpendicular), expressionValue(m_baseline),
                      expressionValue(m_waterline), expressionValue(m_midship));
}

// Returns 0 or the first error code. A failed hull measurement does not stop the build: the
// geometry is made from the present expressions and the measuring code is returned at the end.
int MainDimensions::CreateGeometries(FEATURE_RECORD* record) {
    int result = 0;
    try {
        // A hull whose box changed gives the extents, as long as it still
        // holds the perpendiculars, the baseline and the waterline.
        if (m_shipBody) {
            SHIP_Boundary_s measured{};
            result = CalculateShipBoundary(BREF_ask_zaneid_of_bref(m_shipBody->ask_tag()), measured);
            if (!result && CheckShipBodyModified(measured)) UpdateShipBoundary(measured);
        }
        // The expressions outlive the builder that checked them: an edit made
        // through them afterwards is held to the builder's limits here.
        if (int code = LimitsCode()) return code;
        double o[3], m[9];
        CONTEXT_ask_wcs_origin(o);
        CONTEXT_ask_wcs_orientation(m);
        Math::Point3 origin{o[0], o[1], o[2]};
        // The present tag goes in and the resulting one is stored, as for the lines and planes
        // below. Passing the old tag lets the callee know which feature belongs to this slot.
        unsigned int csys = m_originFeature;
        if (int code = CreateCSYS(record, m, &origin, &csys)) return code;
        SetOriginFeature(csys);
        const double lengths[3] = {expressionValue(m_xMax), expressionValue(m_yMax), expressionValue(m_zMax)};
        for (int i = 0; i < 3; ++i) {
            // Each axis runs from the origin along its row of the matrix for the length of the
            // positive extent. With an unrotated system at zero and yMax = 20, the second line
            // ends at (0, 20, 0).
            Math::Point3 end{o[0] + lengths[i] * m[3 * i], o[1] + lengths[i] * m[3 * i + 1],
                             o[2] + lengths[i] * m[3 * i + 2]};
            unsigned int line = m_csysAxisFeatures[i];
            if (int code = CreateLine(record, &origin, &end, &line)) return code;
            SetCsysAxisFeature(i, line);
        }
        // Indexed like kMainDimensionPlanes. The coordinate planes lie at distance 0, and Y_MIN is
        // the negated upper Y extent because all directions in the table are positive.
        const double distances[kPlaneCount] = {0,
                                               0,
                                               0,
                                               expressionValue(m_xMin),
                                               expressionValue(m_xMax),
                                               -expressionValue(m_yMax),
                                               expressionValue(m_yMax),
                                               expressionValue(m_zMin),
                                               expressionValue(m_zMax),
                                               expressionValue(m_aftPerpendicular),
                                               expressionValue(m_forwardPerpendicular),
                                               expressionValue(m_baseline),
                                               expressionValue(m_waterline),
                                               expressionValue(m_midship)};
        for (int i = 0; i < kPlaneCount; ++i) {
            unsigned int plane = GetPlane(i);
            if (int code = CreateDatumPlaneFeature(record, kMainDimensionPlanes[i].direction, distances[i], &plane))
                return code;
            SetPlane(i, plane);
        }
    } catch (Error::Exception& e) {
        e.SetLocation(kMainDimensionsSource, __LINE__);
        return e.askCode();
    }
    return result;
}

// Fills only what can be read: a missing origin or axis leaves those fields as the caller set
// them, and the return value is 0 either way.
int MainDimensions::GetCSYSInformation(SHIP_CSYS_s& csys) {
    double o[3], m[9];
    if (m_originFeature && CSYS_ask(m_originFeature, o, m)) {
        for (int i = 0; i < 3; ++i) csys.origin[i] = o[i];
        csys.layer = PART_ask_layer(m_originFeature);
        csys.colour = DISPLAY_ask_color(m_originFeature);
    }
    double* axes[3] = {csys.xAxis, csys.yAxis, csys.zAxis};
    for (int i = 0; i < 3; ++i) {
        double s[3], e[3];
        if (!m_csysAxisFeatures[i] || !CURVE_ask_line_ends(m_csysAxisFeatures[i], s, e)) continue;
        double d[3] = {e[0] - s[0], e[1] - s[1], e[2] - s[2]};
        double l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        // Reduces the line to a unit vector, so (0, 0, 5) becomes (0, 0, 1); a line of no length
        // gives a zero vector instead of a division by zero.
        for (int k = 0; k < 3; ++k) axes[i][k] = l > 0 ? d[k] / l : 0.0;
    }
    return 0;
}

// Appends to the list without clearing it, in plane index order and without empty slots.
int MainDimensions::GetAllFrames(std::vector<tag_t>& frames) {
    for (int i = 0; i < kPlaneCount; ++i)
        if (unsigned int p = GetPlane(i)) frames.push_back(p);
    return 0;
}

// The hull body reference is the parent reported here, so that the feature depends on the body it
// measures.
void MainDimensions::ImplementGetParents(const FEATURE_RECORD*, int, OM::Set* parents) const {
    if (m_shipBody) parents->Insert(OM_ask_object_tag(reinterpret_cast<const OM::Object*>(m_shipBody)));
}

// Drops the hull reference when it is among the objects to be deleted. CreateGeometries then skips
// the measurement and goes on with the extents as they stand.
void MainDimensions::ImplementProcessDeleteLinks(const FEATURE_RECORD*, bool deleting, OM::Set* toDelete, bool*) {
    if (deleting && m_shipBody && toDelete->Contains(OM_ask_object_tag(reinterpret_cast<OM::Object*>(m_shipBody))))
        SetShipBody(nullptr);
}

// Reports both the plane features and the plane entities behind them, besides the origin and axes;
// empty slots are left out.
void MainDimensions::ImplementAskRMChildren(const FEATURE_RECORD*, OM::Set* children) const {
    if (m_originFeature) children->Insert(m_originFeature);
    for (unsigned int a : m_csysAxisFeatures)
        if (a) children->Insert(a);
    for (int i = 0; i < kPlaneCount; ++i)
        if (unsigned int p = GetPlane(i)) {
            children->Insert(p);
            if (tag_t e = mainDimensionPlaneEntity(p)) children->Insert(e);
        }
}

// Both lists grow in step, so entry i of one describes entry i of the other. A missing expression
// is still added as null, which callers must expect. The prefix "A_" turns the first description
// into "A_xMin".
void MainDimensions::ImplementAskExps(const UString* prefix, const UString* suffix, std::vector<EXP_expression*>& exps,
                                      std::vector<UString>& descriptions) const {
    const std::pair<EXP_expression*, const char*> all[] = {
        {m_xMin, "xMin"},        {m_xMax, "xMax"},  {m_yMax, "yMax"},
        {m_zMin, "zMin"},        {m_zMax, "zMax"},  {m_aftPerpendicular, "APP"},
        {m_forwardPerpendicular, "FPP"}, {m_baseline, "Baseline"}, {m_waterline, "CWL"},
        {m_midship, "Midship"}};
    std::string pre = prefix ? prefix->str() : "", post = suffix ? suffix->str() : "";
    for (const auto& e : all) {
        exps.push_back(e.first);
        descriptions.push_back(pre + e.second + post);
    }
}

// Runs on finished geometry, since it needs the plane entities; a null or suppressed record is
// left alone.
void MainDimensions::ImplementPostUpdate(FEATURE_RECORD* record) {
    if (!record || FREC_is_suppressed(record)) return;
    char* categoryText = PMAN_ask_string("PMAN_Ship_Main_Dimensions_Layer_Category");
    UString category(categoryText ? categoryText : "");
    SM_free(categoryText);
    int layer = PMAN_ask_int("PMAN_Ship_Main_Dimensions_Layer");
    int mainColour = PMAN_ask_int("PMAN_Ship_Main_Dimensions_Color");
    int limitColour = PMAN_ask_int("PMAN_Ship_Boundary_Limits_Color");
    int helpColour = PMAN_ask_int("PMAN_Ship_Help_Plane_Color");

    std::vector<tag_t> axes;
    if (m_originFeature) axes.push_back(m_originFeature);
    for (unsigned int a : m_csysAxisFeatures)
        if (a) axes.push_back(a);
    for (tag_t t : axes) {
        SetLayer(t, category, layer);
        DISPLAY_set_color(t, mainColour);
    }
    std::vector<tag_t> planes;
    for (int i = 0; i < kPlaneCount; ++i) {
        tag_t feature = GetPlane(i);
        tag_t entity = mainDimensionPlaneEntity(feature);
        // A slot without a feature or without its entity gets no name or attributes and stays out
        // of the reference set.
        if (!feature || !entity) continue;
        planes.push_back(entity);
        OBJ_set_name(feature, GetName().utf8_str());
        OBJ_set_name(entity, kMainDimensionPlanes[i].name);
        for (tag_t t : {feature, entity}) SHIP_UTILS_SetAttributeValue(t, "GSDNUMBER", kMainDimensionPlanes[i].name);
        // The three coordinate planes carry only GSDNUMBER. Limits and help planes also get a
        // name, a position and an axis.
        if (i >= 3) {
            double o[3], n[3];
            DPLANE_ask(entity, o, n);
            // The position is the plane origin's coordinate along its own axis with one decimal:
            // Z_MAX at 25.04 reads "25.0".
            UString dimension = FormatC("%.1f", o[axisIndex(kMainDimensionPlanes[i].axis)]);
            for (tag_t t : {feature, entity}) {
                SHIP_UTILS_SetAttributeValue(t, "GSDNAME", kMainDimensionPlanes[i].name);
                SHIP_UTILS_SetAttributeValue(t, "GSDDIMENSION", dimension);
                SHIP_UTILS_SetAttributeValue(t, "GSDDIR", kMainDimensionPlanes[i].axis);
            }
        }
        SetLayer(entity, category, layer);
        // The colour follows the index ranges of GetPlane: coordinate planes share the colour of
        // the axes, limits and help planes have their own.
        DISPLAY_set_color(entity, i < 3 ? mainColour : i < 9 ? limitColour : helpColour);
    }
    // Receives the plane entities gathered above; the features, axis lines and origin are not in
    // that list.
    SetReferenceSet(planes);
}

}  // namespace Ship
}  // namespace Vemo
