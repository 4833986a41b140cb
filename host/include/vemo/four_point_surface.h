// Four-point surfaces: a sheet body through four point objects, kept as a
// feature of the part, so that moving a point rebuilds the sheet. Four points
// in one plane give the planar quadrilateral; four points off one plane give
// the bilinear patch with those corners. The sheet's normal follows the
// order of the points (right hand). The builder programs use is the
// automation class "Features.FourPointSurfaceBuilder" (host/jam), made by
// "Features.BodyCollection.CreateFourPointSurfaceBuilder".
#pragma once
#include "vemo/feature.h"

// Host codes of four-point surfaces (block 641000..641999 of host/modeling).
enum {
    FPS_ERR_NOT_SURFACE = 641601,  // a record that is no four-point surface
    FPS_ERR_BAD_POINTS = 641602    // a corner that is no point, or corners that make no surface
};

namespace Vemo {
struct FourPointAccess;

class FOUR_POINT_SURFACE_parms : public FEATURE_PARMS {
public:
    static OM::Object* Create(void* memory, int classId, void* context);

protected:
    FOUR_POINT_SURFACE_parms(int classId, void* context) : FEATURE_PARMS(classId, context) {}
    ~FOUR_POINT_SURFACE_parms() override;

private:
    friend struct FourPointAccess;
    tag_t m_points[4] = {NULL_TAG, NULL_TAG, NULL_TAG, NULL_TAG};
};

extern int FOUR_POINT_SURFACE_parmsClassId;
}  // namespace Vemo

// A new four-point surface record of the part through the point objects, in
// order; included after the current feature and built. Raises
// FPS_ERR_BAD_POINTS (nothing is made) for a corner that is no point, two
// corners at one place or three in one line.
FEATURE_RECORD* FPS_create(Vemo::CM_part* part, const tag_t points[4]);
// Gives an existing record new corners and rebuilds it; raises as FPS_create
// and leaves the record as it was on failure.
void FPS_edit(FEATURE_RECORD* record, const tag_t points[4]);
// The corners of a record (FPS_ERR_NOT_SURFACE for other records).
void FPS_ask_points(const FEATURE_RECORD* record, tag_t points[4]);
bool FPS_is_four_point_surface(const FEATURE_RECORD* record);
