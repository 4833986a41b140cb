// The decks builder: a list of rows (name, height, normal direction);
// validated against the ship's Z limits, sorted by height and written into
// the decks feature on commit. A failed commit is undone.
#include <strings.h>

#include <algorithm>
#include <map>
#include <set>

#include "ship/no/ind/ShipJA_DeckListItemBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_DecksBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_Decks_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_utils_parts.h"
#include "vemo/commit_services.h"
#include "vemo/exp.h"
#include "vemo/modeling.h"
#include "vemo/om_host.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/sm.h"
#include "vemo/update.h"
#include "ship/no/ind/definition/ship_concept_commit.h"
#include "ship/no/ind/definition/ship_concept_rows.h"

namespace Vemo {
namespace ShipJA {

namespace {

// Loads deck rows from a feature, checks their heights against the ship's limits and writes them
// back sorted by height. InitCreate makes the list that FromParms fills and that Validate and
// ToParms read. Unlike a full rebuild, ToParms re-uses the feature's items by index and moves the
// height expressions between them. It tells the feature's own expressions from those of new rows
// by pointer, and copies the latter. FromParms and ToParms let exceptions through to their
// callers, while validate_nothrow turns them into codes.
const char kDecksBuilderSource[] = "src/ship/no/ind/ShipJA_DecksBuilder";
const char kDecksBuilderMarkName[] = "ShipJA::DecksBuilder::commit_feature";
// Slack for the limit check in Validate; the sort uses the modeler's distance tolerance instead.
const double kDecksBuilderTolerance = 1e-10;
const int kDecksBuilderBadParms = 670156;

std::vector<DeckListItemBuilder*> deckRowsOf(UICOMPJA_list* list) {
    return Ship::SHIP_RowsOfList<DeckListItemBuilder>(list, DeckListItemBuilderClassId);
}

// A row without an expression counts as height 0, in the sort as well as in the limit check.
double deckRowHeightOf(const DeckListItemBuilder* row) {
    return row->GetDeckCoord() ? SHIP_UTILS_EvaluateExpressionRHS(row->GetDeckCoord()) : 0.0;
}

}  // namespace

// The list has to be in place before the conversion, which appends to it. Errors raised by
// FromParms leave through here.
void DecksBuilder::InitCreate(CM_part* cm, FEATURE_RECORD* record) {
    init_feat_builder(cm, record);
    SetDeckList(UICOMPJA_list_create(ask_owning_part()));
    if (record) ConvertFrecToBuilderData(record);
}

// The builder's list and its rows go with it.
void DecksBuilder::implement_destroy() {
    // Kept in a local because the next step clears the member.
    UICOMPJA_list* list = m_deckList;
    SetDeckList(nullptr);
    Ship::SHIP_DeleteRowList(list);
}

void DecksBuilder::ConvertFrecToBuilderData(FEATURE_RECORD* record) { FromParms(record ? record->GetParms() : nullptr); }

// The row makes its own "0.0" height and is named "DECK". Two new rows left untouched therefore
// share a name, which Validate refuses unless automatic naming is on.
DeckListItemBuilder* DecksBuilder::CreateDeckListItemBuilder() {
    return DeckListItemBuilderFactory::Create(ask_owning_part(), true);
}

char* DecksBuilder::ask_journal_class_name() const { return SM_string_copy("Features.ShipDesign.DecksBuilder"); }

// Appends one row for each item that is not null. Nothing is caught here, so wrong parameters end
// the call before any setting is changed.
int DecksBuilder::FromParms(FEATURE_PARMS* parms) {
    if (!parms) ERROR_raise(kDecksBuilderSource, __LINE__, kDecksBuilderBadParms, "Decks parms are NULL.");
    if (!OM::IsSubClass(parms->GetClassId(), Ship::DecksClassId))
        ERROR_raise(kDecksBuilderSource, __LINE__, kDecksBuilderBadParms, "Parms are not for a Decks.");
    auto* decks = static_cast<Ship::Decks*>(parms);
    SetAutoNameToggle(decks->GetAutoNameToggle());
    SetAutoDeckName(decks->GetAutoDeckName());
    for (int i = 0; i < decks->GetNumDeckItemDatas(); ++i) {
        Ship::DeckItemData* item = decks->GetNthDeckItemData(i);
        if (!item) continue;
        // Not new, so the row makes no height; it would be replaced at once by the item's.
        DeckListItemBuilder* row = DeckListItemBuilderFactory::Create(ask_owning_part(), false);
        row->SetDeckName(item->GetDeckName());
        // The feature's own expression, not a copy: ToParms later recognises a loaded row by this
        // pointer.
        row->SetDeckCoord(item->GetDeckCoord());
        row->SetNormalDir(item->GetNormalDir());
        m_deckList->Append(row->ask_tag());
    }
    return 0;
}

// The steps depend on their order: sort the rows, note the feature's own heights, delete those no
// row uses, shorten the item list, then fill the items. Example: items at 0, 3 and 6 with the row
// at 3 removed. The expression for 3 is deleted, the third item goes, and the second item takes
// over the expression for 6.
int DecksBuilder::ToParms(int, Ship::Decks* parms) {
    parms->SetAutoNameToggle(m_autoNameToggle);
    parms->SetAutoDeckName(GetAutoDeckName());

    // Heights are evaluated once, before the sort, and looked up by tag while comparing.
    std::map<tag_t, double> heights;
    for (DeckListItemBuilder* row : deckRowsOf(m_deckList)) heights[row->ask_tag()] = deckRowHeightOf(row);
    // Decks closer than this tolerance tie: if it were 0.01, heights 5.000 and 5.004 would have no
    // set order between them.
    double tolerance = MODL_ask_distance_tolerance();
    m_deckList->Sort([&](tag_t a, tag_t b) { return heights[a] < heights[b] - tolerance; });
    // Taken after the sort, so the index of a row is also the index of its item below.
    std::vector<DeckListItemBuilder*> rows = deckRowsOf(m_deckList);

    // The feature's own heights: rows loaded from it keep them in place.
    std::set<const EXP_expression*> own;
    // Collected before any item is altered, as the filling loop overwrites the items' heights and
    // still needs to know which ones came from the feature.
    for (int i = 0; i < parms->GetNumDeckItemDatas(); ++i)
        if (Ship::DeckItemData* item = parms->GetNthDeckItemData(i)) own.insert(item->GetDeckCoord());
    // The heights of rows removed in the builder go with them.
    for (int i = 0; i < parms->GetNumDeckItemDatas(); ++i) {
        Ship::DeckItemData* item = parms->GetNthDeckItemData(i);
        EXP_expression* e = item ? item->GetDeckCoord() : nullptr;
        if (!e || std::any_of(rows.begin(), rows.end(), [e](DeckListItemBuilder* r) { return r->GetDeckCoord() == e; }))
            continue;
        // The item lets go of the expression before it is deleted, so that it does not refer to
        // one that is gone.
        item->SetDeckCoord(nullptr);
        EXP_delete_exp(e);
    }
    // Rows beyond the new number go (the shorter list deletes them); the
    // others are re-used in place.
    int existing = parms->GetNumDeckItemDatas();
    if (existing > static_cast<int>(rows.size())) {
        // Gathered while the list still has its old length; after shortening, these items cannot
        // be reached by index.
        std::vector<OM::Object*> surplus;
        for (int i = static_cast<int>(rows.size()); i < existing; ++i)
            if (OM::Object* item = parms->GetNthDeckItemData(i)) surplus.push_back(item);
        parms->SetNumDeckItemDatas(static_cast<int>(rows.size()));
        for (OM::Object* item : surplus)
            if (TAG_ask_pointer_of_tag(OM_ask_object_tag(item)) == item) OM_delete_object(item);
        existing = static_cast<int>(rows.size());
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        int at = static_cast<int>(i);
        // With 3 items and 5 rows, items 0 to 2 are re-used and 3 and 4 are created.
        Ship::DeckItemData* item = at < existing ? parms->GetNthDeckItemData(at) : nullptr;
        if (!item) {
            item = Ship::DeckItemDataFactory::Create();
            parms->SetNthDeckItemData(at, item);
        }
        item->SetDeckName(rows[i]->GetDeckName());
        // A new row's height is the builder's: the feature gets one of its own.
        EXP_expression* height = rows[i]->GetDeckCoord();
        // A loaded height is handed over as it is, perhaps to another item than before. Copying it
        // too would leave the original without an item that holds it.
        item->SetDeckCoord(own.count(height) ? height : Ship::SHIP_CopyRowExpression(height, ask_owning_part()));
        item->SetNormalDir(rows[i]->GetNormalDir());
    }

    FEATURE_RECORD** records = nullptr;
    int count = 0;
    // When the lookup fails the reference is left alone; it is Validate that insists on the main
    // dimensions.
    if (Ship::ConceptParms::GetFeatureRecord("MainDimensions", &records, &count) == 0)
        for (int i = 0; i < count; ++i) parms->SetRefereceFeature(records[i]->ask_tag());
    SM_free(records);
    return 0;
}

// Answers with the code of the first rule broken: main dimensions present, no other decks feature,
// heights within the limits, distinct names. A list without rows passes.
int DecksBuilder::Validate() {
    if (!Ship::ConceptParms::IsFeatureExist("MainDimensions")) return 3685444;
    FEATURE_RECORD** records = nullptr;
    int count = 0;
    if (Ship::ConceptParms::GetFeatureRecord("Decks", &records, &count) == 0) {
        // Read before the array is freed, then compared with the builder's own record, so that
        // editing the existing decks is allowed.
        FEATURE_RECORD* first = records[0];
        SM_free(records);
        if (first != get_frec()) return 3685550;
    }
    double min = 0.0, max = 0.0;
    Ship::ConceptParms::GetShipLimitation(1, min, max);
    std::vector<DeckListItemBuilder*> rows = deckRowsOf(m_deckList);
    for (DeckListItemBuilder* row : rows) {
        double z = deckRowHeightOf(row);
        // Both limits are inclusive and widened by 1e-10: with a maximum of 20, a height of
        // 20.00000000005 passes and 20.001 gives 3685551.
        if (z < min - kDecksBuilderTolerance) return 3685552;
        if (z > max + kDecksBuilderTolerance) return 3685551;
    }
    // Skipped when names are automatic; otherwise "Main" and "MAIN" count as the same name.
    if (!m_autoNameToggle)
        for (std::size_t i = 0; i < rows.size(); ++i)
            for (std::size_t j = i + 1; j < rows.size(); ++j)
                if (!strcasecmp(rows[i]->GetDeckName().utf8_str(), rows[j]->GetDeckName().utf8_str())) return 3685549;
    return 0;
}

// An exception, for instance from evaluating a height, comes back as its code and is reported on
// the way.
int DecksBuilder::validate_nothrow() {
    try {
        return Validate();
    } catch (Error::Exception& e) {
        e.SetLocation(kDecksBuilderSource, __LINE__);
        ERROR_report(e);
        return e.askCode();
    }
}

int DecksBuilder::commit_feature(FEATURE_RECORD** record) {
    // The class id and the cast in the callback belong together. An exception from ToParms is not
    // caught in the callback and goes on to the shared commit.
    return Ship::SHIP_CommitConceptBuilder(
        this, Ship::DecksClassId, kDecksBuilderMarkName, kDecksBuilderSource,
        [&](Ship::ConceptParms* parms, bool isNew) {
            // The decks take their rows whatever ToParms answers.
            ToParms(isNew ? 0 : 1, static_cast<Ship::Decks*>(parms));
            return 0;
        },
        false, record);
}

}  // namespace ShipJA
}  // namespace Vemo
