// Hand-written members of Vemo::Ship::ProfileCutout: the older profile
// cutout. It owns no geometry: a slave profile feature sweeps a library
// cutout section along the guide curve of the profile it is made for, and
// one slave boolean per pierced plate body subtracts that sweep's body. Its
// feature-method callbacks (Ship_ProfileCutout_method) keep the slave
// profile's inputs in step with the profile body.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include "vemo/math.h"
#else
public:
    // Copies in host memory that the caller frees.
    virtual char* ask_journal_class_name() const;
    virtual char* ask_ui_class_name() const;
    virtual char* ask_icon() const;
    virtual char* ask_name_prefix() const;
    // The body of the slave profile's record, 0 without one.
    virtual tag_t AskOwningBody() const;

    // A persistent copy of "ProfileCutout" (nothing for a null out pointer).
    virtual void AskName(char** name) const;
    // A new guide curve of the profile body (through `curve`) and a point of it.
    virtual Vemo::Math::Point3 CreateGuideCurve(unsigned* curve);
    // The profile body's first face whose "MK_TYPE" is exactly "BASELINE"
    // ("MOLDINGLINE"); 0 without one.
    virtual tag_t GetBaseLineFace();
    // The displayed body of the profile body reference; 0 without one.
    virtual tag_t GetProfileBody();
    virtual tag_t GetMoldLineFace();
    // Whether the library section is placed flipped along the guide section
    // on the faces of the collector.
    virtual bool ProfileIsFlipped(unsigned guideSection, unsigned selectFaces);
    // Fills the fields from the rule-language profile cutout of the owning
    // record, making the slave profile.
    virtual void ConvertZrParms();
#endif
