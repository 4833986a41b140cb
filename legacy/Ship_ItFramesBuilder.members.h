// Hand-written members of Vemo::Ship::ItFramesBuilder (earlier build): ranges
// of frames placed between two transverse frames, written in list order as
// the rule instance "InterTransverseFrames".
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include "vemo/jam_list.h"
#else
public:
    Vemo::UICOMPJA_list* GetItFrameList() const { return m_itFrameList; }
    char* ask_journal_class_name() const override;
    int validate_nothrow() override;
    int commit_feature(Vemo::FEATURE_RECORD** record) override;

private:
    virtual void ConvertFrecToBuilderData(Vemo::FEATURE_RECORD* record);
#endif
