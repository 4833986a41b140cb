// Hand-written members of Vemo::ShipJA::BasicDesign::PillarSystemBuilder:
// pillar systems between ship structures or point pairs, split into one
// feature per pair of intersecting structures or per point pair, each made
// from a clone that carries only its pair and the limits its pillars reach,
// with the section chosen from the steel-feature library.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <vector>

#include "ship/no/ind/ShipJA_BasicDesign_PointPairBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_BasicDesign_ProfileSystemBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_SteelFeatureSpreadsheetBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_PillarSystem_SchemaRegistrant.h"
#include "vemo/jam_list.h"
#include "vemo/math.h"
#include "vemo/selection.h"
#else
public:
    char* ask_journal_class_name() const override;
    int GetFeatureParmsClass(int index) const override;
    // Minus one feature per unordered pair of intersecting structures, or
    // per point pair; 0 for another type.
    int GetNumberOfDesignElements() const override;
    // Every feature goes to the work part.
    tag_t GetDesignElement(int) const override { return NULL_TAG; }
    // After creating, the section's library choice starts afresh.
    void PostProcess() override;
    // Keeps the first pillar the preview's system finds.
    void PostCreatePreview(Vemo::Ship::BasicDesign::ProfileSystem* parms) override;
    Vemo::Ship::BasicDesign::ProfileSystem* CreateFeatureParms() override;
    // The stock sub-builder goes with the builder.
    void cascade_destroy() override;

    // The first pillar of the last preview; false while none was found.
    bool GetFirstPillarInfo(Vemo::Math::Point3* start, Vemo::Math::Vector3* direction) const;
    void UpdateFirstPillarInfoWithParms(Vemo::Ship::BasicDesign::PillarSystem* parms);
    // The automation method "CreatePointPairBuilder": a new item of the
    // builder's part, on no list yet.
    Vemo::ShipJA::BasicDesign::PointPairBuilder* CreatePointPairBuilder();
    // The pair of intersecting structures (k, j), j < k, that feature
    // `index` is made for, in the order the pillar system visits its pairs.
    static void DecodeStructurePair(int index, int* k, int* j);

private:
    // The empty selections and list of a new builder, in the part.
    void CreateLists(Vemo::PART_part* owner);
    // The orientation angle and section sub-builder still missing.
    void CreateDefaults(Vemo::PART_part* owner);
#endif
