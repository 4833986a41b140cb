// The stiffener stock sub-builder: section type, library section, plate stock,
// plate height and anchor point of one stiffener stock.
#include "ship/no/ind/ShipJA_StiffenerStockBuilder_SchemaRegistrant.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "ship/no/ind/Ship_PlateStock_SchemaRegistrant.h"
#include "ship/no/ind/Ship_SteelFeatureSpreadsheetParms_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_cpd_utils.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_pdm.h"
#include "ship/no/ind/core/ship_utils_reference_sets.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "vemo/commit_services.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/feature_slaves.h"
#include "vemo/modeling.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/sketch_feature.h"
#include "vemo/sm.h"
#include "vemo/update.h"

namespace Vemo {
namespace ShipJA {

namespace {

// Carries one stiffener's section choice between a stock object and the two sub-builders that edit
// it. InitCreate takes or makes the stock and sets up a spreadsheet builder and a plate builder;
// the section type then decides which of them validation and comparison consult. The anchor-point
// list is rebuilt from the imported sketch, and the builder keeps the choice as an index into it
// while the stock keeps the point's name. The stock is held by plain pointer, so methods that run
// after InitCreate reach it through LiveStock and must cope with null.
const char kStiffenerStockBuilderSource[] = "src/ship/no/ind/ShipJA_StiffenerStockBuilder";
const int kNoDefaultAnchorPoint = 3686223;
const int kNoAnchorPoint = 3686067;
// The host's code for a plate section too low to be swept.
const int kPlateHeightTooSmall = 690004;
const int kPlateHeightBeyondModel = 3686682;
const double kHeightTolerance = 1e-10;

std::string Lower(std::string s) {
    // std::tolower is undefined for negative values other than EOF, which a plain char can hold,
    // hence the cast to unsigned char first.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string AnchorName(tag_t point) {
    UString name;
    return SHIP_UTILS_findAnchorPointName(point, name) ? name.str() : std::string();
}

// An unknown key and a null value both give an empty string, so an unset default is no error.
// Other error codes are passed on to the caller.
std::string StockCustomerDefault(const char* key) {
    try {
        char* value = PMAN_ask_string(key);
        std::string s = value ? value : "";
        SM_free(value);
        return s;
    } catch (Error::Exception& e) {
        if (e.askCode() != ERROR_PMAN_UNKNOWN_KEY) throw;
        return std::string();
    }
}

}  // namespace

// Pointer and tag must change together: LiveStock checks one against the other, and a stock set
// without its tag would be taken for dead.
void StiffenerStockBuilder::Remember(StiffenerStock* stock) {
    SetStiffenerStockObject(stock);
    m_stockTag = stock ? OM_ask_object_tag(stock) : NULL_TAG;
}

// Looks the tag up afresh and compares the result with the stored pointer without dereferencing
// that pointer, so the test can be made even after the stock has been deleted elsewhere.
StiffenerStock* StiffenerStockBuilder::LiveStock() const {
    if (!m_stiffenerStockObject || m_stockTag == NULL_TAG) return nullptr;
    return TAG_ask_pointer_of_tag(m_stockTag) == m_stiffenerStockObject ? m_stiffenerStockObject : nullptr;
}

void StiffenerStockBuilder::InitCreate(PART_part* part, StiffenerStock* stock) {
    init_builder(part);
    PART_part* owner = ask_owning_part() ? ask_owning_part() : CONTEXT_ask_work_part();
    OM::PartitionScope scope(owner ? PART_ask_partition(owner) : OM::OM_ask_current_partition());
    const tag_t ownerTag = owner ? OM_ask_object_tag(owner) : NULL_TAG;
    const bool editing = stock != nullptr;

    // The steel type is "Profile" unless the stock being edited has a spreadsheet feature whose
    // parameters name another. If the parameters are of a different class the record is dropped,
    // and the spreadsheet builder is created as for a stock without one.
    std::string steelFeature = "Profile";
    FEATURE_RECORD* spreadsheet = nullptr;
    if (editing && stock->GetSpreadsheetSketchFeature()) {
        spreadsheet = FREC_ask_frec_of_object(stock->GetSpreadsheetSketchFeature());
        if (auto* parms = spreadsheet ? dynamic_cast<Ship::SteelFeatureSpreadsheetParms*>(spreadsheet->GetParms())
                                      : nullptr)
            steelFeature = parms->GetSteelFeature().str();
        else
            spreadsheet = nullptr;
    }
    Ship::PlateStock* plate = editing ? stock->GetPlateStockObject() : nullptr;
    // A new stock gets its plate stock at once, whatever section type is chosen later, so that
    // WriteIntoStock has an object to put the plate data into.
    if (!editing) {
        stock = Ship::StiffenerStockFactory::Create(ownerTag);
        plate = Ship::PlateStockFactory::Create(ownerTag);
        stock->SetPlateStockObject(plate);
    }
    Remember(stock);

    CM_part* cm = owner ? PART_ask_cm_part_of_part_p(owner) : nullptr;
    const std::string registration = Ship::Utils::GetSteelFeatureRegistrationFileName().str();
    const std::string shipNumber = StockCustomerDefault("PMAN_Ship_Number");
    OM::SetReferencedSubObject(this, m_profileStockDataAttId,
                               SteelFeatureSpreadsheetBuilderFactory::Create(cm, spreadsheet, steelFeature.c_str(),
                                                                             shipNumber.c_str(), registration.c_str()));
    PlateStockBuilder* plateBuilder = PlateStockBuilderFactory::Create(owner, plate);
    plateBuilder->SetInEditMode(editing);
    OM::SetReferencedSubObject(this, m_plateStockDataAttId, plateBuilder);
    // The flag stays off until PopulateAnchorPointFromSketch finds a marked point; until then
    // validation refuses a profile section.
    SetDefaultAnchorPoint(false);
    // A ship without registered sections of the steel type has no sketch
    // to import; its profile choice fails validation instead.
    if (!editing && m_profileStockData->IsSteelTypeValid()) m_profileStockData->ImportSketch();

    SetSectionType(stock->GetSectionType());
    SetPlateHeight(stock->GetPlateHeight());
    // The stock knows its anchor by name, so the index has to be found again in the freshly built
    // list. If no point has that name, the builder's index is left as it is.
    if (GetSectionType() == JA_STIFFENER_STOCK_BUILDER_StockSectionType_Profile) {
        PopulateAnchorPointList();
        int index = -1;
        if (FindAnchorPointIndexByName(stock->GetAnchorPoint(), &index)) SetAnchorPoint(index);
    }
}

char* StiffenerStockBuilder::ask_journal_class_name() const {
    return SM_string_copy("Features.ShipDesign.StiffenerStockBuilder");
}

int StiffenerStockBuilder::validate_nothrow() {
    try {
        switch (GetSectionType()) {
            case JA_STIFFENER_STOCK_BUILDER_StockSectionType_Plate: {
                if (!m_plateHeight) return kPlateHeightTooSmall;
                // The section is swept from these values: one beyond the
                // model's size fails deep in the sweep, a thickness not above
                // the tolerance only in the stiffener's own build.
                const double height = EXP_ask_value_of_exp(m_plateHeight);
                if (!Ship::Units::FitsModel(height, ask_owning_part())) return kPlateHeightBeyondModel;
                // A height equal to the tolerance is refused too: with a tolerance of 0.01, a
                // height of 0.01 gives 690004, while 0.02 goes on to the thickness check.
                if (height <= MODL_ask_distance_tolerance()) return kPlateHeightTooSmall;
                return m_plateStockData ? m_plateStockData->ValidateThickness(MODL_ask_distance_tolerance()) : 0;
            }
            case JA_STIFFENER_STOCK_BUILDER_StockSectionType_Profile:
                // The flag is tested before the count. PopulateAnchorPointList empties the list
                // but leaves the flag alone when it finds no sketch, so losing the sketch after an
                // earlier success gives 3686067, while a builder that never found a default point
                // gives 3686223.
                if (!GetDefaultAnchorPoint()) return kNoDefaultAnchorPoint;
                if (GetNumAnchorPointTag() == 0) return kNoAnchorPoint;
                return m_profileStockData ? m_profileStockData->validate_nothrow() : 0;
        }
    } catch (Error::Exception& e) {
        // An exception from the checks is reported and turned into a return code, so callers have
        // one way to learn of a failure.
        e.SetLocation(kStiffenerStockBuilderSource, __LINE__);
        ERROR_report(e);
        return e.askCode();
    }
    return 0;
}

bool StiffenerStockBuilder::GetDefaultAnchorPointIndex(const std::vector<tag_t>& points, int* index) {
    *index = -1;
    // The loop runs to the end on purpose of the result: with marks on points 1 and 3 the index
    // given is 3.
    for (std::size_t i = 0; i < points.size(); ++i) {
        UString role;
        if (Ship::SHIP_UTILS_GetAttributeValue(points[i], "MK_TYPE", &role) &&
            Lower(role.str()) == "default_anchor_point")
            *index = static_cast<int>(i);
    }
    return *index >= 0;
}

// Stable, so that points of equal name keep their sketch order and the
// index a stock stores keeps naming the same point.
void StiffenerStockBuilder::SortAnchorNameAlphabetical(std::vector<tag_t>* points) {
    if (points->size() < 2) return;
    std::vector<std::pair<std::string, tag_t>> named;
    // Names are looked up once per point, before the sort, so comparing needs no further attribute
    // access. A point without a name gets an empty string and sorts ahead of the named ones.
    for (tag_t p : *points) named.emplace_back(Lower(AnchorName(p)), p);
    std::stable_sort(named.begin(), named.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < named.size(); ++i) (*points)[i] = named[i].second;
}

bool StiffenerStockBuilder::PopulateAnchorPointFromSketch(tag_t sketchFeature) {
    std::vector<tag_t> points;
    if (!SHIP_UTILS_findTotalAnchorPointTag(sketchFeature, points)) return false;
    int defaultIndex = -1;
    const bool hasDefault = GetDefaultAnchorPointIndex(points, &defaultIndex);
    SetDefaultAnchorPoint(hasDefault);
    tag_t defaultPoint = NULL_TAG;
    // The default point is taken out before the sort and put back in front, so it sits at index 0
    // whenever the flag is on. Points C, A and B with B as the default become B, A, C.
    if (hasDefault) {
        defaultPoint = points[defaultIndex];
        points.erase(points.begin() + defaultIndex);
    }
    SortAnchorNameAlphabetical(&points);
    if (hasDefault) points.insert(points.begin(), defaultPoint);
    // Emptying the list first drops the tail of a longer old one: three points written over five
    // would otherwise leave two stale tags behind.
    SetNumAnchorPointTag(0);
    for (std::size_t i = 0; i < points.size(); ++i) SetAnchorPointTag(static_cast<int>(i), points[i]);
    return true;
}

bool StiffenerStockBuilder::GetSketchFrecTag(tag_t* sketchFeature) {
    *sketchFeature = NULL_TAG;
    if (!m_profileStockData || !m_profileStockData->IsSteelTypeValid()) return false;
    // Import, update and query must keep this order, so that the imported features are up to date
    // before they are asked for their sketch. The update also means that rebuilding the anchor
    // list is more than a read: it can change the model.
    m_profileStockData->ImportSketch();
    UPDATE_do_update();
    int count = 0;
    tag_t* imported = nullptr;
    m_profileStockData->GetImportedSketches(&count, &imported);
    // Null entries and features without a sketch are passed over. The array is released after the
    // loop, when only the tag is still needed.
    for (int i = 0; i < count; ++i)
        if (imported[i] && SKETCH_ask_sketch_of_feature(imported[i])) *sketchFeature = imported[i];
    SM_free(imported);
    return *sketchFeature != NULL_TAG;
}

bool StiffenerStockBuilder::PopulateAnchorPointList() {
    // Cleared before the search, so a failure leaves an empty list and not the points of an
    // earlier sketch.
    SetNumAnchorPointTag(0);
    tag_t sketchFeature = NULL_TAG;
    if (!GetSketchFrecTag(&sketchFeature)) return false;
    return PopulateAnchorPointFromSketch(sketchFeature);
}

// The tag given is that of the first slave feature that has a sketch, not the tag of the sketch
// itself. It stays null when the stock is dead, has no spreadsheet feature, or has no such slave.
bool StiffenerStockBuilder::GetProfileSketchTagFromSpreadSheetSketchFrec(tag_t* sketch) const {
    *sketch = NULL_TAG;
    StiffenerStock* stock = LiveStock();
    FEATURE_RECORD* record =
        stock && stock->GetSpreadsheetSketchFeature() ? FREC_ask_frec_of_object(stock->GetSpreadsheetSketchFeature())
                                                      : nullptr;
    if (!record) return false;
    for (FEATURE_RECORD* slave : FREC_ask_slave_features(record)) {
        const tag_t t = OM_ask_object_tag(slave);
        if (SKETCH_ask_sketch_of_feature(t)) {
            *sketch = t;
            return true;
        }
    }
    return false;
}

// On success the caller owns the string and frees it with SM_free, as WriteIntoStock does. On
// failure the output is not touched.
bool StiffenerStockBuilder::GetAnchorPointName(tag_t point, char** name) const {
    UString found;
    if (!name || !SHIP_UTILS_findAnchorPointName(point, found)) return false;
    *name = SM_string_copy(found.str().c_str());
    return true;
}

int StiffenerStockBuilder::GetTotalAnchorPointName(char*** names) const {
    const int count = GetNumAnchorPointTag();
    *names = nullptr;
    if (count == 0) return 0;
    *names = static_cast<char**>(SM_alloc(count * sizeof(char*)));
    // A point without a name still gets a string, an empty one, so position i in the array matches
    // index i in the anchor list and each entry can be freed the same way.
    for (int i = 0; i < count; ++i) {
        char* name = nullptr;
        (*names)[i] = GetAnchorPointName(GetAnchorPointTag(i), &name) ? name : SM_string_copy("");
    }
    return count;
}

bool StiffenerStockBuilder::FindAnchorPointTagByName(const UString& name, tag_t* point) const {
    int index = -1;
    if (!FindAnchorPointIndexByName(name, &index)) return false;
    *point = GetAnchorPointTag(index);
    return true;
}

// The first match wins. Since the default point leads the list, a name it shares with another
// point, ignoring case, resolves to the default. On failure the index is not touched.
bool StiffenerStockBuilder::FindAnchorPointIndexByName(const UString& name, int* index) const {
    const std::string wanted = Lower(name.str());
    for (int i = 0; i < GetNumAnchorPointTag(); ++i) {
        UString own;
        if (SHIP_UTILS_findAnchorPointName(GetAnchorPointTag(i), own) && Lower(own.str()) == wanted) {
            *index = i;
            return true;
        }
    }
    return false;
}

void StiffenerStockBuilder::WriteIntoStock(bool commitSpreadsheet) {
    StiffenerStock* stock = LiveStock();
    if (!stock) return;
    stock->SetSectionType(GetSectionType());
    // Pointers are compared, not values: when the builder already works on the stock's own
    // expression there is nothing to set.
    if (stock->GetPlateHeight() != m_plateHeight) stock->SetPlateHeight(m_plateHeight);
    if (m_plateStockData && stock->GetPlateStockObject())
        m_plateStockData->ConvertBuilderToObject(stock->GetPlateStockObject());
    // A flat bar has no library section: no spreadsheet feature, no anchor
    // point.
    if (GetSectionType() != JA_STIFFENER_STOCK_BUILDER_StockSectionType_Profile) return;
    if (commitSpreadsheet && m_profileStockData && m_profileStockData->IsSteelTypeValid()) {
        FEATURE_RECORD* record = stock->GetSpreadsheetSketchFeature()
                                     ? FREC_ask_frec_of_object(stock->GetSpreadsheetSketchFeature())
                                     : nullptr;
        // The record goes in by address, null for a stock without a feature, so that the commit
        // can hand back the one it made. A nonzero code is raised as an error; the section type,
        // height and plate data are in the stock by then.
        if (int code = m_profileStockData->commit_feature(&record))
            ERROR_raise(kStiffenerStockBuilderSource, __LINE__, code, nullptr);
        if (record) stock->SetSpreadsheetSketchFeature(OM_ask_object_tag(record));
    }
    // Rebuilt after the spreadsheet commit, because the list must match the section just written.
    // The chosen index is read against this new list, which is why its order has to be repeatable.
    PopulateAnchorPointList();
    if (!commitSpreadsheet) {
        tag_t sketchFeature = NULL_TAG;
        if (GetSketchFrecTag(&sketchFeature)) stock->SetSpreadsheetSketchFeature(sketchFeature);
    }
    const int index = GetAnchorPoint();
    // With an index outside the list, or a point without a name, the stock keeps the anchor name
    // it had.
    if (index >= 0 && index < GetNumAnchorPointTag()) {
        char* name = nullptr;
        if (GetAnchorPointName(GetAnchorPointTag(index), &name)) {
            stock->SetAnchorPoint(UString(name));
            SM_free(name);
        }
    }
}

tag_t StiffenerStockBuilder::commit() {
    WriteIntoStock(true);
    return NULL_TAG;
}

void StiffenerStockBuilder::CommitForPreview(bool commitSpreadsheet) { WriteIntoStock(commitSpreadsheet); }

bool StiffenerStockBuilder::IsEqual(const StiffenerStockBuilder* other) const {
    if (!other) return false;
    if (other == this) return true;
    if (GetSectionType() != other->GetSectionType()) return false;
    // Only the data of the active section type is compared; the anchor index takes no part.
    // Heights of 100 and 100.00000000005 count as equal, since they differ by about 5e-11, while
    // 100 and 100.0000000002 do not.
    switch (GetSectionType()) {
        case JA_STIFFENER_STOCK_BUILDER_StockSectionType_Plate:
            return m_plateStockData && other->m_plateStockData && m_plateStockData->IsEqual(other->m_plateStockData) &&
                   m_plateHeight && other->m_plateHeight &&
                   std::fabs(EXP_ask_value_of_exp(m_plateHeight) - EXP_ask_value_of_exp(other->m_plateHeight)) <=
                       kHeightTolerance;
        case JA_STIFFENER_STOCK_BUILDER_StockSectionType_Profile:
            return m_profileStockData && other->m_profileStockData &&
                   m_profileStockData->IsEqual(other->m_profileStockData);
    }
    return true;
}

void StiffenerStockBuilder::CloneToWorkOcc(StiffenerStockBuilder** target) {
    if (!target) return;
    // Passing no stock makes the new target create its own, which can then serve as the
    // destination of the stock clone below.
    if (!*target) *target = StiffenerStockBuilderFactory::Create(CONTEXT_ask_work_part(), nullptr);
    StiffenerStockBuilder* to = *target;
    CPD::ICPDUtils* cpd = Vemo::Ship::CpdUtils(__FILE__);
    to->SetSectionType(GetSectionType());
    if (m_profileStockData && to->m_profileStockData) to->m_profileStockData->Copy(m_profileStockData);
    if (m_plateStockData && to->m_plateStockData) {
        PlateStockBuilder* from = m_plateStockData;
        PlateStockBuilder* into = to->m_plateStockData;
        into->SetMaterialName(from->GetMaterialName());
        into->SetMaterialGradeName(from->GetMaterialGradeName());
        into->SetMaterialOption(from->GetMaterialOption());
        into->SetMaterialGradeOption(from->GetMaterialGradeOption());
        into->SetThicknessOption(from->GetThicknessOption());
        into->SetThickenOption(from->GetThickenOption());
        into->SetThicknessSourceOption(from->GetThicknessSourceOption());
        into->SetFlagRestrictThicknessToMaterial(from->GetFlagRestrictThicknessToMaterial());
        into->SetHideTwoSidedOption(from->GetHideTwoSidedOption());
        // As with the height below, CopyExpression may swap the pointer, and the setter is called
        // only if it did.
        EXP_expression* thickness = into->GetThickness();
        cpd->CopyExpression(from->GetThickness(), thickness);
        if (thickness != into->GetThickness()) into->SetThickness(thickness);
        EXP_expression* opposite = into->GetOppositeThickness();
        cpd->CopyExpression(from->GetOppositeThickness(), opposite);
        if (opposite != into->GetOppositeThickness()) into->SetOppositeThickness(opposite);
    }
    // The source's plate stock is brought up to date from its builder before the stock is cloned;
    // otherwise the clone would start from the settings last written. This changes the source
    // stock, not just the target.
    StiffenerStock* stock = LiveStock();
    if (stock && m_plateStockData && stock->GetPlateStockObject())
        m_plateStockData->ConvertBuilderToObject(stock->GetPlateStockObject());
    if (stock) {
        StiffenerStock* targetStock = to->LiveStock();
        stock->CloneToWorkOcc(&targetStock);
        // The clone may hand back a different stock from the one the target had. Remember then
        // takes over both pointer and tag, without which LiveStock would go on giving the old one.
        if (targetStock != to->LiveStock()) to->Remember(targetStock);
    }
    EXP_expression* height = to->m_plateHeight;
    cpd->CopyExpression(m_plateHeight, height);
    if (height != to->m_plateHeight) to->SetPlateHeight(height);
    // The anchor goes across as an index; its name is looked up when the target writes its stock.
    to->SetAnchorPoint(GetAnchorPoint());
}

void StiffenerStockBuilder::ask_objects_made_for_itself(std::vector<tag_t>& objects) const {
    if (LiveStock() && OM::OM_ask_holders(m_stockTag).empty()) objects.push_back(m_stockTag);
}

// The sub-builders are builders, not sub-objects: the object manager would
// leave them (and the registration the spreadsheet builder holds open)
// behind. A stock this builder made that never reached a feature goes too.
void StiffenerStockBuilder::implement_destroy() {
    // The casts give both pointers one type, which the braced list needs for its element type to
    // be deduced.
    for (JAX_BASE_BUILDER* sub : {static_cast<JAX_BASE_BUILDER*>(m_profileStockData),
                                  static_cast<JAX_BASE_BUILDER*>(m_plateStockData)})
        if (sub && TAG_ask_pointer_of_tag(OM_ask_object_tag(sub)) == sub) JAX_destroy_builder(sub);
    StiffenerStock* stock = LiveStock();
    // A stock with any holder is in use and stays, together with its height expression.
    if (!stock || !OM::OM_ask_holders(m_stockTag).empty()) return;
    // The height is fetched first because the stock cannot be asked once it is deleted. Pointer
    // and tag are cleared before the deletion, so LiveStock already answers null while it runs.
    EXP_expression* height = stock->GetPlateHeight();
    SetStiffenerStockObject(nullptr);
    m_stockTag = NULL_TAG;
    OM_delete_object(stock);
    // Only an expression the builder shares with the stock is dealt with here, and it is logged
    // for deletion only if no holder belongs to a top object other than this builder.
    if (height && height == m_plateHeight) {
        const tag_t heightTag = OM_ask_object_tag(height);
        bool held = false;
        for (OM::Object* holder : OM::OM_ask_holders(heightTag))
            held = held || OM::OM_ask_top_object(holder) != this;
        if (!held) UPDATE_log_object_to_delete(heightTag);
    }
}

}  // namespace ShipJA
}  // namespace Vemo
