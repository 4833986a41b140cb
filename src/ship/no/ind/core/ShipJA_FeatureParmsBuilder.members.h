// Hand-written members of Vemo::ShipJA::FeatureParmsBuilder: the one commit
// of every builder whose features keep their data in Vemo::Ship::FeatureParms,
// and the questions a derived builder answers for it.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include "ship/no/ind/Ship_FeatureParms_SchemaRegistrant.h"
#include "vemo/feature.h"
#include "vemo/ustring.h"
#else
public:
    int validate_nothrow() override;
    int commit_feature(Vemo::FEATURE_RECORD** record) override;

    // 0 creates one feature, n > 0 one per design element (in the parts the
    // collaborative-design utilities supply), n < 0 |n| features in turn.
    virtual int GetNumberOfDesignElements() const;
    virtual Vemo::UString GetDesignElementName() const;
    virtual tag_t GetAssemblyPart() const;
    virtual bool ShouldCloneBuilder() const;
    // The part element `index` is created in; 0 for the work part.
    virtual tag_t GetDesignElement(int index) const;
    virtual void PostCreate(Vemo::FEATURE_RECORD* record);
    virtual void PostProcess();
    virtual bool PartAttribute(int index, Vemo::UString& title, Vemo::UString& value) const;

protected:
    void init_object(Vemo::CM_part* part, Vemo::FEATURE_RECORD* record);

private:
    int CommitShared(int index, Vemo::FEATURE_RECORD** record);
    int CreateFeature(int index, Vemo::FEATURE_RECORD** record);
    int CreateOnePerDesignElement(int count);
    int CreateSeveral(int count, class ProgressBarHolder& bar);
    void EditFeature(Vemo::FEATURE_RECORD* record);
#endif
