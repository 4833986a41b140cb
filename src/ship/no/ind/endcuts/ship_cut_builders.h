// What the builders of the cut features (the older end cut, both cutouts and
// the bracket) share: the part they start in, their preview extrude
// sub-builder and preview section, made with the builder and deleted with
// it, the placement of the cutouts' sketch, the preview they hand out, and
// the sub-builders they own.
#pragma once
#include <vector>

#include "ship/no/ind/core/ship_utils_sketch.h"
#include "ship/no/ind/endcuts/ship_cutout_placement.h"
#include "vemo/builder.h"
#include "vemo/extrude_builder.h"
#include "vemo/om.h"
#include "vemo/sc.h"
#include "vemo/selection.h"

namespace Vemo {
namespace Ship {

// The part a new cut builder works in: the one given, else that of the
// builder's owning part, else that of the work part.
CM_part* CutBuilderPart(const JAX_BASE_BUILDER* builder, CM_part* part);
// A new preview extrude sub-builder in the part, without a record, with the
// distance and angle tolerances and 0.95 x the distance tolerance.
EXTRUDE_BUILDER* NewPreviewExtrude(CM_part* part);
// A new preview section (CutoutNewSection's).
SC_section* NewPreviewSection();
// Detaches the sub-builder held in the builder's attribute and destroys it;
// nothing without one.
void DestroySubBuilder(OM::Object* builder, const OM::AttributeId& attribute, JAX_BASE_BUILDER* sub);

// The preview a builder starts with: an extrude sub-builder, the first
// preview still to come, and a section.
template <class Builder>
void InitCutPreview(Builder* builder, CM_part* part) {
    builder->SetExtrudeBuilder(NewPreviewExtrude(part));
    builder->SetFirstTimePreview(true);
    builder->SetPreviewSection(NewPreviewSection());
}

// The preview section goes with its parent curves, then the extrude
// sub-builder; each is detached first.
template <class Builder>
void DestroyCutPreview(Builder* builder) {
    if (SC_section* section = builder->GetPreviewSection()) {
        const tag_t tag = OM_ask_object_tag(section);
        builder->SetPreviewSection(nullptr);
        SHIP_STEEL_delete_section_and_parent_curves(tag);
    }
    if (EXTRUDE_BUILDER* extrude = builder->GetExtrudeBuilder()) {
        builder->SetExtrudeBuilder(nullptr);
        JAX_destroy_builder(extrude);
    }
}

// Where a cutout builder's selections and values place the sketch: by its
// coordinate system and the face selected with it, or by the target face,
// the two lines, the offsets with their reverse flags and the angle.
template <class Builder>
CutoutPlacement CutoutBuilderPlacement(const Builder* builder, bool byCsys, const EXP_expression* angle) {
    auto selected = [](const SELECT_OBJECT* s) { return s ? s->GetValue() : NULL_TAG; };
    if (byCsys)
        return CutoutPlacementOf(selected(builder->GetSelectCSYSFace()), builder->GetCoordSystem(), NULL_TAG, NULL_TAG,
                                 nullptr, false, nullptr, false, nullptr);
    return CutoutPlacementOf(selected(builder->GetSelectTargetFace()), NULL_TAG, selected(builder->GetSelectLine1()),
                             selected(builder->GetSelectLine2()), builder->GetLinearOffset1(),
                             builder->GetReverseDirection1(), builder->GetLinearOffset2(),
                             builder->GetReverseDirection2(), angle);
}

// A cutout builder takes the placement of the cutout it edits: a
// coordinate system with its face (`byCsys` then), or the target face and
// the two lines (`byLines`).
template <class Builder, class Parms, class Method>
void CutoutBuilderTakePlacement(Builder* builder, const Parms* cutout, Method byCsys, Method byLines) {
    if (tag_t csys = cutout->GetCoordSystem()) {
        builder->SetCoordSystem(csys);
        builder->GetSelectCSYSFace()->SetValue(cutout->GetTargetFace());
        builder->SetPlacementType(byCsys);
    } else {
        builder->GetSelectTargetFace()->SetValue(cutout->GetTargetFace());
        builder->GetSelectLine1()->SetValue(cutout->GetLine1());
        builder->GetSelectLine2()->SetValue(cutout->GetLine2());
        builder->SetPlacementType(byLines);
    }
}

// A cut builder's preview: count 0 and no bodies, and nothing more without
// an extrude sub-builder; else the bodies `make` returns, handed out by
// HandOutPreview (the first preview made twice).
template <class Builder, class Make>
void CutPreviewBody(Builder* builder, int* count, int** bodies, Make make) {
    if (!count || !bodies) return;
    *count = 0;
    *bodies = nullptr;
    if (!builder->GetExtrudeBuilder()) return;
    HandOutPreview(builder->GetFirstTimePreview(), [builder] { builder->SetFirstTimePreview(false); }, make, count,
                   bodies);
}

}  // namespace Ship
}  // namespace Vemo
