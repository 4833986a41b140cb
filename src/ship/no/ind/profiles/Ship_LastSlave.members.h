// Hand-written members of Vemo::Ship::LastSlave: the feature that closes a
// profile's chain of slaves and stamps the finished body with what marking,
// cutting and profile lists read of it.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include "ship/no/ind/rules/ship_library.h"
namespace Vemo {
class CM_profile;
namespace Ship {
class Profile;
}
}
#else
public:
    const char* ask_icon() const { return "orvo_ship_steelprofilenonlinear"; }
    // A new host string of AskName's text.
    char* ask_name_prefix() const;
    virtual void AskName(char** name) const;
    virtual tag_t GetSectionFromCMProfile(Vemo::CM_profile* profile);
    virtual void SetSlaveAttrs();
    // The profile whose chain this slave closes (element 7), or null.
    Vemo::Ship::Profile* AskProfile() const;

private:
    // The roles of the section's output curves where the body's section
    // stands (keyed by curve tag or by place from 1).
    void SectionRoles(tag_t section, bool keyByTag, SHIP_LIBRARY_curve_role_map_t& map) const;
    // The profile's end-cut frames, and its section frame when it follows
    // the face normal, with what they show, to the hidden frame layer.
    void MoveFramesToHiddenLayer() const;
#endif
