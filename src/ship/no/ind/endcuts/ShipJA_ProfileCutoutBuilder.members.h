// Hand-written members of Vemo::ShipJA::ProfileCutoutBuilder: the builder
// through which dialogs and journals create and edit profile cutouts. It
// finds which selected profiles pass through which selected targets, makes
// one cutout per such pair (through a clone in the target's part), and
// previews the cut targets.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <map>
#include <vector>

#include "ship/no/ind/ShipJA_SteelFeatureSpreadsheetBuilder_SchemaRegistrant.h"
#include "ship/no/ind/endcuts/ShipJA_IPreviewGenerator.h"
#include "vemo/selection.h"
#else
public:
    static constexpr const char* kJournalClass = "Features.ShipDesign.ProfileCutoutBuilder";
    // Targets and the profiles that pass through each, in selection order.
    typedef std::map<unsigned, std::vector<unsigned>> ClashMap;

    char* ask_journal_class_name() const override;
    int validate_nothrow() override;
    int commit_feature(Vemo::FEATURE_RECORD** record) override;
    virtual void CloneToWorkOcc(unsigned target, unsigned profile, ProfileCutoutBuilder** clone);
    virtual void ConvertFrecToBuilderData(Vemo::FEATURE_RECORD* record);

    // The cutout of the first target and the first profile.
    Vemo::FEATURE_RECORD* CreateOneFrec();

    int CheckTargetObject(unsigned target) const;
    int CheckTargetObjects(const SELECT_OBJECT_list* list) const;
    int CheckProfileBody(unsigned profile) const;
    int CheckProfileBodies(const SELECT_OBJECT_list* list) const;
    bool DoBothProfilesHaveSameStock(unsigned first, unsigned second) const;
    bool CheckClash(unsigned target, unsigned profile) const;
    bool CheckClash(const std::vector<unsigned>& targets, const std::vector<unsigned>& profiles,
                    ClashMap& map) const;
    bool CheckClash(ClashMap& map) const;

    // One copy of each penetrated target with all its holes, in a
    // host-memory list the caller frees.
    void PreviewBody(int* count, int** bodies) override;

    SELECT_OBJECT_list* GetTargetObjects() const { return m_targetObjects; }
    SELECT_OBJECT_list* GetProfileBodies() const { return m_profileBodies; }
    SteelFeatureSpreadsheetBuilder* GetCutoutData() const { return m_cutoutData; }

protected:
    // The cutout sub-builder is this builder's own: it goes with it, and its
    // spreadsheet data and its hold on the library with it.
    void cascade_destroy() override;

private:
    static tag_t FindProtoAtIndex(int index, const SELECT_OBJECT_list* list);
    void TransferBuilderDataToFrec(Vemo::FEATURE_RECORD* record);
    void CreateSubBuilder(CM_part* part, Vemo::FEATURE_RECORD* record, const char* shipNumber);
    // The sub-builder's current parameters, its cache refreshed.
    // Makes the profile (as mapped or linked for the work context) the only
    // profile, loads its part and gives its body to the sub-builder as the
    // context entity; the body. 3686575 when it cannot be had.
    tag_t TakeProfile(tag_t profile);
    void ReadCutoutParameters(std::vector<Vemo::UString>& names, std::vector<Vemo::UString>& values);
#endif
