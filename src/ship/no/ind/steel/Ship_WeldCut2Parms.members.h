// Hand-written members of Vemo::Ship::WeldCut2Parms: the newer weld cut. It
// places the section sketch of its one slave spreadsheet feature at a corner
// point, where a guide meets a face, or in a coordinate system on a face,
// keeps no placement of its own and makes no body: its body is that of its
// one child feature, whose faces it takes over when it is applied. Parts
// holding it are read, updated and inquired through this class.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include "vemo/math.h"
#include "vemo/ustring.h"
#else
public:
    static constexpr const char* kJournalClassName = "Features.ShipDesign.WeldCut2";

    // How the user interface, the journals and the feature names know it.
    // The copies are host strings the caller frees.
    char* ask_journal_class_name() const;
    const char* ask_ui_class_name() const { return "Vemo::ShipUI::WeldCut2"; }
    const char* ask_icon() const { return "orvo_ship_steelweldcutonedge"; }
    char* ask_name_prefix() const;

    Vemo::UString GetName() override { return "Weld Cut2"; }
    bool DoesCreateABody() const override { return false; }
    int ApplyFeature(const Vemo::FEATURE_RECORD* record, int a, int b, int c, OM::Set* set) override;

    // Places the slave spreadsheet feature's sketch and fills the section
    // with its moved curves: the cut direction (0, 0, 1), thickness and
    // offset 0 and no body unless the record has exactly one slave with a
    // sketch. A corner point goes before a guide and a coordinate system.
    virtual Vemo::Math::Vector3 TranslateSketch(const Vemo::FEATURE_RECORD* record, double* thickness,
                                                double* offset, tag_t* targetBody, tag_t section);
    virtual tag_t GetTargetFace() const;
    virtual void SetTargetFace(tag_t face);
    virtual tag_t GetGuideCurve() const;
    virtual void SetGuideCurve(tag_t curve);
#endif
