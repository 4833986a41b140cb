// Hand-written members of Vemo::Ship::PlatePreparation: the feature that
// turns the plate body of a component part into the flat solid the plate is
// cut from, with its plate coordinate system, flat-pattern view and size.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <array>
#include <vector>

#include "vemo/kernel_types.h"
#include "vemo/ustring.h"
#else
public:
    char* ask_journal_class_name() const;
    const char* ask_ui_class_name() const { return "Vemo::ShipUI::PlatePreparation"; }
    const char* ask_icon() const { return "flat_pattern"; }
    // A persistent copy of "Plate Preparation".
    char* ask_name_prefix() const;

    int CreateBody(const Vemo::FEATURE_RECORD* record, int mode, int* body) override;
    int ApplyFeature(const Vemo::FEATURE_RECORD* record, int kind, int b, int c, OM::Set* set) override;
    Vemo::UString GetName() override { return "PLATE PREPARATION"; }
    bool AllowLaterFeature(Vemo::FEATURE_RECORD* record, Vemo::FEATURE_RECORD* later) const override;
    bool CanCreateBodyRef() const override { return true; }

    // Chooses the development of the plate and appends the developed kernel
    // body and the curves carried onto it.
    void FlattenPlate(Vemo::FEATURE_RECORD* record, std::vector<int>& bodies, std::vector<unsigned>& curves);
    // The sheet-metal development of a formed plate (`force` skips the form
    // test); leaves `bodies` empty when it cannot develop.
    void FlattenPlateUsingSheetMetal(Vemo::FEATURE_RECORD* record, std::vector<int>& bodies,
                                     std::vector<unsigned>& curves, bool force);
    // The forming solver's development of a curved plate; leaves `bodies`
    // empty when it cannot develop.
    void FlattenPlateUsingPlykon(Vemo::FEATURE_RECORD* record, std::vector<int>& bodies,
                                 std::vector<unsigned>& curves);
    // Measures and scales the single result body (a labelled copy of the
    // plate when there is none), recording size, coordinate system and view.
    void ShrinkPlate(Vemo::FEATURE_RECORD* record, std::vector<int>& bodies);
    // False when both factors are 1, true when neither is 0; a factor of 0
    // or below raises 670414.
    bool NeedsToBeScaled() const;
    // For the cutting output: the plate coordinate system of the work part
    // and the two factors (see the source for the rules); all 0 without one.
    static void GetShrinkCsysAndFactors(unsigned* csys, double* lengthFactor, double* widthFactor);

    Vemo::BREF* AskBaseBody() const { return m_baseBody; }
    unsigned AskFlatPatternView() const { return m_flatPatternView; }

    // Registers the debug flags of the class once.
    static void RegisterPerformanceFlags();

    // Whether the part is a formed component: its form attribute (titled by
    // the configuration's "COMPONENT_FORM") is the "FORMED_FORM" text.
    static bool IsFormedPart(Vemo::PART_part* part);

private:
    // The forming solver's development of the plate's start faces (kernel
    // faces, ascending), not all flat.
    void DevelopWithFormingSolver(Vemo::FEATURE_RECORD* record, tag_t plate, const std::vector<tag_t>& faces,
                                  std::vector<int>& bodies, std::vector<unsigned>& curves);
    // Turns a flat body onto the world axes; the transforms applied, in
    // order, are appended.
    void PlaceFlatBody(tag_t flat, tag_t plate, const double baseNormal[3],
                       std::vector<std::array<std::array<double, 4>, 4>>& applied);
    // Names the base face of the plate body "BASELINE", alone.
    void MarkBaseFace(Vemo::FEATURE_RECORD* record);
    // The plate body (a host body) found by the search steps; `fallback`
    // allows the last step (the body of the last earlier feature). Its
    // feature through `owner` when asked.
    tag_t FindPlateBody(const Vemo::FEATURE_RECORD* record, bool fallback,
                        Vemo::FEATURE_RECORD** owner = nullptr) const;
    void CreateFlatPatternView(Vemo::FEATURE_RECORD* record, const double origin[3], const double matrix[9],
                               const double clip[4]);
    void SetBaseBodyOnFrec(Vemo::BREF* bodyRef);
    void ConvertZrParms(Vemo::FEATURE_RECORD* record);
    void RecordPlate(Vemo::FEATURE_RECORD* record, const QG_NABOX_t& box, double lengthFactor, double widthFactor);
    double FactorValue(Vemo::EXP_expression* factor) const;
#endif
