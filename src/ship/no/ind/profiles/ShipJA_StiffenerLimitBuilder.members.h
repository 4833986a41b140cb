// Hand-written members of Vemo::ShipJA::StiffenerLimitBuilder: how one end of
// a stiffener is limited (by a value, a square cut or a neat trim at an
// object); the stiffener builder owns one per end and reads its fields.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include "ship/no/ind/profiles/ship_stiffener_types.h"
#include "vemo/builder.h"
#include "vemo/selection.h"
#else
public:
    Vemo::SELECT_OBJECT* GetLimitGeometry() const { return m_limitGeometry; }
    char* ask_journal_class_name() const override;
    // 3686216 for a geometric method without an object, else 0.
    int validate_nothrow() override;
    tag_t commit() override { return NULL_TAG; }
    // The same limit in the work part (made there when *target is null): the
    // method, and for a value its expression, for a geometric method the
    // object (taken into a design element when it lies in another part) and
    // for a square cut also the clearance.
    void CloneToWorkOcc(StiffenerLimitBuilder** target) const;
#endif
