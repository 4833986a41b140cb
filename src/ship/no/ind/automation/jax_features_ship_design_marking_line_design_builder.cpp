// Implementation functions of "Features.ShipDesign.MarkingLineDesignBuilder".
#include <vector>

#include "ship/no/ind/ShipJA_MarkingLineDesignBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_marking_line_design_builder_jam.h"
#include "ship/no/ind/marking/MarkingLineUtils_information.h"
#include "vemo/feature.h"
#include "vemo/om.h"
#include "vemo/sm.h"

using Vemo::ShipJA::MarkingLineDesignBuilder;

namespace {

// A host copy of the tags for the caller to free (null when there are none).
tag_t* CopyTagsForCaller(const std::vector<tag_t>& tags, int* count) {
    *count = static_cast<int>(tags.size());
    // The count is already 0 at this point, so the caller gets a matching pair of 0 and null, and
    // the allocator is never asked for zero bytes.
    if (tags.empty()) return nullptr;
    // The vectors are local to the calling function and end with it, so the tags need a block that
    // outlives the call. Three tags take 3 * sizeof(tag_t) bytes.
    auto* copy = static_cast<tag_t*>(SM_alloc(tags.size() * sizeof(tag_t)));
    for (size_t i = 0; i < tags.size(); ++i) copy[i] = tags[i];
    return copy;
}

}  // namespace

// The grid planes are changed through the list this returns; there is no setter for them.
int JAX_MARKING_LINE_DESIGN_BUILDER_get_grid_planes(const MarkingLineDesignBuilder* object,
                                                    Vemo::SELECT_OBJECT_list** gridplanes) {
    *gridplanes = object->GetGridPlanes();
    return 0;
}

int JAX_MARKING_LINE_DESIGN_BUILDER_get_distance_tolerance(const MarkingLineDesignBuilder* object, double* value) {
    *value = object->GetDistanceTolerance();
    return 0;
}

int JAX_MARKING_LINE_DESIGN_BUILDER_set_distance_tolerance(MarkingLineDesignBuilder* object, double value) {
    // The distance is passed on without a range check, as is the angle below.
    object->SetDistanceTolerance(value);
    return 0;
}

int JAX_MARKING_LINE_DESIGN_BUILDER_get_angle_tolerance(const MarkingLineDesignBuilder* object, double* value) {
    *value = object->GetAngleTolerance();
    return 0;
}

int JAX_MARKING_LINE_DESIGN_BUILDER_set_angle_tolerance(MarkingLineDesignBuilder* object, double value) {
    object->SetAngleTolerance(value);
    return 0;
}

int JAX_MARKING_LINE_DESIGN_BUILDER_get_use_existing_cutting_side_face(const MarkingLineDesignBuilder* object,
                                                                      bool* value) {
    *value = object->GetUseExistingCuttingSideFace();
    return 0;
}

int JAX_MARKING_LINE_DESIGN_BUILDER_set_use_existing_cutting_side_face(MarkingLineDesignBuilder* object, bool value) {
    object->SetUseExistingCuttingSideFace(value);
    return 0;
}

// The builder argument is unnamed and unused, so the answer depends on the curve alone. The four
// outputs are cleared first, which gives them defined values on the early return below.
int JAX_MARKING_LINE_DESIGN_BUILDER_GetMarkingLineInformation(MarkingLineDesignBuilder*, tag_t curve,
                                                              int* placementCount, tag_t** placementFaces,
                                                              int* targetCount, tag_t** targetFaces) {
    *placementCount = 0;
    *targetCount = 0;
    *placementFaces = nullptr;
    *targetFaces = nullptr;
    // A curve that marks nothing (no marking-line curve at all) answers two
    // empty lists: the question has an answer, not an error.
    std::vector<tag_t> placement, target;
    // A nonzero status leaves before either list is copied, so anything the call had already put
    // in the vectors is dropped and the caller sees counts of 0 with null arrays.
    if (Vemo::Ship::MarkingLineUtils::GetMarkingLineInfor(curve, placement, target) != 0) return 0;
    *placementFaces = CopyTagsForCaller(placement, placementCount);
    *targetFaces = CopyTagsForCaller(target, targetCount);
    return 0;
}

// The answer takes three steps: tag to object, object to feature record, record to the builder's
// static test. The output starts as false, so it is defined even when one of the later steps
// throws.
int JAX_MARKING_LINE_DESIGN_BUILDER_IsMarkingLineFeature(MarkingLineDesignBuilder*, tag_t frectag,
                                                         bool* ismarkinglinefeature) {
    *ismarkinglinefeature = false;
    // A null tag is answered with false and status 0, before any lookup; only a tag that is not
    // null can lead to the errors below.
    if (!frectag) return 0;
    // A tag that names no feature is a caller's mistake, not a "no".
    Vemo::OM::Object* object = Vemo::OM::TAG_ask_pointer_of_tag(frectag);
    // This test must stay ahead of the cast: dynamic_cast turns a null pointer into null, so a tag
    // without an object would otherwise be reported as an object of the wrong kind.
    if (!object) Vemo::OM::ThrowDeletedTagError(frectag, "feature");
    auto* record = dynamic_cast<Vemo::FEATURE_RECORD*>(object);
    // Here the object exists but is no FEATURE_RECORD, for which a pointer dynamic_cast gives null
    // instead of throwing by itself.
    if (!record) Vemo::OM::ThrowBadObjectError(object, "feature");
    *ismarkinglinefeature = MarkingLineDesignBuilder::IsMarkingLineFeature(record);
    return 0;
}
