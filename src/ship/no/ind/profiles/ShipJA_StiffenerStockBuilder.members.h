// Hand-written members of Vemo::ShipJA::StiffenerStockBuilder: the sub-builder
// through which a stiffener (and the profile systems that embed it) chooses
// its section: a library profile through a steel-feature spreadsheet
// builder, or a flat bar cut from a plate stock, and the sketch point that
// anchors the section.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <vector>

#include "ship/no/ind/ShipJA_PlateStockBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_SteelFeatureSpreadsheetBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_StiffenerStock_SchemaRegistrant.h"
#include "ship/no/ind/profiles/ship_stiffener_types.h"
#include "vemo/builder.h"
namespace Vemo {
namespace ShipJA {
using Vemo::Ship::StiffenerStock;
}  // namespace ShipJA
}  // namespace Vemo
#else
public:
    SteelFeatureSpreadsheetBuilder* GetProfileStockData() const { return m_profileStockData; }
    PlateStockBuilder* GetPlateStockData() const { return m_plateStockData; }

    char* ask_journal_class_name() const override;
    // Plate: 690004 for a height not above the modelling distance tolerance,
    // else the plate stock builder's answer. Profile: 3686223 without a
    // default anchor point, 3686067 with an empty anchor-point list, else the
    // spreadsheet builder's answer.
    int validate_nothrow() override;
    // Writes the builder into its stock: section type, plate height, plate
    // stock, the spreadsheet feature (created when the stock has none) and
    // the name of the chosen anchor point.
    tag_t commit() override;
    // As commit, but the spreadsheet feature is committed only when asked;
    // otherwise the stock names the imported sketch feature.
    void CommitForPreview(bool commitSpreadsheet);

    // Rebuilds the anchor-point list from the last imported sketch feature;
    // false when there is none.
    bool PopulateAnchorPointList();
    // The list from the sketch feature's anchor points: the default one
    // (the last marked "DEFAULT_ANCHOR_POINT") first, then the others by name
    // ignoring case, points of equal name in sketch order. False, list and
    // flag untouched, for a feature without a sketch.
    bool PopulateAnchorPointFromSketch(tag_t sketchFeature);
    // A host copy of the point's anchor name; false for a point that is no
    // anchor point.
    bool GetAnchorPointName(tag_t point, char** name) const;
    // The names of the list in order as a host array of host strings (no
    // array for an empty list); returns the count.
    int GetTotalAnchorPointName(char*** names) const;

    // Same section type and, for a plate, equal plate stocks and heights
    // within 1e-10; for a profile, equal spreadsheet builders.
    bool IsEqual(const StiffenerStockBuilder* other) const;
    // This builder's choice in *target (made in the work part when null),
    // expressions cloned through the collaborative-design utilities.
    void CloneToWorkOcc(StiffenerStockBuilder** target);
    // The stock while nothing holds it (one made for it).
    void ask_objects_made_for_itself(std::vector<tag_t>& objects) const override;

private:
    bool FindAnchorPointTagByName(const Vemo::UString& name, tag_t* point) const;
    bool FindAnchorPointIndexByName(const Vemo::UString& name, int* index) const;
    // Imports the section sketch and gives the last sketch feature imported.
    bool GetSketchFrecTag(tag_t* sketchFeature);
    bool GetProfileSketchTagFromSpreadSheetSketchFrec(tag_t* sketch) const;
    static bool GetDefaultAnchorPointIndex(const std::vector<tag_t>& points, int* index);
    static void SortAnchorNameAlphabetical(std::vector<tag_t>* points);
    void WriteIntoStock(bool commitSpreadsheet);
    // The stock while it is alive (the builder keeps a plain pointer).
    StiffenerStock* LiveStock() const;
    void Remember(StiffenerStock* stock);
    tag_t m_stockTag = NULL_TAG;
#endif
