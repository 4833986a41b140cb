// Hand-written members of Vemo::Ship::FeatureParms: the feature operations
// with their defaults, and the one method table of every class below it.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <vector>

#include "vemo/om_set.h"
#else
public:
    // Operations without a chained step; a class overrides them directly.
    virtual int CreateBody(const Vemo::FEATURE_RECORD* record, int mode, int* body);
    virtual int ApplyFeature(const Vemo::FEATURE_RECORD* record, int a, int b, int c, OM::Set* set);
    virtual Vemo::UString GetName();
    virtual bool CanEditWithRollback() const;
    virtual bool ShouldRollbackToPreviousFeature() const;
    virtual int DisplayFeatureInformation(const Vemo::FEATURE_RECORD* record, unsigned int what,
                                          INQUIRE_PARAMETERS* parameters, int* out) const;
    virtual bool CanBeReordered() const;
    virtual bool DoesCreateABody() const;
    virtual bool CanBeInstanced() const;
    virtual bool InvokeApplyWhenSuppressed() const;
    virtual bool DoesCreateMultipleBodies() const;
    virtual bool CanRemoveUnusedReferences() const;
    virtual bool IsLikeMeta() const;
    virtual bool PresentFrecDialogForInstance() const;
    virtual bool CanBeInquired() const;
    virtual bool CanBeUnparameterized() const;
    virtual bool CanBeSuppressed() const;
    virtual bool CanBeMoved() const;
    virtual bool ShouldUpdateWhenDeleteIsProcessed() const;
    virtual bool CanBeCopied() const;
    virtual bool ShouldDeleteWithParent() const;
    virtual bool AllowLaterFeature(Vemo::FEATURE_RECORD* record, Vemo::FEATURE_RECORD* later) const;
    virtual bool CanCreateBodyRef() const;

    const bool* ask_frec_attributes() override;
    void GetLabelTable(Vemo::FREF_label*** labels, int* count) const override;

    // Registers the method table for this class and every class below it;
    // only the first call registers.
    static void InitMethods();
#endif
