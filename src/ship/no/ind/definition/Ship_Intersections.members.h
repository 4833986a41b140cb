// Hand-written members of Vemo::Ship::Intersections: the intersection curves
// and sheets of a section part's grid planes, one curve feature and one
// extrusion per family of planes and side, kept following the grid.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <map>

#include "vemo/part.h"
#else
public:
    // The automation class, a copy in host memory (SM_free).
    char* ask_journal_class_name() const;
    const char* ask_ui_class_name() const { return "Vemo::ShipUI::ShipIntersections"; }
    const char* ask_icon() const { return "orvo_ship_createintersectionfaces"; }
    // "Intersections", a copy in host memory (SM_free).
    char* ask_name_prefix() const;
    // The feature owns no body of its own.
    tag_t AskOwningBody() const { return NULL_TAG; }

    // A persistent copy of "Intersections"; nothing for a null out pointer.
    void AskName(char** name) const;
    // Gives every curve feature the current planes of its family and side.
    void UpdateCurveFeatures();
    // Attributes, names, colours and layers of every family's curves and sheets.
    void SetFeatureAttributes();
    // One family side: the curves take their planes' attributes, the sheets
    // the attributes and name of the plane they lie in.
    void SetAttributes(tag_t curveFeature, tag_t extrudeFeature, tag_t mainPlane, int layer, int colour, int choice);

    // The display choices (None, SheetBodies, Curves, All).
    enum { kNone = 0, kSheetBodies = 1, kCurves = 2, kAll = 3 };
    // The layer of what a family does not show.
    static const int kHiddenLayer = 257;

private:
    void UpdateIntersectionCurvePlanes(Vemo::PART_part* part, tag_t curveFeature, const std::map<double, tag_t>& planes);
#endif
