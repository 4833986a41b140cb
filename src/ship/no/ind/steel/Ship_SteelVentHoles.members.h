// Hand-written members of Vemo::Ship::SteelVentHoles: a row of equal vent
// holes cut into plates along a guide over the plates' faces. The hole shape
// is a copy of a cutout sketch of the template library (the slave sketch);
// each hole is a slave extrusion subtracting the sketch, placed in the hole's
// frame, from the plate. The frames are results, rewritten on every update
// by the feature-method callbacks (Ship_SteelVentHoles_method).
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <vector>

#include "vemo/math.h"
#else
public:
    // Copies in host memory that the caller frees.
    virtual char* ask_journal_class_name() const;
    virtual char* ask_ui_class_name() const;
    virtual char* ask_icon() const;
    virtual char* ask_name_prefix() const;

    // Own operations, in slot order.
    // A persistent copy of "SteelVentHoles" (nothing for a null out pointer).
    virtual void AskName(char** name) const;
    // The face target face reference `index` designates now (0 when it is
    // gone or the entry is empty); an index at or beyond the count raises the
    // object manager's index error.
    virtual tag_t GetTargetFace(int index) const;
    // Stores the face's reference at the index (null for 0); the index equal
    // to the count appends. A face without a reference raises.
    virtual void SetTargetFace(int index, tag_t face);
    // The trims: what the stored reference designates now; an edge or face is
    // stored as its reference object, anything else as itself.
    virtual tag_t GetStartTrim() const;
    virtual void SetStartTrim(tag_t trim);
    virtual tag_t GetEndTrim() const;
    virtual void SetEndTrim(tag_t trim);
    // Fills the fields from the rule-language vent holes of the owning record.
    virtual void ConvertZrParms();

    // The sketch of the slave sketch feature (0 without one).
    tag_t SlaveSketchOfFeature() const;
    // The current target faces, in order.
    std::vector<tag_t> TargetFaces() const;
    // The slave extrusions' tags, in hole order.
    std::vector<tag_t> SlaveExtrudes() const;
    // Whether the placement inputs are there: every target face has a live
    // kernel face, the guide's curves live kernel curves, and a trim that is
    // set is a datum, a live face or edge of a solid, or a live curve.
    bool ArePlacementInputsValid() const;
    // The hole frames the current inputs give (origins, X and Y axes, three
    // values a hole); their number.
    int ComputeFrames(std::vector<double>* origins, std::vector<double>* xAxes, std::vector<double>* yAxes) const;
    // Stores the first n frames (the three arrays rewritten).
    void StoreFrames(int n, const std::vector<double>& origins, const std::vector<double>& xAxes,
                     const std::vector<double>& yAxes);
#endif
