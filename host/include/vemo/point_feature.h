// Point features: a point object kept as a feature of its part. The feature
// owns its point: the point goes when the feature is deleted, and undo
// brings both back. Programs and journals make one with the point-feature
// builder (host/jam), fed with a point of the part's point collection:
//
//   $p = PointCollection(@work).CreatePoint(coordinates=(100, 0, 50))
//   $b = Features.FeatureCollection(@work).CreatePointFeatureBuilder(feature=null)
//   $b.Point = $p
//   $f = $b.Commit()
//   $b.Destroy()
#pragma once
#include "vemo/feature.h"

// Host codes of point features (block 641000..641999 of host/modeling).
enum {
    PNTF_ERR_NOT_POINT_FEATURE = 641651,  // a record that is no point feature
    PNTF_ERR_NO_POINT = 641652            // the point given is no point object of the feature's part
};

namespace Vemo {
struct PointFeatureAccess;

class POINT_FEATURE_parms : public FEATURE_PARMS {
public:
    static OM::Object* Create(void* memory, int classId, void* context);

protected:
    POINT_FEATURE_parms(int classId, void* context) : FEATURE_PARMS(classId, context) {}
    ~POINT_FEATURE_parms() override;

private:
    friend struct PointFeatureAccess;
    tag_t m_point = NULL_TAG;
};

extern int POINT_FEATURE_parmsClassId;
}  // namespace Vemo

// A new point feature of the part holding the point object (which must be
// of the same part), included after the current feature and applied. Raises
// PNTF_ERR_NO_POINT (nothing is made) for a tag that is no point of the part.
FEATURE_RECORD* PNTF_create(Vemo::CM_part* part, tag_t point);
// The point of a point feature (PNTF_ERR_NOT_POINT_FEATURE for other records).
tag_t PNTF_ask_point(const FEATURE_RECORD* record);
bool PNTF_is_point_feature(const FEATURE_RECORD* record);
// The point feature of the point's part that holds the point; null when none.
FEATURE_RECORD* PNTF_ask_feature_of_point(tag_t point);

// The journalled calls behind the automation members, for programs that make
// point features as journals do (each call is recorded while a journal is
// recorded). 0 or the code of the failure.
// "PointCollection(part).CreatePoint(coordinates)": a point of the part (a
// PART_part) at the position, in the part's coordinates.
int XJA_POINT_COLLECTION_create_point(void* part, const double coordinates[3], tag_t* point);
// A point that stays on the curve (an edge or a curve object) at the position
// ("PointCollection.CreatePointOnCurve").
int XJA_POINT_COLLECTION_create_point_on_curve(void* part, tag_t curve, const double coordinates[3], tag_t* point);
// "Features.FeatureCollection(part).CreatePointFeatureBuilder(feature)": a
// builder of a new point feature (feature NULL_TAG) or of the feature given.
int XJA_FEATURE_COLLECTION_create_point_feature_builder(void* part, tag_t feature, tag_t* builder);
// The builder's property "Point".
int XJA_POINT_FEATURE_BUILDER_set_point(void* builder, tag_t point);
int XJA_POINT_FEATURE_BUILDER_get_point(void* builder, tag_t* point);
