// What basic design says about directions in ship terms: the words of the
// plate-system feature types, the labels of direction keys, and the ship's
// coordinate system as the main dimensions give it.
#pragma once
#include <set>
#include <vector>

#include "ship/no/ind/core/ship_export.h"
#include "vemo/math.h"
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
    Ship_DirectionOrientation_ToReference = 9,
    Ship_DirectionOrientation_FromReference = 12,
    Ship_DirectionOrientation_Centered = 19
};

namespace Vemo {
namespace Ship {
namespace Utils {

// "Deck", "TrnsBkhd", "LongBkhd", "Hull", "Generic"; empty for other values.
KEELFORM_EXPORT UString DirectionOrientationUtils_GetFeatureTypeString(Ship_DirectionOrientation_feature_type_t type);
// The label of a direction key; empty for 0 and keys outside the table.
KEELFORM_EXPORT UString DirectionOrientationUtils_AskDirectionLabelString(Ship_DirectionOrientation_type_t key);

}  // namespace Utils

namespace BasicDesign {

class FeatureParms;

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

// A kernel line from `start` with the unit direction towards `end`, its
// interval set to [0, distance]. Points closer than 1e-10 raise 670368.
KEELFORM_EXPORT tag_t CreateCurveFromPoints(const Math::Point3& start, const Math::Point3& end, double interval[2]);

// Origin 0 and the unit axes, overwritten by the coordinate system of the
// main dimensions when it can be read (the answer then is true).
KEELFORM_EXPORT bool AskShipCoordinateSystemDirection(Math::Point3* origin, Math::Vector3* x, Math::Vector3* y,
                                                      Math::Vector3* z);

}  // namespace Utils
}  // namespace BasicDesign
}  // namespace Ship
}  // namespace Vemo
