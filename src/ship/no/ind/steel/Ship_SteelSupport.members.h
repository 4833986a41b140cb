// Hand-written members of Vemo::Ship::SteelSupport: a straight member made
// by extruding a support section of the template library along its
// placement, with an optional cap plate at each end whose section is a cap
// sketch of the library. It owns three host extrusions as slaves (main,
// start cap, end cap) and keeps them aimed and limited through its
// feature-method callbacks (Ship_SteelSupport_method).
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include "ship/no/ind/steel/ship_steel_support_types.h"
#include "vemo/math.h"
#else
public:
    // Copies in host memory that the caller frees.
    virtual char* ask_journal_class_name() const;
    virtual char* ask_ui_class_name() const;
    virtual char* ask_icon() const;
    virtual char* ask_name_prefix() const;
    // The body of the main slave extrusion, 0 without one.
    virtual tag_t AskOwningBody() const;

    // A persistent copy of "SteelSupport" (nothing for a null out pointer).
    virtual void AskName(char** name) const;
    // Places the support: fills the main section (and, with caps, the two
    // cap sections) with the library sketches in the support's frame and
    // answers the extrusion direction, with the four distances along it
    // from the placement origin that limit the start cap, the main
    // extrusion and the end cap. A null section is left alone.
    virtual Vemo::Math::Vector3 TranslateSketch(tag_t mainSection, tag_t startSection, tag_t endSection,
                                                double* startCapBegin, double* mainBegin, double* mainEnd,
                                                double* endCapEnd);
    // The reference fields: what the stored reference designates now (0
    // when it is gone); an edge or face is stored as its reference object,
    // anything else as itself, an occurrence as its prototype.
    virtual tag_t GetGuideCurve() const;
    virtual void SetGuideCurve(tag_t curve);
    virtual tag_t GetLine1() const;
    virtual void SetLine1(tag_t line);
    virtual tag_t GetLine2() const;
    virtual void SetLine2(tag_t line);
    virtual tag_t GetOrientationLine() const;
    virtual void SetOrientationLine(tag_t line);
    // Fills the fields from the rule-language support of the owning record.
    virtual void ConvertZrParms();

    // Whether the inputs of the placement method are still there.
    bool IsPlacementValid() const;
    // Whether the support carries caps.
    bool HasCaps() const { return m_supportCapOptions != JA_STEEL_SUPPORT_BUILDER_CapOptions_None; }
#endif
