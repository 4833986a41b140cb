// The builder of one sub-profile: its own stiffener or spreadsheet stock and
// its orientation, loaded from the piece's profile system and written back
// into it.
#include "ship/no/ind/ShipJA_BasicDesign_SubProfileBuilder_SchemaRegistrant.h"

#include <string>

#include "ship/no/ind/Ship_BasicDesign_StiffenerSystem_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_SubProfile_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_customer_defaults.h"
#include "ship/no/ind/core/ship_utils_pdm.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/update.h"

namespace Vemo {
namespace ShipJA {
namespace BasicDesign {

namespace {

const char* const kSubProfileBuilderSource = "src/ship/no/ind/basicdesign/ShipJA_BasicDesign_SubProfileBuilder";

PART_part* SubProfileBuilderOwner(const JAX_BASE_BUILDER* builder) {
    return builder->ask_owning_part() ? builder->ask_owning_part() : CONTEXT_ask_work_part();
}

// A spreadsheet builder of the pillar context, editing the feature when one
// is given.
SteelFeatureSpreadsheetBuilder* SubProfileSpreadsheetBuilder(PART_part* owner, FEATURE_RECORD* feature) {
    const std::string registration = Ship::Utils::GetSteelFeatureRegistrationFileName().str();
    const std::string shipNumber = Ship::CustomerDefault("PMAN_Ship_Number");
    CM_part* cm = owner ? PART_ask_cm_part_of_part_p(owner) : nullptr;
    return SteelFeatureSpreadsheetBuilderFactory::Create(cm, feature, "Pillar", shipNumber.c_str(),
                                                        registration.c_str());
}

// Holds the update for its scope and gives the lock back as it found it,
// however the scope is left.
class SubProfileUpdateHold {
public:
    SubProfileUpdateHold() : m_locked(UPDATE_lock()) { UPDATE_set_lock_state(true); }
    ~SubProfileUpdateHold() { UPDATE_set_lock_state(m_locked); }
    SubProfileUpdateHold(const SubProfileUpdateHold&) = delete;
    SubProfileUpdateHold& operator=(const SubProfileUpdateHold&) = delete;

private:
    bool m_locked;
};

}  // namespace

void SubProfileBuilder::init_object(CM_part* part, FEATURE_RECORD* record) {
    SubSystemBuilder::init_object(part, record);
}

void SubProfileBuilder::InitCreate(CM_part* part, int systemType) {
    init_object(part, nullptr);
    PART_part* owner = SubProfileBuilderOwner(this);
    OM::PartitionScope scope(owner ? PART_ask_partition(owner) : OM::OM_ask_current_partition());
    if (systemType == 1) SetProfileStockData(StiffenerStockBuilderFactory::Create(owner, nullptr));
    else if (systemType == 2) SetSpreadsheetStockData(SubProfileSpreadsheetBuilder(owner, nullptr));
}

void SubProfileBuilder::DropProfileStockData() {
    if (!m_profileStockData) return;
    UPDATE_log_object_to_delete(OM_ask_object_tag(m_profileStockData));
    SetProfileStockData(nullptr);
}

void SubProfileBuilder::ImplementConvertParmsToBuilderData(Ship::FeatureParms* parms) {
    auto* profile = dynamic_cast<Ship::BasicDesign::SubProfile*>(parms);
    if (!profile) ERROR_raise(kSubProfileBuilderSource, __LINE__, 670156, "Invalid feature parms supplied.");
    Ship::BasicDesign::ProfileSystem* own = profile->AskProfileSystem();
    if (!own) return;
    PART_part* owner = SubProfileBuilderOwner(this);
    OM::PartitionScope scope(owner ? PART_ask_partition(owner) : OM::OM_ask_current_partition());
    Ship::StiffenerStock* stock = nullptr;
    tag_t stockData = NULL_TAG;
    own->GetStock(&stock, &stockData);
    if (stock) SetProfileStockData(StiffenerStockBuilderFactory::Create(owner, stock));
    else if (stockData) SetSpreadsheetStockData(SubProfileSpreadsheetBuilder(owner, FREC_ask_frec_of_object(stockData)));
    if (auto* stiffener = dynamic_cast<Ship::BasicDesign::StiffenerSystem*>(own)) {
        SetMethod(stiffener->GetOrientationMethod());
        SetVector(stiffener->GetOrientationVector());
        SetAngle(stiffener->GetOrientationAngle());
    }
}

void SubProfileBuilder::ImplementConvertBuilderDataToParms(int, Ship::FeatureParms* parms) {
    auto* profile = dynamic_cast<Ship::BasicDesign::SubProfile*>(parms);
    if (!profile) ERROR_raise(kSubProfileBuilderSource, __LINE__, 670156, "Invalid feature parms supplied.");
    Ship::BasicDesign::ProfileSystem* own = profile->AskProfileSystem();
    FEATURE_RECORD* record = get_frec();
    if (own && m_profileStockData) {
        // The stock commits with the update held; the lock goes back to what
        // it was whether or not the commit succeeds.
        {
            SubProfileUpdateHold hold;
            try {
                m_profileStockData->commit();
            } catch (Error::Exception& e) {
                e.SetLocation(kSubProfileBuilderSource, __LINE__);
                throw;
            }
        }
        Ship::StiffenerStock* stock = m_profileStockData->GetStiffenerStockObject();
        own->SetStock(stock, NULL_TAG, record);
        // The piece's system owns the stock now: deleting the builders must
        // leave it.
        m_profileStockData->SetStiffenerStockObject(nullptr);
        if (PlateStockBuilder* plate = m_profileStockData->GetPlateStockData()) plate->SetPlateStockObject(nullptr);
    } else if (own && m_spreadsheetStockData) {
        const tag_t feature = m_spreadsheetStockData->commit();
        own->SetStock(nullptr, feature, record);
    }
    // An orientation edited here belongs to the piece's own stiffener system,
    // so that its solids follow it.
    if (auto* stiffener = dynamic_cast<Ship::BasicDesign::StiffenerSystem*>(own)) {
        if (stiffener->GetOrientationMethod() != m_orientationMethod) stiffener->SetOrientationMethod(m_orientationMethod);
        if (stiffener->GetOrientationVector() != m_orientationVector) stiffener->SetOrientationVector(m_orientationVector);
        if (m_orientationAngle && stiffener->GetOrientationAngle() != m_orientationAngle)
            stiffener->SetOrientationAngle(m_orientationAngle);
    }
    profile->SetInEdit(false);
}

}  // namespace BasicDesign
}  // namespace ShipJA
}  // namespace Vemo
