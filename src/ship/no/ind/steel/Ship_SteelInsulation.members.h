// Hand-written members of Vemo::Ship::SteelInsulation: a layer of insulation
// of constant thickness laid on steel faces, cut to boundary regions, carried
// up the profiles standing on the faces, and the quantities written on its
// bodies and part after an update.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <vector>

namespace Vemo {
namespace Ship {
class SteelInsulationBoundaryData;
}
}  // namespace Vemo
#else
public:
    char* ask_journal_class_name() const;
    const char* ask_ui_class_name() const { return "Vemo::ShipUI::SteelInsulation"; }
    const char* ask_icon() const { return "steel_insulation"; }
    // A persistent copy of "Steel Insulation".
    char* ask_name_prefix() const;

    int CreateBody(const Vemo::FEATURE_RECORD* record, int mode, int* body) override;
    int ApplyFeature(const Vemo::FEATURE_RECORD* record, int a, int b, int c, OM::Set* set) override;
    Vemo::UString GetName() override { return "Steel Insulation"; }
    bool DoesCreateMultipleBodies() const override { return true; }
    bool CanCreateBodyRef() const override { return true; }

    // Builds every insulation body (kernel bodies) into the vector: one per
    // boundary region, one when there is none. 0 or an error code; on an
    // error the model is as it was and the vector empty.
    int CreateInsulationBodies(std::vector<tag_t>& bodies) const;

private:
    int CreateSingleInsulationBody(tag_t sheet, const SteelInsulationBoundaryData* region,
                                   std::vector<tag_t>& bodies) const;
    // The plate layer, carried up the profiles standing on it and with the
    // profiles cut out, into the vector (one body or the pieces the cut
    // leaves). 0 or an error code.
    int ProcessProfileInsulations(tag_t body, std::vector<tag_t>& bodies) const;
    // The layers on the faces of one profile (a host body) that face the
    // plate layer, up to the height (kernel units); with `allFaces` on every
    // face of the profile.
    int CreateProfileInsulationBody(tag_t profile, tag_t layer, bool allFaces, double height,
                                    std::vector<tag_t>& pieces) const;
    void LabelBodyFaces(const Vemo::FEATURE_RECORD* record, tag_t body) const;
    // Hands the kernel bodies to the record; the first one's body object
    // is the record's own body, passed back through `firstBody`.
    void SetToolBodies(const Vemo::FEATURE_RECORD* record, const std::vector<tag_t>& bodies, int* firstBody);
#endif
