// The decks: horizontal planes at the rows' heights strictly within the
// ship's Z limits (widened by 1e-10), all with a +Z normal; a row's normal
// direction only names the side in GSDDIR. Planes are re-used by index and
// stamped DECK1, DECK2 ... after each update.
#include <utility>

#include "ship/no/ind/Ship_Decks_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_common.h"
#include "ship/no/ind/core/ship_utils_parts.h"
#include "vemo/cformat.h"
#include "vemo/commit_services.h"
#include "vemo/datum.h"
#include "vemo/display_state.h"
#include "vemo/env.h"
#include "vemo/feature_slaves.h"
#include "vemo/object.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {

namespace {

const char kDecksSource[] = "src/ship/no/ind/Ship_Decks";
// Because the limits are widened by this much, the strict comparison in PlacedRows still accepts a
// deck exactly on a limit: with a maximum of 20, a height of 20 passes and 20.1 does not.
const double kDecksTolerance = 1e-10;
// Construction geometry that stays in the part unseen.
const int kDecksHiddenLayer = 257;

// A missing row or expression counts as height 0, so a row without an expression is still placed
// when 0 lies within the limits.
double deckHeightOf(const DeckItemData* row) {
    return row && row->GetDeckCoord() ? SHIP_UTILS_EvaluateExpressionRHS(row->GetDeckCoord()) : 0.0;
}

}  // namespace

char* Decks::ask_journal_class_name() const { return SM_string_copy("Features.ShipDesign.Decks"); }

char* Decks::ask_name_prefix() const {
    std::string prefix;
    return ReadCustomerDefault("PMAN_Ship_Feature_Identifier_Deck_Frame", &prefix) ? SM_string_copy(prefix.c_str())
                                                                                    : nullptr;
}

// --- Rows -----------------------------------------------------------------------------------

void DeckItemData::ImplementAskExps(const UString* prefix, const UString* suffix, std::vector<EXP_expression*>& exps,
                                    std::vector<UString>& descriptions) const {
    // Exactly one expression and one description are added per row, which the size check in
    // Decks::ImplementAskExps relies on. Prefix "A_" and deck name "Main" without a suffix give
    // "A_Main_zCoord".
    exps.push_back(m_deckCoord);
    descriptions.push_back((prefix ? prefix->str() : "") + GetDeckName().str() + "_zCoord" +
                           (suffix ? suffix->str() : ""));
}

// Filters the rows but keeps their order. CreateGeometries and ImplementPostUpdate both pair this
// list with the planes by index, so they must use the same selection: if the first of three rows
// is out of range, plane 0 belongs to the second row.
std::vector<DeckItemData*> Decks::PlacedRows() const {
    double min = 0.0, max = 0.0;
    // When the limits can't be read, both collapse to 0 and only rows at height 0, within the
    // tolerance, remain.
    if (GetShipLimitation(1, min, max)) min = max = 0.0;
    std::vector<DeckItemData*> out;
    for (int i = 0; i < GetNumDeckItemDatas(); ++i) {
        DeckItemData* row = GetNthDeckItemData(i);
        if (!row) continue;
        double z = deckHeightOf(row);
        if (min - kDecksTolerance < z && z < max + kDecksTolerance) out.push_back(row);
    }
    return out;
}

// --- Update ---------------------------------------------------------------------------------

int Decks::CreateGeometries(FEATURE_RECORD* record) {
    try {
        std::vector<double> heights;
        for (DeckItemData* row : PlacedRows()) heights.push_back(deckHeightOf(row));
        int wanted = static_cast<int>(heights.size());
        // The old tags are copied before the count changes below; both the clean-up and the re-use
        // by index work from this copy.
        std::vector<tag_t> old;
        for (int i = 0; i < GetNumDeckPlaneFeatures(); ++i) old.push_back(GetNthDeckPlaneFeature(i));
        // Planes beyond the wanted count are surplus: with five old planes and three heights,
        // indexes 3 and 4 go.
        for (int i = wanted; i < static_cast<int>(old.size()); ++i) {
            OM::Object* o = old[i] ? TAG_ask_pointer_of_tag(old[i]) : nullptr;
            // The cast below is valid only for a feature record, so empty tags, vanished objects
            // and other classes are passed over.
            if (!o || !OM::IsSubClass(o->GetClassId(), FEATURE_RECORDClassId)) continue;
            auto* plane = static_cast<FEATURE_RECORD*>(o);
            // Only a plane that has this record as its master is released, and this comes before
            // it is queued for deletion.
            if (record && FREC_ask_master_feature(plane) == record) FREC_release_slave_feature(record, plane);
            CM_update_add_frec_to_delete(plane);
        }
        SetNumDeckPlaneFeatures(wanted);
        for (int j = 0; j < wanted; ++j) {
            unsigned int tag = j < static_cast<int>(old.size()) ? old[j] : 0;
            // A feature that no longer yields a plane is not re-used; its index is treated like
            // one that had no old plane.
            if (tag && !DATUM_ask_plane_of_feature(tag)) tag = 0;
            if (int code = CreateDatumPlaneFeature(record, SHIP_FRAME_DIR_PLUS_Z, heights[j], &tag)) return code;
            SetNthDeckPlaneFeature(j, tag);
        }
        unsigned int point = m_dummyPoint;
        CreateDummyPoint(record, &point);
        SetDummyPoint(point);
    } catch (Error::Exception& e) {
        e.SetLocation(kDecksSource, __LINE__);
        ERROR_report(e);
        return e.askCode();
    }
    return 0;
}

void Decks::ImplementPostUpdate(FEATURE_RECORD* record) {
    if (!record || FREC_is_suppressed(record)) return;
    char* text = PMAN_ask_string("PMAN_Ship_Decks_Layer_Category");
    // The text is copied into the string before it is freed, and a null text becomes an empty
    // category.
    UString category(text ? text : "");
    SM_free(text);
    int layer = PMAN_ask_int("PMAN_Ship_Decks_Layer");
    int colour = PMAN_ask_int("PMAN_Ship_Decks_Color");
    UString featureName = GetName();
    std::vector<DeckItemData*> rows = PlacedRows();
    std::vector<tag_t> planes;
    for (int k = 1; k <= GetNumDeckPlaneFeatures(); ++k) {
        tag_t feature = GetNthDeckPlaneFeature(k - 1);
        tag_t plane = feature ? DATUM_ask_plane_of_feature(feature) : NULL_TAG;
        // Skipped planes leave a gap instead of renumbering the rest: without a second plane, the
        // third is still DECK3.
        if (!plane || k - 1 >= static_cast<int>(rows.size())) continue;
        DeckItemData* row = rows[k - 1];
        planes.push_back(plane);
        // The feature carries the name of the whole deck feature, while its plane carries the name
        // of the single deck.
        OBJ_set_name(feature, featureName.utf8_str());
        OBJ_set_name(plane, row->GetDeckName().utf8_str());
        int normal = row->GetNormalDir();
        // A second deck at 12.34 with normal direction 1 gets DECK2, "12.3", "2" and "-Z".
        // GSDDIMENSION is rounded to one decimal, so it is not the exact height.
        const std::pair<const char*, UString> values[] = {
            {"GSDNUMBER", FormatC("DECK%d", k)},
            {"GSDNAME", row->GetDeckName()},
            {"GSDDIMENSION", FormatC("%.1f", deckHeightOf(row))},
            {"GSDOBJNUMBER", FormatC("%d", k)},
            {"GSDDIR", UString(normal == 0 ? "+Z" : normal == 1 ? "-Z" : "Z")},
        };
        for (const auto& [title, value] : values) {
            SHIP_UTILS_SetAttributeValue(plane, title, value);
            SHIP_UTILS_SetAttributeValue(feature, title, value);
        }
        SetLayer(plane, category, layer);
        DISPLAY_set_color(plane, colour);
    }
    if (m_dummyPoint && TAG_ask_pointer_of_tag(m_dummyPoint)) SetLayer(m_dummyPoint, category, kDecksHiddenLayer);
    SetReferenceSet(planes);
}

// --- Queries --------------------------------------------------------------------------------

int Decks::GetAllFrames(std::vector<tag_t>& frames) {
    // Appends without clearing the list and keeps empty tags, so that each position matches the
    // plane index.
    for (int i = 0; i < GetNumDeckPlaneFeatures(); ++i) frames.push_back(GetNthDeckPlaneFeature(i));
    return 0;
}

void Decks::ImplementGetParents(const FEATURE_RECORD*, int, OM::Set* parents) const {
    // The array is freed here but the records in it are not; if the look-up finds none, the loop
    // is skipped.
    FEATURE_RECORD** records = nullptr;
    int count = 0;
    if (GetFeatureRecord("MainDimensions", &records, &count) == 0)
        for (int i = 0; i < count; ++i) parents->Insert(records[i]->ask_tag());
    SM_free(records);
}

void Decks::ImplementAskRMChildren(const FEATURE_RECORD*, OM::Set* children) const {
    // The plane features go with their planes.
    for (int i = 0; i < GetNumDeckPlaneFeatures(); ++i)
        if (tag_t t = GetNthDeckPlaneFeature(i)) children->Insert(t);
    if (m_dummyPoint) children->Insert(m_dummyPoint);
}

void Decks::ImplementAskExps(const UString* prefix, const UString* suffix, std::vector<EXP_expression*>& exps,
                             std::vector<UString>& descriptions) const {
    for (int i = 0; i < GetNumDeckItemDatas(); ++i) {
        DeckItemData* row = GetNthDeckItemData(i);
        if (!row) continue;
        // Each row fills its own lists first, so a mismatch raises before any of that row's
        // entries reach the caller's lists, where expression and description are paired by
        // position.
        std::vector<EXP_expression*> rowExps;
        std::vector<UString> rowDescriptions;
        row->AskExps(prefix, suffix, rowExps, rowDescriptions);
        if (rowExps.size() != rowDescriptions.size())
            ERROR_raise(kDecksSource, __LINE__, 670156,
                        "Number of expression pointers and usage descriptions do not match");
        exps.insert(exps.end(), rowExps.begin(), rowExps.end());
        descriptions.insert(descriptions.end(), rowDescriptions.begin(), rowDescriptions.end());
    }
}

}  // namespace Ship
}  // namespace Vemo
