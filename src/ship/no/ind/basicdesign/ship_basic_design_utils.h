// What basic design says about directions in ship terms: the words of the
// plate-system feature types, the labels of direction keys, and the ship's
// coordinate system as the main dimensions give it.
#pragma once
#include <set>
#include <vector>

#include "ship/no/ind/core/ship_export.h"
#include "vemo/math.h"
#include "vemo/types.h"
#include "vemo/ustring.h"

// Feature types of the plate systems.
enum Ship_DirectionOrientation_feature_type_t {
    Ship_DirectionOrientation_feature_type_Deck = 0,
    Ship_DirectionOrientation_feature_type_TransverseBulkhead = 1,
    Ship_DirectionOrientation_feature_type_LongitudinalBulkhead = 2,
    Ship_DirectionOrientation_feature_type_Hull = 3,
    Ship_DirectionOrientation_feature_type_Generic = 4,
    Ship_DirectionOrientation_feature_type_Count = 5
};

// Direction keys in ship terms (0 none).
// A fixed int: keys come from stored data and rule files, and an unknown one is
// a value the lookups refuse.
enum Ship_DirectionOrientation_type_t : int {
    Ship_DirectionOrientation_None = 0,
    Ship_DirectionOrientation_Up = 1,
    Ship_DirectionOrientation_Down = 2,
    Ship_DirectionOrientation_Forward = 3,
    Ship_DirectionOrientation_Aft = 4,
    Ship_DirectionOrientation_Port = 5,
    Ship_DirectionOrientation_Starboard = 6,
    Ship_DirectionOrientation_Inboard = 7,
    Ship_DirectionOrientation_Outboard = 8,
    // Along the ship, towards the midship frame.
    Ship_DirectionOrientation_ToReference = 9,
    // Across the ship, towards the centre line.
    Ship_DirectionOrientation_ToReferenceAcross = 10,
    // Towards the centre line, or down where the plate stands more upright.
    Ship_DirectionOrientation_ToReferenceOrDown = 11,
    // Along the ship, away from the midship frame.
    Ship_DirectionOrientation_FromReference = 12,
    // Across the ship, away from the centre line.
    Ship_DirectionOrientation_FromReferenceAcross = 13,
    // Away from the centre line, or up.
    Ship_DirectionOrientation_FromReferenceOrUp = 14,
    Ship_DirectionOrientation_CenteredPort = 15,
    Ship_DirectionOrientation_CenteredStarboard = 16,
    Ship_DirectionOrientation_CenteredForward = 17,
    Ship_DirectionOrientation_CenteredAft = 18,
    Ship_DirectionOrientation_Centered = 19
};

namespace Vemo {
class FEATURE_RECORD;
namespace Ship {
namespace Utils {

// "Deck", "TrnsBkhd", "LongBkhd", "Hull", "Generic"; empty for other values.
KEELFORM_EXPORT UString DirectionOrientationUtils_GetFeatureTypeString(Ship_DirectionOrientation_feature_type_t type);
// The label of a direction key; empty for 0 and keys outside the table.
KEELFORM_EXPORT UString DirectionOrientationUtils_AskDirectionLabelString(Ship_DirectionOrientation_type_t key);
// The feature type whose word equals the text in any letter case, the
// first of 0 .. 4 that does; Ship_DirectionOrientation_feature_type_Count
// when none does.
KEELFORM_EXPORT Ship_DirectionOrientation_feature_type_t DirectionOrientationUtils_AskFeatureTypeFromDefaultString(
    const UString& text);

}  // namespace Utils

struct PlateUtil_thickenData_t;
class PlateStock;
class StiffenerStock;

namespace BasicDesign {

class FeatureParms;

// Whether a body object is a plate system's: its feature's parameters are of
// a plate-system kind, or its kernel body carries the plate kind
// ("Vemo/Ship_BasicDesign_BodyType"), as a plate system's bodies and their
// copies do.
KEELFORM_EXPORT bool IsFromPlateSystem(tag_t body);

namespace Utils {

// Temporary display of features' solids: each shown feature maps to one
// preview body in the module root; replaced previews wait in the root's
// to-delete set until TempDisplayDeleteBodies. Without a module root the
// operations do nothing (TempDisplayUpdateBody answers true, the others false).
//
// Shows the kernel body (taken over by the display) as the feature's preview:
// opaque, in the colour unless it is -1, shown through, visible. A preview
// the feature had already goes to the to-delete set. True when a preview
// body was made.
KEELFORM_EXPORT bool TempDisplayAddBody(FeatureParms* parms, int color, int body);
// When the feature is shown: queues its preview for deletion and shows the
// body in the old preview's colour; false when that made a preview (the
// display owns the body). True otherwise: the caller still owns the body.
// A body of 0 takes the feature out of the display.
KEELFORM_EXPORT bool TempDisplayUpdateBody(FeatureParms* parms, int body);
KEELFORM_EXPORT bool IsTempDisplayBodyDisplayed(FeatureParms* parms);
// Deletes the queued previews at once and empties the queue.
KEELFORM_EXPORT void TempDisplayDeleteBodies();
// Takes every feature out of the display and deletes all previews.
KEELFORM_EXPORT void TempDisplayRemove();
// Forgets every shown feature and the queue, deleting nothing.
KEELFORM_EXPORT void TempDisplayInit();

// Temporary geometry made inside an operation, deleted when the holder goes
// (or is released): host objects by the update (at once when asked to and
// no update is running), kernel entities in one kernel call.
class KEELFORM_EXPORT TemporaryEntityHolder {
public:
    TemporaryEntityHolder() = default;
    explicit TemporaryEntityHolder(bool deleteImmediately) : m_deleteImmediately(deleteImmediately) {}
    ~TemporaryEntityHolder();
    TemporaryEntityHolder(const TemporaryEntityHolder&) = delete;
    TemporaryEntityHolder& operator=(const TemporaryEntityHolder&) = delete;

    void AddTags(int count, const tag_t* tags);
    // Kernel entity 0 is passed over.
    void AddKernelEntity(int entity);
    // Deletes what the holder holds and empties it; it can be filled again.
    void Release();

private:
    std::set<tag_t> m_tags;
    std::set<int> m_kernelEntities;
    bool m_deleteImmediately = false;
};

// Deletes at once, through the host's update, the objects of the tags that
// still name one; an empty list does nothing.
KEELFORM_EXPORT void DeleteEntitiesInTagVectorImmediately(const std::vector<tag_t>& tags);

// The plate kind of a kernel body ("PlateType" of the kernel attribute
// "Vemo/Ship_BasicDesign_BodyType"). Writing to body 0 does nothing; reading
// empties the text and answers false for body 0 or a body without it.
KEELFORM_EXPORT void SetBodyTypeAttribute(const UString& type, int body);
KEELFORM_EXPORT bool AskBodyTypeAttribute(int body, UString& type);
// The stock of a plate face ("Vemo/Ship_BasicDesign_FaceMaterial"): offset,
// thickness and density in part units (stored in kernel units), material and
// grade names. Reading starts from offset 0, thickness 0.05 kernel units,
// density 1 and empty names, and answers false for face 0 or a face without
// the attribute.
KEELFORM_EXPORT void SetFaceMaterialAttribute(double offset, double thickness, double density,
                                              const UString& material, const UString& grade, int face);
KEELFORM_EXPORT bool AskFaceMaterialAttribute(int face, double* offset, double* thickness, double* density,
                                              UString& material, UString& grade);

// The model entity a reference stands for: a face or edge reference's entity,
// a body reference's body; 0 for 0 or a tag of no object; any other object
// itself.
KEELFORM_EXPORT tag_t AskZanEidOfTaggedObject(tag_t tag);
// The tag under which a builder stores a selected object in a feature's
// parameters: an occurrence's prototype; for a body (after loading its
// part) its body reference, the record registered as one of its users; for
// a face or edge the reference the host keeps for it. Unchanged with
// `prototypeOnly` (previews), for objects of other types and where no
// reference exists.
KEELFORM_EXPORT tag_t AskStoringTaggedObjectOfSolid(FEATURE_RECORD* record, bool prototypeOnly, tag_t object);
// Back from what a feature stores to what a builder selects: the object's
// occurrence in the work occurrence, when there is one.
KEELFORM_EXPORT tag_t AskUsingTagFromParmsToBuilder(tag_t tag);
// A copy of a feature's object that an edit works on (0 for 0): of the
// object a linked copy links to, else of the object itself.
KEELFORM_EXPORT tag_t CloneFerrelObjectForEdit(tag_t tag);
// The thickness of a stiffener stock (part units, starting at 0.05 kernel
// units): a plate section's evaluated plate thickness; a profile section's
// extent of its sketch's curves along the sketch's Y (`heightDirection`) or
// X axis. False for no stock or a profile without sketch curves.
KEELFORM_EXPORT bool GetStiffenerThickness(const StiffenerStock* stock, bool heightDirection, double* thickness);
// Whether a basic-design feature made the entity (an occurrence answers for
// its prototype): a plate system's body, or a face or edge of it; a curve
// that carries the user attribute "ProfileSystem". Without `includeSeams` an
// entity of a seam does not count.
KEELFORM_EXPORT bool IsBasicDesignEntity(tag_t tag, bool includeSeams);
// The basic-design feature that made a selected entity (an occurrence
// answers for its prototype, whose part is loaded), with every entity it
// made of that kind; null, and the list empty, for an entity no
// basic-design feature made. A plate system (known by its class or by the
// plate kind its body carries) gives every face of the bodies it builds; a
// profile system, known by its class or by the "ProfileSystem" attribute of
// the selected curve, gives all its curves; a seam gives its curves only
// with `seamCurves`.
KEELFORM_EXPORT FeatureParms* GetCreatedFacesOrCurvesFromInputEntity(tag_t entity, bool seamCurves,
                                                                     std::vector<tag_t>& entities);
// The point and unit normal of a datum plane or plane object (zeros for
// anything else).
KEELFORM_EXPORT void GetPlaneOriginAndNormal(tag_t plane, Math::Point3& point, Math::Vector3& normal);

// A kernel line from `start` with the unit direction towards `end`, its
// interval set to [0, distance]. Points closer than 1e-10 raise 670368.
KEELFORM_EXPORT tag_t CreateCurveFromPoints(const Math::Point3& start, const Math::Point3& end, double interval[2]);

// The plane of a section's curves: a new plane object of the work part and
// its unit normal; false (nothing made) for no section, no curves, curves on
// one line or curves off one plane.
KEELFORM_EXPORT bool FindPlaneForCurve(tag_t section, tag_t* plane, Math::Vector3* normal);
// The plane of curves within the modelling tolerances: a point of it and its
// unit normal; false for curves on one line or off one plane.
KEELFORM_EXPORT bool FindPlaneForCurve(int count, const tag_t* curves, Math::Point3* point, Math::Vector3* normal);
// A line of the work part between two points (part units).
KEELFORM_EXPORT tag_t CreateCurveFromPoints(const Math::Point3& start, const Math::Point3& end);
// A section of the work part of one fixed-curves rule (the tolerances as its
// chaining, distance and angle tolerances, the origin as help point); 0 for
// no curves.
KEELFORM_EXPORT tag_t CreateDumbSectionFromCurves(int count, const tag_t* curves, double distanceTolerance,
                                                  double angleTolerance);
// A face collector of the work part of one fixed-faces rule; 0 for no faces.
KEELFORM_EXPORT tag_t CreateDumbCollectorFromFaces(int count, const tag_t* faces);
// The points of the first curve where it comes nearest the second (each
// local minimum of their distance: where they cross or pass), appended when
// within the tolerance (part units).
KEELFORM_EXPORT void CreatePointsFromCurveCurve(tag_t curve1, tag_t curve2, double tolerance,
                                                std::vector<Math::Point3>& points);
// The point of the curve nearest the plane, appended when within the
// tolerance (part units).
KEELFORM_EXPORT void CreatePointsFromPlaneCurve(const Math::Point3& point, const Math::Vector3& normal, tag_t curve,
                                                double tolerance, std::vector<Math::Point3>& points);
// Curves where kernel body 1 crosses kernel body 2 (joined where they chain),
// appended; the bodies stay as they were.
KEELFORM_EXPORT void CreateCurvesFromBodyBody(int body1, int body2, const double tolerances[2],
                                              std::vector<tag_t>& curves);
// Curves where the plane crosses the kernel body (joined with `combine`).
KEELFORM_EXPORT void CreateCurvesFromPlaneBody(const Math::Point3& point, const Math::Vector3& normal, int body,
                                               bool combine, const double tolerances[2], std::vector<tag_t>& curves);
// The points of a host curve (part units) where it meets the kernel body or
// passes it within the tolerance (part units): each local minimum of their
// distance, appended. Nothing without a body or a curve.
KEELFORM_EXPORT void CreatePointsFromBodyCurve(int body, tag_t curve, double tolerance,
                                               std::vector<Math::Point3>& points);
// Extends a kernel sheet or wire in place along the direction (kernel units)
// until it covers the target's extent along it: the body is moved back where
// the target starts behind it and swept across the target's whole extent.
// The target is the eight corners of a box (x slowest, z fastest, as
// AskCurvesBoundingBox gives them); a kernel body's box, or a box of six
// values (min x, y, z, max x, y, z) that is enlarged in place, each
// enlarged on every side by 100 times the tolerance (kernel units) first.
// Nothing without a body (or target); a zero direction raises, leaving the
// body as it was.
KEELFORM_EXPORT void ExtendBodyAlongDirection(int body, const double direction[3], const double corners[8][3]);
KEELFORM_EXPORT void ExtendBodyToQGEntities(const double direction[3], double tolerance, int body, int target);
KEELFORM_EXPORT void ExtendBodyToBoundingBox(const double direction[3], double tolerance, int body, double box[6]);
// Host curves projected onto the kernel body along its faces' normals, or
// kernel curves along a direction (kernel units): the curves of the imprinted
// edges, appended; the body stays as it was.
KEELFORM_EXPORT void ProjectCurvesToBodyFaceNormal(const std::vector<tag_t>& curves, int body,
                                                   const double tolerances[2], std::vector<tag_t>& out);
KEELFORM_EXPORT void ProjectCurveToBodyFaceNormal(tag_t curve, int body, const double tolerances[2],
                                                  std::vector<tag_t>& out);
KEELFORM_EXPORT void ProjectCurvesToBodyAlongVector(const std::vector<tag_t>& kernelCurves, int body,
                                                    const double direction[3], const double tolerances[2],
                                                    std::vector<tag_t>& out);

// Origin 0 and the unit axes, overwritten by the coordinate system of the
// main dimensions when it can be read (the answer then is true): the origin
// when every coordinate is below 1e19 in magnitude, each axis when it has a
// length; what fails keeps its default.
KEELFORM_EXPORT bool AskShipCoordinateSystemDirection(Math::Point3* origin, Math::Vector3* x, Math::Vector3* y,
                                                      Math::Vector3* z);

// Axes of the ship coordinate system.
// Any int is a value: callers pass axes past Z, which mean Z.
enum Ship_CoordinateAxis_type_t : int { Ship_CoordinateAxis_X = 0, Ship_CoordinateAxis_Y = 1, Ship_CoordinateAxis_Z = 2 };

// Whether a mould face faces the ship axis (X, Y, Z for any other value):
// its direction is the vector when given, else the thinnest axis of a
// sheet's aligned box or a plane's normal. Exact: only 0 or 180 degrees;
// otherwise anything but the range strictly between 45 and 135 degrees. An
// object that gives no direction answers false. Neither vector nor object
// raises 670156.
KEELFORM_EXPORT bool ValidateMoldingFaceObject(Ship_CoordinateAxis_type_t axis, const Math::Vector3* vector,
                                               tag_t object, bool exact);

// The eight corners of the curves' box (part units) enlarged on every side by
// 100 times the tolerance value, x slowest and z fastest: (xmin, ymin, zmin),
// (xmin, ymin, zmax), (xmin, ymax, zmin) ... (xmax, ymax, zmax). Nothing for
// no curves.
KEELFORM_EXPORT void AskCurvesBoundingBox(int count, const tag_t* curves, double tolerance, Math::Point3 corners[8]);
// The centre of the objects' aligned box, or of its base (the first two
// axes) when `onBase`; (0, 0, 0) when the host gives no box.
KEELFORM_EXPORT Math::Point3 AskBoundingBoxCentre(int count, const tag_t* tags, bool onBase);
KEELFORM_EXPORT Math::Point3 AskEntityBoundingBoxCentre(tag_t tag, bool onBase);

// Offsets of kernel faces (each by its own distance) or of a whole kernel
// body (kernel units), under the undo mark "Offset Faces": a kernel failure
// leaves the body as it was and is not reported further.
KEELFORM_EXPORT void OffsetFaces(int count, const int* faces, const double* offsets);
KEELFORM_EXPORT void OffsetBody(int body, double offset);
// Offsets each face of the kernel body by the offset (or the thickness) of
// its stock attribute, a face without one by 0: the body as a whole when
// every face carries the same distance, else face by face; nothing when no
// distance is larger than the kernel's precision.
KEELFORM_EXPORT void OffsetBodyByFaceMaterial(bool useThickness, int body);
// A copy of the kernel body offset as OffsetBodyByFaceMaterial offsets it,
// handed to the holder, which deletes it; 0 when the body cannot be copied.
KEELFORM_EXPORT int CopyBodyOffsetByFaceMaterial(bool useThickness, int body, TemporaryEntityHolder& holder);
// Offsets the faces by one distance (kernel units): the whole body when they
// are all of its faces.
KEELFORM_EXPORT void OffsetFacesByDistance(int count, const int* faces, double distance);

// Host curves of kernel edges (one per edge with a curve), appended. With
// `combine` the curves that chain within tolerances[0] (part units) are
// joined into one curve each, the single curves put to sleep and logged for
// deletion by the update.
KEELFORM_EXPORT void MakeCurvesFromEdges(int count, const int* edges, const double tolerances[2], bool combine,
                                         std::vector<tag_t>& curves);

// Thickens a kernel mould sheet into a plate body (a new kernel body; the
// sheet stays): with data, each connected piece of a copy by the data;
// without, the faces grouped by the thickness of their stock attribute (0
// without one), each group one-sided by its thickness; the pieces united.
// The thickened body's edges that lie on the listed sheet edges' curves go to
// `matchedEdges`, the side faces at them to `sideFaces`. 0 for a sheet that
// is no live kernel entity. A failure raises and leaves no kernel body behind.
KEELFORM_EXPORT int ThickenPlateBodyByStock(int sheet, const std::vector<int>& edges, double tolerance,
                                            const PlateUtil_thickenData_t* data, std::set<int>& matchedEdges,
                                            std::set<int>& sideFaces);

// The "Profile Attributes" of a profile's library shape: "VUZ_TYPE" (the
// profile identifier, always locked), "VUZ_PARAMETER" (the section type) and
// the spreadsheet properties "Material", "Grade" and "Size" (any letter case)
// as "VUZ_MATERIAL", "VUZ_MATERIAL_GRADE" and "VUZ_SIZE". Nothing unless the
// tag is a steel-feature spreadsheet feature.
KEELFORM_EXPORT void AssignSpreadSheetStockAttributes(tag_t spreadsheetFeature, tag_t object, bool locked);
// A stiffener stock's attributes: its plate stock's for a plate section, its
// library shape's for a profile.
KEELFORM_EXPORT void AssignStiffenerStockAttributes(const StiffenerStock* stock, tag_t object, bool locked);

// The titles of the weld characteristics of a host weld-feature kind that
// offer at least one option, in the host's order.
KEELFORM_EXPORT std::vector<UString> AskWeldCharacteristicTitles(int kind);
// Assigns the characteristics of a weld characteristics builder to the
// objects (feature records, curves, edges) through the host's weld service.
KEELFORM_EXPORT void ApplyWeldCharacteristics(tag_t weldBuilder, const std::vector<tag_t>& objects);

// The curves where a kernel face, moved by the offset (or the thickness) of
// its stock attribute, meets the kernel body, appended; nothing for a face
// without the attribute. The face and body stay as they were.
KEELFORM_EXPORT void GetOffsetFaceTrimmingCurves(bool useThickness, int face, int body, const double tolerances[2],
                                                 std::vector<tag_t>& curves);

// A user attribute of string type in the category; nothing for object 0, an
// empty title or an empty value. Locked at once when asked.
KEELFORM_EXPORT void AssignStringAttribute(tag_t object, const UString& category, const UString& title,
                                           const UString& value, bool locked);
// The plate stock's "Plate Attributes" of a body or face: "VUZ_TYPE" (the
// sheet identifier, always locked), "VUZ_MATERIAL", "VUZ_MATERIAL_GRADE",
// "VUZ_MATERIAL_DENSITY" and "VUZ_SIZE"; empty values are not written.
KEELFORM_EXPORT void AssignPlateStockAttributes(const PlateStock* stock, tag_t object, bool locked);

}  // namespace Utils
}  // namespace BasicDesign
}  // namespace Ship
}  // namespace Vemo
