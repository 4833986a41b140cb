// Hand-written members of Vemo::ShipJA::BasicDesign::SubSystemBuilder: what
// the builders of one sub-plate or sub-profile share; they never make a
// feature of their own, the sub-systems builder writes them into their pieces.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include "ship/no/ind/ShipJA_BasicDesign_FeatureParmsBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_StiffenerSystem_SchemaRegistrant.h"
#include "vemo/selection.h"
#else
public:
    char* ask_journal_class_name() const override;
    // A piece builder never creates a feature.
    int GetFeatureParmsClass(int) const override { return 0; }
    // The orientation of a sub-profile's stiffener system; nothing at this
    // level (getters answer 0).
    virtual JA_STIFFENER_SYSTEM_BUILDER_OrientationMethods GetOrientationMethod() const {
        return JA_STIFFENER_SYSTEM_BUILDER_OrientationMethods_FaceNormal;
    }
    virtual void SetOrientationMethod(JA_STIFFENER_SYSTEM_BUILDER_OrientationMethods) {}
    virtual tag_t GetOrientationVector() const { return NULL_TAG; }
    virtual void SetOrientationVector(tag_t) {}
    virtual Vemo::EXP_expression* GetOrientationAngle() const { return nullptr; }
    Vemo::SELECT_OBJECT_list* GetSubSystem() const { return m_subSystem; }

protected:
    // The base initialisation and the display selection of the piece.
    void init_object(Vemo::CM_part* part, Vemo::FEATURE_RECORD* record);
#endif
