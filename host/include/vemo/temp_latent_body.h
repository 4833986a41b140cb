// A holder of kernel bodies that are not part of the model: features keep
// the solids they show on request here. The holder lives in memory and in the
// undo log only: part files leave it out (a reference to it is stored as
// none), so a reopened part has no holder and no bodies.
#pragma once
#include "vemo/om_object.h"
#include "vemo/om_vla.h"

namespace Vemo {

class ZazuvoGenericTempLatentBody : public OM::SubObject {
public:
    enum { STORE_COPIES = 1, ASK_NEW_ARRAY = 2 };

    // Mode STORE_COPIES: releases the bodies held so far, then keeps a kernel
    // copy of each live body of the list (the caller keeps its own). Other
    // modes raise ERROR_INVALID_ARGUMENT and change nothing.
    void StoreBodies(int count, const int* bodies, int mode);
    // Mode ASK_NEW_ARRAY: the bodies held, as a new array of host memory the
    // caller frees (SM_free; null for none). Other modes raise.
    void AskBodies(int* count, int** bodies, int mode) const;
    // Deletes the bodies held; `flags` must be 0.
    void ReleaseBodies(int flags);
    bool HasBodies() const;

    static Object* Create(void* memory, int classId, void* context);
    static OM::AttributeId m_bodiesAttId;

protected:
    ZazuvoGenericTempLatentBody(int classId, void* context) : SubObject(classId, context) {}
    ~ZazuvoGenericTempLatentBody() override;

private:
    friend struct TempLatentBodyAccess;
    OM::KiTagVla* m_bodies = nullptr;
};

extern int ZazuvoGenericTempLatentBodyClassId;

// A new empty holder in the current partition.
ZazuvoGenericTempLatentBody* ZAZUVO_create_temp_latent_body();

}  // namespace Vemo
