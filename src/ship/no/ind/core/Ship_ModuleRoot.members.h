// Hand-written members of Vemo::Ship::ModuleRoot: the questions the host asks
// the ship module through its root object, in the order the host knows them.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include "ship/no/ind/core/ship_grid_frames.h"
#include "vemo/feature.h"
#else
public:
    // Not virtual, unlike the members below, so a derived class cannot override it.
    void SetContext(Vemo::Ship::Context* context);

    // These functions take their places in the virtual table in order of declaration. Inserting or
    // moving one shifts the others, and callers built against the old order would reach the wrong
    // function.
    virtual bool IsShellExpansion(Vemo::FEATURE_RECORD* record);
    virtual void UnparameterizeShellExpansionCurves(Vemo::FEATURE_RECORD* record);
    virtual bool IsShipDesignSketch(Vemo::FEATURE_RECORD* record);
    virtual bool IsShipDesignFset(Vemo::FEATURE_RECORD* record);
    // Decided by the group's name, whereas IsShipDesignFset decides by the attribute that
    // SetShipLibraryAttr writes.
    virtual bool IsShipDesignNameFset(Vemo::FEATURE_RECORD* record);
    virtual void SetShipLibraryAttr(Vemo::FEATURE_RECORD* record);
    // The grid id and coordinate system are non-const references, so the call can change the
    // caller's objects.
    virtual int GetMainDimensionsInformation(Vemo::UString& gridId, SHIP_CSYS_s& csys, SHIP_frame_s** frames,
                                             int* count);
    virtual int GetConceptModelItemInformation(Vemo::UString& gridId, const Vemo::UString& item, SHIP_CSYS_s& csys,
                                               SHIP_frame_s** frames, int* count);
    virtual int GetLongitudinalYFramesInformation(Vemo::UString& gridId, SHIP_frame_s** frames, int* count);
    virtual int GetLongitudinalZFramesInformation(Vemo::UString& gridId, SHIP_frame_s** frames, int* count);
    virtual int GetDecksInformation(Vemo::UString& gridId, SHIP_frame_s** frames, int* count);
    virtual int GetBulkheadsInformation(Vemo::UString& gridId, SHIP_frame_s** frames, int* count);
#endif
