// The steel support's builder: the lists it offers, its data and that of an
// edited support, the preview of its three extrusions, and the commit,
// which writes the support, makes the slave extrusions still missing (and
// removes the caps' when caps are switched off) and stamps their bodies.
#include "ship/no/ind/ShipJA_SteelSupportBuilder_SchemaRegistrant.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "ship/no/ind/Ship_SteelSupport_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_customer_defaults.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_common.h"
#include "ship/no/ind/core/ship_utils_config.h"
#include "ship/no/ind/core/ship_utils_sketch.h"
#include "ship/no/ind/endcuts/ship_cut_builders.h"
#include "ship/no/ind/endcuts/ship_cutout_placement.h"
#include "ship/no/ind/endcuts/ship_older_features.h"
#include "ship/no/ind/rules/ship_library.h"
#include "ship/no/ind/rules/ship_library_internal.h"
#include "ship/no/ind/rules/shipzr_library_lists.h"
#include "ship/no/ind/steel/ship_steel_support_placement.h"
#include "vemo/cformat.h"
#include "vemo/display_state.h"
#include "vemo/env.h"
#include "vemo/exp.h"
#include "vemo/exp_units.h"
#include "vemo/extrude_sheet.h"
#include "vemo/feature.h"
#include "vemo/feature_slaves.h"
#include "vemo/modeling.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/sm.h"
#include "vemo/update.h"

using Vemo::Ship::SteelSupport;
using Vemo::Ship::SteelSupportInputs;

namespace Vemo {
namespace ShipJA {

namespace {

const char kSteelSupportBuilderSource[] = "src/ship/no/ind/ShipJA_SteelSupportBuilder";
const int kSupportLibrary = JA_UPDATE_SHIP_LIBRARY_BUILDER_ship_lib_option_type_Support;
const int kSupportCapLibrary = JA_UPDATE_SHIP_LIBRARY_BUILDER_ship_lib_option_type_SupportCap;

// A null list gives an empty vector, so callers can pass on whatever the size-list getter
// returned. The texts are copied, and the result no longer depends on the list.
std::vector<std::string> supportSizesOf(const SizeList* list) {
    std::vector<std::string> out;
    for (int i = 0; list && i < list->GetSizeListCount(); ++i) out.emplace_back(list->GetSize(i));
    return out;
}

// The text at the index of a list of `count`, "" outside it.
template <class Get>
std::string supportTextAt(int index, int count, Get get) {
    // The getter runs only for an index inside the list, so it may read without a check of its
    // own. With a count of 3, index 2 gives the third text, while -1 and 3 both give an empty one.
    return index >= 0 && index < count ? std::string(get(index)) : std::string();
}

// An expression that is not set reads as 0, so the inputs can be collected before every field has
// been filled.
double supportValueOf(const EXP_expression* e) { return e ? EXP_ask_value_of_exp(e) : 0.0; }

tag_t supportSelected(const SELECT_OBJECT* s) { return s ? s->GetValue() : NULL_TAG; }

// The types of a library kind and their sizes, read with the template
// part as the work occurrence (the kind loaded first when the template
// library does not hold it yet). False without the template library.
bool supportLibraryLists(int kind, const char* libraryRule, const char* typesRule, const char* sizesRule,
                         std::vector<std::string>* types, std::vector<std::vector<std::string>>* sizes) {
    // The scope has to outlive both the load and the reading of the lists. As a local declared
    // first, it ends only after the return value has been worked out.
    Ship::Library::TemplateScope scope;
    if (!SHIPZR_is_library_loaded(libraryRule)) SHIP_LIBRARY_get_default_part_sketches(kind);
    return SHIPZR_ask_library_type_lists(kind, typesRule, sizesRule, types, sizes);
}

// A new size list of the builder holding the sizes.
SizeList* supportSizeList(const std::vector<std::string>& sizes) {
    auto* list = static_cast<SizeList*>(OM_create_object(SizeListClassId));
    for (std::size_t i = 0; i < sizes.size(); ++i) list->SetSize(static_cast<int>(i), sizes[i].c_str());
    return list;
}

}  // namespace

char* SteelSupportBuilder::ask_journal_class_name() const { return SM_string_copy(kJournalClass); }

// Looks at both the builder's own record and m_newRecord, so the same call serves the edit of an
// existing support and the commit that is just creating one.
SteelSupport* SteelSupportBuilder::SupportOf() const {
    return static_cast<SteelSupport*>(Ship::OlderFeatureParmsOf(get_frec(), m_newRecord, Ship::SteelSupportClassId,
                                                                kSteelSupportBuilderSource));
}

// --- lists ---------------------------------------------------------------------------------

int SteelSupportBuilder::GetAvailableAttributeNames(char*** names) const {
    std::vector<std::string> list;
    for (int i = 0; i < GetAvailableAttributeNamesCount(); ++i) list.emplace_back(GetAvailableAttributeName(i));
    return Ship::HandOutStrings(list, names);
}

int SteelSupportBuilder::GetAvailableAttributeMaterials(char*** materials) const {
    std::vector<std::string> list;
    for (int i = 0; i < GetAvailableAttributeMaterialsCount(); ++i) list.emplace_back(GetAvailableAttributeMaterial(i));
    return Ship::HandOutStrings(list, materials);
}

int SteelSupportBuilder::GetAvailableSupportTypes(char*** types) const {
    std::vector<std::string> list;
    for (int i = 0; i < GetAvailableSupportTypesCount(); ++i) list.emplace_back(GetAvailableSupportType(i));
    return Ship::HandOutStrings(list, types);
}

int SteelSupportBuilder::GetAvailableCapTypes(char*** types) const {
    std::vector<std::string> list;
    for (int i = 0; i < GetAvailableCapTypesCount(); ++i) list.emplace_back(GetAvailableCapType(i));
    return Ship::HandOutStrings(list, types);
}

// With no size lists at all (no library read yet) there is nothing to select
// from: no sizes, whatever the type says. An index past the lists that do
// exist is still refused by the list.
int SteelSupportBuilder::GetAvailableSupportSizes(int type, char*** sizes) const {
    // Cleared before the early return, so a caller that gets 0 also gets a null array. The array
    // pointer itself may be null up to this point.
    if (sizes) *sizes = nullptr;
    if (GetAvailableSupportSizeListsCount() == 0) return 0;
    return Ship::HandOutStrings(supportSizesOf(GetAvailableSupportSizeList(type)), sizes);
}

int SteelSupportBuilder::GetAvailableCapSizes(int type, char*** sizes) const {
    if (sizes) *sizes = nullptr;
    if (GetAvailableCapSizeListsCount() == 0) return 0;
    return Ship::HandOutStrings(supportSizesOf(GetAvailableCapSizeList(type)), sizes);
}

// The support type's index doubles as the index of its size list, because types and size lists are
// filled side by side.
int SteelSupportBuilder::GetCurrentAvailableSupportSizes(char*** sizes) const {
    return GetAvailableSupportSizes(GetSupportType(), sizes);
}
// Both ends choose from the same cap types and size lists; only the index differs, here the start
// cap's and below the end cap's.
int SteelSupportBuilder::GetCurrentAvailableStartCapSizes(char*** sizes) const {
    return GetAvailableCapSizes(GetStartCapType(), sizes);
}
int SteelSupportBuilder::GetCurrentAvailableEndCapSizes(char*** sizes) const {
    return GetAvailableCapSizes(GetEndCapType(), sizes);
}

void SteelSupportBuilder::FindAvailableMaterialValues() {
    const std::vector<std::string> materials = SHIP_UTILS_ask_manufacturing_materials();
    // Entries are set by index, so the old list is dropped first. Otherwise going from 5 materials
    // to 3 would leave the last two old ones selectable.
    SetAvailableAttributeMaterialsCount(0);
    for (std::size_t i = 0; i < materials.size(); ++i)
        SetAvailableAttributeMaterial(static_cast<int>(i), materials[i].c_str());
}

// Fills types and size lists in step: entry i of one belongs to entry i of the other. The size
// texts, the size getters and the reading of an edited support all rely on that, so a change must
// keep both lists the same length and in the same order.
void SteelSupportBuilder::GetSupportLibOptions() {
    std::vector<std::string> types;
    std::vector<std::vector<std::string>> sizes;
    // The lists are read into locals first. If the template library is not available, the builder
    // keeps the lists it already had, because clearing starts only after this test.
    if (!supportLibraryLists(kSupportLibrary, "supportLib", "root:orvo_ship_template_lib:supportTypes:",
                             "root:orvo_ship_template_lib:supportSizes:", &types, &sizes))
        return;
    SetAvailableSupportTypesCount(0);
    SetAvailableSupportSizeListsCount(0);
    for (std::size_t i = 0; i < types.size(); ++i) {
        SetAvailableSupportType(static_cast<int>(i), types[i].c_str());
        SetAvailableSupportSizeList(static_cast<int>(i), supportSizeList(sizes[i]));
    }
}

// Works like the support lists, with the same pairing by index. One pair of lists serves the start
// and the end cap.
void SteelSupportBuilder::GetSupportCapLibOptions() {
    std::vector<std::string> types;
    std::vector<std::vector<std::string>> sizes;
    if (!supportLibraryLists(kSupportCapLibrary, "supportCapLib", "root:orvo_ship_template_lib:supportCapTypes:",
                             "root:orvo_ship_template_lib:supportCapSizes:", &types, &sizes))
        return;
    SetAvailableCapTypesCount(0);
    SetAvailableCapSizeListsCount(0);
    for (std::size_t i = 0; i < types.size(); ++i) {
        SetAvailableCapType(static_cast<int>(i), types[i].c_str());
        SetAvailableCapSizeList(static_cast<int>(i), supportSizeList(sizes[i]));
    }
}

// The feature stores this text, not the index, so a support still finds its type when the library
// later lists its types in another order.
std::string SteelSupportBuilder::SupportTypeText() const {
    return supportTextAt(GetSupportType(), GetAvailableSupportTypesCount(),
                         [this](int i) { return GetAvailableSupportType(i); });
}

std::string SteelSupportBuilder::SupportSizeText() const {
    const int type = GetSupportType();
    // The size list refuses an index outside its range, so the type is tested here first and a
    // type that is not chosen simply gives an empty text.
    if (type < 0 || type >= GetAvailableSupportSizeListsCount()) return "";
    const SizeList* sizes = GetAvailableSupportSizeList(type);
    // A null size list counts as having no entries, which also keeps the lambda from ever using
    // the null pointer.
    return supportTextAt(GetSupportSize(), sizes ? sizes->GetSizeListCount() : 0,
                         [sizes](int i) { return sizes->GetSize(i); });
}

std::string SteelSupportBuilder::CapTypeText(int type) const {
    return supportTextAt(type, GetAvailableCapTypesCount(), [this](int i) { return GetAvailableCapType(i); });
}

// Takes type and size as arguments, unlike the support's own size text, because the start and end
// cap each bring their own pair of indexes.
std::string SteelSupportBuilder::CapSizeText(int type, int size) const {
    if (type < 0 || type >= GetAvailableCapSizeListsCount()) return "";
    const SizeList* sizes = GetAvailableCapSizeList(type);
    return supportTextAt(size, sizes ? sizes->GetSizeListCount() : 0, [sizes](int i) { return sizes->GetSize(i); });
}

std::string SteelSupportBuilder::NameText() const {
    return supportTextAt(GetAttributeName(), GetAvailableAttributeNamesCount(),
                         [this](int i) { return GetAvailableAttributeName(i); });
}

std::string SteelSupportBuilder::MaterialText() const {
    return supportTextAt(GetAttributeMaterial(), GetAvailableAttributeMaterialsCount(),
                         [this](int i) { return GetAvailableAttributeMaterial(i); });
}

// --- creation and its data --------------------------------------------------------------

void SteelSupportBuilder::InitCreate(CM_part* cm, FEATURE_RECORD* record) {
    // The order below matters. The offered lists and the four selection objects must exist before
    // an edited support is read, since its texts are matched against the lists and its curves are
    // put into the selections.
    PART_part* owner = init_feat_builder_in_owning_part(cm, record);
    InitPreviewData(cm);
    // What is created from here on goes to the partition of the owning part, or to the current one
    // when there is no owning part. The scope lasts to the end of the method, so it also covers
    // the early return for an edit.
    OM::PartitionScope scope(owner ? PART_ask_partition(owner) : OM::OM_ask_current_partition());
    int count = 0;
    char** names = nullptr;
    PMAN_ask_string_list("PMAN_Steel_Features_Profile_Plate_Name", &count, &names);
    SetAvailableAttributeNamesCount(0);
    for (int i = 0; i < count; ++i) {
        SetAvailableAttributeName(i, names[i]);
        // The strings and the array are the caller's to free: each string right after it has been
        // set, the array once the loop is done.
        SM_free(names[i]);
    }
    SM_free(names);
    FindAvailableMaterialValues();
    GetSupportLibOptions();
    GetSupportCapLibOptions();
    // The selections are attached through their attribute ids, after which the m_select members
    // can be used directly, as the reading of an edited support does without testing them.
    OM::SetReferencedSubObject(this, m_selectGuideCurveAttId, SELECT_create_object());
    OM::SetReferencedSubObject(this, m_selectLine1AttId, SELECT_create_object());
    OM::SetReferencedSubObject(this, m_selectLine2AttId, SELECT_create_object());
    OM::SetReferencedSubObject(this, m_selectOrientationLineAttId, SELECT_create_object());
    // An edited support brings its own expressions, so the zero defaults below are made for a new
    // support only.
    if (record) {
        ConvertFrecToBuilderData(record);
        return;
    }
    const tag_t part = ask_owning_part_tag();
    const UNIT_unit* length = UNIT_ask_default_unit_obj_for_measure(Exp::UNIT_LENGTH);
    const UNIT_unit* angle = UNIT_ask_default_unit_obj_for_measure(Exp::UNIT_ANGLE);
    // A new support starts with no rotation, no offsets and caps of zero thickness. The angle gets
    // the default angle unit and the six other expressions the default length unit, all in the
    // owning part.
    SetAngularDim(EXP_create_sys_exp_with_units_all_errors(part, "0", angle));
    SetLine1Offset(EXP_create_sys_exp_with_units_all_errors(part, "0", length));
    SetLine2Offset(EXP_create_sys_exp_with_units_all_errors(part, "0", length));
    SetStartOffset(EXP_create_sys_exp_with_units_all_errors(part, "0", length));
    SetEndOffset(EXP_create_sys_exp_with_units_all_errors(part, "0", length));
    SetStartCapThickness(EXP_create_sys_exp_with_units_all_errors(part, "0", length));
    SetEndCapThickness(EXP_create_sys_exp_with_units_all_errors(part, "0", length));
}

// All three extrusions and sections are made even when the support will have no caps, because the
// limits and the preview do nothing unless all three extrude builders exist. The flags start as
// true so that the first preview of each kind is recognised.
void SteelSupportBuilder::InitPreviewData(CM_part* cm) {
    SetPreviewMainExtrudeBuilder(Ship::NewPreviewExtrude(cm));
    SetPreviewMainSection(Ship::NewPreviewSection());
    SetPreviewStartExtrudeBuilder(Ship::NewPreviewExtrude(cm));
    SetPreviewStartSection(Ship::NewPreviewSection());
    SetPreviewEndExtrudeBuilder(Ship::NewPreviewExtrude(cm));
    SetPreviewEndSection(Ship::NewPreviewSection());
    SetFirstTimePreviewMain(true);
    SetFirstTimePreviewStart(true);
    SetFirstTimePreviewEnd(true);
}

// Reads a stored support into the builder, the reverse of TransferBuilderDataToFrec. Placement
// data is taken over as it is, while types and sizes are stored as texts and have to be turned
// back into indexes of the current lists.
void SteelSupportBuilder::ConvertFrecToBuilderData(FEATURE_RECORD* record) {
    auto* p = static_cast<SteelSupport*>(record->GetParms());
    SetPlacementMethod(static_cast<JA_STEEL_SUPPORT_BUILDER_CreationMethod>(p->GetPlacementMethod()));
    SetStartPlane(p->GetStartPlane());
    SetEndPlane(p->GetEndPlane());
    SetCoordSystem(p->GetCoordSystem());
    SetAngularDim(p->GetAngularDim());
    SetLine1Offset(p->GetLine1Offset());
    SetLine2Offset(p->GetLine2Offset());
    SetStartOffset(p->GetStartOffset());
    SetEndOffset(p->GetEndOffset());
    SetStartCapThickness(p->GetStartCapThickness());
    SetEndCapThickness(p->GetEndCapThickness());
    SetReverseLine1Offset(p->GetReverseLine1Offset());
    SetReverseLine2Offset(p->GetReverseLine2Offset());
    SetReverseStartOffset(p->GetReverseStartOffset());
    SetReverseEndOffset(p->GetReverseEndOffset());
    SetSupportCapOptions(p->GetSupportCapOptions());
    m_selectGuideCurve->SetValue(p->GetGuideCurve());
    m_selectLine1->SetValue(p->GetLine1());
    m_selectLine2->SetValue(p->GetLine2());
    m_selectOrientationLine->SetValue(p->GetOrientationLine());
    // A type or size no longer offered leaves its index as it was.
    const std::string type = p->GetSupportType(), size = p->GetSupportSize();
    // The size is searched only in the list of the matching type. With types A, B and C and a
    // stored B, the type becomes 1 and the size is looked up in size list 1.
    for (int i = 0; i < GetAvailableSupportTypesCount(); ++i) {
        if (type != GetAvailableSupportType(i)) continue;
        SetSupportType(i);
        const std::vector<std::string> sizes = supportSizesOf(GetAvailableSupportSizeList(i));
        for (std::size_t j = 0; j < sizes.size(); ++j)
            if (sizes[j] == size) SetSupportSize(static_cast<int>(j));
        break;
    }
    // One pass serves both ends and does not stop at a match, since the start cap may be entry 0
    // and the end cap entry 2.
    for (int i = 0; i < GetAvailableCapTypesCount(); ++i) {
        const std::string cap = GetAvailableCapType(i);
        const std::vector<std::string> sizes = supportSizesOf(GetAvailableCapSizeList(i));
        if (cap == p->GetStartCapType()) {
            SetStartCapType(i);
            for (std::size_t j = 0; j < sizes.size(); ++j)
                if (sizes[j] == p->GetStartCapSize()) SetStartCapSize(static_cast<int>(j));
        }
        if (cap == p->GetEndCapType()) {
            SetEndCapType(i);
            for (std::size_t j = 0; j < sizes.size(); ++j)
                if (sizes[j] == p->GetEndCapSize()) SetEndCapSize(static_cast<int>(j));
        }
    }
    // The parts-list values are read back from the main extrusion's body.
    const tag_t body = p->AskOwningBody();
    // Name and material are not fields of the feature; StampBody writes them on the body as
    // attributes. Without a body there is nothing to read, and both indexes stay as they are.
    if (!body) return;
    UString name, material;
    if (Ship::SHIP_UTILS_GetAttributeValue(body, "VUZ_NAME", &name))
        for (int i = 0; i < GetAvailableAttributeNamesCount(); ++i)
            if (name.str() == GetAvailableAttributeName(i)) {
                SetAttributeName(i);
                break;
            }
    if (Ship::SHIP_UTILS_GetAttributeValue(body, "VUZ_MATERIAL", &material))
        for (int i = 0; i < GetAvailableAttributeMaterialsCount(); ++i)
            if (material.str() == GetAvailableAttributeMaterial(i)) {
                SetAttributeMaterial(i);
                break;
            }
}

// Releases the preview objects made by InitPreviewData. The sections go first, together with their
// curves, then the extrude builders. Each may be missing, and the fields are cleared afterwards so
// that none keeps pointing to a deleted object.
void SteelSupportBuilder::implement_destroy() {
    for (SC_section* section : {GetPreviewMainSection(), GetPreviewStartSection(), GetPreviewEndSection()})
        if (section) SHIP_STEEL_delete_section_and_parent_curves(OM_ask_object_tag(section));
    SetPreviewMainSection(nullptr);
    SetPreviewStartSection(nullptr);
    SetPreviewEndSection(nullptr);
    for (EXTRUDE_BUILDER* extrude :
         {GetPreviewMainExtrudeBuilder(), GetPreviewStartExtrudeBuilder(), GetPreviewEndExtrudeBuilder()})
        if (extrude) JAX_destroy_builder(extrude);
    SetPreviewMainExtrudeBuilder(nullptr);
    SetPreviewStartExtrudeBuilder(nullptr);
    SetPreviewEndExtrudeBuilder(nullptr);
}

// --- preview ------------------------------------------------------------------------------

SteelSupportInputs SteelSupportBuilder::Inputs() const {
    // Takes one snapshot of the builder in plain values, used by the preview, the limits and the
    // commit alike, so all of them work from the same signs and texts.
    SteelSupportInputs in;
    in.method = GetPlacementMethod();
    in.startPlane = GetStartPlane();
    in.endPlane = GetEndPlane();
    in.line1 = supportSelected(m_selectLine1);
    in.line2 = supportSelected(m_selectLine2);
    in.guide = supportSelected(m_selectGuideCurve);
    in.orientation = supportSelected(m_selectOrientationLine);
    in.csys = GetCoordSystem();
    // The reverse flag becomes the sign: an offset of 25 with the flag set goes in as -25. The
    // feature itself keeps expression and flag apart, so the signed value must not be written back
    // to it.
    in.line1Offset = (GetReverseLine1Offset() ? -1 : 1) * supportValueOf(m_line1Offset);
    in.line2Offset = (GetReverseLine2Offset() ? -1 : 1) * supportValueOf(m_line2Offset);
    in.startOffset = (GetReverseStartOffset() ? -1 : 1) * supportValueOf(m_startOffset);
    in.endOffset = (GetReverseEndOffset() ? -1 : 1) * supportValueOf(m_endOffset);
    in.angle = supportValueOf(m_angularDim);
    in.caps = GetSupportCapOptions();
    in.startCapThickness = supportValueOf(m_startCapThickness);
    in.endCapThickness = supportValueOf(m_endCapThickness);
    in.supportType = SupportTypeText();
    in.supportSize = SupportSizeText();
    in.startCapType = CapTypeText(GetStartCapType());
    in.startCapSize = CapSizeText(GetStartCapType(), GetStartCapSize());
    // Symmetric caps take type and size of the end from the start, whatever the end's own indexes
    // say. Only these two are replaced; the end thickness stays the value read above.
    if (in.caps == JA_STEEL_SUPPORT_BUILDER_CapOptions_Symmetric) {
        in.endCapType = in.startCapType;
        in.endCapSize = in.startCapSize;
    } else {
        in.endCapType = CapTypeText(GetEndCapType());
        in.endCapSize = CapSizeText(GetEndCapType(), GetEndCapSize());
    }
    return in;
}

// Places the three extrusions end to end on one axis, each starting where the previous one stops.
// If the limits were -10, 0, 500 and 510, the start cap would run from -10 to 0, the support from
// 0 to 500 and the end cap from 500 to 510.
void SteelSupportBuilder::UpdateExtrudeBuilderLimits(double length) {
    EXTRUDE_BUILDER* main = GetPreviewMainExtrudeBuilder();
    EXTRUDE_BUILDER* start = GetPreviewStartExtrudeBuilder();
    EXTRUDE_BUILDER* end = GetPreviewEndExtrudeBuilder();
    if (!main || !start || !end) return;
    const Ship::SteelSupportLimits l = Ship::SteelSupportLimitsOf(Inputs(), length);
    auto limit = [](EXTRUDE_BUILDER* b, double from, double to) {
        // Limits are passed as text with six decimals, so 12.5 becomes 12.500000 and anything
        // finer is rounded.
        b->SetStartLimit(FormatC("%f", from).c_str());
        b->SetEndLimit(FormatC("%f", to).c_str());
    };
    limit(start, l.startCapBegin, l.mainBegin);
    limit(main, l.mainBegin, l.mainEnd);
    limit(end, l.mainEnd, l.endCapEnd);
}

// Builds the preview in a fixed order: place the support, fill the sections, aim the extrusion,
// set the limits, then create the bodies. Bodies made earlier would show the previous section or
// length.
std::vector<tag_t> SteelSupportBuilder::MakePreview() {
    const SteelSupportInputs in = Inputs();
    const Ship::SteelSupportFrame frame = Ship::SteelSupportPlace(in);
    const bool caps = in.caps != JA_STEEL_SUPPORT_BUILDER_CapOptions_None;
    const tag_t main = OM_ask_object_tag(GetPreviewMainSection());
    // Without caps the cap sections are passed as null tags, although the preview sections
    // themselves still exist.
    const tag_t start = caps ? OM_ask_object_tag(GetPreviewStartSection()) : NULL_TAG;
    const tag_t end = caps ? OM_ask_object_tag(GetPreviewEndSection()) : NULL_TAG;
    Ship::SteelSupportFillSections(in, frame, main, start, end);
    Ship::AimPreviewExtrude(GetPreviewMainExtrudeBuilder(), main, frame.origin, frame.z);
    UpdateExtrudeBuilderLimits(frame.length);
    std::vector<tag_t> bodies = GetPreviewMainExtrudeBuilder()->CreatePreviewBodies();
    if (!caps) return bodies;
    // The caps are aimed from the same origin and along the same direction as the support, which
    // is what lets all limits be measured on one axis. Their limits were already set together with
    // the main ones. The main bodies come first in the result, then the start cap's, then the end
    // cap's.
    for (auto [extrude, section] : {std::pair<EXTRUDE_BUILDER*, tag_t>{GetPreviewStartExtrudeBuilder(), start},
                                    std::pair<EXTRUDE_BUILDER*, tag_t>{GetPreviewEndExtrudeBuilder(), end}}) {
        Ship::AimPreviewExtrude(extrude, section, frame.origin, frame.z);
        const std::vector<tag_t> more = extrude->CreatePreviewBodies();
        bodies.insert(bodies.end(), more.begin(), more.end());
    }
    return bodies;
}

void SteelSupportBuilder::PreviewBody(int* count, int** bodies) {
    if (!count || !bodies) return;
    *count = 0;
    *bodies = nullptr;
    // All three builders are required even without caps, since the limits of the main extrusion
    // are set only when the other two exist.
    if (!GetPreviewMainExtrudeBuilder() || !GetPreviewStartExtrudeBuilder() || !GetPreviewEndExtrudeBuilder()) return;
    const bool caps = GetSupportCapOptions() != JA_STEEL_SUPPORT_BUILDER_CapOptions_None;
    // A dialog's first preview is made, thrown away and made again.
    const bool first = caps ? GetFirstTimePreviewStart() || GetFirstTimePreviewEnd() : GetFirstTimePreviewMain();
    Ship::HandOutPreview(first,
                         [this, caps] {
                             // A preview with caps also clears the main flag, but one without caps
                             // leaves the cap flags set. When caps are switched on later in the
                             // same dialog, that preview therefore counts as a first one again.
                             if (caps) {
                                 SetFirstTimePreviewStart(false);
                                 SetFirstTimePreviewEnd(false);
                             }
                             SetFirstTimePreviewMain(false);
                         },
                         [this] { return MakePreview(); }, count, bodies);
}

// --- commit -------------------------------------------------------------------------------

int SteelSupportBuilder::commit_feature(FEATURE_RECORD** record) {
    Ship::OlderCommit how;
    how.classId = Ship::SteelSupportClassId;
    how.includeFlag = false;
    // The support is looked up when the callback runs, not captured here, because for a creation
    // the record is handed over through m_newRecord only during the commit.
    how.askName = [this](char** name) { SupportOf()->AskName(name); };
    how.transfer = [this] { TransferBuilderDataToFrec(); };
    // A failed creation is its status and leaves nothing; a failed edit raises.
    how.returnsStatus = [](bool editing, int) { return !editing; };
    return Ship::OlderFeatureCommit(this, &m_newRecord, how, kSteelSupportBuilderSource, record);
}

// Gives the first body of a slave extrusion its layer, colour and parts-list values. A slave
// without a record or without bodies is skipped silently. ConvertFrecToBuilderData later reads
// name and material back from these attributes.
void SteelSupportBuilder::StampBody(tag_t extrude) const {
    FEATURE_RECORD* record = Ship::OlderFeatureRecordOf(extrude);
    if (!record) return;
    const std::vector<tag_t> bodies = EXTRUDE_SHEET_ask_bodies(record);
    if (bodies.empty()) return;
    const tag_t body = bodies.front();
    // An empty or non-numeric default reads as 0, and 0 leaves the body on the layer it has. The
    // colour below has no such exception and is set even when it is 0.
    const int layer = std::atoi(Ship::CustomerDefault("PMAN_Ship_Support_Layer").c_str());
    if (layer) PART_set_layer(body, layer);
    DISPLAY_set_color(body, std::atoi(Ship::CustomerDefault("PMAN_Ship_Support_Color").c_str()));
    Ship::SHIP_UTILS_SetAttributeValue(body, "VUZ_NAME", UString(NameText()));
    Ship::SHIP_UTILS_SetAttributeValue(body, "VUZ_MATERIAL", UString(MaterialText()));
}

// Writes the builder into the support and then brings its slave extrusions in line. The fields
// have to be complete before TranslateSketch, which is handed only the sections and so depends on
// the support for everything else.
void SteelSupportBuilder::TransferBuilderDataToFrec() {
    SteelSupport* p = SupportOf();
    FEATURE_RECORD* record = p->AskOwningRecord();
    // Selections and texts come from the snapshot. Expressions and reverse flags are taken from
    // the builder itself, because the snapshot has already merged them into signed numbers.
    const SteelSupportInputs in = Inputs();
    p->SetPlacementMethod(GetPlacementMethod());
    p->SetStartPlane(GetStartPlane());
    p->SetEndPlane(GetEndPlane());
    p->SetCoordSystem(GetCoordSystem());
    p->SetGuideCurve(in.guide);
    p->SetLine1(in.line1);
    p->SetLine2(in.line2);
    p->SetOrientationLine(in.orientation);
    p->SetSupportType(in.supportType.c_str());
    p->SetSupportSize(in.supportSize.c_str());
    p->SetAngularDim(GetAngularDim());
    p->SetLine1Offset(GetLine1Offset());
    p->SetReverseLine1Offset(GetReverseLine1Offset());
    p->SetLine2Offset(GetLine2Offset());
    p->SetReverseLine2Offset(GetReverseLine2Offset());
    p->SetStartOffset(GetStartOffset());
    p->SetReverseStartOffset(GetReverseStartOffset());
    p->SetEndOffset(GetEndOffset());
    p->SetReverseEndOffset(GetReverseEndOffset());
    p->SetSupportCapOptions(GetSupportCapOptions());
    const bool caps = in.caps != JA_STEEL_SUPPORT_BUILDER_CapOptions_None;
    // With caps off the stored cap types and sizes are left untouched, so the support keeps its
    // earlier choice.
    if (caps) {
        p->SetStartCapType(in.startCapType.c_str());
        p->SetStartCapSize(in.startCapSize.c_str());
        p->SetEndCapType(in.endCapType.c_str());
        p->SetEndCapSize(in.endCapSize.c_str());
    }
    p->SetStartCapThickness(GetStartCapThickness());
    p->SetEndCapThickness(GetEndCapThickness());
    // Existing slaves keep their sections, refilled; missing ones get new ones.
    auto sectionOf = [](tag_t slave) {
        const tag_t section = Ship::OlderFeatureExtrudeSection(Ship::OlderFeatureRecordOf(slave));
        return section ? section : Ship::CutoutNewSection();
    };
    const tag_t mainSection = sectionOf(p->GetSlaveMainExtrude());
    const tag_t startSection = caps ? sectionOf(p->GetSlaveStartExtrude()) : NULL_TAG;
    const tag_t endSection = caps ? sectionOf(p->GetSlaveEndExtrude()) : NULL_TAG;
    double startCapBegin = 0, mainBegin = 0, mainEnd = 0, endCapEnd = 0;
    // Fills the sections and returns the extrusion direction together with the four limits. Below,
    // the direction and limits are used only to make missing slaves.
    const Math::Vector3 z =
        p->TranslateSketch(mainSection, startSection, endSection, &startCapBegin, &mainBegin, &mainEnd, &endCapEnd);
    CM_part* cm = PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part());
    // A slave that is missing is made between its limits and attached.
    auto make = [&](tag_t section, double from, double to) {
        // Made without a boolean operation, so each slave keeps a body of its own that StampBody
        // can mark. It is attached to the support's record at once, before its tag is stored in
        // the support.
        FEATURE_RECORD* made = Ship::CreateSolidExtrude(
            cm, section, z, FormatC("%f", from).c_str(), FormatC("%f", to).c_str(), EXTRUDE_BOOLEAN_NONE, NULL_TAG,
            "Failed to create support slave extrude feature", kSteelSupportBuilderSource);
        const tag_t tag = OM_ask_object_tag(made);
        Ship::OlderFeatureAttachSlaves(record, {{tag, false, false, false, false}});
        return tag;
    };
    // The test is on the record and not on the tag, so a stored tag that no longer leads to a
    // feature also gets a new extrusion.
    if (!Ship::OlderFeatureRecordOf(p->GetSlaveMainExtrude()))
        p->SetSlaveMainExtrude(make(mainSection, mainBegin, mainEnd));
    // Stamped on every commit, not just at creation, so a changed name, material, layer or colour
    // default reaches existing bodies. It has to follow the making of the slave.
    StampBody(p->GetSlaveMainExtrude());
    if (caps) {
        if (!Ship::OlderFeatureRecordOf(p->GetSlaveStartExtrude()))
            p->SetSlaveStartExtrude(make(startSection, startCapBegin, mainBegin));
        if (!Ship::OlderFeatureRecordOf(p->GetSlaveEndExtrude()))
            p->SetSlaveEndExtrude(make(endSection, mainEnd, endCapEnd));
        StampBody(p->GetSlaveStartExtrude());
        StampBody(p->GetSlaveEndExtrude());
        return;
    }
    // Caps switched off: their extrusions go with their sections' curves.
    for (tag_t slave : {p->GetSlaveStartExtrude(), p->GetSlaveEndExtrude()}) {
        FEATURE_RECORD* extrude = Ship::OlderFeatureRecordOf(slave);
        if (!extrude) continue;
        // The slave is first released from the support, then its curves are deleted while its
        // record can still lead to them, and only then is it logged for deletion.
        FREC_release_slave_feature(record, extrude);
        SHIP_STEEL_delete_parent_curves_of_extrude(extrude);
        UPDATE_log_object_to_delete(slave);
    }
    // With the tags cleared, switching caps on again finds no slaves, so new sections and new
    // extrusions are made for both ends.
    p->SetSlaveStartExtrude(NULL_TAG);
    p->SetSlaveEndExtrude(NULL_TAG);
}

}  // namespace ShipJA
}  // namespace Vemo
