// Hand-written members of Vemo::Ship::PillarParms: one straight pillar with
// optional caps. Its update fills a pillar maker from the stored inputs; its
// sections are the sketches of up to three spreadsheet features it owns.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <vector>

#include "ship/no/ind/steel/ship_pillar_types.h"
#include "vemo/ustring.h"
namespace Vemo {
namespace Ship {
class PillarMaker;
}
}  // namespace Vemo
#else
public:
    static constexpr const char* kJournalClassName = "Features.ShipDesign.Pillar";
    // Faces of every body the pillar builds are labelled from here on, in the
    // kernel's face order.
    static const int kFirstFaceLabel = 999001;

    char* ask_journal_class_name() const;
    const char* ask_ui_class_name() const { return "Vemo::ShipUI::Pillar"; }
    const char* ask_icon() const { return "orvo_ship_steelsupport"; }
    char* ask_name_prefix() const;
    int ask_category() const override { return 4; }

    int CreateBody(const Vemo::FEATURE_RECORD* record, int mode, int* body) override;
    int ApplyFeature(const Vemo::FEATURE_RECORD* record, int a, int b, int c, OM::Set* set) override;
    Vemo::UString GetName() override { return "Pillar"; }
    bool DoesCreateMultipleBodies() const override { return true; }
    bool ShouldRollbackToPreviousFeature() const override { return DoesCreateABody(); }
    bool ask_distance_tolerance_if_exists(double* tolerance) const override;
    bool update_distance_tolerance(double tolerance) override;
    tag_t AskOwningBody() const { return NULL_TAG; }

    // Lines and the guide curve: an occurrence is stored as its prototype.
    // The getters answer the edge or face a stored reference names, any
    // other object as stored, 0 when nothing is stored.
    virtual tag_t GetGuideCurve() const;
    virtual void SetGuideCurve(tag_t object);
    virtual tag_t GetLine1() const;
    virtual void SetLine1(tag_t object);
    virtual tag_t GetLine2() const;
    virtual void SetLine2(tag_t object);
    virtual tag_t GetOrientationLine() const;
    virtual void SetOrientationLine(tag_t object);

    // Copies the parameters' version into the maker.
    void PopulateMaker(const Vemo::FEATURE_RECORD* record, PillarMaker* maker) const;
    // Hands the maker every stored input.
    void FillMaker(const Vemo::FEATURE_RECORD* record, PillarMaker* maker) const;
#endif
