// Hand-written members of Vemo::Ship::TransFrameBuilder (earlier build): the
// frame rows of a frame system on both sides of its base frame, written as
// one rule instance; the Y, Z and insert builders change only the answers of
// the virtual operations below.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <string>

#include "vemo/jam_list.h"
#else
public:
    Vemo::UICOMPJA_list* GetTransFramePosList() const { return m_transFramePosList; }
    Vemo::UICOMPJA_list* GetTransFrameNegList() const { return m_transFrameNegList; }
    char* ask_journal_class_name() const override;
    int validate_nothrow() override;
    // Writes the instance; raises the code of a failed creation.
    int commit_feature(Vemo::FEATURE_RECORD** record) override;

    // The instance, its rule class, its datum-plane list rule, the name of
    // its datum features and its layer and category.
    virtual std::string GetInstanceName();
    virtual std::string GetInstanceClass();
    virtual std::string GetInstanceList();
    virtual std::string GetFeatureName();
    virtual std::string GetLayerCategory();
    virtual int GetLayer();

protected:
    // Reads the stored instance back into the builder (edit mode).
    virtual void ConvertFrecToBuilderData(Vemo::FEATURE_RECORD* record);
    // The parameters: n pairs of names and literals, null-terminated host
    // arrays that the caller releases with SHIPZR_free_str_list.
    virtual void GetRules(int* n, char*** names, char*** values);
    // The keys of the customer defaults of the layer and its category.
    virtual const char* LayerKey();
    virtual const char* LayerCategoryKey();
    // The full rule name of the edited record's link ("root:X:"), empty for
    // a new instance.
    std::string EditedRuleName() const;
#endif
