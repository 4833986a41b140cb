// Hand-written members of Vemo::ShipJA::CuttingSideFacesBuilder: decides
// which of the two large faces of each plate of the work part is its cutting
// side and stamps that face and its opposite face with the side names.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <map>
#include <vector>

#include "vemo/builder.h"
#include "vemo/exp.h"
#include "vemo/sc.h"
// The ways of choosing the cutting sides
// ("Features.ShipDesign.CuttingSideFacesBuilder.Types").
enum JA_CUTTING_SIDE_FACES_BUILDER_types : int {
    JA_CUTTING_SIDE_FACES_BUILDER_types_Automatic = 0,
    JA_CUTTING_SIDE_FACES_BUILDER_types_Manual = 1,
    JA_CUTTING_SIDE_FACES_BUILDER_types_Reverse = 2
};
#else
public:
    char* ask_journal_class_name() const override;
    int validate_nothrow() override;
    // Stamps the decided faces; no object is made.
    tag_t commit() override;

    // The face collector of the user's picks (Manual, Reverse; Automatic
    // starts from them), as its tag.
    tag_t GetCuttingSideFaces() const;
    Vemo::EXP_expression* GetTangentFaceThreshold() const { return m_tangentFaceThreshold; }
    Vemo::EXP_expression* GetWeldGapThreshold() const { return m_weldGapThreshold; }
    // The plate bodies the builder decides (host bodies or occurrences).
    const std::vector<tag_t>& PlateBodies() const;

    // The automatic decision for the plates of the work part without a
    // dialog, stamped under the undo mark "Identify Cutting Side"; `faces`
    // receives the cutting-side faces. On failure every change of the run is
    // undone and the failure raised.
    static void GenerateCuttingSideFacesStatic(double distanceTolerance, double angleTolerance,
                                               std::vector<tag_t>& faces);

private:
    void GetCuttingSideFaces(std::vector<tag_t>& faces);
    void GetManualFaces(std::vector<tag_t>& faces) const;
    void GetReverseFaces(std::vector<tag_t>& faces) const;
    void GetAutomaticFaces(std::vector<tag_t>& faces);
    void AssignAttributes(const std::vector<tag_t>& faces);
    bool IsOnValidPlateBody(tag_t face) const;
#endif
