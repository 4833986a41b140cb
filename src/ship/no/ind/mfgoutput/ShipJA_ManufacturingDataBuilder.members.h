// Hand-written members of Vemo::ShipJA::ManufacturingDataBuilder: switches
// the selected design elements (component parts holding one plate or one
// stiffener) from design mode to manufacturing mode. Its commit does
// nothing; the switch runs in DoCreateMfgData.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <vector>

#include "vemo/selection.h"
namespace Vemo {
class FEATURE_RECORD;
class FEATURE_PARMS;
class PART_part;
}  // namespace Vemo
#else
public:
    Vemo::SELECT_OBJECT_list* GetDesignElementToGenMfgData() const { return m_designElementToGenMfgData; }
    char* ask_journal_class_name() const override;
    int validate_nothrow() override { return 0; }
    tag_t commit() override { return NULL_TAG; }

    // Switches every selected element; `status` is 0 or the first problem
    // found (3686471 older steel feature, 3686472 not exactly one design
    // steel feature, 3686473 already switched), the element skipped. The
    // work part and work occurrence are as they were afterwards. Host
    // failures raise with the step's text.
    static void DoCreateMfgData(ManufacturingDataBuilder* builder, int* status);

    // The steps of one element's part, in the order the switch runs them.
    // The element check: true only for exactly one design steel feature (a
    // plate or a stiffener) and no older steel feature; `count` and `older`
    // say which.
    static bool ValidateDesignElementData(Vemo::PART_part* part, int* count, bool* older);
    static void ExternalizeEmbeddedEndCutsFromStiffener(Vemo::PART_part* part);
    // The earliest end cut untagged or design-data feature and its time
    // stamp (null and 0 when there is none).
    static Vemo::FEATURE_RECORD* GetFirstDesignFrec(Vemo::PART_part* part, int* timeStamp);
    static void SuppressObsoleteEndCuts(Vemo::PART_part* part);
    static std::vector<Vemo::FEATURE_RECORD*> GetListOfFeatToReorder(Vemo::PART_part* part, int timeStamp);
    static Vemo::FEATURE_RECORD* GetPreceedingFeat(Vemo::PART_part* part, Vemo::FEATURE_RECORD* feature);
    static Vemo::FEATURE_RECORD* GetLastFeat(Vemo::PART_part* part);
    static void CreateExtractedBodyOfDesignSteelFeature(Vemo::PART_part* part);
    static void CreateFeatureGroupDesign(Vemo::PART_part* part);
    static void CreateFeatureGroupManufacturing(Vemo::PART_part* part);
    static void SetMfgFeatureGroupLayer(tag_t element, int layer);
    // An end cut is a feature of end-cut parameters not embedded in another
    // feature; an obsolete one has lost both its placement face and edge.
    static bool IsAEndCut(Vemo::FEATURE_RECORD* record, Vemo::FEATURE_PARMS* parms);
    static bool IsAObsoleteEndCut(Vemo::FEATURE_RECORD* record, Vemo::FEATURE_PARMS* parms);
#endif
