// Host faces and edges of bodies, references to them, datum planes, plane
// objects, points, curves and colours.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <iterator>
#include <new>
#include <string>
#include <unordered_map>

#include "modeling_internal.h"
#include "vemo/om_class_index.h"
#include "vemo/cformat.h"
#include "vemo/chamfer.h"
#include "vemo/face_features.h"
#include "vemo/modeling_tolerance.h"
#include "vemo/sc.h"
#include "vemo/csys.h"
#include "vemo/datum.h"
#include "vemo/datum_csys.h"
#include "vemo/curve_on_surface.h"
#include "vemo/known_errors.h"
#include "vemo/measure.h"
#include "vemo/bcurve_def.h"
#include "vemo/die_utils.h"
#include "vemo/planar_curves.h"
#include "vemo/curve_edges.h"
#include "vemo/curve_join.h"
#include "vemo/curve_plane.h"
#include "vemo/composite_curve.h"
#include "vemo/curve_length.h"
#include "vemo/curve_length_feature.h"
#include "vemo/swept.h"
#include "vemo/sweep_extruded.h"
#include "vemo/error.h"
#include "vemo/sheet_development_errors.h"
#include "vemo/sheet_metal.h"
#include "vemo/extrude.h"
#include "vemo/extrude_sheet.h"
#include "vemo/flatten.h"
#include "vemo/body_features.h"
#include "vemo/feature_body.h"
#include "vemo/feature_curves.h"
#include "vemo/four_point_surface.h"
#include "vemo/intersection_curve.h"
#include "vemo/offset_curve_face_data.h"
#include "vemo/offset_curve_in_face.h"
#include "vemo/sheet_utils.h"
#include "vemo/point_feature.h"
#include "vemo/point_intersection.h"
#include "vemo/profile.h"
#include "vemo/projected_curve.h"
#include "vemo/sketch.h"
#include "vemo/sketch_dimensions.h"
#include "vemo/sketch_feature.h"
#include "vemo/body_topology.h"
#include "vemo/object.h"
#include "vemo/kernel.h"
#include "vemo/kernel_store.h"
#include "vemo/om.h"
#include "vemo/om_host.h"
#include "vemo/om_storage.h"
#include "vemo/om_vla.h"
#include "vemo/part.h"
#include "vemo/sm.h"
#include "vemo/update.h"
#include "vemo/surface_line.h"


namespace Vemo {


namespace WireFrame {
// Class ids start at zero and get their values when ModelingAccess::registerClasses hands their
// addresses to the host registrations. Until then ObjectOfClass refuses the zero id, so a lookup
// such as CURVE_is_curve answers that the tag is no curve instead of matching some other class.
int CurveClassId = 0;
// Destroying the object does not touch its kernel curve, because m_kernelCurve is a plain tag.
// Kernel geometry is deleted in discardCurve, when a file is refused.
Curve::~Curve() = default;
// Constructs the curve in storage the caller supplies; the size function registered beside it
// returns sizeof(Curve), so the two must stay paired. Null storage gives null, since placement new
// on a null pointer is undefined.
OM::Object* Curve::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) Curve(classId, context) : nullptr;
}
}  // namespace WireFrame

// Like the curve's id, these are zero-initialised before constructors of globals run, so the
// registrar at file scope can fill them during start-up without a later initialiser setting them
// back to zero.
int FACE_REFERENCEClassId = 0;
int EDGE_REFERENCEClassId = 0;
int DPLANEClassId = 0;
int PLANEClassId = 0;
int POINTClassId = 0;
int DIRRClassId = 0;

// Gives each class its destructor and the factory that its registration names. The factory has the
// same contract as WireFrame::Curve::Create: the caller owns the storage, and null storage gives
// null. A class added here also needs a class id, an attribute table and a registration in
// registerClasses.
#define VEMO_MODL_CLASS(C)                                                     \
    C::~C() = default;                                                         \
    OM::Object* C::Create(void* memory, int classId, void* context) {          \
        return memory ? new (memory) C(classId, context) : nullptr;            \
    }
VEMO_MODL_CLASS(FACE_REFERENCE)
VEMO_MODL_CLASS(EDGE_REFERENCE)
VEMO_MODL_CLASS(DPLANE)
VEMO_MODL_CLASS(PLANE)
VEMO_MODL_CLASS(POINT)
VEMO_MODL_CLASS(DIRR)
#undef VEMO_MODL_CLASS

OM::AttributeId ModelingAccess::faceRefAttId, ModelingAccess::faceRefDatumAttId, ModelingAccess::edgeRefAttId,
    ModelingAccess::dirrAttId, ModelingAccess::dirrOriginAttId;
// The attribute ids are defined above the registrar on purpose of order: globals with constructors
// in one source file are initialised in order of definition, so these exist before registerClasses
// passes their addresses on. Moving them below the registrar could reset ids that registration had
// already filled.
OM::AttributeId ModelingAccess::dplaneOriginAttId, ModelingAccess::dplaneNormalAttId, ModelingAccess::dplaneMatrixAttId,
    ModelingAccess::planeOriginAttId, ModelingAccess::planeNormalAttId;
OM::AttributeId ModelingAccess::pointAttId, ModelingAccess::curveLowAttId, ModelingAccess::curveHighAttId,
    ModelingAccess::curveKernelAttId;

namespace {

// A curve object is stored with its kernel curve's blob: one byte (1 with a
// kernel curve, 0 without) and the blob.
void saveCurve(const OM::Object* o, std::string& out) {
    // The stored tag may name a kernel curve that has since died, so liveness is tested, not just
    // a non-zero tag. A curve with dead geometry is written exactly like one that had none.
    tag_t kernel = ModelingAccess::kernelCurve(static_cast<const WireFrame::Curve*>(o));
    if (!Modeling::KernelAlive(kernel)) {
        out.push_back('\0');
        return;
    }
    // The kernel allocates the blob and this function must release it with SM_free once the bytes
    // are copied. A blob of 300 bytes adds 301 bytes to the output: the marker, then the blob. The
    // length is not written, so loadCurve takes it from the size it is given.
    std::size_t size = 0;
    unsigned char* blob = nullptr;
    QG_CURVE_save_blob(kernel, &size, &blob);
    out.push_back('\1');
    out.append(reinterpret_cast<const char*>(blob), size);
    SM_free(blob);
}

// Reverses saveCurve. The kernel curve is rebuilt from the blob and gets a new tag, which replaces
// whatever m_kernelCurve held, because a kernel tag from the saving session means nothing in this
// one.
void loadCurve(OM::Object* o, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    // The size is tested first, so the marker byte is not read from empty data. A single 0 is
    // accepted; 0 followed by another byte is refused, and so is a marker of 2. A marker of 1
    // passes here and leaves the check of the blob itself to the kernel.
    if (size < 1 || bytes[0] > 1 || (bytes[0] == 0 && size != 1))
        ERROR_raise(__FILE__, __LINE__, PART_ERR_DAMAGED, "the stored curve data is neither a curve nor none");
    tag_t kernel = NULL_TAG;
    if (bytes[0] == 1)
        OM::ReadStoredData(QG_ERROR_blob_corrupt, "the geometry of the curve",
                           [&] { QG_CURVE_load_blob(size - 1, bytes + 1, &kernel); });
    // Runs for both markers, so a curve stored without geometry ends up with NULL_TAG. The field
    // is written directly through the reference, not through OM_set_int as the editing functions
    // do.
    ModelingAccess::kernelCurveRef(static_cast<WireFrame::Curve*>(o)) = static_cast<int>(kernel);
}

// A refused file takes back the kernel curve its curve made.
void discardCurve(OM::Object* o) {
    // A load that failed before the kernel curve was made can leave no live tag here, hence the
    // liveness test before the delete.
    tag_t kernel = ModelingAccess::kernelCurve(static_cast<WireFrame::Curve*>(o));
    if (Modeling::KernelAlive(kernel)) QG_ENTITY_delete(1, &kernel);
}

}  // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void ModelingAccess::registerClasses() {
    using OM::HostAttribute;
    using OM::HostClassRegistration;
    // The element count sits above bit 16 and the element type below it, so three reals are 3 *
    // 65536 combined with the type code. The plane's matrix uses the same packing with 9. The
    // count must equal the array length of the member.
    const unsigned int kPoint = (3u << 16) | OM::OM_TYPE_REAL;
    // A face or edge of another part is held by a cross-part reference.
    static const char* const faceRef[] = {"Vemo::Solid::Face", "Vemo::XREF_reference"};
    static const char* const edgeRef[] = {"Vemo::Solid::Edge", "Vemo::XREF_reference"};
    // A datum plane has just its own class in this list, with no cross-part reference, which
    // matches DATUM_create_fref storing the plane's tag directly.
    static const char* const datumRef[] = {"Vemo::DPLANE"};
    // A face reference names either a face through m_entity or a datum plane through m_datum. Both
    // rows belong to one class, and the lookups below rely on this split to tell the two kinds
    // apart. The tables are static, so they outlive this call.
    static OM::ClassAttributeStruct fref[] = {
        HostAttribute(&FACE_REFERENCEClassId, &faceRefAttId, "m_entity", offsetof(FACE_REFERENCE, m_entity), 9, 1,
                      0, faceRef, 2),
        HostAttribute(&FACE_REFERENCEClassId, &faceRefDatumAttId, "m_datum", offsetof(FACE_REFERENCE, m_datum), 9, 2,
                      0, datumRef, 1),
    };
    // The origin is a separate attribute from the direction because DIRR_create sets the direction
    // alone; DIRR_create_doubles fills the origin afterwards.
    static OM::ClassAttributeStruct dirr[] = {
        HostAttribute(&DIRRClassId, &dirrAttId, "m_direction", offsetof(DIRR, m_direction), kPoint, 1),
        HostAttribute(&DIRRClassId, &dirrOriginAttId, "m_origin", offsetof(DIRR, m_origin), kPoint, 2),
    };
    static OM::ClassAttributeStruct eref[] = {
        HostAttribute(&EDGE_REFERENCEClassId, &edgeRefAttId, "m_entity", offsetof(EDGE_REFERENCE, m_entity), 9, 1,
                      0, edgeRef, 2),
    };
    // Normal and matrix hold overlapping data: the third row of the matrix is the unit normal.
    // Code that changes one must change the other, as DPLANE_create writes both.
    static OM::ClassAttributeStruct dplane[] = {
        HostAttribute(&DPLANEClassId, &dplaneOriginAttId, "m_origin", offsetof(DPLANE, m_origin), kPoint, 1),
        HostAttribute(&DPLANEClassId, &dplaneNormalAttId, "m_normal", offsetof(DPLANE, m_normal), kPoint, 2),
        HostAttribute(&DPLANEClassId, &dplaneMatrixAttId, "m_matrix", offsetof(DPLANE, m_matrix),
                      (9u << 16) | OM::OM_TYPE_REAL, 3),
    };
    static OM::ClassAttributeStruct plane[] = {
        HostAttribute(&PLANEClassId, &planeOriginAttId, "m_origin", offsetof(PLANE, m_origin), kPoint, 1),
        HostAttribute(&PLANEClassId, &planeNormalAttId, "m_normal", offsetof(PLANE, m_normal), kPoint, 2),
    };
    static OM::ClassAttributeStruct point[] = {
        HostAttribute(&POINTClassId, &pointAttId, "m_position", offsetof(POINT, m_position), kPoint, 1),
    };
    // The interval is stored as two attributes beside the kernel tag. The geometry behind the tag
    // travels separately, through the storage hooks set at the end of this function.
    static OM::ClassAttributeStruct curve[] = {
        HostAttribute(&WireFrame::CurveClassId, &curveLowAttId, "m_low", offsetof(WireFrame::Curve, m_low), 6, 1),
        HostAttribute(&WireFrame::CurveClassId, &curveHighAttId, "m_high", offsetof(WireFrame::Curve, m_high), 6, 2),
        HostAttribute(&WireFrame::CurveClassId, &curveKernelAttId, "m_kernelCurve",
                      offsetof(WireFrame::Curve, m_kernelCurve), 17, 3),
    };
    // The number after each attribute table is its row count and must be kept equal to it: 2 for
    // fref, 1 for eref, 3 for dplane. A row added without raising the count would go unregistered.
    // The address of the class id is passed so that registration can fill it in.
    static HostClassRegistration r3("Vemo::FACE_REFERENCE", "Vemo::OM::TaggedObject", &FACE_REFERENCEClassId, 0,
                                    fref, 2, &FACE_REFERENCE::Create,
                                    [](void*) -> unsigned int { return sizeof(FACE_REFERENCE); });
    static HostClassRegistration r4("Vemo::EDGE_REFERENCE", "Vemo::OM::TaggedObject", &EDGE_REFERENCEClassId, 0,
                                    eref, 1, &EDGE_REFERENCE::Create,
                                    [](void*) -> unsigned int { return sizeof(EDGE_REFERENCE); });
    static HostClassRegistration r5("Vemo::DPLANE", "Vemo::OM::TaggedObject", &DPLANEClassId, 0, dplane, 3,
                                    &DPLANE::Create, [](void*) -> unsigned int { return sizeof(DPLANE); });
    static HostClassRegistration r6("Vemo::PLANE", "Vemo::OM::TaggedObject", &PLANEClassId, 0, plane, 2,
                                    &PLANE::Create, [](void*) -> unsigned int { return sizeof(PLANE); });
    static HostClassRegistration r7("Vemo::POINT", "Vemo::OM::TaggedObject", &POINTClassId, 0, point, 1,
                                    &POINT::Create, [](void*) -> unsigned int { return sizeof(POINT); });
    static HostClassRegistration r8("Vemo::WireFrame::Curve", "Vemo::OM::TaggedObject", &WireFrame::CurveClassId, 0,
                                    curve, 3, &WireFrame::Curve::Create,
                                    [](void*) -> unsigned int { return sizeof(WireFrame::Curve); });
    static HostClassRegistration r9("Vemo::DIRR", "Vemo::OM::TaggedObject", &DIRRClassId, 0, dirr, 2, &DIRR::Create,
                                    [](void*) -> unsigned int { return sizeof(DIRR); });
    // The hooks are set after the registrations because OM_set_class_storage_hooks takes the
    // curve's class id by value; earlier it would still be zero. Curves need hooks since their
    // shape lives in the kernel and the attributes hold just a tag to it.
    OM::StorageHooks hooks;
    hooks.save = &saveCurve;
    hooks.load = &loadCurve;
    hooks.discard = &discardCurve;
    OM::OM_set_class_storage_hooks(WireFrame::CurveClassId, hooks);
}
#pragma GCC diagnostic pop

namespace {

// ERROR_decode_in_table receives a table without its length, so the zero entry marks the end and
// must stay last. A new code needs an entry here and must also fall inside the range the registrar
// registers for this table.
const ERROR_table_entry_s kModelingTable[] = {
    {MODL_ERR_BAD_VECTOR, "The direction is zero or not a number."},
    {MODL_ERR_NOT_A_CURVE, "The object is not a curve."},
    {MODL_ERR_BAD_CHECK, "The deviation check cannot be made between these entities."},
    {MODL_ERR_NOTHING_ON_SIDE, "Nothing of the body lies on the side of the plane that the trim keeps."},
    {0, nullptr}};

// Kept apart from the table above because it is registered for the single code
// MODL_ERR_INVALID_CURVE, not for the block that starts at MODL_ERR_BASE.
const ERROR_table_entry_s kCurveTable[] = {{MODL_ERR_INVALID_CURVE, "Invalid curve"}, {0, nullptr}};

// Registered for 2000 codes from 670000, that is 670000 to 671999, which takes in the literal
// codes such as 670257 and 671408. The entries are not in numeric order, so nothing may assume
// that the table is sorted.
const ERROR_table_entry_s kPlateGeometryTable[] = {
    // Codes of the curve and face services that bent-profile geometry relies on.
    {MODL_ERR_NO_MARKED_FACES, "The faces marked with the attribute were not found."},
    // Checks of the inverse bending lines builder.
    {670348, "The number of curves must lie between 0 and 100."},
    {671408, "The coefficient lies outside its allowed range."},
    {670955, "No coordinate system is specified."},
    {670304, "No point is specified for the reference plane."},
    {670257, "The number of rows must be greater than zero."},
    {671398, "Margins and extension must not be negative."},
    {MODL_ERR_TRIM_PARAMETERS, "The trim parameters of the curve are identical."},
    {MODL_ERR_NO_ISO_CURVE, "The iso-parameter curve could not be created on the face."},
    {MODL_ERR_PROJECT_CURVE, "The curve could not be projected onto the plane."},
    {MODL_ERR_SWEEP_ABSORBED, "The swept body could not be created."},
    {MODL_ERR_NOTHING_TO_JOIN, "There are no curves to join."},
    {MODL_ERR_FACES_OF_SEVERAL_BODIES, "The selected faces do not all lie on one body."},
    {MODL_ERR_FACES_MAKE_NO_SHEET, "The selected faces cannot be made into one sheet body."},
    {MODL_ERR_NO_ATTRIBUTE, "The attribute could not be created on the entity."},
    {MODL_ERR_NO_SECTION, "No section is given."},
    {MODL_ERR_OFFSET_SHEET, "Failed to offset sheet body"},
    {MODL_ERR_NO_DIRECTION, "No direction is given."},
    {CHAMFER_ERR_INAPPROPRIATE_EDGE, "Inappropriate edge for Chamfer.\n Investigate the geometry."},
    {SC_ERR_NO_FEATURE_CURVES, "No curves were found in the feature."},
    {MODL_ERR_TOLERANCE_TOO_SMALL, "The distance tolerance is too small."},
    {MODL_ERR_NO_MARKED_PLATE, "The marking feature has no plate body to mark."},
    {MODL_ERR_COMBINE_OFFSET_CURVES, "In %s: Unable to combine offset curves %d."},
    {MODL_ERR_NO_EVALUATOR, "The object has no curve to evaluate."},
    {MODL_ERR_SECTION_CURVES, "The section has no curves, or they cannot all be converted."},
    {MODL_ERR_KERNEL_QUERY, "The kernel gave no answer, no attribute or no body."},
    {SKETCH_ERR_POINT_MEMBER, "The sketch member is a point."},
    {MODL_ERR_IMPRINT_LOOP, "The loop's curves could not be imprinted on the body."},
    {MODL_ERR_SECTION_SKETCH, "The section sketch, its curves or the parameters of their ends are missing."},
    {MODL_ERR_END_CAPS, "The end caps of the swept body could not be made or sewn on."},
    {MODL_ERR_ANCHOR_POINT, "The anchor point was not found on the body."},
    {MODL_ERR_FACE_NOT_LOADED, "Part of face could not be loaded"},
    {MODL_ERR_OFFSET_DISTANCE_TOO_SMALL, "The offset distance must be larger than the distance tolerance."},
    {MODL_ERR_EDGE_NOT_LOADED, "Part of edge could not be loaded"},
    {MODL_ERR_EDGE_NOT_FOUND, "The edge could not be found."},
    {MODL_ERR_NOT_A_PLANE, "The object is neither a planar face nor a datum plane."},
    {MODL_ERR_OFFSET_FACE_GEOMETRY, "The face to be offset does not have lithon geometry."},
    // 670033 is also MODL_ERR_PLACEMENT_UNITE: the placement sheet's unite is
    // a boolean that could not be made, so one text serves both.
    {BODYF_ERR_BOOLEAN_NOT_MADE, "The boolean feature could not be created."},
    {BODYF_ERR_BLOCK_NOT_MADE, "The block feature could not be created."},
    {MODL_ERR_BRACKET_TRIM, "Cannont create bracket with the selected optional trim"},
    {MODL_ERR_GUIDE_NO_CHAIN, "Select a guide curve."},
    {MODL_ERR_GUIDE_NO_FACE, "Select a placement face."},
    {MODL_ERR_GUIDE_NOT_CONNECTED, "The guide curves are not one connected chain."},
    {MODL_ERR_GUIDE_OFFSET_CHAIN, "The guide offset in the faces is not one chain."},
    {MODL_ERR_GUIDE_NOT_STRAIGHT, "The guide must be one straight line on planar faces."},
    {MODL_ERR_BAD_INPUT, "The input is missing or not of the kind the operation needs."},
    {SURFLINE_ERR_BAD_OFFSET, "The distance between surface lines must exceed the distance tolerance."},
    {SURFLINE_ERR_BAD_RADIUS, "The planar radius limit must exceed the distance tolerance."},
    {MODL_ERR_FEATURE_GONE, "The object is no longer a valid feature."},
    {MODL_ERR_FEATURE_FAILED, "The feature failed to update."},
    {MODL_ERR_NO_FEATURE_RECORD, "The feature has no record."},
    {MODL_ERR_NO_EXTREME, "No extreme point was found."},
    {MODL_ERR_FACES_NOT_TANGENT, "The selected faces are not connected by smooth edges."},
    {MODL_ERR_NOT_DATUM_PLANE, "The selected feature is not a datum plane."},
    {MODL_ERR_NO_ORIENTATION, "Orientation is not defined."},
    {MODL_ERR_NO_PROFILE_SECTION, "The curves of the profile give no section."},
    {MODL_ERR_NO_BOUNDARY_CURVES, "No boundary curves were found."},
    {MODL_ERR_NOT_IMPLEMENTED, "The operation is not available for this feature."},
    {MODL_ERR_FACE_SPLIT_EDGES, "The edges of the body's faces could not be read."},
    {MODL_ERR_NO_PROJECTION, "No projection direction is defined."},
    {MODL_ERR_NO_GUIDE_CURVE, "No guide curve could be made for the profile."},
    {MODL_ERR_GUIDE_INPUT, "The profile body lacks the end cuts or edges its guide curve is made from."},
    {MODL_ERR_ZERO_LENGTH_LINE, "Trying to create zero length line."},
    {SM_ERR_BAD_SCALE_FACTOR, "A scale factor of zero or less cannot be applied to the plate."},
    {SM_ERR_CANNOT_MOVE, "The body could not be moved for scaling."},
    {SM_ERR_CANNOT_SCALE, "The body could not be scaled by the given factors."},
    {SM_ERR_NOT_ONE_THICKNESS, "The body is not a plate of one thickness, or its bends turn both ways."},
    {SM_ERR_BAD_BASE, "The base face or base edge does not lie on the body's skin."},
    {SM_ERR_NOT_SHEET_METAL, "The body has not been converted to sheet metal."},
    {SM_ERR_BAD_VALUE, "A sheet-metal value is outside the range the operation accepts."},
    {SM_ERR_FLATTEN_FAILED, "The sheet metal could not be flattened."},
    {SM_ERR_NO_UNFOLD_DATA, "No curves were added to the flattened body's unfold."},
    {SM_ERR_NOT_REGION, "The object is not a forming-solver region."},
    {SM_ERR_REGION_FAILED, "The forming-solver region could not develop its start faces."},
    {0, nullptr}};

// One block for the codes of the flattening, sketches, extrusions, joining,
// coordinate systems and four-point surfaces.
const ERROR_table_entry_s kServicesTable[] = {
    {CRV_ERR_PLANAR_CURVE, "The curve could not be projected, offset or blended in the plane."},
    {COS_ERR_NOT_FEATURE, "The feature is not a curve on surface."},
    {COS_ERR_BAD_INPUT, "The faces, points, tolerances or fit data of the curve on surface cannot be used."},
    {COS_ERR_FAILED, "No smooth curve on the faces could be made through the points."},
    {SWEEP_ERR_NOT_EXTRUDED, "The feature is not an extruded feature."},
    {CMP_ERR_NO_CURVES, "The profile holds no curve."},
    {PNTF_ERR_NOT_POINT_FEATURE, "The feature is not a point feature."},
    {PNTF_ERR_NO_POINT, "The point is not a point of the feature's part."},
    {DATUM_ERR_BAD_MATRIX, "The axes of the datum are not orthonormal."},
    {DATUM_ERR_NOT_A_DATUM, "The object is not a datum of the kind asked for."},
    {ICURVE_ERR_NOT_INTERSECTION, "The feature is not an intersection curve."},
    {ICURVE_ERR_BAD_INPUT, "The intersection curve needs two sets of faces or planes and a positive tolerance."},
    {ICURVE_ERR_FAILED, "The faces or planes could not be intersected."},
    {AOCS_ERR_NOT_OFFSET, "The feature is not an offset curve in faces."},
    {AOCS_ERR_BAD_INPUT, "The offset curve needs faces, curves with a distance and a positive tolerance."},
    {AOCS_ERR_OFF_FACES, "A curve to offset does not lie on the faces."},
    {AOCS_ERR_FAILED, "The curves could not be offset within the faces."},
    {AOCS_ERR_NO_CURVES, "The offset gives no curve."},
    {AOCS_ERR_UNSUPPORTED, "This way of offsetting curves in faces is not available."},
    {OCF_ERR_BAD_DATA, "The offset-curve data hold no such set, or the value is not one the data take."},
    {OCF_ERR_NO_OFFSET, "No offset of the curves could be made within the faces."},
    {POINTX_ERR_NO_INTERSECTION, "The surface and the curve do not meet."},
    {POINTX_ERR_BAD_INPUT, "The intersection point needs a face or datum plane and a curve or edge of its part."},
    {POINTX_ERR_NOT_FEATURE, "The feature is not an intersection point."},
    {PROJCURVE_ERR_NOT_FEATURE, "The feature is not a projected curve."},
    {PROJCURVE_ERR_BAD_INPUT, "The projection needs curves, faces and a direction that is not zero."},
    {PROJCURVE_ERR_FAILED, "The curves could not be projected."},
    {FLAT_ERR_NO_FACES, "No face to flatten."},
    {FLAT_ERR_FAILED, "The faces could not be flattened."},
    {FLAT_ERR_NOT_FLATTENING, "The object is not a flattening."},
    {SKETCH_ERR_NOT_SKETCH, "The object is not a sketch."},
    {SKETCH_ERR_BAD_CURVE, "The sketch curve is not of a kind the sketch holds."},
    {SKETCH_ERR_NOT_MEMBER, "The sketch curve does not belong to the sketch."},
    {CM_ERR_CANNOT_MOVE, "The feature cannot be moved by this transformation."},
    {SKETCH_ERR_BAD_DIMENSION, "The sketch's dimensions leave one of its curves impossible."},
    {EXTRUDE_ERR_NOT_EXTRUDE, "The object is not a set of extrude parameters."},
    {EXTRUDE_ERR_BAD_LIMIT, "The limit text is not a distance or a limit the extrude knows."},
    {EXTRUDE_ERR_NO_SHEET, "No chain of the extrusion's section gave a sheet or solid."},
    {EXTRUDE_ERR_NOT_CLOSED, "A solid extrusion needs closed planar chains."},
    {EXTRUDE_ERR_NO_TARGET, "The extrusion has no live target body to cut."},
    {EXTRUDE_ERR_CUT_FAILED, "The extrusion's cut could not be made in its target body."},
    {CURVE_ERR_JOIN_FAILED, "The curves could not be joined."},
    {CURVE_ERR_EDGE_TOO_SHORT, "The edge is no longer than the distance tolerance."},
    {CURVE_ERR_EDGES_NO_CHAIN, "The edges do not run on end to end within the distance tolerance."},
    {BCURVE_ERR_TOO_FEW_POINTS, "Too few points for a spline of that degree."},
    {BCURVE_ERR_BAD_DEGREE, "The spline's degree cannot be made."},
    {BCURVE_ERR_CONSTRAINT, "A point constraint of the spline cannot be fitted."},
    {BCURVE_ERR_FAILED, "No spline through the points could be found."},
    {ZAZUVO_ERR_NO_CROSSING, "The curve does not cross the trimming plane."},
    {ZAZUVO_ERR_NO_SMOOTH, "No smooth curve keeps within the tolerance of the curve."},
    {ZAZUVO_ERR_NO_EXTENSION, "The curve's end has no tangent in the plane to extend along."},
    {CURVELENGTH_ERR_NO_SECTION, "The curve length has no section, or a section without curves."},
    {CURVELENGTH_ERR_BAD_DISTANCE, "A distance of the curve length gives no value."},
    {CURVELENGTH_ERR_CLOSED, "A closed chain of curves cannot be lengthened."},
    {CURVELENGTH_ERR_NOTHING_LEFT, "The curve length shortens a chain to nothing."},
    {CURVELENGTH_ERR_FAILED, "The curves could not be lengthened or shortened."},
    {CURVELENGTH_ERR_NOT_POPULATED, "The curve-length builder has not been populated."},
    {CURVELENGTH_ERR_NO_FEATURE, "This host makes no curve-length features."},
    {CSYS_ERR_BAD_AXES, "The axes of the coordinate system are zero or parallel."},
    {FPS_ERR_NOT_SURFACE, "The feature is not a four-point surface."},
    {FPS_ERR_BAD_POINTS, "The corners do not make a four-point surface."},
    {BODYF_ERR_NOT_BLOCK, "The feature is not a block."},
    {BODYF_ERR_BAD_BLOCK, "The block's kind or corners make no block."},
    {BODYF_ERR_NOT_BOOLEAN, "The feature is not a boolean."},
    {BODYF_ERR_BAD_BOOLEAN, "The boolean needs a live target and tools and a known operation."},
    {BODYF_ERR_BOOLEAN_PIECES, "The boolean's result falls apart into several bodies."},
    {BODYF_ERR_NOT_TRIM, "The feature is not a trim."},
    {BODYF_ERR_BAD_TRIM, "The trim needs target bodies of features and a tool sheet."},
    {BODYF_ERR_TRIM_EMPTY, "The trim leaves no single body of a target."},
    {XFORM_ERR_NOT_XFORM, "The object is not a transform."},
    {XFORM_ERR_SCALED, "A coordinate system cannot be made from a transform that scales."},
    {DATUM_CSYS_ERR_NOT_CSYS, "The object is not a datum coordinate system or one of its planes."},
    {CONSTR_ERR_UNSUPPORTED, "The plane constraints are not of a kind this host evaluates."},
    {CONSTR_ERR_NO_REFERENCE, "The plane constraint names no datum plane."},
    {CONSTR_ERR_NO_EXPRESSION, "The plane constraint has no expression or formula that gives a distance."},
    {DATUM_CONSTR_ERR_NOT_FEATURE, "The feature is not a constrained datum plane."},
    {FACEF_ERR_NOT_FEATURE, "The feature is not of the kind the operation needs."},
    {FACEF_ERR_NO_FACES, "There are no faces or edges to work on, or they belong to more than one body."},
    {FACEF_ERR_BAD_TOOL, "The dividing object is neither a datum plane nor a curve."},
    {FACEF_ERR_NOT_PLANAR, "The face is not planar, or parallel to the dividing plane."},
    {FACEF_ERR_NO_DIRECTION, "The taper has no draw direction or no stationary plane."},
    {MEASURE_ERR_BAD_OBJECT, "An object of the measurement gives no direction."},
    {MEASURE_ERR_NOT_MEASURE, "The object is not a measurement."},
    {CCURVE_ERR_NOT_COMPOSITE, "The feature is not a composite curve."},
    {CCURVE_ERR_BAD_INPUT, "The composite curve needs sources that are curves or edges with geometry."},
    {CCURVE_ERR_SOURCE_LOST, "A source of the composite curve is gone."},
    {SWEPT_ERR_NOT_SWEPT, "The feature is not a swept feature."},
    {SWEPT_ERR_BAD_INPUT, "The sweep needs sections, a guide, a positive tolerance and known options."},
    {SWEPT_ERR_BAD_GUIDE, "The sweep's guide is not one chain of curves."},
    {SWEPT_ERR_BAD_SECTION, "A section of the sweep is not one chain, or is open for a solid."},
    {SWEPT_ERR_FAILED, "The sections could not be swept along the guide."},
    {SWEPT_ERR_UNSUPPORTED, "The sweep does not keep the sections' shapes."},
    {CURVELENGTH_ERR_NOT_FEATURE, "The feature is not a curve-length feature."},
    {CURVE_ERR_NOT_PLANAR, "The curves do not lie in one plane."},
    {0, nullptr}};

// This table and the three after it hold one code each and are registered with a count of 1. Each
// thus claims its own code without claiming its neighbours.
const ERROR_table_entry_s kPlacementOffsetTable[] = {
    {MODL_ERR_PLACEMENT_OFFSET, "The placement sheet could not be offset."}, {0, nullptr}};
const ERROR_table_entry_s kOffsetFacesOfBodiesTable[] = {
    {MODL_ERR_OFFSET_FACES_OF_BODIES, "The faces to offset lie on more than one body."}, {0, nullptr}};
const ERROR_table_entry_s kPlacementExtendTable[] = {
    {MODL_ERR_PLACEMENT_EXTEND, "The placement sheet could not be extended."}, {0, nullptr}};
const ERROR_table_entry_s kSubtractEmptyTable[] = {
    {MODL_ERR_SUBTRACT_EMPTY, "The subtraction leaves nothing of the target body."}, {0, nullptr}};

// Belongs to the block of 1000 codes from 1720000, registered separately from the other sketch
// errors in the services table.
const ERROR_table_entry_s kSketchDatumTable[] = {
    {SKETCH_ERR_NO_DATUMS, "The sketch is placed on no datum feature of its part."},
    {SKETCH_ERR_DATUMS_IN_USE, "datums are used by other features"},
    {0, nullptr}};

// The face or edge a face or edge reference names.
tag_t entityOfReference(tag_t parent) {
    // MOD_UI_disp_entity_of_ref returns a tag that is no reference unchanged. Without this class
    // test, an arbitrary parent would be reported as the entity it refers to; with it, such a
    // parent gives none. A face reference of a datum plane passes the test and yields the plane.
    if (!Modeling::ObjectOfClass(parent, FACE_REFERENCEClassId) &&
        !Modeling::ObjectOfClass(parent, EDGE_REFERENCEClassId))
        return NULL_TAG;
    return MOD_UI_disp_entity_of_ref(parent);
}

// A face or edge reference stands for the body its face or edge lies on.
tag_t bodyOfReference(tag_t parent) {
    // Goes through entityOfReference, so a reference whose face or edge is gone gives no body, and
    // TOPOL_ask_body is not asked about a null tag.
    const tag_t entity = entityOfReference(parent);
    return entity ? TOPOL_ask_body(entity) : NULL_TAG;
}

// A datum feature stands for the plane or axis it wraps.
tag_t entityOfDatumFeature(tag_t record) {
    // The plane is tried first and the axis is asked for when there is no plane, so a record that
    // wraps neither gives whatever DATUM_ask_axis_of_feature answers for it.
    if (tag_t plane = DATUM_ask_plane_of_feature(record)) return plane;
    return DATUM_ask_axis_of_feature(record);
}

// Its one global instance does the registration as a constructor during program start-up, before
// the file's functions are needed by ordinary calls. It connects the classes, the replacement
// handlers, the update callbacks and the error texts to their services.
struct ModelingEntitiesRegistrar {
    ModelingEntitiesRegistrar() {
        // Must come first: the replacement handlers below are registered under CurveClassId and
        // POINTClassId by value, and those are zero until this call has run.
        ModelingAccess::registerClasses();
        // A curve replaced by another takes its geometry in place, so that
        // what refers to the curve follows.
        RM_set_replace_data_fn(WireFrame::CurveClassId, [](tag_t old, tag_t from) { CURVE_edit_geometry(old, from); });
        // A point replaced by another moves to its position.
        RM_set_replace_data_fn(POINTClassId, [](tag_t old, tag_t from) {
            // The new position is read before anything is written, so a tag that is no point
            // raises the error with the old point unchanged. The old point keeps its tag, and
            // objects that refer to it see the new position.
            double position[3];
            auto* p = Modeling::ObjectOfClass(old, POINTClassId);
            if (!p || !POINT_ask(from, position))
                Modeling::Raise(MODL_ERR_NOT_A_CURVE, "replacing point %u by %u: not two points", old, from);
            OM::OM_set_reals(p, ModelingAccess::pointAttId, 3, position);
        });
        // These callbacks let the update code get from a reference to its body or entity, and from
        // a datum record to its plane or axis, without knowing the classes defined here.
        UPDATE_set_parent_body_fn(&bodyOfReference);
        UPDATE_set_parent_entity_fn(&entityOfReference);
        UPDATE_set_record_entity_fn(&entityOfDatumFeature);
        // Each call gives the first code, the number of codes and the table to search. For
        // example, 641000 with 1000 covers 641000 to 641999. A code placed in a table but outside
        // its range would not reach that table.
        ERROR_register_decoder_fn(MODL_ERR_BASE, 1000, ERROR_decode_in_table, kModelingTable);
        ERROR_register_decoder_fn(MODL_ERR_INVALID_CURVE, 1, ERROR_decode_in_table, kCurveTable);
        ERROR_register_decoder_fn(641000, 1000, ERROR_decode_in_table, kServicesTable);
        ERROR_register_decoder_fn(670000, 2000, ERROR_decode_in_table, kPlateGeometryTable);
        ERROR_register_decoder_fn(1720000, 1000, ERROR_decode_in_table, kSketchDatumTable);
        ERROR_register_decoder_fn(MODL_ERR_PLACEMENT_OFFSET, 1, ERROR_decode_in_table, kPlacementOffsetTable);
        ERROR_register_decoder_fn(MODL_ERR_PLACEMENT_EXTEND, 1, ERROR_decode_in_table, kPlacementExtendTable);
        ERROR_register_decoder_fn(MODL_ERR_OFFSET_FACES_OF_BODIES, 1, ERROR_decode_in_table, kOffsetFacesOfBodiesTable);
        ERROR_register_decoder_fn(MODL_ERR_SUBTRACT_EMPTY, 1, ERROR_decode_in_table, kSubtractEmptyTable);
    }
} g_modelingEntitiesRegistrar;

// Scales a vector to length one; (0, 3, 4) has length 5 and gives (0, 0.6, 0.8). The length is
// computed before any output is written and each component is read before it is replaced, so input
// and output may be the same array, as in DPLANE_create.
void unitise(const double in[3], double out[3]) {
    double l = std::sqrt(in[0] * in[0] + in[1] * in[1] + in[2] * in[2]);
    // The negated comparison also catches a NaN length, for which l > 0 is false. Components so
    // large that their squares overflow give an infinite length and are refused too, as are ones
    // so small that their squares vanish to zero.
    if (!(l > 0) || !std::isfinite(l)) Modeling::Raise(MODL_ERR_BAD_VECTOR, "zero or non-finite normal");
    for (int i = 0; i < 3; ++i) out[i] = in[i] / l;
}

// Shared by datum planes and plane objects, which differ in class and attribute ids. The normal is
// made unit before the object is created, so a bad normal raises the error without leaving a
// half-filled object behind.
template <typename T>
tag_t makePlane(int classId, const OM::AttributeId& o, const OM::AttributeId& n, const double origin[3],
                const double normal[3]) {
    double u[3];
    unitise(normal, u);
    auto* p = static_cast<T*>(OM_create_object(classId));
    OM::OM_set_reals(p, o, 3, origin);
    OM::OM_set_reals(p, n, 3, u);
    return OM_ask_object_tag(p);
}

}  // namespace

namespace Modeling {

// The checked cast on which most functions here rest. It gives null for a null tag, an
// unregistered class, a tag with no object and an object of an unrelated class; subclasses are
// accepted. Callers static_cast the result, which is valid because the class has just been tested.
OM::Object* ObjectOfClass(tag_t tag, int classId) {
    if (!tag || !classId) return nullptr;
    OM::Object* o = TAG_ask_pointer_of_tag(tag);
    return o && OM::IsSubClass(o->GetClassId(), classId) ? o : nullptr;
}

// Builds two perpendicular unit axes: x is normalised, then the part of y along x is taken off and
// the rest normalised. With x = (2, 0, 0) and y = (1, 3, 0), d is 1, the rest is (0, 3, 0) and uy
// becomes (0, 1, 0). It returns 0 on success, 1 for an x too short and 2 for a y too short or
// parallel to x.
int UnitAxes(const double x[3], const double y[3], double ux[3], double uy[3]) {
    double lx = std::sqrt(Dot(x, x));
    // Written as a negation so that NaN input also fails. On this return neither output has been
    // written.
    if (!(lx > 1e-12)) return 1;
    for (int i = 0; i < 3; ++i) ux[i] = x[i] / lx;
    double d = Dot(y, ux);
    for (int i = 0; i < 3; ++i) uy[i] = y[i] - d * ux[i];
    double ly = std::sqrt(Dot(uy, uy));
    // The length tested is that of y's part across x, so a long y that runs parallel to x fails
    // here as a zero y does. By now ux is valid, but uy holds an unnormalised remainder that
    // callers must not use.
    if (!(ly > 1e-12)) return 2;
    for (int i = 0; i < 3; ++i) uy[i] /= ly;
    return 0;
}

// Tells whether a host tag stands for a kernel entity of exactly the given class. The body is
// asked for first, so a tag that belongs to no body is turned down without asking for its kernel
// entity.
bool IsHostTopol(tag_t tag, int kernelClass) {
    tag_t k = TOPOL_ask_body(tag) ? TOPOL_ask_kernel_entity(tag) : NULL_TAG;
    return k && Modeling::KernelClassOf(k) == kernelClass;
}

// The factor from part lengths to kernel lengths. Without a work part it falls back to 0.001, so
// that a length of 25 becomes 0.025.
double WorkKernelScale() {
    PART_part* work = CONTEXT_ask_work_part();
    return work ? PART_ask_kernel_scale(work) : 0.001;
}

// Formats the message into a fixed buffer of 512 bytes and raises the error. The argument list is
// closed before the raise, because control is not expected to come back from it; callers go on as
// if their check had passed. The file and line reported are those of this function, so the text
// has to say which operation failed.
void Raise(int code, const char* format, ...) {
    va_list args;
    va_start(args, format);
    char buffer[512];
    VFormatCInto(buffer, sizeof buffer, format, args);
    va_end(args);
    ERROR_raise(__FILE__, __LINE__, code, buffer);
}

}  // namespace Modeling
}  // namespace Vemo

using namespace Vemo;

namespace {
// Common to face and edge references. The entity is checked before the object is created, so a
// wrong tag leaves no empty reference in the part.
tag_t makeReference(const char* fn, tag_t entity, int kernelClass, int classId, const OM::AttributeId& attribute) {
    if (!Modeling::IsHostTopol(entity, kernelClass))
        Modeling::Raise(ERROR_INVALID_ARGUMENT, "%s: tag %u is no %s", fn, entity,
                        kernelClass == QG_CLASS_face ? "face" : "edge");
    OM::Object* r = OM_create_object(classId);
    // The reference's own tag is needed before its attribute can be set, since XREF_store is given
    // both the holder and the entity. Hence the order: create, ask the tag, then store.
    const tag_t tag = OM_ask_object_tag(r);
    // The part file keeps tags of its own objects only: an entity of another
    // part goes in by a cross-part reference.
    OM::OM_set_tag(r, attribute, XREF_store(tag, entity));
    return tag;
}
}  // namespace

// Makes a new reference on each call, even when the face already has one.
// MOD_UI_ask_fref_of_disp_entity looks for an existing reference first and is the way to avoid
// duplicates.
tag_t FACEREF_create(tag_t face) {
    return makeReference(__func__, face, QG_CLASS_face, FACE_REFERENCEClassId, ModelingAccess::faceRefAttId);
}

tag_t EDGEREF_create(tag_t edge) {
    return makeReference(__func__, edge, QG_CLASS_edge, EDGE_REFERENCEClassId, ModelingAccess::edgeRefAttId);
}

tag_t FACEREF_ask_face(tag_t reference) {
    auto* r = static_cast<FACE_REFERENCE*>(Modeling::ObjectOfClass(reference, FACE_REFERENCEClassId));
    return r ? ModelingAccess::entity(r) : NULL_TAG;
}

namespace {
// The references of one class in one partition by the entity they name
// through one attribute, so that asking for a face's reference costs the
// face's references, not every reference of the part. New references take
// tags above every other, so the index reads only what lies above the last
// tag it read; it starts again when a reference comes back by undo. A
// reference that names its entity through a cross-part reference (whose
// target may be set again) or names nothing yet is kept aside and asked each
// time, as are all references when the index has no word of them. A
// reference that names its entity through the class's other attribute (a
// face reference of a datum plane, for the faces' index) is no concern of
// this index. Deleted references leave it now and then, and an entity none
// of whose references is left leaves with them.
struct ReferenceIndex {
    // The partition's rebind count for the class when this index was started. Once the current
    // count differs, oldestReferenceIn throws the whole index away and reads the partition anew.
    std::uint64_t rebinds = 0;
    // The highest tag read so far. NULL_TAG makes the first read take in the class's references
    // from the beginning.
    tag_t read = NULL_TAG;
    std::unordered_map<tag_t, std::vector<tag_t>> byEntity;  // tag order
    std::vector<tag_t> aside;                                // tag order
    std::size_t held = 0;      // the references held, at most (the lookups drop some unseen)
    std::size_t sweepAt = 64;  // the count of references held that starts a sweep
};

// By attribute, then by partition and class.
std::unordered_map<std::uint64_t, ReferenceIndex>& referenceIndexes(const OM::AttributeId& attribute) {
    // The map is allocated once and not destroyed at exit, so lookups during shutdown do not meet
    // a dead object. References into an unordered_map survive rehashing, so an index in use stays
    // valid when an index for another partition is added.
    static auto* indexes = new std::unordered_map<const void*, std::unordered_map<std::uint64_t, ReferenceIndex>>;
    return (*indexes)[attribute.GetInfo()];
}

// Tests for the exact class, unlike ObjectOfClass, which also takes subclasses. A tag with no
// object counts as gone, and so does one whose object is of another class.
OM::Object* liveReference(tag_t t, int classId) {
    OM::Object* o = TAG_ask_pointer_of_tag(t);
    return o && o->GetClassId() == classId ? o : nullptr;
}

// Drops the references that are gone and the entities left without one,
// once the references held have doubled since the last sweep.
void sweepReferenceIndex(ReferenceIndex& index, int classId) {
    Modeling::SweepTagIndex(index, [&](tag_t t) { return !liveReference(t, classId); });
}

// The oldest reference of the class in the partition that names the entity
// through the attribute; `other` is the class's other attribute naming an
// entity, if it has one.
tag_t oldestReferenceIn(std::uint32_t partition, tag_t entity, int classId, const OM::AttributeId& attribute,
                        const OM::AttributeId* other) {
    // Packs the partition into the upper 32 bits and the class id into the lower, so that no two
    // pairs collide: partition 2 and class 5 give 2 * 4294967296 + 5 = 8589934597.
    const std::uint64_t key = (std::uint64_t(partition) << 32) | std::uint32_t(classId);
    // One index per attribute of the class: the face reference names a face
    // or a datum plane through two attributes.
    ReferenceIndex& index = referenceIndexes(attribute)[key];
    const std::uint64_t rebinds = OM::OM_ask_partition_class_rebinds(partition, classId);
    // Assigning a fresh index also resets the last tag read, so the loop below reads the
    // references again from the start. The new count is stored at once; otherwise the next lookup
    // would discard the index again.
    if (rebinds != index.rebinds) {
        index = ReferenceIndex();
        index.rebinds = rebinds;
    }
    // Reads the references made since the last lookup. This depends on them arriving in rising tag
    // order: both lists then stay sorted without a sort, and the last tag seen can serve as the
    // starting point of the next read.
    for (OM::Object* o : OM::OM_ask_partition_objects_of_class_after(partition, classId, index.read)) {
        const tag_t t = OM_ask_object_tag(o);
        const tag_t stored = OM::OM_ask_tag(o, attribute);
        // A directly stored entity can serve as a key. A cross-part reference cannot, because the
        // entity it resolves to may change, so it goes to the list that is resolved at each
        // lookup.
        if (stored && !XREF_is_reference(stored)) {
            index.byEntity[stored].push_back(t);
            ++index.held;
        } else if (stored || !other || !OM::OM_ask_tag(o, *other)) {
            // Reached by cross-part references and by references with neither attribute set. The
            // latter matter because a reference is created before its entity is stored, and a
            // lookup in between must not lose it. For edges there is no other attribute, so an
            // empty one lands here.
            index.aside.push_back(t);
            ++index.held;
        }
        // Advances even for references the index skips, such as those of a datum plane in the
        // faces' index, so that they are not read again on the next lookup.
        index.read = t;
    }
    sweepReferenceIndex(index, classId);
    tag_t oldest = NULL_TAG;
    auto at = index.byEntity.find(entity);
    if (at != index.byEntity.end()) {
        // A deleted reference leaves the list; should undo bring it back, the
        // index starts again.
        std::vector<tag_t>& refs = at->second;
        // Tests this entity's references at once, not waiting for a sweep, so that the front of
        // the list is a live one. remove_if keeps the order of the rest, and the front is
        // therefore still the oldest.
        refs.erase(std::remove_if(refs.begin(), refs.end(), [&](tag_t t) { return !liveReference(t, classId); }),
                   refs.end());
        if (!refs.empty()) oldest = refs.front();
        else index.byEntity.erase(at);
    }
    for (tag_t t : index.aside) {
        // Both lists are in tag order, so the search can stop early. Suppose the entity's direct
        // references are 101 and 107, and 104 reaches it through a cross-part reference. With 101
        // alive the loop stops at 104 and 101 wins; with 101 deleted the best is 107, 104 is
        // resolved, matches and wins.
        if (oldest && t > oldest) break;
        OM::Object* o = liveReference(t, classId);
        // The attribute is read afresh at each lookup, so a reference set aside while empty is
        // found once it has been given its entity. The first match is the oldest, and the loop can
        // end there.
        if (o && XREF_resolve(OM::OM_ask_tag(o, attribute)) == entity) {
            oldest = t;
            break;
        }
    }
    return oldest;
}

// References are made in the work part, whatever part holds the entity, so
// both parts are searched; the oldest reference wins.
tag_t oldestReference(tag_t entity, int classId, const OM::AttributeId& attribute,
                      const OM::AttributeId* other = nullptr) {
    // An entity whose object is gone has no partition to search, so the answer is none, even if
    // references to it remain.
    OM::Object* object = entity ? TAG_ask_pointer_of_tag(entity) : nullptr;
    if (!object) return NULL_TAG;
    std::vector<std::uint32_t> partitions;
    // The work part's partition goes in first when there is one. The entity's own is added if it
    // differs, so an entity of the work part is searched for once.
    if (PART_part* work = CONTEXT_ask_work_part()) partitions.push_back(PART_ask_partition(work));
    std::uint32_t own = OM::OM_ask_object_partition(object);
    if (partitions.empty() || partitions[0] != own) partitions.push_back(own);
    tag_t oldest = NULL_TAG;
    for (std::uint32_t partition : partitions) {
        const tag_t t = oldestReferenceIn(partition, entity, classId, attribute, other);
        // Tags are compared across the partitions: if the work part offers 210 and the entity's
        // own part 180, then 180 is returned. Choosing by tag gives the same answer whichever
        // partition was searched first.
        if (t && (!oldest || t < oldest)) oldest = t;
    }
    return oldest;
}
}  // namespace

// Passes the datum attribute as the class's other one, so references that stand for datum planes
// are skipped in the faces' index instead of piling up among those asked at each lookup. Gives
// none when the face has no reference and does not create one.
tag_t FACEREF_ask_reference_of_face(tag_t face) {
    return oldestReference(face, FACE_REFERENCEClassId, ModelingAccess::faceRefAttId,
                           &ModelingAccess::faceRefDatumAttId);
}

tag_t EDGEREF_ask_reference_of_edge(tag_t edge) {
    return oldestReference(edge, EDGE_REFERENCEClassId, ModelingAccess::edgeRefAttId);
}

// Turns a displayed object into the reference that stands for it, making one when none exists, so
// this call can change the part. A reference is returned as it is. Datum planes, faces and edges
// follow in turn, and other objects give NULL_TAG.
tag_t MOD_UI_ask_ref_of_disp_entity(tag_t entity) {
    if (!entity) return NULL_TAG;
    if (Modeling::ObjectOfClass(entity, FACE_REFERENCEClassId) || Modeling::ObjectOfClass(entity, EDGE_REFERENCEClassId))
        return entity;
    if (Modeling::ObjectOfClass(entity, DPLANEClassId)) {
        tag_t r = DATUM_ask_fref_of_plane(entity);
        return r ? r : DATUM_create_fref(entity);
    }
    // Handles faces, including the creation of their reference. It answers NULL_TAG for an object
    // that is not a face, and the edge test below then takes over.
    if (tag_t face = MOD_UI_ask_fref_of_disp_entity(entity)) return face;
    int type = 0, subtype = 0;
    OBJ_ask_type_and_subtype(entity, &type, &subtype);
    if (type != OBJ_TYPE_SOLID_BODY || subtype != OBJ_SUBTYPE_EDGE) return NULL_TAG;
    tag_t r = EDGEREF_ask_reference_of_edge(entity);
    return r ? r : EDGEREF_create(entity);
}

// The inverse of MOD_UI_ask_ref_of_disp_entity. It starts from the tag itself, so a live object
// that is no reference comes back unchanged; callers that need to know whether it was a reference
// must test the class themselves, as entityOfReference does.
tag_t MOD_UI_disp_entity_of_ref(tag_t reference) {
    if (!reference || !TAG_ask_pointer_of_tag(reference)) return NULL_TAG;
    tag_t entity = reference;
    tag_t plane = NULL_TAG;
    // Asked before the general face-reference branch, because a datum plane's reference has the
    // same class and would otherwise be read through m_entity, which DATUM_create_fref does not
    // set.
    if (DATUM_is_a_datum_fref(reference, &plane)) {
        entity = plane;
    } else if (Modeling::ObjectOfClass(reference, FACE_REFERENCEClassId)) {
        entity = FACEREF_ask_face(reference);
    } else if (Modeling::ObjectOfClass(reference, EDGE_REFERENCEClassId)) {
        entity = EDGEREF_ask_edge(reference);
    } else if (Modeling::ObjectOfClass(reference, BREF_referenceClassId)) {
        entity = BREF_ask_zaneid_of_bref(reference);
    }
    // A reference can outlive what it names, so the entity is checked for a live object before it
    // is handed out.
    return entity && TAG_ask_pointer_of_tag(entity) ? entity : NULL_TAG;
}

// Follows the chain from reference to face to body to the feature record of the body. A break at
// any step, such as a deleted face or a face without a body, gives null.
FEATURE_RECORD* FREF_ask_frec_of_fref(tag_t reference) {
    tag_t face = FACEREF_ask_face(reference);
    if (!face || !TAG_ask_pointer_of_tag(face)) return nullptr;
    tag_t body = TOPOL_ask_body(face);
    return body ? FREC_ask_frec_of_object(body) : nullptr;
}

// Finds or makes the reference of a face. A face reference, including one of a datum plane, is
// returned as it is, but a datum plane itself gives NULL_TAG here; MOD_UI_ask_ref_of_disp_entity
// deals with planes before it calls this.
tag_t MOD_UI_ask_fref_of_disp_entity(tag_t entity) {
    if (!entity) return NULL_TAG;
    if (Modeling::ObjectOfClass(entity, FACE_REFERENCEClassId)) return entity;
    int type = 0, subtype = 0;
    OBJ_ask_type_and_subtype(entity, &type, &subtype);
    if (type != OBJ_TYPE_SOLID_BODY || subtype != OBJ_SUBTYPE_FACE) return NULL_TAG;
    tag_t r = FACEREF_ask_reference_of_face(entity);
    return r ? r : FACEREF_create(entity);
}

// The same search as for faces with the two attributes swapped: m_datum is the one looked up and
// m_entity the other, so ordinary face references stay out of the planes' index.
tag_t DATUM_ask_fref_of_plane(tag_t plane) {
    if (!Modeling::ObjectOfClass(plane, DPLANEClassId)) return NULL_TAG;
    return oldestReference(plane, FACE_REFERENCEClassId, ModelingAccess::faceRefDatumAttId,
                           &ModelingAccess::faceRefAttId);
}

// Sets m_datum and leaves m_entity empty. That combination is what DATUM_is_a_datum_fref
// recognises and what makes the faces' index pass over the reference. It does not look for an
// existing reference, so callers ask DATUM_ask_fref_of_plane first.
tag_t DATUM_create_fref(tag_t plane) {
    if (!Modeling::ObjectOfClass(plane, DPLANEClassId))
        Modeling::Raise(ERROR_INVALID_ARGUMENT, "DATUM_create_fref: tag %u is no datum plane", plane);
    OM::Object* r = OM_create_object(FACE_REFERENCEClassId);
    OM::OM_set_tag(r, ModelingAccess::faceRefDatumAttId, plane);
    return OM_ask_object_tag(r);
}

// When the caller passes a place for the plane it is written in both outcomes, with NULL_TAG on
// failure, so no earlier value remains in it.
bool DATUM_is_a_datum_fref(tag_t reference, tag_t* plane) {
    auto* r = static_cast<FACE_REFERENCE*>(Modeling::ObjectOfClass(reference, FACE_REFERENCEClassId));
    tag_t datum = r ? ModelingAccess::datum(r) : NULL_TAG;
    if (plane) *plane = datum;
    return datum != NULL_TAG;
}

tag_t EDGEREF_ask_edge(tag_t reference) {
    auto* r = static_cast<EDGE_REFERENCE*>(Modeling::ObjectOfClass(reference, EDGE_REFERENCEClassId));
    return r ? ModelingAccess::entity(r) : NULL_TAG;
}

// Takes a face or an edge reference: each accessor gives NULL_TAG for the other's class, so trying
// them in turn finds the right one. The entity must still be live and lie on a body.
tag_t CM_reference_ask_bref(tag_t reference) {
    tag_t entity = FACEREF_ask_face(reference);
    if (!entity) entity = EDGEREF_ask_edge(reference);
    if (!entity || !TAG_ask_pointer_of_tag(entity)) return NULL_TAG;
    tag_t body = TOPOL_ask_body(entity);
    return body ? BREF_ask_bref_of_eidbody(body) : NULL_TAG;
}

tag_t DPLANE_create(const double origin[3], const double normal[3]) {
    tag_t plane = makePlane<DPLANE>(DPLANEClassId, ModelingAccess::dplaneOriginAttId, ModelingAccess::dplaneNormalAttId,
                                    origin, normal);
    // The plane's axes agree with its normal: x across the normal's least
    // component, y = normal x x, and the normal as the third row.
    double z[3];
    // The normal is made unit again here because makePlane keeps its unit copy to itself. A bad
    // normal has already raised the error there, before the plane was created.
    unitise(normal, z);
    // Choosing the smallest component keeps e well away from the normal: that component of a unit
    // vector is at most about 0.577, so the part of e across the normal is at least about 0.816
    // long and the later unitise cannot meet a zero vector. Ties keep the lower index.
    int least = 0;
    for (int i = 1; i < 3; ++i)
        if (std::fabs(z[i]) < std::fabs(z[least])) least = i;
    double e[3] = {0, 0, 0}, x[3], y[3];
    e[least] = 1;
    // Subtracting e's part along z leaves a vector at right angles to z. For the normal (0, 0, 5),
    // z is (0, 0, 1), the least index is 0 and d is 0, so x is (1, 0, 0), y is (0, 1, 0) and the
    // matrix is the identity.
    const double d = Modeling::Dot(e, z);
    for (int i = 0; i < 3; ++i) x[i] = e[i] - d * z[i];
    unitise(x, x);
    y[0] = z[1] * x[2] - z[2] * x[1];
    y[1] = z[2] * x[0] - z[0] * x[2];
    y[2] = z[0] * x[1] - z[1] * x[0];
    const double matrix[9] = {x[0], x[1], x[2], y[0], y[1], y[2], z[0], z[1], z[2]};
    OM::OM_set_reals(TAG_ask_pointer_of_tag(plane), ModelingAccess::dplaneMatrixAttId, 9, matrix);
    return plane;
}

tag_t PLANE_create(const double origin[3], const double normal[3]) {
    return makePlane<PLANE>(PLANEClassId, ModelingAccess::planeOriginAttId, ModelingAccess::planeNormalAttId, origin,
                            normal);
}

tag_t POINT_create(const double position[3]) {
    OM::Object* p = OM_create_object(POINTClassId);
    OM::OM_set_reals(p, ModelingAccess::pointAttId, 3, position);
    return OM_ask_object_tag(p);
}

namespace {
// Copies origin and normal out of either plane class. When the tag is not of the class it returns
// false and leaves both arrays as they were, so callers must test the result before using them.
template <typename T>
bool askPlane(tag_t plane, int classId, double origin[3], double normal[3]) {
    auto* p = static_cast<T*>(Modeling::ObjectOfClass(plane, classId));
    if (!p) return false;
    for (int i = 0; i < 3; ++i) {
        origin[i] = ModelingAccess::origin(p)[i];
        normal[i] = ModelingAccess::normal(p)[i];
    }
    return true;
}
}  // namespace

bool DPLANE_ask(tag_t plane, double origin[3], double normal[3]) {
    return askPlane<DPLANE>(plane, DPLANEClassId, origin, normal);
}

bool PLANE_ask(tag_t plane, double origin[3], double normal[3]) {
    return askPlane<PLANE>(plane, PLANEClassId, origin, normal);
}

// DPLANE_ask fills two arrays, so the unwanted one goes to a local. The same holds for
// DPLANE_ask_direction, with the roles exchanged.
bool DPLANE_ask_point(tag_t plane, double point[3]) {
    double normal[3];
    return DPLANE_ask(plane, point, normal);
}

bool DPLANE_ask_direction(tag_t plane, double direction[3]) {
    double origin[3];
    return DPLANE_ask(plane, origin, direction);
}

// Stores a unit vector, so a caller that reads the direction back does not get the original
// length. The vector is checked before the object is created, and a zero direction leaves nothing
// behind.
tag_t DIRR_create(const double direction[3]) {
    double u[3];
    unitise(direction, u);
    OM::Object* d = OM_create_object(DIRRClassId);
    OM::OM_set_reals(d, ModelingAccess::dirrAttId, 3, u);
    return OM_ask_object_tag(d);
}

tag_t DIRR_create_doubles(const double origin[3], const double direction[3]) {
    tag_t made = DIRR_create(direction);
    OM::OM_set_reals(TAG_ask_pointer_of_tag(made), ModelingAccess::dirrOriginAttId, 3, origin);
    return made;
}

// Reads the stored origin alone. It does not consult SmartDirection, in contrast to
// DIRR_ask_direction.
bool DIRR_ask_origin(tag_t dirr, double origin[3]) {
    auto* d = static_cast<DIRR*>(Modeling::ObjectOfClass(dirr, DIRRClassId));
    if (!d) return false;
    for (int i = 0; i < 3; ++i) origin[i] = ModelingAccess::origin(d)[i];
    return true;
}

// Changes a stored direction in place, so the tag and what refers to it stay. A direction that
// follows its points is refused, since DIRR_ask_direction would go on answering from the points
// and ignore the stored value.
void DIRR_set_direction(tag_t dirr, const double direction[3]) {
    auto* d = static_cast<DIRR*>(Modeling::ObjectOfClass(dirr, DIRRClassId));
    double ignored[3];
    bool gives = true;
    // The null test comes first and short-circuits the rest. SmartDirection is called for its
    // verdict, and the direction it may write goes to a throwaway array.
    if (!d || Modeling::SmartDirection(dirr, ignored, &gives) || !gives)
        Modeling::Raise(ERROR_INVALID_ARGUMENT, "DIRR_set_direction: tag %u is no fixed direction", dirr);
    double u[3];
    unitise(direction, u);
    OM::OM_set_reals(d, ModelingAccess::dirrAttId, 3, u);
}

// Reads through DIRR_ask_direction and writes through DIRR_set_direction, so a smart direction can
// pass the first step and still be refused by the second. For a fixed one, (0, 0, 1) becomes (0,
// 0, -1).
void DIRR_flip_direction(tag_t dirr) {
    double d[3];
    if (!DIRR_ask_direction(dirr, d))
        Modeling::Raise(ERROR_INVALID_ARGUMENT, "DIRR_flip_direction: tag %u is no direction", dirr);
    const double flipped[3] = {-d[0], -d[1], -d[2]};
    DIRR_set_direction(dirr, flipped);
}

bool DIRR_ask_direction(tag_t dirr, double direction[3]) {
    auto* d = static_cast<DIRR*>(Modeling::ObjectOfClass(dirr, DIRRClassId));
    if (!d) return false;
    // A smart direction follows its points; one whose points give no
    // direction any more has none, rather than the one it had.
    bool gives = true;
    // There are three outcomes: a smart direction that its points define has been written to the
    // output, so this returns true; one without a direction returns false; a fixed one falls
    // through to the stored vector.
    if (Modeling::SmartDirection(dirr, direction, &gives) || !gives) return gives;
    for (int i = 0; i < 3; ++i) direction[i] = ModelingAccess::direction(d)[i];
    return true;
}

bool POINT_ask(tag_t point, double position[3]) {
    auto* p = static_cast<POINT*>(Modeling::ObjectOfClass(point, POINTClassId));
    if (!p) return false;
    for (int i = 0; i < 3; ++i) position[i] = ModelingAccess::position(p)[i];
    return true;
}

static double partToKernel() {
    return PART_ask_kernel_scale(CONTEXT_ask_work_part());
}

// Takes its ends in part units and works in kernel units from the first step. At a scale of 0.001,
// ends 100 apart give d a length of 0.1 and the interval 0 to 0.1.
tag_t CURVE_create_line(const double start[3], const double end[3]) {
    double s = partToKernel();
    double p[3], d[3];
    for (int i = 0; i < 3; ++i) {
        p[i] = start[i] * s;
        d[i] = (end[i] - start[i]) * s;
    }
    double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // Tested after scaling, before the kernel is called. The negated form also refuses a NaN
    // length; ends that are merely close together pass.
    if (!(length > 0)) Modeling::Raise(MODL_ERR_BAD_VECTOR, "CURVE_create_line: the two ends coincide");
    tag_t line = 0;
    QG_LINE_create(p, d, &line);
    double interval[2] = {0.0, length};
    return CURVE_create_from_kernel(line, interval);
}

// Wraps an existing kernel curve without copying it. The new object keeps the given tag, and
// discardCurve may delete the entity behind it, so the same kernel curve should not be given to
// two objects. The interval is in the kernel curve's own parameters and is stored as given.
tag_t CURVE_create_from_kernel(tag_t kernelCurve, const double interval[2]) {
    int c = Modeling::KernelClassOf(kernelCurve);
    logical isCurve = 0;
    // A class of zero means the kernel knows no such entity. The subclass question is then
    // skipped, isCurve stays 0 and the error below is raised.
    if (c) QG_CLASS_is_subclass(c, QG_CLASS_curve, &isCurve);
    if (!isCurve) Modeling::Raise(MODL_ERR_NOT_A_CURVE, "CURVE_create_from_kernel: %u is no kernel curve", kernelCurve);
    OM::Object* o = OM_create_object(WireFrame::CurveClassId);
    OM::OM_set_double(o, ModelingAccess::curveLowAttId, interval[0]);
    OM::OM_set_double(o, ModelingAccess::curveHighAttId, interval[1]);
    OM::OM_set_int(o, ModelingAccess::curveKernelAttId, static_cast<int>(kernelCurve));
    return OM_ask_object_tag(o);
}

bool CURVE_is_curve(tag_t tag) { return Modeling::ObjectOfClass(tag, WireFrame::CurveClassId) != nullptr; }

// Gives NULL_TAG both for a tag that is no curve and for a curve whose kernel geometry is dead or
// was not stored. CURVE_is_curve can therefore be true where this gives none, and callers that
// need geometry must test this result.
tag_t CURVE_ask_kernel_curve(tag_t curve) {
    auto* c = static_cast<WireFrame::Curve*>(Modeling::ObjectOfClass(curve, WireFrame::CurveClassId));
    tag_t kernel = c ? ModelingAccess::kernelCurve(c) : NULL_TAG;
    return Modeling::KernelAlive(kernel) ? kernel : NULL_TAG;
}

// Raises an error for a tag that is no curve, since an interval has no value that could mean none.
// It needs no live kernel curve; the two bounds are the object's own data.
void CURVE_ask_interval(tag_t curve, double interval[2]) {
    auto* c = static_cast<WireFrame::Curve*>(Modeling::ObjectOfClass(curve, WireFrame::CurveClassId));
    if (!c) Modeling::Raise(MODL_ERR_NOT_A_CURVE, "CURVE_ask_interval: %u is no curve", curve);
    interval[0] = ModelingAccess::low(c);
    interval[1] = ModelingAccess::high(c);
}

// Gives a curve the shape and interval of another while it keeps its own tag. Both curves are
// checked before anything changes. It is also the handler the registrar installs for replacing one
// curve by another.
void CURVE_edit_geometry(tag_t curve, tag_t from) {
    auto* c = static_cast<WireFrame::Curve*>(Modeling::ObjectOfClass(curve, WireFrame::CurveClassId));
    tag_t source = CURVE_ask_kernel_curve(from);
    if (!c || !source)
        Modeling::Raise(MODL_ERR_NOT_A_CURVE, "CURVE_edit_geometry: %u or %u is no curve with geometry", curve, from);
    double interval[2];
    CURVE_ask_interval(from, interval);
    tag_t copy = NULL_TAG;
    // The geometry is copied so that the two objects do not share one kernel entity; with a shared
    // one, deleting it for one curve would take the shape from the other.
    QG_ENTITY_copy(source, &copy);
    // The earlier kernel curve stays alive, as it does when a curve is
    // deleted, so that undo can give it back.
    OM::OM_set_double(c, ModelingAccess::curveLowAttId, interval[0]);
    OM::OM_set_double(c, ModelingAccess::curveHighAttId, interval[1]);
    OM::OM_set_int(c, ModelingAccess::curveKernelAttId, static_cast<int>(copy));
}

// Differs from CURVE_edit_geometry in taking the given kernel curve itself, not a copy. The caller
// hands it over and should not attach it to another curve. It checks that the entity is alive but
// not that it is of a curve class.
void Modeling::SetCurveGeometry(tag_t curve, tag_t kernelCurve, const double interval[2]) {
    auto* c = static_cast<WireFrame::Curve*>(Modeling::ObjectOfClass(curve, WireFrame::CurveClassId));
    if (!c || !Modeling::KernelAlive(kernelCurve))
        Modeling::Raise(MODL_ERR_NOT_A_CURVE, "SetCurveGeometry: %u is no curve or %u no kernel curve", curve, kernelCurve);
    // The earlier kernel curve stays alive for undo, as in CURVE_edit_geometry.
    OM::OM_set_double(c, ModelingAccess::curveLowAttId, interval[0]);
    OM::OM_set_double(c, ModelingAccess::curveHighAttId, interval[1]);
    OM::OM_set_int(c, ModelingAccess::curveKernelAttId, static_cast<int>(kernelCurve));
}

// The value depends on the units of the work part at the time of the call, so it should not be
// cached across a change of work part. Without a work part the result is 0.01.
double MODL_ask_distance_tolerance() {
    PART_part* work = CONTEXT_ask_work_part();
    return work && PART_ask_units(work) == PART_UNITS_ENGLISH ? 0.0004 : 0.01;
}

double TOLER_ask_distance_tol() { return MODL_ask_distance_tolerance(); }
double TOLER_ask_angular_tol() { return MODL_ask_angle_tolerance(); }

// Makes a circle from the matrix and keeps the part between the two angles as the interval. The
// end angle must be greater than the start, so an arc across the zero direction is given with an
// end beyond a full turn, not with a smaller number.
tag_t CURVE_create_arc(tag_t matrix, const double centre[3], double radius, double startAngle, double endAngle) {
    double m[9];
    if (!MATRIX_ask(matrix, m)) Modeling::Raise(MODL_ERR_BAD_VECTOR, "CURVE_create_arc: no matrix");
    if (!(radius > 0) || !(endAngle > startAngle))
        Modeling::Raise(MODL_ERR_BAD_VECTOR, "CURVE_create_arc: radius or angles out of range");
    const double s = partToKernel();
    QG_AXIS2_sf_t basis;
    // The matrix is stored by rows: elements 6 to 8 are its third row and become the circle's
    // axis, elements 0 to 2 its first row and the direction from which angles are measured. The
    // centre is scaled to kernel units; the directions are not.
    for (int i = 0; i < 3; ++i) {
        basis.location[i] = centre[i] * s;
        basis.axis[i] = m[6 + i];
        basis.ref_direction[i] = m[i];
    }
    tag_t circle = 0;
    if (int code = QG_CIRCLE_create(&basis, radius * s, &circle))
        Modeling::Raise(code, "CURVE_create_arc: the kernel made no circle");
    // Angles do not depend on the length unit, so they go into the interval unscaled, unlike the
    // radius and the centre.
    const double interval[2] = {startAngle, endAngle};
    return CURVE_create_from_kernel(circle, interval);
}

