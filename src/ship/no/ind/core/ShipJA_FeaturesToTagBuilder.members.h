// Hand-written members of Vemo::ShipJA::FeaturesToTagBuilder: marking
// features as manufacturing features and taking the mark away.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include "vemo/selection.h"
#else
public:
    Vemo::SELECT_OBJECT_list* GetFeatureToTag() const { return m_featureToTag; }
    // With `tag` true a mark of 0 becomes 1, with `tag` false a mark of 1
    // becomes 0; any other mark stays. A feature without parameters is left
    // alone.
    static void DoManageFeatureTag(FeaturesToTagBuilder* builder, bool tag, tag_t feature);
    char* ask_journal_class_name() const override;
#endif
