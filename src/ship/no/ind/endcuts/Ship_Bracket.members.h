// Hand-written members of Vemo::Ship::Bracket: the custom bracket, a plate
// cut to a library bracket sketch and placed in the corner between two
// members. It owns host features as slaves (the sketch's copy, an angle
// measure between its planes, the extrusion that makes its body, an
// optional trim) and keeps them in step through its feature-method
// callbacks (Ship_Bracket_method).
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include "vemo/math.h"
namespace Vemo {
class TRIMBODY_tool_data;
}
#else
public:
    // Copies in host memory that the caller frees.
    virtual char* ask_journal_class_name() const;
    virtual char* ask_ui_class_name() const;
    virtual char* ask_icon() const;
    virtual char* ask_name_prefix() const;
    // The body of the slave extrusion, 0 without one.
    virtual tag_t AskOwningBody() const;

    // A persistent copy of "Bracket" (nothing for a null out pointer).
    virtual void AskName(char** name) const;
    // Places the slave sketch in the bracket's frame and fills the section
    // (when given) with its moved curves; the extrusion direction, -z of the
    // frame when reversed.
    virtual Vemo::Math::Vector3 TranslateSketch(tag_t section);
    // Turns the trim tool to keep the side of the bracket: a solid tool face
    // reverses it, a sheet face by the side of the sketch origin. Without a
    // tool the slave trim's own is turned and the trim committed.
    virtual void UpdateTrimDirection(Vemo::TRIMBODY_tool_data* tool);
    // Fills the fields from the rule-language bracket of the owning record.
    virtual void ConvertZrParms();

    // The frame the planes and heel point (or the coordinate system) give.
    void AskFrame(Vemo::Math::Vector3* x, Vemo::Math::Vector3* y, Vemo::Math::Vector3* z,
                  Vemo::Math::Point3* origin) const;
    // Whether the planes exist (or a coordinate system places the sketch).
    bool IsPlacementValid() const;
#endif
