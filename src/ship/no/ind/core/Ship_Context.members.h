// Hand-written members of Vemo::Ship::Context: the container part of the
// ship and the tests on parts.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <vector>

#include "vemo/part.h"
#else
public:
    // The value of the part's "SHIP_CONTAINER" text attribute ("" without).
    Vemo::UString GetContainerSystem(Vemo::PART_part* part) const;
    bool IsContainerPart(const Vemo::PART_part* part) const;
    bool IsContainerPart(tag_t object) const;
    bool IsShipPart(const Vemo::PART_part* part) const;
    bool AllowShipStructureApps() const;
    bool IsContainerCandidate(tag_t part) const;
    bool IsValidContainerPart(Vemo::PART_part* part) const;
    // Writes the container attribute, locked; raises 3686421 for a null or
    // invalid part.
    void MarkAsContainerPart(Vemo::PART_part* part, const Vemo::UString& name) const;
    void MarkAsContainerPart(Vemo::PART_part* part) const;
    bool HasValidContainer(Vemo::PART_part** part) const;
    // A new host text (SM_free) for the window title, or null.
    bool GetContainerNameForTitle(char** text) const;
    void FindCandidateContainerParts(std::vector<tag_t>& parts) const;

    // Forgets the settings read from the configuration file (part-close path
    // and tests).
    static void ResetCachedSettings();
#endif
