// Hand-written members of Vemo::Ship::WeldCut: the older weld cut, a small
// cut-out made in a plate where a weld runs. It owns host features as slaves
// (a copy of a weld-cut library sketch, an extrusion subtracting it from the
// plate and, at a corner, an angle measurement that drives the sketch's
// reference angle) and places the sketch at a corner point, where a guide
// meets a face, or in a coordinate system on a face. Its feature-method
// callbacks (Ship_WeldCut_method) keep the extrusion in step.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include "vemo/math.h"
#else
public:
    // Copies in host memory that the caller frees.
    virtual char* ask_journal_class_name() const;
    virtual char* ask_ui_class_name() const;
    virtual char* ask_icon() const;
    virtual char* ask_name_prefix() const;

    // A persistent copy of "Weld Cut" (nothing for a null out pointer).
    virtual void AskName(char** name) const;
    // Places the slave sketch and fills the section with its moved curves:
    // the cut direction, the thickness the cut goes through, its offset
    // along the direction and the body it cuts (0 when none was found). A
    // corner that is no longer found keeps the last placement stored and
    // says so through `cornerLost` (when given); telling the user is the
    // caller's.
    virtual Vemo::Math::Vector3 TranslateSketch(double* thickness, double* offset, tag_t* targetBody, tag_t section,
                                                bool* cornerLost = nullptr);
    // The face the stored face reference designates now; 0 without one.
    virtual tag_t GetTargetFace() const;
    // 0 clears; a face without a reference raises "No face reference found".
    virtual void SetTargetFace(tag_t face);
    // The guide as it is now: an edge or face reference's entity, anything
    // else stored as itself (an occurrence as its prototype).
    virtual tag_t GetGuideCurve() const;
    virtual void SetGuideCurve(tag_t curve);
    // Fills the fields from the rule-language weld cut of the owning record.
    virtual void ConvertZrParms();

    // The sketch of the slave sketch feature (0 without one).
    tag_t SlaveSketchOfFeature() const;
    // Whether the weld location's curve or the guide's geometry is still
    // there (a cut placed by a coordinate system always counts as placed).
    bool HasPlacementInputs() const;
#endif
