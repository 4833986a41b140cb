// Hand-written members of Vemo::ShipJA::BasicDesign::SeamBuilder: seams by
// objects, planes and curves, equally spaced between two boundary curves or
// by a rectangular grid; one seam per design element of the selected ship
// structures, each made from a clone, and the seam curves welded after
// creation.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <vector>

#include "ship/no/ind/ShipJA_BasicDesign_ProfileSystemBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_Seam_SchemaRegistrant.h"
#include "vemo/jam_list.h"
#include "vemo/math.h"
#include "vemo/projection.h"
#include "vemo/selection.h"

enum JA_SEAM_BUILDER_Types : int {
    JA_SEAM_BUILDER_Types_Scantling = 0,
    JA_SEAM_BUILDER_Types_Erection = 1,
    JA_SEAM_BUILDER_Types_Straking = 2,
    JA_SEAM_BUILDER_Types_Intersection = 3
};
enum JA_SEAM_BUILDER_DefinitionMethods : int {
    JA_SEAM_BUILDER_DefinitionMethods_CurvesPlanesShip = 0,
    JA_SEAM_BUILDER_DefinitionMethods_EquallySpaced = 1,
    JA_SEAM_BUILDER_DefinitionMethods_Rectangular = 2
};
namespace Vemo {
namespace WeldJA {
class CharacteristicsBuilder;
}
}  // namespace Vemo
#else
public:
    char* ask_journal_class_name() const override;
    int GetFeatureParmsClass(int index) const override;
    // Minus the number of design elements: every selected solid body is one,
    // every other object counts once per part that owns its prototype.
    int GetNumberOfDesignElements() const override;
    // The part of the design element; 0 for an index out of range.
    tag_t GetDesignElement(int index) const override;
    // Welds the seam curves on bodies and makes sure every structure's
    // sub-systems feature takes them.
    void PostCreate(Vemo::FEATURE_RECORD* record) override;

    // The cell count of the rectangular grid from the builder's inputs.
    int CalculateRectangularCellNumber(int* forwardLength, int* backwardLength, int* forwardWidth,
                                       int* backwardWidth, double* offset) const;
    // For previews: the ship structures always; the corner, the length
    // direction projected into the plane, the width direction, the plane
    // normal and both values when every input is set and both values are at
    // least 1e-10 (then true).
    bool GetRectangularInfo(std::vector<tag_t>& shipStructures, Vemo::Math::Point3* corner,
                            Vemo::Math::Vector3* lengthDirection, Vemo::Math::Vector3* widthDirection,
                            Vemo::Math::Vector3* normal, double* length, double* width) const;
    // The section and expression inputs (private in the generated layer)
    // for the automation getters.
    Vemo::SC_section* AskDefinitionCurves() const { return m_definitionCurves; }
    Vemo::SC_section* AskDefinitionEquallySpacedCurve1() const { return m_definitionEquallySpacedCurve1; }
    Vemo::SC_section* AskDefinitionEquallySpacedCurve2() const { return m_definitionEquallySpacedCurve2; }
    Vemo::EXP_expression* AskDefinitionEquallySpacedNumber() const { return m_definitionEquallySpacedNumber; }
    Vemo::EXP_expression* AskDefinitionRectangularLength() const { return m_definitionRectangularLength; }
    Vemo::EXP_expression* AskDefinitionRectangularWidth() const { return m_definitionRectangularWidth; }
    // The stagger distances of the list, in order.
    std::vector<Vemo::EXP_expression*> AskStaggerDistances() const;
    void cascade_destroy() override;

private:
    // The design element of each selected object: the index of the element
    // it opens or belongs to, and the part of each element.
    void DesignElements(std::vector<int>& elementOfObject, std::vector<tag_t>& parts) const;
    // The empty lists and options of a new builder, in the part.
    void CreateLists(Vemo::PART_part* owner);
    // Sections and expressions still missing.
    void CreateDefaults(Vemo::PART_part* owner);
    // A clone uses its source's weld characteristics.
    bool m_sharesSourceWeld = false;
#endif
