// Hand-written members of Vemo::ShipJA::ShipIntersectionsBuilder: creates and
// edits the intersections feature of a section part, one curve feature and
// one extrusion per family of grid planes and side, and one boolean per
// named sheet body of the grid.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <vector>

#include "ship/no/ind/definition/Ship_ShipGridSorter.h"
namespace Vemo {
namespace Ship {
class Intersections;
}
}  // namespace Vemo
using Vemo::Ship::ShipGridSorter;
// What a family of grid planes shows: nothing, its sheets, its curves, both.
enum JA_SHIP_INTERSECTIONS_BUILDER_Type : int {
    JA_SHIP_INTERSECTIONS_BUILDER_TYPE_NONE = 0,
    JA_SHIP_INTERSECTIONS_BUILDER_TYPE_SHEET_BODIES = 1,
    JA_SHIP_INTERSECTIONS_BUILDER_TYPE_CURVES = 2,
    JA_SHIP_INTERSECTIONS_BUILDER_TYPE_ALL = 3,
};
#else
public:
    char* ask_journal_class_name() const override;
    int validate_nothrow() override { return 0; }
    int commit_feature(Vemo::FEATURE_RECORD** record) override;

    // The work part's reference set named after the part, its solid bodies
    // becoming the section bodies; raises 3685064 without one.
    tag_t ValidatePart();
    void ProcessBulkheads();
    void ProcessTransFrames();
    void ProcessInterTransFrames();
    void ProcessDecks();
    void ProcessYFrames();
    void ProcessZFrames();
    void ProcessSheetBodies();
    void TransferBuilderDataToFrec();
    void ConvertFrecToBuilderData();
    // The intersection-curve feature of the section bodies with the planes;
    // 0 for no planes or when it cannot be made.
    tag_t CreateInterSectionCurveFeature(int count, const tag_t* planes);

private:
    Vemo::Ship::Intersections* Feature() const;
    // One family side: the curve feature, its section and its extrusion
    // along the first plane's normal, each made a slave of the record.
    void ProcessSide(const std::vector<tag_t>& planes, tag_t extrude, unsigned int* curveFeature,
                     unsigned int* extrudeFeature);
#endif
