// The automation members that reach the block-feature builder: the feature
// collection's "CreateBlockFeatureBuilder" (a part is its own feature
// collection) and the builder's "SetTwoDiagonalPoints". Commit and Destroy
// are the members every builder has.
#include "jam_internal.h"
#include "vemo/body_feature_builders.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/om.h"
#include "vemo/om_host.h"
#include "vemo/part.h"

namespace Vemo {
namespace {

// Offers two block-feature members to automation: creating the builder and setting its two corner
// points. While static objects are constructed, g_blockFeatureAutomation fills the class handles
// and registers an adapter for each member. An adapter unpacks a call's arguments and runs the
// same XJA function that can be called directly. Each XJA function gives RunHostBody one lambda
// that declares the arguments and one that does the work.
const char kBlockFeatures[] = "Features.FeatureCollection";
const char kBlockBuilder[] = "Features.BlockFeatureBuilder";

// These handles are null until the constructor at the end runs; the XJA functions depend on them.
JAM_type_class_s* g_blockFeatures = nullptr;
JAM_type_class_s* g_blockBuilder = nullptr;
JAM_type_class_s* g_blockFeature = nullptr;
JAM_type_struct_s* g_blockPoint3d = nullptr;

BLOCK_FEAT_BUILDER* blockBuilderOf(void* object) {
    // The cast turns a builder of another kind into null, so callers get either a block builder or
    // a raised error.
    auto* b = dynamic_cast<BLOCK_FEAT_BUILDER*>(JAX_ask_builder(object));
    if (!b) JAM::Internal::Raise(JAM_ERR_WRONG_CLASS, "the builder is no block-feature builder");
    return b;
}

// Declared early because the XJA functions name the adapters and the adapters call the XJA
// functions.
void createBlockAdapter(JAM::Call& call);
void pointsAdapter(JAM::Call& call);

}  // namespace
}  // namespace Vemo

using namespace Vemo;

int XJA_FEATURE_COLLECTION_create_block_feature_builder(void* part, tag_t feature, tag_t* builder) {
    return JAM::Internal::RunHostBody(
        g_blockFeatures, 0, "CreateBlockFeatureBuilder", createBlockAdapter,
        [&] {
            JAM_this_ptr(part);
            // Declared in the order the adapter counts them: feature is argument 0 and builder
            // argument 1.
            JAM_in_tag(g_blockFeature, &feature, "feature");
            JAM_result_tag(g_blockBuilder, builder, "builder");
        },
        [&] {
            if (!builder) ERROR_raise("host/jam", __LINE__, ERROR_NULL_PTR, "null ptr");
            PART_part* p = JAM::Internal::PartOfObject(part, "collection");
            FEATURE_RECORD* record = nullptr;
            // A null feature leaves the record null, which asks for a builder without an existing
            // block.
            if (feature) {
                record = FREC_ask_frec_of_object(feature);
                // The order matters: the record must exist before it is asked for its kind and
                // part. A block of another part is refused as well.
                if (!record || !BLOCK_is_block(record) || CM_ask_part(record->GetPart()) != p)
                    JAM::Internal::Raise(BODYF_ERR_NOT_BLOCK, "object %u is no block feature of the part", feature);
            }
            // Must stay in scope while Create runs, so that the builder is made in this part's
            // partition.
            OM::PartitionScope scope(PART_ask_partition(p));
            *builder = BLOCK_FEAT_BUILDER::Create(PART_ask_cm_part_of_part_p(p), record)->ask_tag();
        });
}

int XJA_BLOCK_FEATURE_BUILDER_set_two_diagonal_points(void* builder, const double origin[3], const double corner[3]) {
    return JAM::Internal::RunHostBody(
        g_blockBuilder, 0, "SetTwoDiagonalPoints", pointsAdapter,
        [&] {
            JAM_this_ptr(builder);
            JAM_in_struct(g_blockPoint3d, origin, "origin");
            JAM_in_struct(g_blockPoint3d, corner, "corner");
        },
        [&] {
            if (!origin || !corner) ERROR_raise("host/jam", __LINE__, ERROR_NULL_PTR, "null ptr");
            // Checked before the first setter, so a wrong object is refused with nothing changed.
            BLOCK_FEAT_BUILDER* b = blockBuilderOf(builder);
            b->SetType(BLOCK_KIND_TWO_POINTS);
            b->SetOriginPoint(origin);
            b->SetPointXcYcZc(corner);
        });
}

namespace Vemo {
namespace {

void createBlockAdapter(JAM::Call& call) {
    // The XJA function's return code becomes the call's result, while the builder's tag goes out
    // through argument 1.
    call.SetResult(XJA_FEATURE_COLLECTION_create_block_feature_builder(call.Object(), call.InTag(0),
                                                                       call.Out<tag_t>(1)));
}
void pointsAdapter(JAM::Call& call) {
    call.SetResult(XJA_BLOCK_FEATURE_BUILDER_set_two_diagonal_points(call.Object(), call.InStruct(0), call.InStruct(1)));
}

struct BlockFeatureAutomation {
    BlockFeatureAutomation() {
        // Looked up or created, so it does not matter whether another file has already set up this
        // class; the order of static construction between files is not fixed.
        g_blockFeatures = JAM_lookup_or_create_class(kBlockFeatures);
        g_blockBuilder = JAM_create_class(kBlockBuilder, "Features.FeatureBuilder");
        JAM_declare_object_class(g_blockBuilder, "Vemo::BLOCK_FEAT_BUILDER");
        g_blockFeature = JAM_lookup_or_create_class("Features.Feature");
        g_blockPoint3d = JAM_lookup_struct("Point3d");
        // The member names and adapters are the same as those passed to RunHostBody; change them
        // in both places together.
        JAM_declare_call_adapter(g_blockFeatures, 0, "CreateBlockFeatureBuilder", createBlockAdapter);
        JAM_declare_call_adapter(g_blockBuilder, 0, "SetTwoDiagonalPoints", pointsAdapter);
    }
} g_blockFeatureAutomation;

}  // namespace
}  // namespace Vemo
