// Hand-written members of Vemo::Ship::PlateParms: the plate feature, which
// turns mould faces, boundaries and a plate stock into a solid plate (or
// adopts an existing solid), and stamps the plate with the attributes plate
// preparation and the manufacturing output read.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <vector>

#include "ship/no/ind/plates/Ship_PlateUtil.h"

// How a plate is made ("Features.ShipDesign.PlateBuilder.Types").
enum JA_PLATE_BUILDER_types : int { JA_PLATE_BUILDER_types_Create = 0, JA_PLATE_BUILDER_types_Adopt = 1 };
// Which part of a cut plate remains ("Features.ShipDesign.PlateBuilder.RegionOptions").
enum JA_PLATE_BUILDER_RegionOptions : int {
    JA_PLATE_BUILDER_RegionOptions_All = 0,
    JA_PLATE_BUILDER_RegionOptions_InsideBody = 1,
    JA_PLATE_BUILDER_RegionOptions_OutsideBody = 2
};
// Whether a projection direction is used: 0 none, 1 and 2 the direction
// object.
enum JA_PROJECTION_OPTIONS_direction_type : int {
    JA_PROJECTION_OPTIONS_direction_type_None = 0,
    JA_PROJECTION_OPTIONS_direction_type_Vector = 1,
    JA_PROJECTION_OPTIONS_direction_type_Along = 2
};
#else
public:
    char* ask_journal_class_name() const;
    const char* ask_ui_class_name() const { return "Vemo::ShipUI::Plate"; }
    const char* ask_icon() const { return "ship_plate"; }
    int ask_category() const override { return 4; }
    // A persistent copy of "Plate".
    char* ask_name_prefix() const;
    bool ask_distance_tolerance_if_exists(double* tolerance) const override;
    bool update_distance_tolerance(double tolerance) override;
    // Writes the plate's attributes once the update has built its body.
    void PostFeatureUpdate() override;
    int CreateBody(const Vemo::FEATURE_RECORD* record, int mode, int* body) override;
    Vemo::UString GetName() override { return "Plate"; }
    bool CanCreateBodyRef() const override { return true; }

    // Gives a new plate record its data version.
    virtual void Create(Vemo::FEATURE_RECORD* record);
    // 0, or the code of the first input that cannot make a plate.
    virtual int ValidateParms() const;

    // Stamps the body, its faces and edges (and, with `alsoPart`, its part)
    // with the plate's attributes; nothing for a null record.
    static void AssignAttribute(const Vemo::FEATURE_RECORD* record, bool alsoPart);

private:
    int CreatePlateBody(const Vemo::FEATURE_RECORD* record, int mode, int* body);
    int AdoptPlateBody(const Vemo::FEATURE_RECORD* record, int mode, int* body);
    void SetAttrBodyAndPart(tag_t body, bool alsoPart) const;
    void SetAttrMoldingline(tag_t body) const;
    void SetAttrCommonEdgeForWeldProcess(int count, const tag_t* edges) const;
    void SetAttrCurveBoundaryToEdge(int count, const tag_t* edges) const;
    void AssignQGAttribute(tag_t kernelBody) const;
    // The stock's thickness and the mould-face set of an adopted body, as
    // the body measures them (part units).
    std::vector<double> AdoptedBodyThickness() const;
    double StockThickness() const;
#endif
