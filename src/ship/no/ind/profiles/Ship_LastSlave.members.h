// Hand-written members of Vemo::Ship::LastSlave: the feature that closes a
// profile's chain of slaves and stamps the finished body with what marking,
// cutting and profile lists read of it.
#ifdef KEELFORM_SCHEMA_PROLOGUE
namespace Vemo {
class CM_profile;
}
#else
public:
    const char* ask_icon() const { return "orvo_ship_steelprofilenonlinear"; }
    // A new host string of AskName's text.
    char* ask_name_prefix() const;
    virtual void AskName(char** name) const;
    virtual tag_t GetSectionFromCMProfile(Vemo::CM_profile* profile);
    virtual void SetSlaveAttrs();
#endif
