// Shell templates: flat boards whose lower edge follows a curved plate along
// a template plane and whose tops line up at a common height, so that the
// plate is checked in the shop by laying the boards across it. One board
// (a sheet, or a solid of the template thickness) and one section curve are
// made per template plane.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "ship/no/ind/Ship_ShellTemplate_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_output_curves.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_common.h"
#include "ship/no/ind/core/ship_utils_config.h"
#include "ship/no/ind/core/ship_utils_feature_tree.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_reference_sets.h"
#include "vemo/abort.h"
#include "vemo/body_topology.h"
#include "vemo/body_tracking.h"
#include "vemo/curve_edges.h"
#include "vemo/curve_eval.h"
#include "vemo/curve_join.h"
#include "vemo/curve_length.h"
#include "vemo/debug.h"
#include "vemo/display_state.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/face_label.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/kernel_attrib.h"
#include "vemo/kernel_ops.h"
#include "vemo/known_errors.h"
#include "vemo/modeling.h"
#include "vemo/modeling_measure.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/om_check.h"
#include "vemo/om_set.h"
#include "vemo/om_undo.h"
#include "vemo/parent_select.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/sheet_from_faces.h"
#include "vemo/sheet_utils.h"
#include "vemo/sm.h"
#include "vemo/surface_line.h"
#include "vemo/trim_curve.h"

namespace Vemo {
namespace Ship {

namespace {

// Rebuilds the boards and section curves of a shell template feature. CreateBody works under an
// undo mark: the selected faces become a temporary sheet, the sheet and the chosen planes give a
// frame, the frame gives a list of locations, and each location is cut, joined, trimmed and closed
// into a board. The finished bodies and curves are handed to the feature only when the whole pass
// succeeds, otherwise the mark is undone. ImplementPostUpdate then names and displays the bodies
// by the sequence number stored on them. Lengths are in part units except where they are
// multiplied by the kernel scale.
const char kTplSource[] = "src/ship/no/ind/Ship_ShellTemplate";
const char kTplName[] = "Shell Template";
const char kTplSequenceAttribute[] = "ORVO_SHIP/DF_NAME_QG_TEMP";
const char kTplNotAllBodies[] = "Not all template information created bodies.";
// Serves twice: as the update's error code when there is no location, and as the code of the
// warning that some boards were not made.
const int kTplNoLocation = MODL_ERR_KERNEL_QUERY;  // 671385

void tplCopy(const double from[3], double to[3]) { std::copy(from, from + 3, to); }
void tplCopy(const Math::Vector3& from, double to[3]) { to[0] = from.x, to[1] = from.y, to[2] = from.z; }
// Unit length, or the zero vector when too short to have a direction: an
// axis left undefined so.
void tplUnitOrZero(double v[3], double tolerance) {
    if (!Kernel::Unitise(v, tolerance)) v[0] = v[1] = v[2] = 0.0;
}

// Parallel within the sine of the angle tolerance.
bool tplParallel(const double a[3], const double b[3], double sinA) {
    // The cross product's length over both lengths is the sine of the angle, so opposite vectors
    // count as parallel too. With a tolerance of 0.5 degrees (0.0087), vectors 0.3 degrees apart
    // (0.0052) are parallel. A vector without length is parallel to nothing.
    const double la = Kernel::Length(a), lb = Kernel::Length(b);
    if (!(la > 0) || !(lb > 0)) return false;
    double c[3];
    Kernel::Cross(a, b, c);
    return Kernel::Length(c) / (la * lb) <= sinA;
}

// A missing expression reads as zero, which the callers take as no offset, no step or no
// thickness.
double tplValue(const EXP_expression* e) { return e ? EXP_ask_value_of_exp(e) : 0.0; }
bool tplLive(tag_t tag) { return tag && OM::TAG_ask_pointer_of_tag(tag); }
// Tests a kernel entity, whereas tplLive tests an object of the part; the two kinds of tag are not
// interchangeable here.
bool tplAliveEntity(tag_t tag) {
    logical alive = false;
    return tag && QG_ENTITY_is(tag, &alive) == 0 && alive;
}

double tplKernelScale() {
    PART_part* part = CONTEXT_ask_work_part();
    // Part lengths times this factor are kernel lengths, and dividing by it goes back. Without a
    // work part the factor is 0.001.
    return part ? PART_ask_kernel_scale(part) : 0.001;
}

struct TplDisplay {
    int layer = 1, colour = 0, font = 1, width = 0;
};
// Read once for the rest of the run.
const TplDisplay& tplBodyDisplay() {
    // A change of these defaults during the session has no effect on later updates, unlike the
    // curve defaults below, which are read on each call.
    static const TplDisplay d{CustomerDefaultInt("PMAN_Ship_Shell_Template_Body_Layer", 1),
                              CustomerDefaultInt("PMAN_Ship_Shell_Template_Body_Color", 0),
                              CustomerDefaultInt("PMAN_Ship_Shell_Template_Body_Font", 1),
                              CustomerDefaultInt("PMAN_Ship_Shell_Template_Body_Width", 0)};
    return d;
}
TplDisplay tplCurveDisplay() {
    return TplDisplay{CustomerDefaultInt("PMAN_Ship_Shell_Template_Curve_Layer", 1),
                      CustomerDefaultInt("PMAN_Ship_Shell_Template_Curve_Color", 0),
                      CustomerDefaultInt("PMAN_Ship_Shell_Template_Curve_Font", 1),
                      CustomerDefaultInt("PMAN_Ship_Shell_Template_Curve_Width", 0)};
}
const std::string& tplReferenceSetName() {
    static const std::string name = CustomerDefaultText("PMAN_Ship_Shell_Template_Reference_Set_Name");
    return name;
}

// The kernel attribute that carries a template's place in the list.
tag_t tplSequenceDefinition() {
    // The definition is looked up by name first, so that boards of later templates and updates
    // carry the same one and it is created only when the lookup finds none.
    tag_t def = NULL_TAG;
    QG_ATTDEF_find(kTplSequenceAttribute, &def);
    if (def) return def;
    static const int owners[] = {QG_CLASS_body};
    static const int fields[] = {QG_ATTRIB_field_integer};
    static const char* const names[] = {"sequence"};
    QG_ATTDEF_sf_t sf = {kTplSequenceAttribute, QG_ATTDEF_class_06, 1, owners, 1, fields, names};
    QG_ATTDEF_create(&sf, &def);
    return def;
}

// Gives 0 for a body that is not alive or carries no number, and ImplementPostUpdate then names it
// 000.
int tplSequenceOf(tag_t kernelBody) {
    tag_t def = NULL_TAG;
    QG_ATTDEF_find(kTplSequenceAttribute, &def);
    tag_t attrib = NULL_TAG;
    if (!def || !tplAliveEntity(kernelBody)) return 0;
    QG_ENTITY_ask_first_attrib(kernelBody, def, &attrib);
    if (!attrib) return 0;
    int n = 0;
    int* values = nullptr;
    QG_ATTRIB_ask_ints(attrib, 0, &n, &values);
    const int value = n > 0 ? values[0] : 0;
    SM_free(values);
    return value;
}

void tplDeleteCurves(std::vector<tag_t>& curves) {
    // Tags that no longer lead to an object are passed over, and the list is emptied afterwards,
    // so calling this again on the same list does nothing. The clean-up in CreateTemplateBodies
    // counts on that.
    for (tag_t c : curves)
        if (OM::Object* o = c ? OM::TAG_ask_pointer_of_tag(c) : nullptr) OM::OM_delete_object(o);
    curves.clear();
}
void tplDeleteCurve(tag_t curve) {
    // The caller's tag is left as it was, so a caller that goes on using the variable has to reset
    // it.
    std::vector<tag_t> one{curve};
    tplDeleteCurves(one);
}

// The curve's start point and the tangent there.
bool tplCurveStart(tag_t curve, bool atEnd, double point[3], double tangent[3]) {
    EVC_p_t evaluator = nullptr;
    if (EVC_initialize(curve, &evaluator) != 0) return false;
    double limits[2] = {0, 0};
    EVC_ask_curve_limits(evaluator, limits);
    double d[3] = {0, 0, 0};
    // The tangent follows the direction of the parameter at either end, so at the end of the curve
    // it points out of the curve. The evaluator is freed before the result is looked at, so a
    // failed evaluation releases it too.
    const int code = EVC_evaluate(evaluator, 1, limits[atEnd ? 1 : 0], point, d);
    EVC_free(evaluator);
    if (tangent) tangent[0] = d[0], tangent[1] = d[1], tangent[2] = d[2];
    return code == 0;
}

// Turns the curve so that it starts running along the direction.
void tplOrientCurveAlongDirection(tag_t curve, const Math::Vector3& direction) {
    double p[3], t[3];
    if (!tplCurveStart(curve, false, p, t)) return;
    // Only the tangent at the start decides. A curve that starts square to the direction gives
    // zero and keeps its sense.
    if (t[0] * direction.x + t[1] * direction.y + t[2] * direction.z < 0) CURVE_reverse_direction(curve);
}

}  // namespace

// --- identity ----------------------------------------------------------------------

void ShellTemplate::ShellTemplate_ClassConstructor(OM::ClassConstructorCallReason) {
    static bool done = false;
    if (done) return;
    // Set before the check level is tested, so a first call at level 0 uses up the only chance to
    // register the tokens.
    done = true;
    if (RDEBUG_ask_check_level() < 1) return;
    RDEBUG_register_token("performance_Ship_SHELL_TEMPLATE");
    RDEBUG_register_token("performance_Ship_SHELL_TEMPLATE_ApplyFeature");
}

void ShellTemplate::InitCreate() {
    // The object is logged before its first change, unless its flags say that it is not logged.
    if (!(GetOmFlags() & OM::OM_FLAG_NOT_LOGGED)) OM::OM__log(this);
    SetAlgorithmVersion(0);
}

char* ShellTemplate::ask_journal_class_name() const { return SM_string_copy("Features.ShipDesign.ShellTemplate"); }
char* ShellTemplate::ask_name_prefix() const { return SM_string_copy(kTplName); }

UString ShellTemplate::GetName() {
    std::string name = kTplName;
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char can hold.
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

// The result has one entry for each slot of the list, empty slots included, so callers test each
// pointer.
std::vector<ShellTemplatePlane*> ShellTemplate::GetPlaneAutomaticArray() const {
    std::vector<ShellTemplatePlane*> out;
    for (int i = 0; i < GetPlaneAutomaticLength(); ++i) out.push_back(GetPlaneAutomatic(i));
    return out;
}

double ShellTemplate::ThicknessValue() const { return tplValue(m_thickness); }

// Clears the inputs and the list of output curves but not the template planes, which DeletePlanes
// takes out of the list and deletes.
void ShellTemplate::Empty() {
    SetSurface(nullptr);
    SetCoordinateSystem(NULL_TAG);
    SetSpecifyXPlane(NULL_TAG);
    SetSpecifyYPlane(NULL_TAG);
    SetXOffset(nullptr);
    SetYOffset(nullptr);
    SetStartXTemplateOffset(nullptr);
    SetEndXTemplateOffset(nullptr);
    SetStartYTemplateOffset(nullptr);
    SetEndYTemplateOffset(nullptr);
    SetThickness(nullptr);
    SetOutputCurves({});
}

// --- the update --------------------------------------------------------------------

int ShellTemplate::CreateBody(const FEATURE_RECORD* constRecord, int, int* body) {
    if (body) *body = 0;
    if (!constRecord || FREC_is_suppressed(constRecord)) return 0;
    FEATURE_RECORD* record = const_cast<FEATURE_RECORD*>(constRecord);
    SM_mark_t memory = SM_set_mark();
    const int mark = UNDO_ZAN_set_mark(UNDO_ZAN_INVISIBLE, nullptr);
    if (mark <= 0) {
        ERROR_lprintf("Failed to set mark = code %d\n", mark);
        SM_free_to_mark(memory);
        // A mark of 0 is turned into an error code, since returning it unchanged would report
        // success.
        return mark ? mark : ERROR_INTERNAL;
    }
    // The user may break off while templates are made.
    const int lockLevel = ABORT_ask_lock_level();
    // The level is put back after the build, whether it succeeded or ended in one of the errors
    // handled here.
    if (lockLevel) ABORT_reset_lock_level(0);
    // Cleared before the build, so a feature made without bodies ends with none. SetToolBodies
    // finds the earlier body objects through the tracking data instead.
    FREC_set_tool_bodies(record, 0, nullptr);
    int code = 0;
    std::vector<ShipShellTemplateOutput_s> locations;
    std::vector<tag_t> curves;
    if (!m_createWithNoBodies) {
        try {
            code = CreateBodies(record, locations, curves);
            // Catches an abort requested after the last check inside the build, before anything is
            // handed to the feature.
            if (!code) code = ABORT_is_requested() ? ERROR_USER_ABORTED : 0;
            if (!code) {
                // The list is empty when there are no faces to make a sheet from, or when no given
                // plane fits the frame. A location whose board failed still counts here; that case
                // ends in a warning, not an error.
                if (locations.empty()) {
                    tplDeleteCurves(curves);
                    code = kTplNoLocation;
                } else {
                    SetToolBodies(record, locations);
                    ReplaceOutputCurves(curves);
                }
            }
        } catch (std::exception& caught) {
            Error::Exception e = Error::Severe::Convert(caught);
            // An exception without a code must still make the update fail, so it becomes an
            // internal error.
            code = e.askCode() ? e.askCode() : ERROR_INTERNAL;
            e.Acknowledge();
            // Neither the curves nor the bodies belong to the feature yet at this point, so they
            // are deleted here.
            tplDeleteCurves(curves);
            DeleteBodies(locations);
        }
    }
    // The undo has to come before the mark is deleted, as it needs the mark to go back to.
    if (code) UNDO_ZAN_undo_to_mark(mark, nullptr);
    UNDO_ZAN_delete_mark(mark, nullptr);
    SM_free_to_mark(memory);
    if (lockLevel) ABORT_reset_lock_level(lockLevel);
    return code;
}

int ShellTemplate::ApplyFeature(const FEATURE_RECORD* record, int, int, int, OM::Set*) {
    if (record && !FREC_is_suppressed(record)) {
        // The boards stay tool bodies of the record: nothing is applied to a
        // target body.
    }
    return 0;
}

int ShellTemplate::CreateBodies(const FEATURE_RECORD* record, std::vector<ShipShellTemplateOutput_s>& locations,
                                std::vector<tag_t>& curves) {
    // The sheet serves this build only and is deleted on both ways out. Failures leave as
    // exceptions, so the return value is 0 whenever the function returns. Without a sheet both
    // lists stay empty, which CreateBody reports.
    tag_t sheet = CreateSurfaceBody();
    try {
        if (sheet) {
            const TemplateFrame frame = GetCoordinateSystemInformation(sheet);
            GetLocationInformation(frame, locations);
            CreateTemplateBodies(record, sheet, frame, locations, curves);
        }
    } catch (...) {
        if (tplAliveEntity(sheet)) QG_ENTITY_delete(1, &sheet);
        throw;
    }
    if (tplAliveEntity(sheet)) QG_ENTITY_delete(1, &sheet);
    return 0;
}

tag_t ShellTemplate::CreateSurfaceBody() const {
    if (!m_surface) return NULL_TAG;
    const tag_t collector = OM_ask_object_tag(m_surface);
    // A stored face reference whose face's part is not loaded names no face
    // now, and the collector's faces leave it out: the plate would be made of
    // the faces that are left.
    for (tag_t member : SC_ask_stored_members(collector)) {
        const OM::Object* o = OM::TAG_ask_pointer_of_tag(member);
        if (o && o->GetClassId() == FACE_REFERENCEClassId && !DATUM_is_a_datum_fref(member, nullptr) &&
            MOD_UI_disp_entity_of_ref(member) == NULL_TAG) {
            DoErrorRaiseWithDiagnostic(MODL_ERR_PARENT_NOT_LOADED);
            return NULL_TAG;
        }
    }
    const std::vector<tag_t> references = SC_ask_face_references(collector);
    if (references.empty()) return NULL_TAG;
    ErrorRaiseIfAbort();
    // The tolerance is converted to kernel units and kept at 1e-7 or more. At a scale of 0.001, a
    // part tolerance of 0.01 gives 1e-5, while 0.00005 would give 5e-8 and is raised to 1e-7.
    const double tolerance = std::max(GetDistanceTolerance() * tplKernelScale(), 1e-7);
    try {
        return MODL_create_sheet_from_face_refs(static_cast<int>(references.size()), references.data(), tolerance);
    } catch (Error::Exception& e) {
        // A selected face whose part is not loaded has no kernel face.
        if (e.askCode() != MODL_ERR_FACE_NOT_LOADED) throw;
        e.Acknowledge();
    }
    DoErrorRaiseWithDiagnostic(MODL_ERR_PARENT_NOT_LOADED);
    return NULL_TAG;
}

void ShellTemplate::GetSurfaceNormal(double normal[3]) const {
    // The +Z default stands unless each later step succeeds. The first face alone speaks for the
    // whole plate, so the order of the faces can decide to which side the boards rise.
    normal[0] = normal[1] = 0, normal[2] = 1;
    if (!m_surface) return;
    const std::vector<tag_t> faces = SC_ask_faces(OM_ask_object_tag(m_surface));
    if (faces.empty()) return;
    tag_t kernel = NULL_TAG;
    double point[3], n[3];
    if (TOPOL_find_kernel_entity(faces.front(), &kernel) == 0 && kernel && MODL_ask_face_point_and_normal(kernel, point, n))
        normal[0] = n[0], normal[1] = n[1], normal[2] = n[2];
}

std::vector<Math::Vector3> ShellTemplate::GetUserLocationNormals() const {
    std::vector<Math::Vector3> out;
    for (ShellTemplatePlane* p : GetPlaneAutomaticArray()) {
        // Empty slots are skipped, so an index in the result need not be the index in the plane
        // list. GetUserLocationPositions skips the same slots and its entries match these.
        if (!p) continue;
        Math::Vector3 n;
        p->GetPlaneNormal(n);
        out.push_back(n);
        ErrorRaiseIfAbort();
    }
    return out;
}

std::vector<Math::Point3> ShellTemplate::GetUserLocationPositions() const {
    std::vector<Math::Point3> out;
    for (ShellTemplatePlane* p : GetPlaneAutomaticArray()) {
        if (!p) continue;
        Math::Point3 o;
        p->GetPlaneOrigin(o);
        out.push_back(o);
    }
    return out;
}

ShellTemplate::TemplateFrame ShellTemplate::GetCoordinateSystemInformation(tag_t sheet) const {
    TemplateFrame frame;
    if (!tplAliveEntity(sheet)) return frame;
    const double tol = GetDistanceTolerance();
    const double sinA = std::sin(GetAngleTolerance() * M_PI / 180.0);
    const double s = tplKernelScale();
    // Compares squared lengths, which spares the root: an axis counts as defined once it is longer
    // than the distance tolerance.
    auto defined = [tol](const double v[3]) { return Kernel::Dot(v, v) > tol * tol; };
    double N[3];
    GetSurfaceNormal(N);
    // The axes and origin of the frame in the order they are found; an axis
    // still zero is not yet defined.
    double* const X = frame.csys.matrix;
    // The three pointers address consecutive rows of the frame's own matrix, so each write below
    // changes the frame that is returned.
    double* const Y = frame.csys.matrix + 3;
    double* const Z = frame.csys.matrix + 6;
    double* const origin = frame.csys.origin;
    std::fill(frame.csys.matrix, frame.csys.matrix + 9, 0.0);
    std::fill(origin, origin + 3, 0.0);
    const auto unset = [](double v[3]) { std::fill(v, v + 3, 0.0); };
    const auto orthogonalise = [&] {
        // Parallel axes span no plane. Both Y and Z are cleared, so that the caller can try
        // another normal or fall back to the surface normal.
        if (tplParallel(X, Y, sinA)) {
            unset(Y);
            unset(Z);
            return;
        }
        // The two products take from Y its part along X. For X = (1, 0, 0) and Y = (0.6, 0.8, 0)
        // the first gives (0, 0, 0.8), the second (0, 0.8, 0), and the unit vector is (0, 1, 0). X
        // keeps its direction and Y gives way.
        Kernel::Cross(X, Y, Y);
        Kernel::Cross(Y, X, Y);
        tplUnitOrZero(Y, 1e-10);
        Kernel::Cross(X, Y, Z);
    };
    if (m_type == Manual) {
        // A given orientation supplies all three axes and the origin, so the steps that complete
        // missing axes do not apply to it.
        double o[3], m[9];
        if (!m_coordinateSystem || !CSYS_ask(m_coordinateSystem, o, m))
            ERROR_raise(kTplSource, __LINE__, MODL_ERR_NO_ORIENTATION, "Orientation is not defined.");
        tplCopy(o, origin);
        std::copy(m, m + 9, frame.csys.matrix);
    } else if (m_planeMethod == Existing) {
        const std::vector<Math::Vector3> normals = GetUserLocationNormals();
        // The first plane fixes X. The others are searched for one that can fix Y.
        if (!normals.empty()) tplCopy(normals.front(), X);
        for (std::size_t i = 1; i < normals.size(); ++i) {
            double p[3];
            tplCopy(normals[i], p);
            // Normals within 45 degrees of X belong to the same family of planes. An opposite
            // normal has the product -1 and passes this test, but it is parallel to X, so Y is
            // cleared again and the search goes on.
            if (Kernel::Dot(X, p) >= std::cos(M_PI / 4)) continue;
            tplCopy(p, Y);
            orthogonalise();
            if (defined(Y)) break;
        }
    } else {
        PLN3_s plane;
        // The two planes are used in their own right: with both given, Y is squared to X; with one
        // given, the other axis is made from the surface normal below.
        const bool xGiven = m_xPlaneUserDefined && m_specifyXPlane && ES_ask_plane_data(m_specifyXPlane, &plane);
        if (xGiven) tplCopy(plane.normal, X);
        if (m_yPlaneUserDefined && m_specifyYPlane && ES_ask_plane_data(m_specifyYPlane, &plane)) {
            tplCopy(plane.normal, Y);
            if (xGiven) orthogonalise();
        }
    }
    // Z is still zero when only one axis, or none, was found. With one axis, the surface normal N
    // supplies the plane of the other two.
    if (!defined(Z)) {
        if (defined(X) && !defined(Y)) {
            // An axis along the surface normal leaves no direction for the second one. It is
            // dropped, and the sheet's box decides the whole frame.
            if (tplParallel(X, N, sinA)) {
                unset(X);
            } else {
                // For N = (0, 0, 1) and X = (1, 0, 0) this gives Y = (0, 1, 0) and Z = (0, 0, 1),
                // so a plane square to the plate gets a Z along the plate's normal.
                Kernel::Cross(N, X, Y);
                tplUnitOrZero(Y, 1e-10);
                Kernel::Cross(X, Y, Z);
            }
        } else if (defined(Y) && !defined(X)) {
            if (tplParallel(Y, N, sinA)) {
                unset(Y);
            } else {
                Kernel::Cross(Y, N, X);
                tplUnitOrZero(X, 1e-10);
                Kernel::Cross(X, Y, Z);
            }
        }
    }
    if (!defined(Z)) {
        // The plate's own tight box gives the frame.
        QG_NABOX_t box{};
        QG_TOPOL_find_nabox_o_t options{1, false, {}};
        QG_TOPOL_find_nabox(1, &sheet, nullptr, &options, &box);
        tplCopy(box.basis_set.axis, Z);
        tplCopy(box.basis_set.ref_direction, X);
        Kernel::Cross(Z, X, Y);
        tplUnitOrZero(Y, 1e-10);
        // The box comes in kernel units and the frame is kept in part units, hence the division by
        // the scale.
        Kernel::Scale(box.basis_set.location, 1 / s, origin);
    }
    // Z has to point to the side of the surface normal, because the template tops are placed along
    // +Z. Y turns with it so that the axes stay right-handed, and X keeps its direction. This
    // applies to a given orientation too.
    if (Kernel::Dot(Z, N) < 0) {
        Kernel::Scale(Z, -1, Z);
        Kernel::Scale(Y, -1, Y);
    }
    // The box of the sheet in this frame: its corners and the top of the
    // templates above it.
    QG_TOPOL_find_nabox_o_t options{1, true, {}};
    // The second box is measured along the frame's own axes, unlike the one above, which finds its
    // axes itself. The origin is still zero here when only planes gave the axes, which does no
    // harm, as the corners are formed from the box's own location and extents.
    Kernel::Scale(origin, s, options.basis_set.location);
    tplCopy(Z, options.basis_set.axis);
    tplCopy(X, options.basis_set.ref_direction);
    QG_NABOX_t box{};
    QG_TOPOL_find_nabox(1, &sheet, nullptr, &options, &box);
    const double* L = box.basis_set.location;
    const double* A = box.basis_set.axis;
    const double* R = box.basis_set.ref_direction;
    double B[3];
    Kernel::Cross(A, R, B);
    tplUnitOrZero(B, 1e-10);
    // A corner of the box from its extents along R, B and A.
    const auto corner = [&](const double e[3], double out[3]) {
        Kernel::Scale(A, e[2], out);
        Kernel::AddScaled(out, B, e[1], out);
        Kernel::AddScaled(out, R, e[0], out);
        Kernel::Add(L, out, out);
        // Back to part units, in which the corners are compared with the template planes.
        Kernel::Scale(out, 1 / s, out);
    };
    double* const P0 = frame.lower;
    double* const P1 = frame.upper;
    corner(box.box, P0);
    corner(box.box + 3, P1);
    double M[3], Au[3], up[3], T[3];
    Kernel::Add(P0, P1, M);
    Kernel::Scale(M, 0.5, M);
    tplCopy(A, Au);
    tplUnitOrZero(Au, 1e-10);
    Kernel::Subtract(P1, M, up);
    // The top lies the minimum height above the highest extent of the box. With extents of 0 and
    // 40 along the axis and a minimum height of 100, the middle is at 20, half the height is 20,
    // and the top is at 20 + 20 + 100 = 140.
    Kernel::AddScaled(M, Au, Kernel::Dot(up, Au) + m_minimumTemplateHeight, T);
    if (m_type == Manual) {
        // A given origin below the template top is lifted to it, never lowered.
        double rise[3];
        Kernel::Subtract(T, origin, rise);
        const double lift = Kernel::Dot(rise, Z);
        // An origin 30 below the top moves up by 30 along Z and keeps its place across it; one
        // above the top stays and makes the boards taller.
        if (lift > 1e-10) Kernel::AddScaled(origin, Z, lift, origin);
    } else {
        tplCopy(T, origin);
    }
    return frame;
}

namespace {

void tplAddLocation(tag_t plane, bool centre, double thickness, EXP_expression* start, EXP_expression* end,
                    std::vector<ShipShellTemplateOutput_s>& locations, const double point[3], const double normal[3],
                    const double direction[3]) {
    ShipShellTemplateOutput_s l;
    l.plane = plane;
    double at[3];
    // With the plane as centre line, the section is cut half a thickness back along the normal:
    // for a thickness of 10, at 5 behind the plane.
    if (centre)
        Kernel::AddScaled(point, normal, -thickness / 2, at);
    else
        tplCopy(point, at);
    l.origin = {at[0], at[1], at[2]};
    l.normal = {normal[0], normal[1], normal[2]};
    l.direction = {direction[0], direction[1], direction[2]};
    l.startOffset = start;
    l.endOffset = end;
    locations.push_back(l);
}

}  // namespace

bool ShellTemplate::IsBetweenBoxCorners(const double point[3], const double normal[3], const double lower[3],
                                        const double upper[3], double tolerance) {
    double toLower[3], toUpper[3];
    Kernel::Subtract(lower, point, toLower);
    Kernel::Subtract(upper, point, toUpper);
    const double d0 = Kernel::Dot(normal, toLower), d1 = Kernel::Dot(normal, toUpper);
    // The signed distances to the two corners have opposite signs when the plane passes between
    // them: -30 and 70 give -2100 and count, 20 and 120 do not. The tolerance is held against the
    // product, so a plane at a corner counts as well.
    return std::fabs(d0 * d1) <= tolerance || d0 * d1 < 0;
}

void ShellTemplate::AddSteppedTemplateLocations(const double point[3], const double normal[3], double step, bool centre,
                                                double thickness, const double lower[3], const double upper[3],
                                                double tolerance, const Math::Vector3& direction,
                                                EXP_expression* startOffset, EXP_expression* endOffset,
                                                std::vector<ShipShellTemplateOutput_s>& locations) {
    // A step of zero would keep the loop below at the same point for ever, so no stepped templates
    // are made for it.
    if (std::fabs(step) <= tolerance) return;
    const double sigma = step < 0 ? -1 : 1;
    double dir[3], at[3];
    tplCopy(direction, dir);
    tplCopy(point, at);
    // The first point may lie outside the box. It is then brought in by whole steps, so that the
    // templates keep their spacing from the given plane.
    if (!IsBetweenBoxCorners(at, normal, lower, upper, tolerance)) {
        double toLower[3], toUpper[3];
        Kernel::Subtract(lower, at, toLower);
        Kernel::Subtract(upper, at, toUpper);
        const double d0 = Kernel::Dot(normal, toLower), d1 = Kernel::Dot(normal, toUpper);
        // Only a box that lies wholly ahead is reached by stepping on.
        if (!(sigma * d0 > tolerance && sigma * d1 > tolerance)) return;
        // With the corners 25 and 125 ahead and a step of 10, k is ceil(2.5) = 3 and the first
        // template lies at 30.
        const double k = std::ceil(std::min(std::fabs(d0), std::fabs(d1)) / std::fabs(step));
        Kernel::AddScaled(at, normal, sigma * k * std::fabs(step), at);
        // A step longer than the box can pass over it: corners at 12 and 18 with a step of 10 lead
        // to 20, and no template is made.
        if (!IsBetweenBoxCorners(at, normal, lower, upper, tolerance)) return;
        tplAddLocation(NULL_TAG, centre, thickness, startOffset, endOffset, locations, at, normal, dir);
    }
    // Moves on before it adds, since the start point is either added by the caller or was added
    // just above. The first point beyond the box ends the run.
    for (;;) {
        Kernel::AddScaled(at, normal, step, at);
        if (!IsBetweenBoxCorners(at, normal, lower, upper, tolerance)) break;
        tplAddLocation(NULL_TAG, centre, thickness, startOffset, endOffset, locations, at, normal, dir);
    }
}

void ShellTemplate::GetLocationInformation(const TemplateFrame& frame,
                                           std::vector<ShipShellTemplateOutput_s>& locations) const {
    const double* X = frame.csys.matrix;
    const double* Y = frame.csys.matrix + 3;
    const double cosA = std::cos(GetAngleTolerance() * M_PI / 180.0);
    const double tol = GetDistanceTolerance();
    const double t = ThicknessValue();
    // Centring needs a thickness above the tolerance; for a sheet there is nothing to halve.
    const bool c = m_planeCenterline && std::fabs(t) > tol;
    if (m_planeMethod == Existing) {
        for (ShellTemplatePlane* plane : GetPlaneAutomaticArray()) {
            if (!plane) continue;
            PLN3_s data;
            const tag_t tag = plane->GetPlaneData(&data);
            const double* n = data.normal;
            const double* p = data.point;
            // A plane square to X gets the X offsets and a curve that runs along Y, and the other
            // way round. The sign of the normal does not matter. A plane that fits neither axis
            // within the angle tolerance gives no location.
            if (std::fabs(Kernel::Dot(n, X)) > cosA)
                tplAddLocation(tag, c, t, m_startXTemplateOffset, m_endXTemplateOffset, locations, p, n, Y);
            else if (std::fabs(Kernel::Dot(n, Y)) > cosA)
                tplAddLocation(tag, c, t, m_startYTemplateOffset, m_endYTemplateOffset, locations, p, n, X);
        }
        return;
    }
    const double* origin = frame.csys.origin;
    struct Axis {
        bool userDefined;
        tag_t plane;
        const double *axis, *direction;
        EXP_expression *start, *end, *step;
    };
    // The order here sets the sequence numbers: the X family first, then the Y family, and within
    // each the base plane, the steps forwards and the steps backwards.
    const Axis axes[] = {
        {m_xPlaneUserDefined, m_specifyXPlane, X, Y, m_startXTemplateOffset, m_endXTemplateOffset, m_xOffset},
        {m_yPlaneUserDefined, m_specifyYPlane, Y, X, m_startYTemplateOffset, m_endYTemplateOffset, m_yOffset},
    };
    for (const Axis& a : axes) {
        const double *p = origin, *n = a.axis;
        tag_t tag = NULL_TAG;
        PLN3_s data;
        // The plane is used only while its normal still agrees with the frame's axis. Y may have
        // been squared to X, and then the templates start at the frame's origin along the axis
        // instead.
        if (a.userDefined && a.plane && ES_ask_plane_data(a.plane, &data) &&
            std::fabs(Kernel::Dot(data.normal, a.axis)) > cosA) {
            p = data.point, n = data.normal, tag = a.plane;
        }
        // The base location is added without a test against the box; only the stepped ones are
        // tested. A box reaching 600 to each side of the base with a step of 500 gives three
        // locations, at 0, 500 and -500.
        tplAddLocation(tag, c, t, a.start, a.end, locations, p, n, a.direction);
        const double step = tplValue(a.step);
        const Math::Vector3 direction{a.direction[0], a.direction[1], a.direction[2]};
        AddSteppedTemplateLocations(p, n, step, c, t, frame.lower, frame.upper, tol, direction, a.start, a.end,
                                    locations);
        AddSteppedTemplateLocations(p, n, -step, c, t, frame.lower, frame.upper, tol, direction, a.start, a.end,
                                    locations);
    }
}

namespace {

// The section of the sheet copy in the location's plane: the curves of the
// imprinted edges.
std::vector<tag_t> tplIntersectTemplatePlane(tag_t copy, const ShipShellTemplateOutput_s& l, double tol, double s) {
    QG_AXIS2_sf_t basis{};
    double* const n = basis.axis;
    double* const ref = basis.ref_direction;
    tplCopy(l.normal, n);
    tplUnitOrZero(n, 1e-12);
    std::fill(ref, ref + 3, 0.0);
    // The helper axis must not be nearly parallel to the normal, so Y replaces X once the normal's
    // X part reaches 0.9. The two products then lay it into the plane.
    ref[std::fabs(n[0]) < 0.9 ? 0 : 1] = 1.0;
    Kernel::Cross(n, ref, ref);
    Kernel::Cross(ref, n, ref);
    tplUnitOrZero(ref, 1e-12);
    const double origin[3] = {l.origin.x, l.origin.y, l.origin.z};
    Kernel::Scale(origin, s, basis.location);
    tag_t plane = NULL_TAG;
    QG_PLANE_create(&basis, &plane);
    int count = 0;
    tag_t* edges = nullptr;
    std::vector<tag_t> curves;
    try {
        // The imprint adds edges to the body it is given, which is why each template works on its
        // own copy of the sheet. The plane is deleted whether or not the imprint succeeds.
        QG_BODY_imprint_plane(copy, plane, tol * s, &count, &edges, nullptr);
    } catch (...) {
        QG_ENTITY_delete(1, &plane);
        throw;
    }
    QG_ENTITY_delete(1, &plane);
    for (int i = 0; i < count; ++i) {
        if (!tplAliveEntity(edges[i])) continue;
        tag_t kernelCurve = NULL_TAG, copy = NULL_TAG;
        QG_INTERVAL_t interval{};
        if (QG_EDGE_ask_curve(edges[i], &kernelCurve) != 0 || !kernelCurve) continue;
        if (QG_EDGE_find_interval(edges[i], &interval) != 0) continue;
        // The edge's own curve goes when the caller deletes the sheet copy, so the new curve is
        // built on a copy of it, limited to the edge's interval.
        QG_ENTITY_copy(kernelCurve, &copy);
        curves.push_back(CURVE_create_from_kernel(copy, interval.value));
    }
    SM_free(edges);
    return curves;
}

// One curve of the pieces: joined (a join that fails at a tight tolerance is
// tried again at up to six times it); the pieces are deleted.
tag_t tplJoinTemplateCurves(std::vector<tag_t>& pieces, double tol, double s) {
    if (pieces.empty()) return NULL_TAG;
    if (pieces.size() == 1) {
        const tag_t one = pieces.front();
        // Emptying the list hands the single piece to the caller; left in it, the caller's
        // clean-up would delete the curve that is returned.
        pieces.clear();
        return one;
    }
    tag_t joined = NULL_TAG;
    int code = CURVE_combine_curves(static_cast<int>(pieces.size()), pieces.data(), CURVE_COMBINE_JOIN, tol, &joined);
    // The retry is for tolerances below 0.001 kernel units, which is 1 part unit at a scale of
    // 0.001. A tolerance of 0.01 is tried again at 0.02, 0.03 and so on up to 0.06, until a join
    // succeeds.
    if (code && tol < 0.001 / s) {
        for (int factor = 2; factor <= 6 && code; ++factor)
            code = CURVE_combine_curves(static_cast<int>(pieces.size()), pieces.data(), CURVE_COMBINE_JOIN, tol * factor,
                                        &joined);
    }
    tplDeleteCurves(pieces);
    // A failed join gives no curve, and CreateTemplateBodies then leaves this template out with a
    // warning.
    return code ? NULL_TAG : joined;
}

// The curve oriented along the location and lengthened or shortened by its
// offsets; the curve given is deleted when another replaces it.
tag_t tplTrimTemplateCurve(tag_t curve, const ShipShellTemplateOutput_s& l, double tol) {
    // Has to come before the trim: the start offset belongs to the end where the location's
    // direction begins, and a reversed curve would swap the two offsets.
    tplOrientCurveAlongDirection(curve, l.direction);
    const double start = tplValue(l.startOffset), end = tplValue(l.endOffset);
    if (std::fabs(start) <= tol && std::fabs(end) <= tol) return curve;
    std::vector<tag_t> trimmed;
    const int code = CURVELENGTH_trim_chain({curve}, {false}, false, start, end, CURVELENGTH_DISTANCE_LENGTH,
                                            CURVELENGTH_EXTENSION_NATURAL, CURVELENGTH_OUTPUT_PIECES, &trimmed);
    if (code || trimmed.empty()) {
        tplDeleteCurves(trimmed);
        return curve;  // nothing made: the untrimmed curve stands
    }
    tag_t result = trimmed.front();
    if (trimmed.size() > 1) {
        tag_t joined = NULL_TAG;
        // If the trimmed pieces cannot be joined, they are deleted and the untrimmed curve is
        // returned, so the board is still made, without its offsets.
        if (CURVE_combine_curves(static_cast<int>(trimmed.size()), trimmed.data(), CURVE_COMBINE_JOIN_FIRST_DIRECTION,
                                 tol, &joined) != 0 || !joined) {
            tplDeleteCurves(trimmed);
            return curve;
        }
        tplDeleteCurves(trimmed);
        result = joined;
    }
    // The given curve is deleted only here, once its replacement exists. The new curve is oriented
    // again, since the trim or the join may have changed its sense.
    tplDeleteCurve(curve);
    tplOrientCurveAlongDirection(result, l.direction);
    return result;
}

// The board of one template: the curve closed by three lines up to and
// along the line of the template tops.
tag_t tplCreateTemplateBody(const FEATURE_RECORD* record, double thickness, const Math::Vector3& normal, double tol,
                            tag_t curve, const double baseOrigin[3], const double baseNormal[3]) {
    double e0[3], e1[3], t[3];
    if (!tplCurveStart(curve, false, e0, t) || !tplCurveStart(curve, true, e1, t)) return NULL_TAG;
    const auto project = [&](const double p[3], double out[3]) {
        double rise[3];
        Kernel::Subtract(p, baseOrigin, rise);
        // Takes away the distance from the base plane along its unit normal. With the base plane
        // at a height of 140, an end at height 12 moves up by 128 and lands in the plane of the
        // tops.
        Kernel::AddScaled(p, baseNormal, -Kernel::Dot(rise, baseNormal), out);
    };
    double p0[3], p1[3];
    project(e0, p0);
    project(e1, p1);
    std::vector<tag_t> lines;
    tag_t body = NULL_TAG;
    try {
        // The lines run from the curve's end up, back along the tops and down to its start, so
        // that with the curve in front the four form one closed loop in order.
        lines.push_back(CURVE_create_line(e1, p1));
        lines.push_back(CURVE_create_line(p1, p0));
        lines.push_back(CURVE_create_line(p0, e0));
        const tag_t boundary[4] = {curve, lines[0], lines[1], lines[2]};
        const double n[3] = {normal.x, normal.y, normal.z};
        const int code = ZAZUVO_UTILS_create_template_board(record, 4, boundary, n, thickness, tol, &body);
        if (code) ERROR_raise(kTplSource, __LINE__, code, nullptr);
    } catch (...) {
        tplDeleteCurves(lines);
        throw;
    }
    // Only the three helper lines go. The curve stays, because the caller keeps it as the
    // feature's output.
    tplDeleteCurves(lines);
    return body;
}

}  // namespace

void ShellTemplate::CreateTemplateBodies(const FEATURE_RECORD* record, tag_t sheet, const TemplateFrame& frame,
                                         std::vector<ShipShellTemplateOutput_s>& locations,
                                         std::vector<tag_t>& curves) {
    const double tol = GetDistanceTolerance(), s = tplKernelScale();
    const double t = ThicknessValue();
    const double* baseNormal = frame.csys.matrix + 6;
    bool warned = false;
    for (std::size_t i = 0; i < locations.size(); ++i) {
        ShipShellTemplateOutput_s& l = locations[i];
        // Numbers follow the list of locations, counted from 1. When the second of three boards
        // fails, the others keep 1 and 3.
        const int k = static_cast<int>(i) + 1;
        tag_t copy = NULL_TAG;
        std::vector<tag_t> pieces;
        tag_t curve = NULL_TAG;
        bool made = false;
        try {
            QG_ENTITY_copy(sheet, &copy);
            strip_zan_body(copy);
            pieces = tplIntersectTemplatePlane(copy, l, tol, s);
            curve = tplJoinTemplateCurves(pieces, tol, s);
            if (curve) curve = tplTrimTemplateCurve(curve, l, tol);
            if (curve) {
                const tag_t body = tplCreateTemplateBody(record, t, l.normal, tol, curve, frame.csys.origin, baseNormal);
                if (body) {
                    tag_t attrib = NULL_TAG;
                    // The number travels on the kernel body, where ImplementPostUpdate reads it,
                    // so it does not depend on the order of the body objects.
                    QG_ATTRIB_create_empty(body, tplSequenceDefinition(), &attrib);
                    QG_ATTRIB_set_ints(attrib, 0, 1, &k);
                    l.body = body;
                    curves.push_back(curve);
                    // The curve now belongs to the output list. Without this reset the clean-up
                    // below would delete it.
                    curve = NULL_TAG;
                    made = true;
                }
            }
        } catch (Error::Exception& e) {
            // An abort ends the whole build, so this template's leftovers are deleted before it is
            // passed on. Any other error here costs only this one template and the loop goes on.
            if (e.askCode() == ERROR_USER_ABORTED) {
                tplDeleteCurves(pieces);
                tplDeleteCurve(curve);
                if (tplAliveEntity(copy)) QG_ENTITY_delete(1, &copy);
                throw;
            }
            ERROR_lprintf("Shell template %d: error %d\n", k, e.askCode());
            e.Acknowledge();
        }
        // The flag keeps the warning to one for each update, however many boards are missing.
        if (!made && !warned) {
            AddDiagnosticWarning(kTplNoLocation, kTplNotAllBodies);
            warned = true;
        }
        // Holds curves only when an error came before the join was finished, as the join empties
        // the list itself.
        tplDeleteCurves(pieces);
        if (curve) tplDeleteCurve(curve);
        if (tplAliveEntity(copy)) QG_ENTITY_delete(1, &copy);
        // Checked after the clean-up, so that an abort raised here leaves no copy or loose curve
        // of this template behind.
        ErrorRaiseIfAbort();
    }
}

void ShellTemplate::SetToolBodies(FEATURE_RECORD* record, std::vector<ShipShellTemplateOutput_s>& locations) {
    if (!record) return;
    const tag_t own = OM_ask_object_tag(record);
    std::vector<tag_t> kernel, keys;
    // The two lists stay in step: entry i of the keys belongs to entry i of the kernel bodies.
    // Stepped templates have no plane and share the record's own tag as their key.
    for (const ShipShellTemplateOutput_s& l : locations)
        if (tplAliveEntity(l.body)) {
            kernel.push_back(l.body);
            keys.push_back(l.plane ? l.plane : own);
        }
    // The body object of each plane from the previous build is kept for the
    // same plane; bodies of planes that are gone come last and are dropped.
    // The record's tool bodies were cleared for the build: the body objects
    // of the previous build are those of its tracking data.
    std::vector<tag_t> previous, ordered;
    for (const FREC_body_match_s& m : FREC_ask_body_tracking_data(record))
        if (m.body && std::find(previous.begin(), previous.end(), m.body) == previous.end())
            previous.push_back(m.body);
    for (tag_t key : keys) {
        const tag_t body = FREC_ask_tracked_body(record, key);
        const auto at = std::find(previous.begin(), previous.end(), body);
        // Each earlier body object is handed out once. When several templates ask with the same
        // key and get the same object, the first takes it and the others go on to a new one.
        if (body && at != previous.end() && std::find(ordered.begin(), ordered.end(), body) == ordered.end()) {
            ordered.push_back(body);
            previous.erase(at);
        } else {
            // The empty tag keeps the place, so that the list still matches the kernel bodies
            // entry by entry.
            ordered.push_back(NULL_TAG);
        }
    }
    ordered.insert(ordered.end(), previous.begin(), previous.end());
    const std::vector<tag_t> objects = FREC_set_extra_bodies(record, ordered, kernel);
    FREC_set_tool_bodies(record, static_cast<int>(objects.size()), objects.data());
    // Must come after the earlier bodies were looked up above, since the lookup reads this data.
    // The loop below writes it anew for the next update.
    FREC_clear_body_tracking_data(record);
    for (std::size_t i = 0; i < objects.size() && i < keys.size(); ++i) {
        const FREC_body_recipe_s recipe = FREC_create_body_recipe_of_objects(1, &keys[i]);
        FREC_add_body_tracking_data(record, FREC_recipe_to_match_data(recipe, objects[i]));
    }
}

void ShellTemplate::DeleteBodies(std::vector<ShipShellTemplateOutput_s>& locations) {
    std::vector<tag_t> live;
    for (ShipShellTemplateOutput_s& l : locations) {
        if (tplAliveEntity(l.body)) live.push_back(l.body);
        // The tag is cleared in the same pass, so the locations no longer name a body that is
        // about to be deleted.
        l.body = NULL_TAG;
    }
    if (!live.empty()) QG_ENTITY_delete(static_cast<int>(live.size()), live.data());
}

// --- after the update ----------------------------------------------------------------

void ShellTemplate::ImplementPostUpdate(FEATURE_RECORD* record) {
    if (!record || FREC_is_suppressed(record)) return;
    const std::vector<tag_t> bodies = FREC_ask_tool_bodies(record);
    if (bodies.empty()) return;
    std::vector<tag_t> curves;
    GetOutputCurves(curves);
    PART_part* part = CM_ask_part(record->GetPart());
    const std::string modelName = CustomerDefaultText("Assemblies_ModelReferenceSet");
    // The boards, the curves and the feature itself are taken out of the model reference set, even
    // when no template reference set is configured. The members are read once, and only objects
    // found among them are removed.
    if (const tag_t modelSet = (part && !modelName.empty()) ? OCC_find_ref_set_by_name(part, modelName.c_str()) : NULL_TAG) {
        const std::vector<tag_t> members = REFSET_ask_members(modelSet);
        std::vector<tag_t> leaving(bodies);
        leaving.insert(leaving.end(), curves.begin(), curves.end());
        leaving.push_back(OM_ask_object_tag(record));
        for (tag_t object : leaving)
            if (std::find(members.begin(), members.end(), object) != members.end())
                REFSET_remove_members(modelSet, 1, &object);
    }
    UString source;
    if (part) SHIP_UTILS_GetAttributeValue(OM_ask_object_tag(part), "MK_SOURCE", &source);
    std::string form = "Planar";
    if (char* configured = SHIP_UTILS_get_value_from_file("rarevire_manufacturing_config.dat", "PLANAR_FORM")) {
        // An empty entry in the file leaves the default form in place. The text is copied before
        // its memory is freed.
        if (*configured) form = configured;
        SM_free(configured);
    }
    const TplDisplay& display = tplBodyDisplay();
    std::vector<tag_t> results;
    for (tag_t body : bodies) {
        if (!body || !OBJ_is_alive(body)) continue;
        char name[16];
        // Pads the number to three digits: 7 becomes 007 and 12 becomes 012, while 1000 keeps its
        // four digits.
        std::snprintf(name, sizeof name, "%03d", tplSequenceOf(SOLID_ask_kernel_body(body)));
        SHIP_UTILS_Set_Attr_Value_No_Update(body, "DF_NAME", name);
        SHIP_UTILS_Set_Attr_Value_No_Update(body, "DF_TYPE", "Template");
        SHIP_UTILS_Set_Attr_Value_No_Update(body, "SA_FORM", form.c_str());
        SHIP_UTILS_Set_Attr_Value_No_Update(body, "MK_SOURCE", source.str().c_str());
        // A layer outside 1 to 256 leaves the body on the layer it has; the font below is treated
        // the same way within 1 to 7.
        if (display.layer >= 1 && display.layer <= 256) PART_set_layer(body, display.layer);
        DISPLAY_set_color(body, display.colour);
        if (display.font >= 1 && display.font <= 7) DISPLAY_set_line_font(body, display.font);
        DISPLAY_set_line_width(body, display.width);
        results.push_back(body);
    }
    for (tag_t c : curves)
        if (c && OBJ_is_alive(c)) results.push_back(c);
    const std::string& setName = tplReferenceSetName();
    if (setName.empty()) return;
    // The reference set update has a mark of its own, so that a failure there is undone alone. It
    // is logged and does not fail the feature. Without a mark the update still runs, but then
    // nothing can be undone.
    const int mark = UNDO_ZAN_set_mark(UNDO_ZAN_INVISIBLE, "Update Reference Set");
    if (mark <= 0) ERROR_lprintf("Failed to set mark = code %d\n", mark);
    try {
        const double origin[3] = {0, 0, 0}, identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        SHIP_UpdateReferenceSet(results, setName.c_str(), origin, identity);
    } catch (Error::Exception& e) {
        ERROR_lprintf("Shell template reference set: error %d\n", e.askCode());
        e.Acknowledge();
        if (mark > 0) UNDO_ZAN_undo_to_mark(mark, "Update Reference Set");
    }
    if (mark > 0) UNDO_ZAN_delete_mark(mark, "Update Reference Set");
}

void ShellTemplate::UpdateOutputCurves(const std::vector<tag_t>& oldCurves, const std::vector<tag_t>& newCurves) {
    if (newCurves.empty()) return;
    const TplDisplay defaults = tplCurveDisplay();
    TplDisplay chosen = defaults;
    bool haveOld = false, sameLayer = true, sameColour = true, sameFont = true, sameWidth = true;
    TplDisplay first;
    for (tag_t c : oldCurves) {
        if (!c || !OBJ_is_alive(c)) continue;
        const int layer = PART_ask_layer(c), colour = DISPLAY_ask_color(c), font = DISPLAY_ask_line_font(c),
                  width = DISPLAY_ask_line_width(c);
        if (!haveOld) {
            haveOld = true;
            // The first live curve sets the values the others are compared with, held within the
            // ranges of layer, font and width.
            first = TplDisplay{std::max(1, std::min(256, layer)), colour, std::max(1, std::min(7, font)),
                               std::max(0, std::min(2, width))};
            continue;
        }
        sameLayer = sameLayer && layer == first.layer;
        sameColour = sameColour && colour == first.colour;
        sameFont = sameFont && font == first.font;
        sameWidth = sameWidth && width == first.width;
        if (!sameLayer && !sameColour && !sameFont && !sameWidth) break;
    }
    if (haveOld) {
        // Each property is settled for itself. Old curves that are all on layer 5 but in colours 3
        // and 7 give new curves layer 5 and the default colour. Without old curves the defaults
        // apply throughout.
        chosen.layer = sameLayer ? first.layer : defaults.layer;
        chosen.colour = sameColour ? first.colour : defaults.colour;
        chosen.font = sameFont ? first.font : defaults.font;
        chosen.width = sameWidth ? first.width : defaults.width;
    }
    const std::string markName = CustomerDefaultText("PMAN_Ship_Shell_Template_Marking_Line_Name");
    for (tag_t c : newCurves) {
        if (!c || !OBJ_is_alive(c)) continue;
        if (!markName.empty()) {
            SHIP_UTILS_Set_Attr_Value_No_Update(c, "MK_TYPE", markName.c_str());
            SHIP_UTILS_Set_Attr_Value_No_Update(c, "DF_NAME", "MarkingLine");
            SHIP_UTILS_Set_Attr_Value_No_Update(c, "DF_TYPE", "MainAxisType");
        }
        // A curve taken over from the previous update keeps its display, including changes made by
        // the user; only its attributes are written again.
        if (std::find(oldCurves.begin(), oldCurves.end(), c) != oldCurves.end()) continue;
        if (chosen.layer >= 1 && chosen.layer <= 256) PART_set_layer(c, chosen.layer);
        DISPLAY_set_color(c, chosen.colour);
        if (chosen.font >= 1 && chosen.font <= 7) DISPLAY_set_line_font(c, chosen.font);
        DISPLAY_set_line_width(c, chosen.width);
    }
}

// --- parents, expressions and links ------------------------------------------------

void ShellTemplate::ImplementGetParents(const FEATURE_RECORD*, int, OM::Set* parents) const {
    if (!parents) return;
    std::vector<tag_t> objects;
    if (m_surface) objects.push_back(OM_ask_object_tag(m_surface));
    objects.push_back(m_coordinateSystem);
    for (ShellTemplatePlane* p : GetPlaneAutomaticArray())
        if (p) objects.push_back(p->GetPlaneTag());
    objects.push_back(m_specifyXPlane);
    objects.push_back(m_specifyYPlane);
    // The list may hold empty tags and tags of objects that are gone. Both are dropped here, so
    // the pushes above need no tests.
    for (tag_t t : objects)
        if (tplLive(t) && OBJ_is_alive(t)) SHIP_UTILS_add_object_and_parents_to_set(t, parents);
}

void ShellTemplate::ImplementAskUiParents(const FEATURE_RECORD*, int* count, CMCP_parent_select_c** parents) const {
    if (!count || !parents) return;
    if (m_surface) CMCP_append_parent_select(parents, count, OM_ask_object_tag(m_surface), "Surface");
    if (tplLive(m_coordinateSystem)) CMCP_append_parent_select(parents, count, m_coordinateSystem, "Orientation");
    for (ShellTemplatePlane* p : GetPlaneAutomaticArray())
        if (p && tplLive(p->GetPlaneTag()))
            CMCP_append_parent_select(parents, count, p->GetPlaneTag(), "Intersection Plane");
    if (tplLive(m_specifyXPlane)) CMCP_append_parent_select(parents, count, m_specifyXPlane, "X Direction");
    if (tplLive(m_specifyYPlane)) CMCP_append_parent_select(parents, count, m_specifyYPlane, "Y Direction");
}

void ShellTemplate::ImplementAskExps(const UString*, const UString*, std::vector<EXP_expression*>& exps,
                                     std::vector<UString>& descriptions) const {
    const std::pair<EXP_expression*, const char*> named[] = {
        {m_xOffset, "X Offset"},
        {m_yOffset, "Y Offset"},
        {m_startXTemplateOffset, "X - Start Template Offset"},
        {m_endXTemplateOffset, "X - End Template Offset"},
        {m_startYTemplateOffset, "Y - Start Template Offset"},
        {m_endYTemplateOffset, "Y - End Template Offset"},
        {m_thickness, "Thickness"}};
    // Missing expressions are left out together with their text, so the two lists stay matched by
    // index.
    for (const auto& n : named)
        if (n.first) {
            exps.push_back(n.first);
            descriptions.push_back(n.second);
        }
}

void ShellTemplate::ImplementCheck(const FEATURE_RECORD*, OM_check_control_s*) const {
    // A collector that yields no faces is an error here, while a feature with no collector at all
    // passes this check.
    if (m_surface && SC_ask_faces(OM_ask_object_tag(m_surface)).empty())
        ERROR_raise(kTplSource, __LINE__, SURFLINE_ERR_NOTHING_TO_COLLECT,
                    ERROR_decode(SURFLINE_ERR_NOTHING_TO_COLLECT));
}

void ShellTemplate::ImplementProcessDeleteLinks(const FEATURE_RECORD*, bool deleting, OM::Set* toDelete, bool*) {
    std::vector<ShellTemplatePlane*> gone, kept;
    for (ShellTemplatePlane* p : GetPlaneAutomaticArray()) {
        if (!p) continue;
        const tag_t plane = p->GetPlaneTag();
        // A template plane that no longer names any plane counts as gone, even when nothing in the
        // set refers to it.
        if (!plane || (toDelete && toDelete->Contains(plane))) gone.push_back(p);
        else kept.push_back(p);
    }
    if (!deleting || gone.empty()) return;
    // The planes that stay move to the front before the list is cut: from A, B, C with B gone, the
    // slots hold A, C and the length is 2. The objects are deleted last, when the list no longer
    // refers to them.
    for (std::size_t i = 0; i < kept.size(); ++i) SetPlaneAutomatic(static_cast<int>(i), kept[i]);
    SetPlaneAutomaticLength(static_cast<int>(kept.size()));
    for (ShellTemplatePlane* p : gone) OM::OM_delete_object(p);
}

void ShellTemplate::DeletePlanes() {
    std::vector<ShellTemplatePlane*> planes = GetPlaneAutomaticArray();
    // The slots are emptied before the objects are deleted, so the feature does not refer to a
    // deleted plane in between. A second call, from the destruction after the parameters were
    // deleted, finds an empty list.
    for (int i = 0; i < static_cast<int>(planes.size()); ++i) SetPlaneAutomatic(i, nullptr);
    SetPlaneAutomaticLength(0);
    for (ShellTemplatePlane* p : planes)
        if (p) OM::OM_delete_object(p);
}

void ShellTemplate::ImplementDeleteParms(const FEATURE_RECORD*) { DeletePlanes(); }

void ShellTemplate::implement_destroy() { DeletePlanes(); }

}  // namespace Ship
}  // namespace Vemo
