// Four-point surface features: the planar quadrilateral or bilinear patch
// through four point objects.
#include <BRepBuilderAPI_MakeFace.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopoDS_Face.hxx>

#include <cmath>
#include <cstddef>
#include <new>

#include "../kernel/kernel_internal.h"
#include "modeling_internal.h"
#include "vemo/error.h"
#include "vemo/feature_body.h"
#include "vemo/four_point_surface.h"
#include "vemo/sm.h"
#include "vemo/face_label.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/om_host.h"
#include "vemo/om_set.h"
#include "vemo/part.h"
#include "vemo/update.h"

namespace Vemo {

// Builds a sheet body through four point objects: flat when the fourth corner lies in the plane of
// the other three, a bilinear patch otherwise. The feature stores the tags of the points, not
// their positions, so a build reads the points anew, checks them, scales them to kernel units and
// makes the sheet. A static registrar hands the class and its callbacks to the feature system at
// start-up. Creating and editing run the same corner check before they touch a record, so unusable
// corners raise with nothing changed.
int FOUR_POINT_SURFACE_parmsClassId = 0;

FOUR_POINT_SURFACE_parms::~FOUR_POINT_SURFACE_parms() = default;
OM::Object* FOUR_POINT_SURFACE_parms::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) FOUR_POINT_SURFACE_parms(classId, context) : nullptr;
}

// Reads go straight to the parameter object's array, while writes go through OM_set_tag with the
// ids that registerClass ties to the members. The class must therefore be registered before set is
// called.
struct FourPointAccess {
    static OM::AttributeId pointIds[4];
    static void registerClass();
    static tag_t* points(FOUR_POINT_SURFACE_parms* p) { return p->m_points; }
    static void set(FOUR_POINT_SURFACE_parms* p, const tag_t corners[4]) {
        for (int i = 0; i < 4; ++i) OM::OM_set_tag(p, pointIds[i], corners[i]);
    }
};
// Must stay above g_fourPointSurfaceRegistrar: objects of one source file are initialised in the
// order of their definitions, and the registrar's constructor passes these ids on.
OM::AttributeId FourPointAccess::pointIds[4];

namespace {

int createFourPointSurfaceBody(FEATURE_RECORD* record, int mode, int* body);
int askFourPointSurfaceParents(FEATURE_RECORD* record, int mode, OM::Set* parents);
int askFourPointSurfaceName(FEATURE_RECORD* record, TEXT_p_t* name);

}  // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void FourPointAccess::registerClass() {
    using OM::HostAttribute;
    int* id = &FOUR_POINT_SURFACE_parmsClassId;
    // The corners are one array in the object but four attributes to the object model, so each
    // offset is the array's start plus whole tags; corner 3 stands at + 2 * sizeof(tag_t).
    const std::size_t at = offsetof(FOUR_POINT_SURFACE_parms, m_points);
    static OM::ClassAttributeStruct attrs[] = {
        HostAttribute(id, &pointIds[0], "m_point1", at, OM::OM_TYPE_TAG, 1),
        HostAttribute(id, &pointIds[1], "m_point2", at + sizeof(tag_t), OM::OM_TYPE_TAG, 1),
        HostAttribute(id, &pointIds[2], "m_point3", at + 2 * sizeof(tag_t), OM::OM_TYPE_TAG, 1),
        HostAttribute(id, &pointIds[3], "m_point4", at + 3 * sizeof(tag_t), OM::OM_TYPE_TAG, 1),
    };
    static OM::HostClassRegistration r("Vemo::FOUR_POINT_SURFACE_parms", "Vemo::FEATURE_PARMS", id,
                                       OM::OM_CLASS_SUB_OBJECT, attrs, 4, &FOUR_POINT_SURFACE_parms::Create,
                                       [](void*) -> unsigned int { return sizeof(FOUR_POINT_SURFACE_parms); });
    // The callbacks are filed under the class id, so *id is read after r has been constructed with
    // the pointer to it.
    FMI_set_create_body(*id, &createFourPointSurfaceBody);
    FMI_set_ask_parents(*id, &askFourPointSurfaceParents);
    FMI_set_ask_name(*id, &askFourPointSurfaceName);
}
#pragma GCC diagnostic pop

namespace {

// The constructor runs during static initialisation, so the class is registered without an
// explicit call.
struct FourPointSurfaceRegistrar {
    FourPointSurfaceRegistrar() { FourPointAccess::registerClass(); }
} g_fourPointSurfaceRegistrar;

// A null record, a record without parameters and one of another class all end in the same error.
// The test is for exactly this class id, and the static_cast depends on it.
FOUR_POINT_SURFACE_parms* fourPointSurfaceParmsOf(const FEATURE_RECORD* record) {
    FEATURE_PARMS* p = record ? record->GetParms() : nullptr;
    if (!p || p->GetClassId() != FOUR_POINT_SURFACE_parmsClassId)
        ERROR_raise(__FILE__, __LINE__, FPS_ERR_NOT_SURFACE, "The feature is no four-point surface.");
    return static_cast<FOUR_POINT_SURFACE_parms*>(p);
}


// The corners' positions in part units; raises for a corner that is no
// point, two corners at one place or three corners in one line.
void corners(const tag_t points[4], double at[4][3]) {
    // A null tag is caught before POINT_ask sees it.
    for (int i = 0; i < 4; ++i)
        if (!points[i] || !POINT_ask(points[i], at[i]))
            ERROR_raisef(__FILE__, __LINE__, FPS_ERR_BAD_POINTS, "Corner %d of the four-point surface is no point.",
                         i + 1);
    const double tol = MODL_ask_distance_tolerance();
    // j starts past i, so the six pairs are tested once each. This pass must come before the line
    // test below, which divides by the distance between two corners.
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            if (Modeling::Distance(at[i], at[j]) <= tol)
                ERROR_raisef(__FILE__, __LINE__, FPS_ERR_BAD_POINTS,
                             "Corners %d and %d of the four-point surface lie at one place.", i + 1, j + 1);
    // The index wraps, which gives the triples 1-2-3, 2-3-4, 3-4-1 and 4-1-2: all that four
    // corners have.
    for (int i = 0; i < 4; ++i) {
        const double* a = at[i];
        const double* b = at[(i + 1) % 4];
        const double* c = at[(i + 2) % 4];
        double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]}, n[3];
        // The length of u x v is twice the triangle's area, so dividing it by the base a-b leaves
        // the height. With a (0,0,0), b (10,0,0) and c (5,3,0) the product is (0,0,30) and the
        // height 30 / 10 = 3.
        Modeling::Cross(u, v, n);
        // The height of c over the line a-b.
        if (std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]) / Modeling::Distance(a, b) <= tol)
            ERROR_raisef(__FILE__, __LINE__, FPS_ERR_BAD_POINTS,
                         "Corners %d, %d and %d of the four-point surface lie in one line.", i + 1, (i + 1) % 4 + 1,
                         (i + 2) % 4 + 1);
    }
}

// The kernel sheet through the corners (kernel units). GCC's bounds check
// misreads Open CASCADE's two-dimensional arrays once they are inlined here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
tag_t makeSheet(const double k[4][3]) {
    // The distance of the fourth corner from the plane of the first three.
    double u[3], v[3], w[3], n[3];
    for (int i = 0; i < 3; ++i) {
        u[i] = k[1][i] - k[0][i];
        v[i] = k[2][i] - k[0][i];
        w[i] = k[3][i] - k[0][i];
    }
    Modeling::Cross(u, v, n);
    double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // Projects w on the unit normal. For corners (0,0,0), (10,0,0), (10,10,0) and (0,10,2), n is
    // (0,0,100) and w is (0,10,2), so off is 200 / 100 = 2. The division relies on corners()
    // having refused three corners in one line.
    double off = std::fabs(n[0] * w[0] + n[1] * w[1] + n[2] * w[2]) / len;
    tag_t sheet = NULL_TAG;
    if (off <= Kernel::LinearPrecision()) {
        QG_BODY_create_sheet_planar(4, k, &sheet);
        return sheet;
    }
    // The bilinear patch: poles (1,1), (2,1), (2,2), (1,2) are the corners in
    // order, so that u runs from the first corner to the second and v from
    // the first to the fourth; its normal (u cross v) follows their order.
    try {
        TColgp_Array2OfPnt poles(1, 2, 1, 2);
        poles.SetValue(1, 1, gp_Pnt(k[0][0], k[0][1], k[0][2]));
        poles.SetValue(2, 1, gp_Pnt(k[1][0], k[1][1], k[1][2]));
        poles.SetValue(2, 2, gp_Pnt(k[2][0], k[2][1], k[2][2]));
        poles.SetValue(1, 2, gp_Pnt(k[3][0], k[3][1], k[3][2]));
        TColStd_Array1OfReal knots(1, 2);
        knots.SetValue(1, 0.0);
        knots.SetValue(2, 1.0);
        // Degree 1 with two poles needs 2 + 1 + 1 = 4 knots, which the two end knots supply by
        // counting twice. The patch then passes through its corner poles, and its middle (0.5,
        // 0.5) is the mean of the four.
        TColStd_Array1OfInteger mults(1, 2);
        mults.SetValue(1, 2);
        mults.SetValue(2, 2);
        Handle(Geom_BSplineSurface) surface = new Geom_BSplineSurface(poles, knots, knots, mults, mults, 1, 1);
        BRepBuilderAPI_MakeFace face(surface, Kernel::LinearPrecision());
        if (!face.IsDone())
            ERROR_raise(__FILE__, __LINE__, FPS_ERR_BAD_POINTS, "The four corners make no surface.");
        return Kernel::CreateBody(face.Face());
    } catch (const Standard_Failure& e) {
        ERROR_raisef(__FILE__, __LINE__, FPS_ERR_BAD_POINTS, "The four corners make no surface: %s",
                     e.GetMessageString());
    }
}
#pragma GCC diagnostic pop

// The corners are checked on each build, since the point objects may have moved after the feature
// was created or edited.
int createFourPointSurfaceBody(FEATURE_RECORD* record, int, int* body) {
    tag_t* points = FourPointAccess::points(fourPointSurfaceParmsOf(record));
    double at[4][3], k[4][3];
    corners(points, at);
    const double scale = PART_ask_kernel_scale(CM_ask_part(record->GetPart()));
    // The corner tests ran in part units; from here on the coordinates are in kernel units. With a
    // scale of 0.001, 50 becomes 0.05.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) k[i][j] = at[i][j] * scale;
    const tag_t sheet = makeSheet(k);
    *body = static_cast<int>(sheet);
    // The one face is the feature's face 1, so that journals and references
    // find it again after a rebuild.
    int n = 0;
    tag_t* faces = nullptr;
    QG_BODY_ask_faces(sheet, &n, &faces);
    for (int i = 0; i < n; ++i) FREF_set_face_label_of_face(faces[i], record, 1);
    // Releases the array that held the face tags; the faces stay in the sheet.
    SM_free(faces);
    return 0;
}

// Makes the feature depend on its points; an empty slot is passed over.
int askFourPointSurfaceParents(FEATURE_RECORD* record, int, OM::Set* parents) {
    for (int i = 0; i < 4; ++i)
        if (tag_t p = FourPointAccess::points(fourPointSurfaceParmsOf(record))[i]) parents->Insert(p);
    return 0;
}

int askFourPointSurfaceName(FEATURE_RECORD*, TEXT_p_t* name) {
    *name = TEXT_create("Four Point Surface");
    return 0;
}

}  // namespace
}  // namespace Vemo

using Vemo::FourPointAccess;

FEATURE_RECORD* FPS_create(Vemo::CM_part* part, const tag_t points[4]) {
    if (!part || !points) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, nullptr);
    double at[4][3];
    // The positions are not used further. The call is made for its checks, which come before
    // CM_create_frec so that bad corners leave no record behind.
    Vemo::corners(points, at);
    FEATURE_RECORD* record = nullptr;
    int rc = CM_create_frec(part, Vemo::FOUR_POINT_SURFACE_parmsClassId, &record);
    if (rc || !record) ERROR_raise(__FILE__, __LINE__, rc ? rc : ERROR_INTERNAL, "No four-point surface record was made.");
    FourPointAccess::set(static_cast<Vemo::FOUR_POINT_SURFACE_parms*>(record->GetParms()), points);
    CM_include_frec(record, true);
    if (int code = CM_apply_frec(record, true)) ERROR_raise(__FILE__, __LINE__, code, nullptr);
    return record;
}

// The class, the pointer and the corners are all checked before the first tag is written, so a
// raise leaves the old corners in place.
void FPS_edit(FEATURE_RECORD* record, const tag_t points[4]) {
    Vemo::FOUR_POINT_SURFACE_parms* parms = Vemo::fourPointSurfaceParmsOf(record);
    if (!points) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, nullptr);
    double at[4][3];
    Vemo::corners(points, at);
    FourPointAccess::set(parms, points);
    // Builds nothing itself; the record is logged so that an update can make the sheet from the
    // new corners.
    UPDATE_log_object_to_update(OM_ask_object_tag(record));
}

// Copies the stored tags, so the caller's array needs room for four.
void FPS_ask_points(const FEATURE_RECORD* record, tag_t points[4]) {
    tag_t* p = FourPointAccess::points(Vemo::fourPointSurfaceParmsOf(record));
    for (int i = 0; i < 4; ++i) points[i] = p[i];
}

// Answers false for a null record or missing parameters, where fourPointSurfaceParmsOf would
// raise.
bool FPS_is_four_point_surface(const FEATURE_RECORD* record) {
    FEATURE_PARMS* p = record ? record->GetParms() : nullptr;
    return p && p->GetClassId() == Vemo::FOUR_POINT_SURFACE_parmsClassId;
}
