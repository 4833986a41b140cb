// Hand-written members of Vemo::Ship::Cutout: the older cutout, a hole cut
// through a plate by host features it owns as slaves (a copy of a library
// sketch and an extrusion subtracting it), placed on a plate face by two
// lines, two offsets and an angle or by a coordinate system. Its
// feature-method callbacks (Ship_Cutout_method) keep the extrusion in step.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include "vemo/math.h"
#else
public:
    // Copies in host memory that the caller frees.
    virtual char* ask_journal_class_name() const;
    virtual char* ask_ui_class_name() const;
    virtual char* ask_icon() const;
    virtual char* ask_name_prefix() const;

    // A persistent copy of "Cutout" (nothing for a null out pointer).
    virtual void AskName(char** name) const;
    // Places the slave sketch's sketch on the target face and fills the
    // section with its moved curves: the extrusion direction, the cut depth,
    // the offset and the body of the face.
    virtual Vemo::Math::Vector3 TranslateSketch(double* depth, double* offset, tag_t* targetBody, tag_t section);
    virtual tag_t GetTargetFace() const;
    // 0 clears; a face without a reference raises "No face reference found".
    virtual void SetTargetFace(tag_t face);
    virtual tag_t GetLine1() const;
    virtual void SetLine1(tag_t line);
    virtual tag_t GetLine2() const;
    virtual void SetLine2(tag_t line);
    // Fills the fields from the rule-language cutout of the owning record.
    virtual void ConvertZrParms();

    // The sketch of the slave sketch feature (0 without one).
    tag_t SlaveSketchOfFeature() const;
    // Whether the target face and the lines (or the coordinate system) can
    // still place the sketch.
    bool IsPlacementValid() const;
#endif
