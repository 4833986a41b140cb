// Hand-written members of Vemo::Ship::Cutout2Parms: a hole cut through a
// plate by a library sketch placed on one of its faces, by two lines and
// offsets or by a coordinate system. It builds no body: its slave extrusion
// cuts the plate, and every update re-places the sketch of its slave
// spreadsheet feature, re-aims and re-limits the extrusion and stamps the
// faces of the cut with the manufacturing texts.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include "vemo/math.h"
#include "vemo/ustring.h"
namespace Vemo {
namespace Ship {
class SteelFeatureSpreadsheetParms;
}
}  // namespace Vemo
#else
public:
    static constexpr const char* kJournalClassName = "Features.ShipDesign.Cutout2";

    // How the user interface, the journals and the feature names know it.
    // The copies are host strings the caller frees.
    char* ask_journal_class_name() const;
    const char* ask_ui_class_name() const { return "Vemo::ShipUI::Cutout2"; }
    const char* ask_icon() const { return "orvo_ship_steelcutout"; }
    char* ask_name_prefix() const;

    Vemo::UString GetName() override { return "Cutout"; }
    bool DoesCreateABody() const override { return false; }
    // Re-places the sketch and re-aims the slave extrusion; always 0.
    int CreateBody(const Vemo::FEATURE_RECORD* record, int mode, int* result) override;

    // Places the slave sketch and fills the section with its moved curves;
    // the extrusion direction (the face normal), the cut depth and offset
    // and the body of the target face (part units).
    virtual Vemo::Math::Vector3 TranslateSketch(double* depth, double* offset, tag_t* targetBody, tag_t section);
    virtual tag_t GetTargetFace() const;
    virtual void SetTargetFace(tag_t face);
    virtual tag_t GetLine1() const;
    virtual void SetLine1(tag_t line);
    virtual tag_t GetLine2() const;
    virtual void SetLine2(tag_t line);
    virtual tag_t GetSlaveSketch() const;
    virtual tag_t GetSlaveExtrude() const;
    virtual Vemo::FEATURE_RECORD* GetSlaveExtrudeFrec() const;

    // The manufacturing texts on the faces the slave extrusion cut.
    void AssignAttributes(const Vemo::FEATURE_RECORD* record);
    // The one slave spreadsheet feature's parameters; null without exactly one.
    SteelFeatureSpreadsheetParms* GetSlaveSpreadsheet() const;
    // Whether the target face and both lines can still place the sketch.
    bool IsPlacementValid() const;
#endif
