// The ship coordinates builder: the named datum planes of the root part
// sorted by axis, the plane nearest to a point on an axis, and a point
// feature made at a position through the host's point collection.
#include <cmath>
#include <cstring>
#include <map>

#include "ship/no/ind/ShipJA_ShipCoordinatesBuilder_SchemaRegistrant.h"
#include "vemo/builder.h"
#include "vemo/cformat.h"
#include "vemo/datum.h"
#include "vemo/error.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/om_attribute.h"
#include "vemo/om_host.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/point_feature.h"
#include "vemo/sm.h"
#include "vemo/surface_props.h"

namespace Vemo {
namespace ShipJA {

namespace {

// Sorts the named datum planes of a part into three ascending lists, one per axis, and answers
// questions about them. InitCreate fills the lists through ValidatePart, and the frame,
// nearest-plane and ValidateDatum queries read those stored lists, not the part. IsThereADatum and
// GetDatumPlaneDirection work without them and look at the planes directly. Making a point is
// separate from the lists: it takes the stored position and drives a host point-feature builder
// under an undo mark.
const char kShipCoordinatesBuilderSource[] = "src/ship/no/ind/ShipJA_ShipCoordinatesBuilder";
const int kNoGridPlanes = 3685105;
const double kParallelTolerance = 1e-10;
const char kPointMark[] = "ShipJA::ShipCoordinatesBuilder::CreatePointByCoordinates";

// The planes of the three axes, keyed by coordinate.
struct GridPlanes {
    // The map's ascending order carries over into the stored lists, and the order of GetFrameList
    // and the tie rule of GetShipCoordinatesInfo depend on it.
    std::map<double, tag_t> axis[3];
};

// The part whose planes count: the user's root part, else the work part.
PART_part* rootPart() {
    PART_part* root = CONTEXT_ask_user_root_part_p();
    return root ? root : CONTEXT_ask_work_part();
}

// 0, 1 or 2 for a plane facing along X, Y or Z (either way) with its
// coordinate there, 3 for another plane, -1 for no datum plane.
int ClassifyDatumPlane(tag_t plane, double& coordinate) {
    coordinate = 0;
    double origin[3], normal[3];
    if (!plane || !DPLANE_ask(plane, origin, normal)) return -1;
    // Origin and normal are both mapped before the test, so that the axis found and the coordinate
    // read belong to the same frame.
    CONTEXT_map_position_to_work(plane, origin);
    CONTEXT_map_direction_to_work(plane, normal);
    static const double kAxes[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int i = 0; i < 3; ++i)
        if (VEC3_is_parallel(normal, kAxes[i], kParallelTolerance)) {
            // On a plane square to an axis this component is the same at every point of the plane,
            // so the origin will do: normal (0, 0, -1) with origin (5, 7, 30) gives axis 2 and
            // coordinate 30.
            coordinate = origin[i];
            return i;
        }
    return 3;
}

// Named planes only; of two at exactly one coordinate the first found stays.
GridPlanes CollectGridPlanes() {
    GridPlanes planes;
    PART_part* root = rootPart();
    if (!root) return planes;
    for (tag_t plane : OBJ_ask_objects_of_type(root, OBJ_TYPE_DATUM_PLANE)) {
        if (OBJ_ask_name(plane).empty()) continue;
        double coordinate = 0;
        int axis = ClassifyDatumPlane(plane, coordinate);
        // Oblique planes (3) and planes that could not be read (-1) are left out.
        if (axis >= 0 && axis < 3) planes.axis[axis].emplace(coordinate, plane);
    }
    return planes;
}

void raiseBadAxis(int axis) {
    ERROR_raisef(kShipCoordinatesBuilderSource, __LINE__, ERROR_INVALID_ARGUMENT, "%d is no axis (1 X, 2 Y, 3 Z).",
                 axis);
}

}  // namespace

void ShipCoordinatesBuilder::InitCreate(PART_part* part) {
    init_builder(part);
    PART_part* owner = ask_owning_part();
    OM::PartitionScope scope(owner ? PART_ask_partition(owner) : OM::OM_ask_current_partition());
    OM::SetReferencedSubObject(this, m_routingComponentAttId, SELECT_create_object());
    // Raises when an axis has no plane, so creation fails instead of giving a builder with an
    // empty list.
    ValidatePart();
}

char* ShipCoordinatesBuilder::ask_journal_class_name() const {
    return SM_string_copy("Features.ShipDesign.ShipCoordinatesBuilder");
}

// Static and collected afresh on each call, so it can be asked before a builder is made, whose
// creation would raise where this returns false.
bool ShipCoordinatesBuilder::IsThereADatum() {
    GridPlanes planes = CollectGridPlanes();
    return !planes.axis[0].empty() && !planes.axis[1].empty() && !planes.axis[2].empty();
}

void ShipCoordinatesBuilder::ValidatePart() {
    // All three axes are checked before the first setter runs, so a raise leaves the stored lists
    // as they were.
    GridPlanes planes = CollectGridPlanes();
    for (const auto& axis : planes.axis)
        if (axis.empty())
            ERROR_raise(kShipCoordinatesBuilderSource, __LINE__, kNoGridPlanes,
                        "This function can only be used when ship grid planes are present.");
    // Coordinates and tags are parallel lists: one index means the same plane in both. Both get
    // their size before the loops below fill them by index.
    SetNumCoordXObjects(static_cast<int>(planes.axis[0].size()));
    SetNumTagXObjects(static_cast<int>(planes.axis[0].size()));
    SetNumCoordYObjects(static_cast<int>(planes.axis[1].size()));
    SetNumTagYObjects(static_cast<int>(planes.axis[1].size()));
    SetNumCoordZObjects(static_cast<int>(planes.axis[2].size()));
    SetNumTagZObjects(static_cast<int>(planes.axis[2].size()));
    int i = 0;
    for (const auto& [coordinate, plane] : planes.axis[0]) {
        SetCoordXObject(i, coordinate);
        // The index moves on only here, once both lists have been written at it.
        SetTagXObject(i++, plane);
    }
    i = 0;
    for (const auto& [coordinate, plane] : planes.axis[1]) {
        SetCoordYObject(i, coordinate);
        SetTagYObject(i++, plane);
    }
    i = 0;
    for (const auto& [coordinate, plane] : planes.axis[2]) {
        SetCoordZObject(i, coordinate);
        SetTagZObject(i++, plane);
    }
}

// The index goes to the getters as it came, so callers keep it between 0 and the axis' count less
// 1. A bad axis raises before an output is written.
void ShipCoordinatesBuilder::GetFrameInfo(int axis, int index, double* coordinate, unsigned int* tag, UString& name) {
    switch (axis) {
        case 1:
            *coordinate = GetCoordXObject(index);
            *tag = GetTagXObject(index);
            break;
        case 2:
            *coordinate = GetCoordYObject(index);
            *tag = GetTagYObject(index);
            break;
        case 3:
            *coordinate = GetCoordZObject(index);
            *tag = GetTagZObject(index);
            break;
        default: raiseBadAxis(axis);
    }
    name = OBJ_ask_name(*tag);
}

int ShipCoordinatesBuilder::GetFrameList(int axis, const char*** names) {
    *names = nullptr;
    // Another axis counts as 0 planes here, so GetFrameInfo below is not reached with an axis it
    // would raise for.
    int count = axis == 1 ? GetNumTagXObjects() : axis == 2 ? GetNumTagYObjects() : axis == 3 ? GetNumTagZObjects() : 0;
    if (count <= 0) return 0;
    auto** out = static_cast<const char**>(SM_calloc(static_cast<std::size_t>(count), sizeof(char*)));
    for (int i = 0; i < count; ++i) {
        double coordinate = 0;
        unsigned int tag = NULL_TAG;
        UString name;
        GetFrameInfo(axis, i, &coordinate, &tag, name);
        // Each text is a copy of its own, since the name ends with this pass of the loop. An
        // unnamed plane at 1250.5 is listed as "1250.500000".
        out[i] = SM_string_copy(name.empty() ? FormatC("%f", coordinate).c_str() : name.utf8_str());
    }
    *names = out;
    return count;
}

void ShipCoordinatesBuilder::GetShipCoordinatesInfo(int axis, Math::Point3* point, int* index, double* distance,
                                                    int* below, UString& name, unsigned int* tag) {
    if (axis < 1 || axis > 3) raiseBadAxis(axis);
    const double at = axis == 1 ? point->x : axis == 2 ? point->y : point->z;
    int count = axis == 1 ? GetNumCoordXObjects() : axis == 2 ? GetNumCoordYObjects() : GetNumCoordZObjects();
    double nearest = 1e19, signedDistance = 0;
    int found = -1;
    for (int i = 0; i < count; ++i) {
        double coordinate = axis == 1 ? GetCoordXObject(i) : axis == 2 ? GetCoordYObject(i) : GetCoordZObject(i);
        double d = at - coordinate;
        // A later plane must be strictly nearer: of two as near, the lower stays.
        if (std::fabs(d) < nearest) {
            // With planes at 10 and 14 and the point at 12, d is 2 and then -2. The second is not
            // strictly nearer, so the plane at 10 stays with signed distance 2, and below becomes
            // 0.
            nearest = std::fabs(d);
            signedDistance = d;
            found = i;
        }
    }
    // Reached when the axis has no stored planes; the outputs are still untouched then.
    if (found < 0)
        ERROR_raise(kShipCoordinatesBuilderSource, __LINE__, kNoGridPlanes,
                    "This function can only be used when ship grid planes are present.");
    double coordinate = 0;
    GetFrameInfo(axis, found, &coordinate, tag, name);
    *index = found;
    *distance = nearest;
    *below = signedDistance <= 0 ? 1 : 0;
}

// Counts axes from 0, unlike the methods that take an axis: 2 is Z here but Y there, and 3 is no
// axis here but Z there. Add 1 to a result of 0 to 2 before passing it on.
int ShipCoordinatesBuilder::GetDatumPlaneDirection(tag_t plane, double& coordinate) {
    return ClassifyDatumPlane(plane, coordinate);
}

// Compares tags with the stored lists and does no geometry. The index may be null, and it stays
// unwritten when the plane is not found.
bool ShipCoordinatesBuilder::ValidateDatum(int axis, tag_t plane, int* index) {
    int count = axis == 1 ? GetNumTagXObjects() : axis == 2 ? GetNumTagYObjects() : axis == 3 ? GetNumTagZObjects() : 0;
    for (int i = 0; i < count; ++i) {
        tag_t t = axis == 1 ? GetTagXObject(i) : axis == 2 ? GetTagYObject(i) : GetTagZObject(i);
        if (t == plane) {
            if (index) *index = i;
            return true;
        }
    }
    return false;
}

int ShipCoordinatesBuilder::CreatePointByCoordinates() {
    // A point made before a failure goes with it.
    int mark = UNDO_ZAN_set_mark(UNDO_ZAN_INVISIBLE, kPointMark);
    // Declared outside the try, so that the cleanup after it can still reach a builder left by a
    // failure.
    tag_t builder = NULL_TAG;
    int result = 0;
    try {
        PART_part* owner = ask_owning_part();
        PART_part* work = CONTEXT_ask_work_part();
        if (!owner || !work)
            ERROR_raise(kShipCoordinatesBuilderSource, __LINE__, PART_ERR_INVALID_PART,
                        "There is no part to put the point in.");
        // Host calls answer with codes; each nonzero one is raised, so that a single catch reports
        // the failure and turns it into the return value.
        if (int code = XJA_FEATURE_COLLECTION_create_point_feature_builder(owner, NULL_TAG, &builder))
            ERROR_raise(kShipCoordinatesBuilderSource, __LINE__, code, nullptr);
        Math::Point3 p = GetPosition();
        double position[3] = {p.x, p.y, p.z};
        CONTEXT_map_position_to_work(OM_ask_object_tag(work), position);
        tag_t point = NULL_TAG;
        if (int code = XJA_POINT_COLLECTION_create_point(work, position, &point))
            ERROR_raise(kShipCoordinatesBuilderSource, __LINE__, code, nullptr);
        void* b = TAG_ask_pointer_of_tag(builder);
        if (int code = XJA_POINT_FEATURE_BUILDER_set_point(b, point))
            ERROR_raise(kShipCoordinatesBuilderSource, __LINE__, code, nullptr);
        tag_t made = NULL_TAG;
        if (int code = XJA_BUILDER_commit(b, &made))
            ERROR_raise(kShipCoordinatesBuilderSource, __LINE__, code, nullptr);
        // Reached only after a successful commit. After a failure the builder still exists and is
        // left to the cleanup below.
        XJA_BUILDER_destroy(b);
    } catch (Error::Exception& e) {
        e.SetLocation(kShipCoordinatesBuilderSource, __LINE__);
        ERROR_report(e);
        result = e.askCode();
    }
    // Undoing takes the point-feature builder back with what it made.
    if (result && mark > 0)
        UNDO_ZAN_undo_to_mark(mark, kPointMark);
    else if (OM::Object* b = result && builder ? TAG_ask_pointer_of_tag(builder) : nullptr)
        XJA_BUILDER_destroy(b);
    // Removed after success and failure alike; after success nothing was undone, so the point
    // feature stays and only the mark goes.
    if (mark > 0) UNDO_ZAN_delete_mark(mark, kPointMark);
    return result;
}

}  // namespace ShipJA
}  // namespace Vemo
