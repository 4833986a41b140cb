// Interfaces of the host's own automation classes that modules ask for by
// class name (Vemo::JAM::ClassInitializer::GetUnjournalledInterface):
// "DisplayableObject", what any displayable object offers, "Sketch",
// "CurveCollection", the curves of a part, "Layer.LayerManager", the
// layer states of a part, "Features.FeatureCollection", the order of a
// part's features, and "Assemblies.ComponentAssembly", the components of an
// assembly part.
// Calls through them are never journalled.
#pragma once
#include "vemo/feature.h"
#include "vemo/jam.h"
#include "vemo/types.h"

namespace Vemo {
class EXTRACT_FACE_BUILDER;
namespace JAM {

class DisplayableObject_Interface : public IJAInterface {
public:
    // Whether the object is blanked (hidden while it stays in its part).
    virtual bool IsBlanked(tag_t object) = 0;
    virtual void Blank(tag_t object) = 0;
    virtual void Unblank(tag_t object) = 0;
    virtual int GetLayer(tag_t object) = 0;
    virtual void SetLayer(tag_t object, int layer) = 0;

protected:
    ~DisplayableObject_Interface() = default;
};

class Sketch_Interface : public IJAInterface {
public:
    // The object the sketch was placed on; NULL_TAG when none was given.
    // Raises SKETCH_ERR_NOT_SKETCH for a tag that is no sketch.
    virtual tag_t GetReferenceObject(tag_t sketch) = 0;

protected:
    ~Sketch_Interface() = default;
};

class CurveCollection_Interface : public IJAInterface {
public:
    // A line of the part (the tag of a PART_part) from start to end (part
    // units), returned through `line`. Raises PART_ERR_INVALID_PART for a tag
    // that is no part and MODL_ERR_BAD_VECTOR when the ends coincide.
    virtual void CreateLine(tag_t part, const double start[3], const double end[3], tag_t* line) = 0;
    // A circular arc of the part about the centre (part units) in the plane
    // of the orientation's first two rows (a row-wise 3x3 matrix: x, y, z
    // axes), angles in radians from x towards y, start below end. Raises
    // PART_ERR_INVALID_PART as CreateLine does and MODL_ERR_BAD_VECTOR for a
    // radius that is not positive or angles out of order.
    virtual void CreateArc(tag_t part, const double orientation[9], const double centre[3], double radius,
                           double startAngle, double endAngle, tag_t* arc) = 0;
    // A full ellipse of the part about the centre in the same plane: semi-axis
    // xRadius along the orientation's x axis turned by `rotation` (radians,
    // towards y) and yRadius across it. Raises as CreateArc does for a radius
    // that is not positive.
    virtual void CreateEllipse(tag_t part, const double orientation[9], const double centre[3], double xRadius,
                               double yRadius, double rotation, tag_t* ellipse) = 0;
    // A point object of the part at the position (part units).
    virtual void CreatePoint(tag_t part, const double position[3], tag_t* point) = 0;

protected:
    ~CurveCollection_Interface() = default;
};

class FeatureCollection_Interface : public IJAInterface {
public:
    // Option 1 (the only one): moves the count features, in the order given,
    // to just in front of `target` in the history of the part (the tag of a
    // PART_part holding them all), as FREC_reorder_before does, with its
    // errors. Raises ERROR_INVALID_ARGUMENT for another option, a null
    // target or a negative count, PART_ERR_INVALID_PART for a tag that is no
    // part and FEATURE_ERR_BAD_RECORD for a target of another part.
    virtual void Reorder(tag_t part, FEATURE_RECORD* const* features, int count, FEATURE_RECORD* target,
                         int option) = 0;
    // A new extract builder (vemo/extract_face_builder.h) of the part (the
    // tag of a PART_part), creating a new extraction (no record) or opened on
    // the extraction `record` of that part. Raises PART_ERR_INVALID_PART for
    // a tag that is no part, FEATURE_ERR_BAD_RECORD for a record of another
    // part and FERREL_ERR_NOT_A_LINK for one that is no extraction.
    virtual EXTRACT_FACE_BUILDER* CreateExtractFaceBuilder(tag_t part, FEATURE_RECORD* record) = 0;

protected:
    ~FeatureCollection_Interface() = default;
};

class LayerManager_Interface : public IJAInterface {
public:
    // The states of the part's user layers, layer 1 first (LAYER_STATE_*,
    // vemo/part.h), and the whole table written back.
    virtual void GetStates(tag_t part, int states[256]) = 0;
    virtual void SetStates(tag_t part, const int states[256]) = 0;

protected:
    ~LayerManager_Interface() = default;
};

class ComponentAssembly_Interface : public IJAInterface {
public:
    // Shows the reference set of that name of the component's part in the
    // component: `assembly` is the tag of the assembly part, `component`
    // one of its components or the part occurrence of one under the
    // assembly's root. An empty name or "Entire Part" shows the whole part.
    // Raises PART_ERR_INVALID_PART for a tag that is no part,
    // OM_ERR_WRONG_CLASS for a component of another part (or no component)
    // and PART_ERR_NO_REF_SET when the component's part is not loaded or has
    // no reference set of that name; nothing changes then. The change is
    // logged for undo.
    virtual void ReplaceReferenceSet(tag_t assembly, tag_t component, const char* referenceSet) = 0;

protected:
    ~ComponentAssembly_Interface() = default;
};

}  // namespace JAM
}  // namespace Vemo
