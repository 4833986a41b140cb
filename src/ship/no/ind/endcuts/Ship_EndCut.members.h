// Hand-written members of Vemo::Ship::EndCut: the older end cut, which cuts a
// profile end with host features it owns as slaves (a datum coordinate
// system, a copy of a library sketch, an extrude, an offset face, a datum
// plane with a divide face and a taper) and keeps them in step with the
// profile through its feature-method callbacks (Ship_EndCut_method).
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include "vemo/math.h"
namespace Vemo {
class SC_section;
}
#else
public:
    // Taper types, as the automation enumeration TaperTypeOption gives them.
    enum { TAPER_TRIM = 0, TAPER_EXTEND = 1, TAPER_TRIM_AND_EXTEND = 2 };

    // Copies in host memory that the caller frees.
    virtual char* ask_journal_class_name() const;
    virtual char* ask_ui_class_name() const;
    virtual char* ask_icon() const;
    virtual char* ask_name_prefix() const;

    // A persistent copy of "End Cut" (nothing for a null out pointer).
    virtual void AskName(char** name) const;
    // Places the coordinate system from the target face and placement edge
    // (creating the datum coordinate-system feature, or moving it when the
    // placement moved), then, with a
    // section, gives the height of the face, writes the depth into the
    // reference expression, applies the depth rule to the library sketch and
    // rebuilds the section from the sketch's curves in the frame. Returns z;
    // height, offset and body come from the placement.
    virtual Vemo::Math::Vector3 TranslateSketch(double* height, double* offset, tag_t* body,
                                                Vemo::SC_section* section, double* depth);
    // The same while editing: the stored coordinate system and reference
    // depth, the coordinate system left as it is.
    virtual Vemo::Math::Vector3 TranslateSketchInEdit(Vemo::SC_section* section, double* depth);
    // The displayed edge (face) of the stored reference, NULL_TAG without one.
    virtual tag_t GetPlacementEdge() const;
    // A displayed edge (face) stored as its reference; NULL_TAG clears it.
    virtual void SetPlacementEdge(tag_t edge);
    virtual tag_t GetTargetFace() const;
    virtual void SetTargetFace(tag_t face);
    // Fills the fields from the rule-language end cut of the owning record.
    virtual void ConvertZrParms();

    // Whether the target face (placement edge) resolves to a live kernel
    // entity; without a placement edge the edge counts as alive.
    bool TargetFaceAlive() const;
    bool PlacementEdgeAlive() const;
    // The sketch of the slave sketch (a sketch feature or a bare sketch).
    tag_t SlaveSketchOfFeature() const;
    // The section the slave extrude extrudes: its profile's section builder
    // for an older extruded feature, its own section otherwise; NULL_TAG
    // without one.
    tag_t SlaveExtrudeSection() const;
#endif
