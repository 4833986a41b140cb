// Hand-written members of Vemo::ShipJA::BasicDesign::ProfileSystemBuilder: the
// two boundaries every profile system is limited by, their conversion to and
// from the feature, clones for design elements and the interactive preview
// shared by the profile-system builders.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <vector>

#include "ship/no/ind/ShipJA_BasicDesign_FeatureParmsBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_ProfileSystem_SchemaRegistrant.h"
#include "vemo/selection.h"
#else
public:
    // Own operations, in slot order.
    // Called by Preview with the temporary feature before it is deleted.
    virtual void PostCreatePreview(Vemo::Ship::BasicDesign::ProfileSystem* parms);
    // A new parameters object of the system's class that belongs to no
    // feature.
    virtual Vemo::Ship::BasicDesign::ProfileSystem* CreateFeatureParms();

    char* ask_journal_class_name() const override;
    int GetFeatureParmsClass(int index) const override;
    int GetNumberOfDesignElements() const override { return -1; }
    bool ShouldCloneBuilder() const override { return true; }

    // The interactive preview: the solids of a temporary feature (host
    // memory in `bodies`) or, when there are none, its curves kept as
    // preview curves; the edited feature's curves are hidden meanwhile.
    void Preview(int* count, int** bodies);
    void AddPreviewCurves(const std::vector<tag_t>& curves);
    void DeletePreviewCurves();
    // The curves the last preview showed.
    std::vector<tag_t> AskPreviewCurves() const {
        std::vector<tag_t> curves;
        for (int i = 0; i < GetNumPreviewCurves(); ++i) curves.push_back(GetNthPreviewCurves(i));
        return curves;
    }
    // Hides (1) or shows (anything else) the edited feature's curves.
    void SetFeatureCurvesBlankStatus(int status);
    bool IsEditing() const { return get_mode() == MODE_EDIT; }
    // Raises 3686320 ("An invalid boundary is defined.") when a boundary is
    // given both as an object and as a plane: the system would keep one and
    // silently drop the other. The derived builders' validation calls it.
    void ValidateBoundaries() const;

    // A preview hid the edited feature's curves: committing or destroying
    // the builder shows them again.
    int commit_feature(Vemo::FEATURE_RECORD** record) override;
    void cascade_destroy() override;
#endif
