// The older profile feature's own operations: where its section stands along
// the guide, what the section is and how high, its end-cut frames, and the
// face of its body swept from the molding line.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "ship/no/ind/Ship_Profile_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_utils_face_roles.h"
#include "ship/no/ind/core/ship_utils_geometry.h"
#include "ship/no/ind/core/ship_utils_parts.h"
#include "ship/no/ind/profiles/ship_profile_builder_internal.h"
#include "ship/no/ind/rules/ship_library.h"
#include "ship/no/ind/rules/ship_library_internal.h"
#include "vemo/body_topology.h"
#include "vemo/cformat.h"
#include "vemo/csys.h"
#include "vemo/curve_eval.h"
#include "vemo/datum_csys.h"
#include "vemo/extrude_sheet.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/mtx.h"
#include "vemo/part.h"
#include "vemo/profile.h"
#include "vemo/rule.h"
#include "vemo/sc.h"
#include "vemo/sm.h"
#include "vemo/swept.h"
#include "vemo/update.h"

namespace Vemo {
namespace Ship {

using Math::Point3;
using Math::Vector3;

namespace {

// These helpers convert between the double arrays of the modeling calls and Vector3, and do the
// vector arithmetic for the frames below.
Vector3 ProfileVec(const double a[3]) { return Vector3{a[0], a[1], a[2]}; }
void ProfilePut(const Vector3& v, double out[3]) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}
Vector3 ProfileVecAdd(const Vector3& a, const Vector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vector3 ProfileVecScale(const Vector3& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
Vector3 ProfileVecNeg(const Vector3& a) { return ProfileVecScale(a, -1.0); }
double ProfileVecDot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vector3 ProfileVecCross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double ProfileVecLength(const Vector3& a) { return std::sqrt(ProfileVecDot(a, a)); }
// Unit length; unchanged when shorter than the tolerance.
Vector3 ProfileVecUnit(const Vector3& a, double tolerance) {
    // The length is tested before dividing, so a zero vector comes back as zero instead of as
    // infinities.
    double l = ProfileVecLength(a);
    return l > tolerance ? ProfileVecScale(a, 1.0 / l) : a;
}

double ProfileDistanceTolerance() { return MODL_ask_distance_tolerance(); }

// The value of an optional expression; an unset one counts as 0.
double ProfileValueOf(const EXP_expression* e) { return e ? SHIP_UTILS_EvaluateExpressionRHS(e) : 0.0; }

tag_t ProfileTagOf(const OM::Object* o) { return o ? OM_ask_object_tag(o) : NULL_TAG; }

// A coordinate system itself, or the one of the datum coordinate-system
// feature the tag names; NULL_TAG for anything else.
tag_t CsysObjectOf(tag_t csys) {
    double o[3], m[9];
    // The query serves as a type test here: the origin and matrix it fills are dropped.
    if (csys && CSYS_ask(csys, o, m)) return csys;
    if (csys && DATUM_CSYS_is_feature(csys)) return DATUM_CSYS__ask_feature_components(csys)[DATUM_CSYS_COMPONENT_CSYS];
    return NULL_TAG;
}

// Takes a plain coordinate system or a datum feature alike. The matrix is read by the callers in
// rows: 0 to 2 is x, 3 to 5 is y and 6 to 8 is z. False for a null tag, and callers must not use
// the arrays then.
bool AskCsys(tag_t csys, double origin[3], double matrix[9]) {
    tag_t c = CsysObjectOf(csys);
    return c && CSYS_ask(c, origin, matrix);
}

// A plain coordinate system of the work part at the frame.
tag_t MakeCsys(const Vector3& origin, const Vector3& x, const Vector3& y) {
    // The transform is a temporary and is deleted here once the coordinate system is made from it;
    // the coordinate system itself passes to the caller.
    double o[3], a[3], b[3];
    ProfilePut(origin, o);
    ProfilePut(x, a);
    ProfilePut(y, b);
    tag_t xform = XFORM_create_doubles(o, a, b, 1.0);
    tag_t csys = CSYSTEM_xform_create(xform);
    OM_delete_object(TAG_ask_pointer_of_tag(xform));
    return csys;
}

// The first output curve of a section; NULL_TAG when it has none.
tag_t FirstCurve(SC_section* section) {
    if (!section) return NULL_TAG;
    // Empty chains are passed over, so the answer is the first curve of the first chain that has
    // one.
    for (const std::vector<tag_t>& chain : SC_section_ask_output(ProfileTagOf(section)))
        if (!chain.empty()) return chain.front();
    return NULL_TAG;
}

// Joins the chains in output order; the position of a curve in this list is what
// CreateDatumCsysElements goes by.
std::vector<tag_t> ProfileOutputCurves(SC_section* section) {
    std::vector<tag_t> out;
    if (!section) return out;
    for (const std::vector<tag_t>& chain : SC_section_ask_output(ProfileTagOf(section)))
        out.insert(out.end(), chain.begin(), chain.end());
    return out;
}

bool IsLine(tag_t curve) { return ProfileBuilderIsLine(curve); }

bool IsRecord(tag_t t) {
    // Tells a datum feature's record from a plain coordinate system. The code below logs only the
    // latter for deletion.
    OM::Object* o = TAG_ask_pointer_of_tag(t);
    return o && OM::IsSubClass(o->GetClassId(), FEATURE_RECORDClassId);
}

}  // namespace

// A curve of a section evaluated over its own interval.
struct Profile::Trace {
    // A null curve or a failed start leaves eval null and both limits 0. At and Closest do not
    // check this themselves, so callers must ask Valid first.
    explicit Trace(tag_t curve) {
        if (curve && EVC_initialize(curve, &eval) == 0 && eval) {
            double lim[2];
            EVC_ask_curve_limits(eval, lim);
            t0 = lim[0];
            t1 = lim[1];
        }
    }
    ~Trace() { EVC_free(eval); }
    // Copying is ruled out because the destructor frees the evaluator, and two copies would free
    // it twice.
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;
    bool Valid() const { return eval != nullptr; }
    void At(double t, Vector3* p, Vector3* tangent) const {
        double pt[3], d[3];
        // Asks for the point and the first derivative. The derivative's length depends on the
        // parametrisation, so it is scaled to a unit tangent before it is handed out.
        EVC_evaluate(eval, 1, t, pt, d);
        *p = ProfileVec(pt);
        if (tangent) *tangent = ProfileVecUnit(ProfileVec(d), 1e-12);
    }
    double Closest(const Vector3& to) const {
        // The answer is a parameter on the curve, not a point, so that callers can evaluate or
        // sort by it.
        double q[3], t = t0, c[3];
        ProfilePut(to, q);
        EVC_ask_closest_point(eval, q, &t, c);
        return t;
    }
    EVC_p_t eval = nullptr;
    double t0 = 0, t1 = 0;
};

char* Profile::ask_journal_class_name() const { return SM_string_copy("Features.ShipDesign.Profile"); }

char* Profile::ask_name_prefix() const { return SM_string_copy(GetNameAttrib()); }

tag_t Profile::AskOwningBody() const {
    // The body belongs to the slave extrude, not to this feature; without that slave, or without
    // its record, there is no body to give.
    FEATURE_RECORD* slave = GetSlaveExtrude() ? FREC_ask_frec_of_object(GetSlaveExtrude()) : nullptr;
    return slave ? FREC_ask_body(slave) : NULL_TAG;
}

void Profile::AskName(char** name) const {
    if (name) *name = SM_string_copy("Profile");
}

std::string Profile::SectionName() const { return FormatC("%s_%s", GetProfileType(), GetProfileSize()); }

void Profile::implement_on_reference_deleted(const OM::AttributeId& attribute, tag_t, int* action) {
    // A deleted user frame leaves the parents: the list closes up instead of
    // keeping a hole the sweep would place a section at.
    if (&attribute == &m_csysFeatureElementsAttId) *action = OM::OM_REFERENCE_REMOVE;
}

// ---- Placement faces -------------------------------------------------------------------

Vector3 Profile::GetFaceNormalAtPoint(Point3 point) {
    return ProfileBuilderFaceNormal(ProfileTagOf(GetSelectFace()), point);
}

bool Profile::CollectorIsPlanar() {
    const tag_t collector = ProfileTagOf(GetSelectFace());
    // A profile with no placement face counts as planar. More than one frame or a slave offset
    // curve counts as not planar, without asking the faces. The frame code adds the guide offset
    // itself only when this is true or the profile is a belt.
    if (!ProfileHasPlacement(collector)) return true;
    if (GetCsysFeatureElementsCount() > 1 || GetSlaveOffsetCurve()) return false;
    return ProfileFacesArePlanar(collector);
}

// ---- Sections ---------------------------------------------------------------------------

SC_section* Profile::CreateSectionFromFeature(tag_t feature) {
    // The feature's own tolerance wins when it is positive; otherwise the modeling tolerance is
    // used. The first tolerance set on the section is 5 percent tighter: for 0.01 the pair is
    // 0.0095 and 0.01.
    const double d = GetDistanceTolerance() > 0 ? GetDistanceTolerance() : ProfileDistanceTolerance();
    tag_t section = SC_create_section();
    SC_section_set_tolerances(section, 0.95 * d, d, GetAngularTolerance());
    SC_section_add_feature_curves_rule(section, feature, 1e-8, 1e-8, 1e-10);
    SC_section_ask_output(section);
    return static_cast<SC_section*>(TAG_ask_pointer_of_tag(section));
}

void Profile::CreateSectionFromCurveLength(int which) {
    // An existing section is kept, so repeated calls do not replace it. Section 0 is the trace for
    // the section frames, section 1 the one for the end-cut frames.
    if (which == 0 && GetCurveLengthSection()) return;
    if (which == 1 && GetEndCutSection()) return;
    const tag_t feature = which == 0 ? GetSlaveCurveLength() : GetSlaveEndCutCurveLength();
    const double d = GetDistanceTolerance() > 0 ? GetDistanceTolerance() : ProfileDistanceTolerance();
    tag_t section = SC_create_section();
    SC_section_set_tolerances(section, 0.95 * d, d, GetAngularTolerance());
    // The new section follows the slave curve feature by rule instead of holding copies of its
    // curves.
    SC_section_add_feature_curves_rule(section, feature, 0, 0, 0);
    auto* s = static_cast<SC_section*>(TAG_ask_pointer_of_tag(section));
    if (which == 0)
        SetCurveLengthSection(s);
    else
        SetEndCutSection(s);
}

bool Profile::SectionIsLinear(SC_section* section) {
    std::vector<tag_t> curves = ProfileOutputCurves(section);
    // Exactly one line is required, so a guide made of two lines in one direction is not linear
    // here.
    return curves.size() == 1 && IsLine(curves.front());
}

bool Profile::SectionHasLine(SC_section* section) {
    for (tag_t c : ProfileOutputCurves(section))
        if (IsLine(c)) return true;
    return false;
}

tag_t Profile::GetSectionFromCMProfile(CM_profile* profile) {
    // NULL_TAG when the profile is null or has no section builder; otherwise the first of its
    // sections.
    if (!profile || !CMP_has_section_builder(profile)) return NULL_TAG;
    return CMP_ask_section_builder(profile).front();
}

double Profile::GetMaxSectionHeight(double* offset) {
    // A plate is measured from its expression. For a belt the offset is half the height to the
    // negative side: a height of 200 gives -100. Other types start at 0.
    if (GetSectionType() == 0) {
        const double height = ProfileValueOf(GetPlateHeight());
        *offset = GetType() == 1 ? -0.5 * height : 0.0;
        return height;
    }
    // The scope object lives until the return, so it covers the whole library lookup in the next
    // call.
    Library::TemplateScope scope;
    return LibrarySectionHeight(GetType() == 1, SectionName(), offset);
}

// The height runs along x for a belt and along y for other profiles, while the offset is the
// lowest x in both cases. A section from -50 to 150 in x and 0 to 300 in y is 200 high as a belt
// and 300 otherwise, with offset -50 either way.
double Profile::LibrarySectionHeight(bool belt, const std::string& name, double* offset) {
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    // A section the library does not hold has no height, and the caller's
    // offset stands.
    if (!ProfileSectionExtents(belt ? "BeltLib" : "ProfileLib", name.c_str(), &minX, &maxX, &minY, &maxY)) return 0.0;
    *offset = minX;
    return belt ? maxX - minX : maxY - minY;
}

// Fills the given section with the plate or library curves at the frame. With one user frame the
// section is placed by vectors from ReOrientCsys, so that it stands square to the guide at its
// start; otherwise it is placed by the coordinate system itself. For a plate the two results are
// width, then height.
void Profile::GetLibSection(SC_section* section, tag_t csys, double* first, double* second) {
    const tag_t s = ProfileTagOf(section);
    const bool oneFrame = GetOrientType() == 1 && GetCsysElementsCount() == 1;
    Point3 origin;
    Vector3 x, y;
    if (oneFrame) ReOrientCsys(csys, 0, false, &origin, &x, &y);
    double o[3] = {origin.x, origin.y, origin.z}, xd[3], yd[3];
    ProfilePut(x, xd);
    ProfilePut(y, yd);
    if (GetSectionType() == 0) {
        const double h = ProfileValueOf(GetPlateHeight()), w = ProfileValueOf(GetPlateWidth());
        if (oneFrame)
            SHIP_LIBRARY_get_plate_section_via_vectors(s, h, w, xd, yd, o, PlateSectionKind());
        else
            SHIP_LIBRARY_get_plate_section(s, h, w, csys, PlateSectionKind());
        *first = w;
        *second = h;
        return;
    }
    // A full library string names the section by itself. It is placed at the given frame even when
    // there is a single user frame, so the reoriented vectors are not used here.
    if (GetCreateFromLibString()) {
        SHIP_LIBRARY_get_fixed_lib_section(s, "ProfileLib", GetFullLibString(), csys, first, second);
        return;
    }
    const std::string name = SectionName();
    if (oneFrame)
        SHIP_LIBRARY_get_fixed_lib_section_via_vectors(s, LibraryName(), name.c_str(), xd, yd, o, first, second);
    else
        SHIP_LIBRARY_get_fixed_lib_section(s, LibraryName(), name.c_str(), csys, first, second);
}

// ---- Frames -----------------------------------------------------------------------------

void Profile::PlaceFrame(tag_t held, void (Profile::*store)(unsigned int), const double origin[3],
                         const double x[3], const double y[3]) {
    tag_t xform = XFORM_create_doubles(origin, x, y, 1.0);
    tag_t csys = CSYSTEM_xform_create(xform);
    if (held && DATUM_CSYS_is_feature(held)) {
        DATUM_CSYS_edit_feature(held, csys);
    } else {
        (this->*store)(DATUM_CSYS_create_feature(csys));
    }
    // The feature keeps a coordinate system of its own.
    OM_delete_object(TAG_ask_pointer_of_tag(csys));
    OM_delete_object(TAG_ask_pointer_of_tag(xform));
}

// Gives the distance a belt's frame is moved along g, which depends on its alignment; other
// profiles are not moved. The caller must already have turned g to its final side, since the sign
// is taken from it.
double Profile::BeltShift(const double g[3], double h, bool endCutFrame) const {
    if (GetType() != 1) return 0.0;
    double v[3] = {1, 0, 0};
    const double s = SHIP_UTILS_get_thickness_section(ProfileTagOf(GetGuideSection()), v);
    // The sign is negative only when the thickness direction runs against g by more than the
    // tolerance. A direction square to g counts as positive.
    const double sigma = ProfileVecDot(ProfileVec(v), ProfileVec(g)) < -ProfileDistanceTolerance() ? -1.0 : 1.0;
    const int align = GetBeltAlignment();
    // With s = 10, h = -50 and a positive sign, alignment 0 gives 5 - 50 = -45, alignment 2 gives
    // 10 and alignment 1 gives 0.
    if (endCutFrame) return align == 0 ? sigma * s * 0.5 + h : align == 2 ? sigma * s : 0.0;
    // A plate's shift does not depend on h: for s = 10 the alignments 0, 1 and 2 give 5, 0 and 10.
    if (GetSectionType() == 0) return align == 0 ? sigma * s * 0.5 : align == 2 ? sigma * s : 0.0;
    if (align == 0) return sigma * s * 0.5;
    // For library sections h is taken back off the frame: with h = -50 and s = 10, alignment 1 of
    // section type 1 gives 50, and the remaining cases below give 60. Alignment 0 has already
    // returned 5.
    if (align == 1 && GetSectionType() == 1) return -h;
    return -h + sigma * s;
}

// Reads the start point, tangent and face normal that a frame is built from. True means that the
// caller still has to place the frame. False means that there is nothing to place and *result is
// already the direction the caller should return.
bool Profile::StartOfTrace(double* length, Vector3* p0, Vector3* t, Vector3* n, Vector3* result) {
    *length = 0;
    *result = Vector3{0, 0, 1};
    ProfileOutputCurves(GetGuideSection());
    Trace trace(FirstCurve(GetCurveLengthSection()));
    const bool noFace = !ProfileHasPlacement(ProfileTagOf(GetSelectFace()));
    // Without a usable trace, or without a face when the orientation needs one, the result stays
    // at the default (0, 0, 1) and the length at 0.
    if ((noFace && GetOrientType() != 1) || !trace.Valid()) return false;
    Vector3 p1;
    trace.At(trace.t0, p0, t);
    // The length is the straight distance between the ends, not the length along the curve: a half
    // circle of radius 100 gives 200.
    trace.At(trace.t1, &p1, nullptr);
    *length = ProfileVecLength(ProfileVecAdd(p1, ProfileVecNeg(*p0)));
    *result = *t;
    // With orientation 1 the frames come from the user, so only the length and the tangent are
    // reported.
    if (GetOrientType() == 1) return false;
    *n = GetFaceNormalAtPoint(Point3{p0->x, p0->y, p0->z});
    // A guide leaving the face square keeps the frame it has.
    double o[3], m[9];
    // When the normal and the tangent are parallel their cross product vanishes and gives no x
    // axis. The z axis of the existing frame is returned then; without a readable frame the normal
    // path goes on.
    if (ProfileVecLength(ProfileVecCross(*n, *t)) < 1e-10 && GetCoordSystem() && AskCsys(GetCoordSystem(), o, m)) {
        *result = Vector3{m[6], m[7], m[8]};
        return false;
    }
    return true;
}

// Places the single section frame at the start of the guide. The x axis lies across the guide, the
// y axis along the face normal, and both are turned about the tangent by the angle of rotation.
// The end-cut frames are placed straight after, from the same offsets, so that they match. Returns
// the guide's start direction and its chord length.
Vector3 Profile::CreateDatumCsys(double h, double* length) {
    Vector3 p0, t, n, result;
    if (!StartOfTrace(length, &p0, &t, &n, &result)) return result;
    // For a tangent (1, 0, 0) and a normal (0, 0, 1) this gives (0, -1, 0). It is taken before the
    // normal may be reversed, so the face side does not change the guide side.
    Vector3 g = ProfileVecCross(t, n);
    if (GetGuideOffsetVector()) g = ProfileVecNeg(g);
    double gd[3];
    ProfilePut(g, gd);
    // The belt shift uses the normal's first sense, the offsets below the chosen one. Reversing
    // the normal earlier would also turn g.
    Vector3 p = ProfileVecAdd(p0, ProfileVecScale(g, BeltShift(gd, h, false)));
    if (GetFaceOffsetVector()) n = ProfileVecNeg(n);
    const double f = ProfileValueOf(GetFaceOffsetExpression());
    // On faces that are not planar the guide offset is not added here, except for a belt.
    const double go = GetType() == 1 || CollectorIsPlanar() ? ProfileValueOf(GetGuideOffsetExpression()) : 0.0;
    p = ProfileVecAdd(p, ProfileVecAdd(ProfileVecScale(n, f), ProfileVecScale(g, go)));
    const double a = ProfileValueOf(GetAngleOfRotation());
    double o[3], x[3], y[3];
    ProfilePut(p, o);
    ProfilePut(Ship_Utils_RotateVector(g, a, t), x);
    ProfilePut(Ship_Utils_RotateVector(n, a, t), y);
    PlaceFrame(GetCoordSystem(), &Profile::SetCoordSystem, o, x, y);
    SetEndCutFrames(h);
    return t;
}

// Places the frames held in the element list. A list of one is treated like CreateDatumCsys, but
// with a plain coordinate system and no guide offset. Any other count is rebuilt from the guide
// curves, one frame for each position.
Vector3 Profile::CreateDatumCsysElements(double h, double* length) {
    *length = 0;
    const Vector3 fallback{0, 0, 1};
    const double a = ProfileValueOf(GetAngleOfRotation());
    const double f = ProfileValueOf(GetFaceOffsetExpression());
    if (GetCsysElementsCount() == 1) {
        Vector3 p0, t, n, result;
        if (!StartOfTrace(length, &p0, &t, &n, &result)) return result;
        Vector3 g = ProfileVecUnit(ProfileVecCross(t, n), ProfileDistanceTolerance());
        if (GetGuideOffsetVector()) g = ProfileVecNeg(g);
        double gd[3];
        ProfilePut(g, gd);
        Vector3 p = ProfileVecAdd(p0, ProfileVecScale(g, BeltShift(gd, h, false)));
        if (GetFaceOffsetVector()) n = ProfileVecNeg(n);
        p = ProfileVecAdd(p, ProfileVecScale(n, f));
        // The old frame is remembered, replaced, and only then logged for deletion, so that the
        // list does not point at an object about to go. A frame that is a feature record is not
        // deleted.
        const tag_t old = GetCsysElements(0);
        SetCsysElements(0, MakeCsys(p, Ship_Utils_RotateVector(g, a, t), Ship_Utils_RotateVector(n, a, t)));
        if (old && !IsRecord(old)) UPDATE_log_object_to_delete(old);
        SetEndCutFrames(h);
        return t;
    }

    // One position at the start of every guide curve, one in the middle of
    // every line but the last and one at the end of the last curve.
    std::vector<std::pair<tag_t, double>> positions;
    // A guide of line, arc, line gives five positions: start and middle of the first line, start
    // of the arc, and start and end of the last line.
    const std::vector<tag_t> curves = ProfileOutputCurves(GetGuideSection());
    for (std::size_t i = 0; i < curves.size(); ++i) {
        positions.emplace_back(curves[i], 0.0);
        if (i + 1 == curves.size())
            positions.emplace_back(curves[i], 1.0);
        else if (IsLine(curves[i]))
            positions.emplace_back(curves[i], 0.5);
    }
    const int n = static_cast<int>(positions.size());
    // Frames beyond the new number are cleared from their slots and logged before the count
    // shrinks, since afterwards they could not be reached through the list. Feature records just
    // leave the list.
    for (int i = n; i < GetCsysElementsCount(); ++i) {
        tag_t e = GetCsysElements(i);
        if (e && !IsRecord(e)) {
            SetCsysElements(i, NULL_TAG);
            UPDATE_log_object_to_delete(e);
        }
    }
    SetCsysElementsCount(n);
    const bool planar = GetType() == 1 || CollectorIsPlanar();
    const double go = planar ? ProfileValueOf(GetGuideOffsetExpression()) : 0.0;
    Vector3 kept = fallback;
    for (int i = 0; i < n; ++i) {
        Trace trace(positions[static_cast<std::size_t>(i)].first);
        // A curve that cannot be evaluated leaves its slot as it was.
        if (!trace.Valid()) continue;
        // The position is a fraction of the parameter interval: with limits 2 and 6, 0.5 means
        // parameter 4.
        const double at = trace.t0 + (trace.t1 - trace.t0) * positions[static_cast<std::size_t>(i)].second;
        Vector3 p, t;
        trace.At(at, &p, &t);
        // The reported length and direction come from the first guide curve alone, again as a
        // straight distance.
        if (i == 0) {
            Vector3 e;
            trace.At(trace.t1, &e, nullptr);
            *length = ProfileVecLength(ProfileVecAdd(e, ProfileVecNeg(p)));
            kept = t;
            // User frames are not moved: this returns before a frame or an end-cut frame is
            // placed, though the list has by now been resized to the number of positions.
            if (GetOrientType() == 1) return t;
        }
        // The normal is asked anew at every position, so the frames follow a curved face along the
        // guide.
        Vector3 nrm = GetFaceNormalAtPoint(Point3{p.x, p.y, p.z});
        Vector3 g = ProfileVecUnit(ProfileVecCross(t, nrm), ProfileDistanceTolerance());
        if (GetGuideOffsetVector()) g = ProfileVecNeg(g);
        double gd[3];
        ProfilePut(g, gd);
        p = ProfileVecAdd(p, ProfileVecScale(g, BeltShift(gd, h, false)));
        if (GetFaceOffsetVector()) nrm = ProfileVecNeg(nrm);
        p = ProfileVecAdd(p, ProfileVecAdd(ProfileVecScale(nrm, f), ProfileVecScale(g, go)));
        const Vector3 x = Ship_Utils_RotateVector(g, a, t), y = Ship_Utils_RotateVector(nrm, a, t);
        const tag_t e = GetCsysElements(i);
        // A datum feature is edited where it is. The setter passed along is not used, because
        // PlaceFrame calls it only when it has to create a feature.
        if (e && DATUM_CSYS_is_feature(e)) {
            double o[3], xd[3], yd[3];
            ProfilePut(p, o);
            ProfilePut(x, xd);
            ProfilePut(y, yd);
            PlaceFrame(e, &Profile::SetCoordSystem, o, xd, yd);
            continue;
        }
        // Anything else in the slot is logged for deletion and replaced by a new plain coordinate
        // system.
        if (e) UPDATE_log_object_to_delete(e);
        SetCsysElements(i, MakeCsys(p, x, y));
    }
    SetEndCutFrames(h);
    return kept;
}

// Turns a frame so that it stands square to a trace: at its start for where 0, at its end for 1,
// and otherwise at the point closest to the frame's origin. The given frame supplies only the side
// its axes look to. Without a valid trace or a readable frame the outputs are left untouched, so
// the caller's values stand.
void Profile::ReOrientCsys(tag_t csys, int where, bool endCut, Point3* origin, Vector3* x, Vector3* y) {
    Trace trace(FirstCurve(endCut ? GetEndCutSection() : GetCurveLengthSection()));
    double o[3], m[9];
    if (!trace.Valid() || !AskCsys(csys, o, m)) return;
    const double t = where == 0 ? trace.t0 : where == 1 ? trace.t1 : trace.Closest(ProfileVec(o));
    Vector3 p, tan;
    trace.At(t, &p, &tan);
    const Vector3 cx{m[0], m[1], m[2]}, cy{m[3], m[4], m[5]};
    // The x axis is made from the tangent and the old y, then reversed if it runs against the old
    // x. Tangent (1, 0, 0), old y (0, 0, 1) and old x (0, -1, 0) give x = (0, -1, 0) and, below, y
    // = (0, 0, 1).
    Vector3 ax = ProfileVecCross(tan, cy);
    if (ProfileVecDot(ax, cx) < -ProfileDistanceTolerance()) ax = ProfileVecNeg(ax);
    if (GetGuideOffsetVector()) ax = ProfileVecNeg(ax);
    // Made from the x axis after its possible reversal, so the guide side turns y as well; the
    // face side then turns y alone.
    Vector3 ay = ProfileVecCross(ax, tan);
    if (GetFaceOffsetVector()) ay = ProfileVecNeg(ay);
    // End-cut frames are left unturned here because SetEndCutFrames applies the angle itself;
    // doing it in both places would turn them twice.
    if (!endCut && GetOrientType() == 1 && GetCsysElementsCount() == 1) {
        const double a = ProfileValueOf(GetAngleOfRotation());
        ax = Ship_Utils_RotateVector(ax, a, tan);
        ay = Ship_Utils_RotateVector(ay, a, tan);
    }
    *origin = Point3{p.x, p.y, p.z};
    *x = ax;
    *y = ay;
}

// Places the two datum frames the end cuts are sketched on. Orientation 0 builds them from the
// face normal at each end, a single user frame is reoriented onto each end, and several user
// frames lend their first and last. For other than belts the x axis runs into the profile at both
// ends; for belts outside orientation 0 it is the y axis that does.
void Profile::SetEndCutFrames(double h) {
    Trace trace(FirstCurve(GetEndCutSection()));
    if (!trace.Valid()) return;
    const double tol = ProfileDistanceTolerance();
    const double a = ProfileValueOf(GetAngleOfRotation());
    const bool belt = GetType() == 1;
    auto place = [&](bool start, const Vector3& p, const Vector3& x, const Vector3& y) {
        double o[3], xd[3], yd[3];
        ProfilePut(p, o);
        ProfilePut(x, xd);
        ProfilePut(y, yd);
        if (start)
            PlaceFrame(GetStartECCoordSystem(), &Profile::SetStartECCoordSystem, o, xd, yd);
        else
            PlaceFrame(GetEndECCoordSystem(), &Profile::SetEndECCoordSystem, o, xd, yd);
    };
    Vector3 p0, t0, p1, t1;
    trace.At(trace.t0, &p0, &t0);
    trace.At(trace.t1, &p1, &t1);

    if (GetOrientType() == 0) {
        const double f = ProfileValueOf(GetFaceOffsetExpression());
        // The same rule for the guide offset as for the section frames, so that cut and section
        // stay aligned.
        const double go = belt || CollectorIsPlanar() ? ProfileValueOf(GetGuideOffsetExpression()) : 0.0;
        for (int end = 0; end < 2; ++end) {
            const Vector3 at = end ? p1 : p0, tan = end ? t1 : t0;
            // Each end asks for its own normal, since the face may turn between the two.
            Vector3 n = GetFaceNormalAtPoint(Point3{at.x, at.y, at.z});
            Vector3 g = ProfileVecCross(tan, n);
            if (GetGuideOffsetVector()) g = ProfileVecNeg(g);
            double gd[3];
            ProfilePut(g, gd);
            // The end-cut variant of the shift, in which the height offset h counts only for
            // alignment 0.
            Vector3 p = ProfileVecAdd(at, ProfileVecScale(g, BeltShift(gd, h, true)));
            if (GetFaceOffsetVector()) n = ProfileVecNeg(n);
            p = ProfileVecAdd(p, ProfileVecAdd(ProfileVecScale(n, f), ProfileVecScale(g, go)));
            // At the far end the tangent is reversed, and so is the angle: turning by -a about the
            // reversed tangent is the same as turning by a about the tangent. A belt uses g as its
            // y axis and takes no rotation.
            if (end == 0)
                place(true, p, tan, belt ? g : Ship_Utils_RotateVector(n, a, tan));
            else
                place(false, p, ProfileVecNeg(tan), belt ? g : Ship_Utils_RotateVector(n, -a, ProfileVecNeg(tan)));
        }
        return;
    }

    if (GetCsysElementsCount() == 1) {
        // The section's coordinate system is the reference when there is one, otherwise the single
        // element.
        const tag_t r = GetCoordSystem() ? GetCoordSystem() : GetCsysElements(0);
        for (int end = 0; end < 2; ++end) {
            Point3 o;
            Vector3 x, y;
            ReOrientCsys(r, end, true, &o, &x, &y);
            double xd[3], yd[3], m[9];
            ProfilePut(x, xd);
            ProfilePut(y, yd);
            // If the axes do not make a frame, this end keeps the one it has and the loop goes on
            // with the other.
            if (!MTX3_init(xd, yd, m)) continue;
            Vector3 z{m[6], m[7], m[8]};
            const Vector3 yr{m[3], m[4], m[5]};
            const double along = ProfileVecDot(z, end ? t1 : t0);
            // At the start z has to run along the tangent, at the end against it. Within the
            // tolerance of square, z stays as it is.
            if (end == 0 ? along < -tol : along > tol) z = ProfileVecNeg(z);
            const Vector3 at{o.x, o.y, o.z};
            if (belt)
                place(end == 0, at, ProfileVecCross(z, yr), z);
            else
                place(end == 0, at, z, Ship_Utils_RotateVector(yr, end ? -a : a, z));
        }
        return;
    }

    // Several frames: the end-cut frames stand at the first and the last.
    const int count = GetCsysElementsCount();
    // An empty list has no last element to read, so neither end is placed.
    if (count == 0) return;
    for (int end = 0; end < 2; ++end) {
        const tag_t r = end == 0 ? (GetCoordSystem() ? GetCoordSystem() : GetCsysElements(0))
                                 : GetCsysElements(count - 1);
        double o[3], m[9];
        // An end whose frame cannot be read is skipped; the other one is still placed.
        if (!AskCsys(r, o, m)) continue;
        Vector3 p, tan;
        // The trace supplies only the direction here: the end-cut frame stands at the user frame's
        // own origin, even when that lies off the curve, and no rotation is added.
        trace.At(trace.Closest(ProfileVec(o)), &p, &tan);
        Vector3 z{m[6], m[7], m[8]};
        const Vector3 yr{m[3], m[4], m[5]};
        const double along = ProfileVecDot(z, tan);
        if (end == 0 ? along < -tol : along > tol) z = ProfileVecNeg(z);
        if (belt)
            place(end == 0, ProfileVec(o), ProfileVecCross(z, yr), z);
        else
            place(end == 0, ProfileVec(o), z, yr);
    }
}

namespace {

bool IsMoldingLine(const UString& role) {
    // Only the letters a to z are raised, so "MoldingLine" and "moldingline" both match, and the
    // result does not depend on the locale.
    std::string upper = role.utf8_str();
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper == "MOLDINGLINE";
}

// The key of the section's molding-line curve in the map, -1 without one.
long MoldingKey(const SHIP_LIBRARY_curve_role_map_t& map) {
    // The first match in the map's order decides when several curves have the role.
    for (const auto& entry : map)
        if (IsMoldingLine(entry.second)) return static_cast<long>(entry.first);
    return -1;
}

// The roles of the section's output curves placed at csys (keyed by curve
// tag or by place from 1); true when the library record is flipped (a plate
// section never is).
bool SectionRoles(const Profile* p, tag_t section, tag_t csys, bool keyByTag, SHIP_LIBRARY_curve_role_map_t& map) {
    if (p->GetSectionType() == 0) {
        SHIP_LIBRARY_get_plate_section_curve_to_attr_map(section, ProfileValueOf(p->GetPlateHeight()),
                                                         ProfileValueOf(p->GetPlateWidth()), csys,
                                                         p->PlateSectionKind(), map, keyByTag);
        return false;
    }
    // A full library string takes the place of the joined type and size, as in GetLibSection, so
    // that roles and section come from the same record.
    if (p->GetCreateFromLibString())
        return SHIP_LIBRARY_get_profile_section_curve_to_attr_map(section, "ProfileLib", p->GetFullLibString(), csys,
                                                                  map, keyByTag);
    const std::string name = p->SectionName();
    return SHIP_LIBRARY_get_profile_section_curve_to_attr_map(section, p->LibraryName(), name.c_str(), csys, map,
                                                              keyByTag);
}

}  // namespace

// Finds the curve with the molding-line role in the body's section, then the face swept from it:
// by curve tag for an extrude, by place for a sweep. Raises SHIP_PROFILE_ERR_NO_FACE when there is
// no such face. The optional flag tells whether the library record is flipped, and reads false
// until a face has been found.
tag_t Profile::GetMoldLineFace(bool* flipped) {
    bool flip = false;
    if (flipped) *flipped = false;
    FEATURE_RECORD* slave = GetSlaveExtrude() ? FREC_ask_frec_of_object(GetSlaveExtrude()) : nullptr;
    tag_t face = NULL_TAG;
    if (slave && GetUseExtrude() && EXTRUDE_is_sheet_extrusion(slave)) {
        SHIP_LIBRARY_curve_role_map_t map;
        flip = SectionRoles(this, EXTRUDE_ask_section(EXTRUDE_ask_parms(slave)), GetCoordSystem(), true, map);
        const long key = MoldingKey(map);
        for (const EXTRUDE_lateral_label_s& l : EXTRUDE_SHEET_ask_lateral_labels(slave)) {
            if (static_cast<long>(l.curve) != key) continue;
            std::vector<tag_t> faces = EXTRUDE_SHEET_ask_faces_of_label(slave, l.label);
            // The first face stands for the side when it is split into several. The search ends
            // with this label, even if it has no faces.
            if (!faces.empty()) face = faces.front();
            break;
        }
    } else if (slave && !GetUseExtrude() && SWEPT_is_swept(slave)) {
        const std::vector<SWEPT_face_node_s> nodes = SWEPT_ask_face_nodes(slave);
        if (nodes.empty())
            ERROR_raise(__FILE__, __LINE__, SHIP_PROFILE_ERR_NO_FACE, "The profile's sweep has no labelled faces.");
        const std::vector<tag_t> sections = SWEPT_ask(slave).sections;
        // Section i was placed at frame i, so its roles are read there. The loop stops at the
        // first section that yields a face, and flip then belongs to that section.
        for (std::size_t i = 0; i < sections.size() && !face; ++i) {
            SHIP_LIBRARY_curve_role_map_t map;
            flip = SectionRoles(this, sections[i], GetCsysElements(static_cast<int>(i)), false, map);
            const long key = MoldingKey(map);
            // Labels up to SWEPT_LABEL_END are the caps and are passed over; for the others the
            // remainder is the curve's place. Without a molding line the key is -1, which no
            // remainder of a positive label equals.
            for (const SWEPT_face_node_s& n : nodes)
                if (n.label > SWEPT_LABEL_END && n.label % SWEPT_LABEL_PATH_STEP == key) {
                    face = n.face;
                    break;
                }
        }
    }
    if (!face) ERROR_raise(__FILE__, __LINE__, SHIP_PROFILE_ERR_NO_FACE, nullptr);
    if (flipped) *flipped = flip;
    return face;
}

// Puts the user frames in their order along the end-cut trace, whatever order they were picked in.
// SetEndCutFrames depends on it, because it takes the last element for the far end. Without a
// trace the list is left alone.
void Profile::SortDatumCsysSlaves() {
    Trace trace(FirstCurve(GetEndCutSection()));
    if (!trace.Valid()) return;
    // Every frame keeps its place in the list: frames at the same point of
    // the trace stay in the order they had.
    std::vector<std::pair<double, tag_t>> keyed;
    for (int i = 0; i < GetCsysElementsCount(); ++i) {
        const tag_t e = GetCsysElements(i);
        double o[3], m[9];
        // A frame that cannot be read gets the trace's end parameter, so it goes to the back of
        // the list instead of being dropped.
        const double key = AskCsys(e, o, m) ? trace.Closest(ProfileVec(o)) : trace.t1;
        keyed.emplace_back(key, e);
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const std::pair<double, tag_t>& l, const std::pair<double, tag_t>& r) {
                         // Only the parameters are compared. Keys 5, 2, 2 come out as second,
                         // third, first: the equal pair keeps its order.
                         return l.first < r.first;
                     });
    // Only slots whose frame changes are written, so a list already in order is not touched.
    for (std::size_t i = 0; i < keyed.size(); ++i)
        if (GetCsysElements(static_cast<int>(i)) != keyed[i].second) SetCsysElements(static_cast<int>(i), keyed[i].second);
}

}  // namespace Ship
}  // namespace Vemo
