// Hand-written members of Vemo::Ship::PlateChamfer: the feature that bevels
// plate edges, chosen edges of one plate (OnEdge) or the edges where a
// thicker plate butts thinner ones (ToPlate). It builds no body: its update
// puts kernel chamfers on the plate's body in place.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include "ship/no/ind/plates/Ship_PlateChamferUtil.h"
#include "vemo/ustring.h"

// The feature's kinds, angle methods and offset methods, as its builder
// offers them.
enum { PLATE_CHAMFER_TYPE_ON_EDGE = 0, PLATE_CHAMFER_TYPE_TO_PLATE = 1 };
enum { PLATE_CHAMFER_ANGLE = 0, PLATE_CHAMFER_RATIO = 1 };
enum { PLATE_CHAMFER_DEPTH = 0, PLATE_CHAMFER_REST_DEPTH = 1, PLATE_CHAMFER_THINNER_PLATE = 2 };
#else
public:
    static constexpr const char* kJournalClassName = "Features.ShipDesign.PlateChamfer";

    // How the user interface, the journals and the feature names know it;
    // the copies are host strings the caller frees.
    char* ask_journal_class_name() const;
    const char* ask_ui_class_name() const { return "Vemo::ShipUI::PlateChamfer"; }
    const char* ask_icon() const { return "plate_chamfer"; }
    char* ask_name_prefix() const;

    Vemo::UString GetName() override { return "Plate Chamfer"; }
    int ApplyFeature(const Vemo::FEATURE_RECORD* record, int mode, int b, int c, OM::Set* set) override;
    // The plate the chamfer changes (the body of its first edge, or its
    // target): an update starts the chamfer from the plate as the features
    // before it leave it, never from its own earlier result.
    void AskBodyParents(const Vemo::FEATURE_RECORD* record, OM::Set* parents) const override;
    // 0, or the code of the first input that cannot make a chamfer.
    virtual int ValidateParms() const;

private:
    // 3686005 or 3686006 for an angle or ratio that makes no chamfer.
    int ValidateAngle() const;
#endif
