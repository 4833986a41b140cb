// The decks builder of the earlier build: sorts its decks by height (within
// the distance tolerance), names them automatically when asked, and writes
// them as the rule instance "Decks", from which the rule class makes one
// datum plane per deck.
#include <string>
#include <vector>

#include "ship/no/ind/ShipJA_DeckListItemBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_DecksBuilder_SchemaRegistrant.h"
#include "ship/no/ind/rules/shipzr_concept_data.h"
#include "ship_legacy_rules.h"
#include "vemo/cformat.h"
#include "vemo/error_convert.h"
#include "vemo/jam_list.h"
#include "vemo/modeling.h"
#include "vemo/om_host.h"
#include "vemo/rule.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {

namespace {
const char kDecksSource[] = "src/ship/no/ind/Ship_DecksBuilder";
const char kDecksList[] = "root:decks:newDeckList:";
}  // namespace

// Attaching the list has to precede reading the record, as the conversion appends each deck it
// reads to m_deckList.
void DecksBuilder::InitCreate(CM_part* part, FEATURE_RECORD* record) {
    init_feat_builder(part, record);
    OM::SetReferencedObject(this, m_deckListAttId, UICOMPJA_listFactory::object(ask_owning_part()));
    if (record) ConvertFrecToBuilderData(record);
}

// Detaches the list before deleting it with its items; the local copy is needed because m_deckList
// no longer leads to the list after the reference is cleared.
void DecksBuilder::implement_destroy() {
    UICOMPJA_list* list = m_deckList;
    OM::SetReferencedObject(this, m_deckListAttId, static_cast<OM::Object*>(nullptr));
    Legacy::DeleteListWithItems(list);
}

char* DecksBuilder::ask_journal_class_name() const { return SM_string_copy("Features.DecksBuilder"); }

int DecksBuilder::validate_nothrow() { return 0; }

int DecksBuilder::commit_feature(FEATURE_RECORD**) {
    // Runs before the mark is opened and outside the try block, so a failure here goes to the
    // caller without passing through the catch below.
    Legacy::RequireWorkPart(kDecksSource, __LINE__);
    Legacy::CommitMark mark("Ship_DecksBuilder::commit_feature");
    // The direction check lies inside the try block as well, so a refused deck fails the mark just
    // as a failed creation does.
    try {
        // The stored version is looked up only on edit, with 2 as the fallback, and a new feature
        // is written as version 2.
        const int version = get_frec() ? Legacy::StoredVersion("root:decks:orvoVersion:", 2) : 2;
        // A direction outside the enumeration has no plane to make: refused
        // before anything is written.
        for (auto* item : Legacy::ItemsOf<ShipJA::DeckListItemBuilder>(m_deckList, ShipJA::DeckListItemBuilderClassId,
                                                                         "decks"))
            if (item->GetNormalDir() < JA_DECK_LIST_ITEM_BUILDER_DATUM_DIR_PLUS ||
                item->GetNormalDir() > JA_DECK_LIST_ITEM_BUILDER_DATUM_DIR_NUETRAL)
                ERROR_raisef(kDecksSource, __LINE__, ERROR_INVALID_ARGUMENT,
                             "The deck \"%s\" has the normal direction %d; it must be Plus (0), Minus (1) or "
                             "Nuetral (2).",
                             item->GetDeckName().utf8_str(), item->GetNormalDir());
        const double tolerance = TOLER_ask_distance_tol();
        std::vector<ShipJA::DeckListItemBuilder*> items = Legacy::SortItemsByKey<ShipJA::DeckListItemBuilder>(
            m_deckList, ShipJA::DeckListItemBuilderClassId, "decks",
            [](ShipJA::DeckListItemBuilder* item) { return item->GetDeckCoord(); },
            [tolerance](double a, double b) { return a < b - tolerance; });
        std::vector<std::string> entries;
        // Numbering starts at 1 and follows the sorted list, not the order in which the decks were
        // entered. With the automatic name "DK", decks entered at 6000 and 3000 are written as
        // DK_2 and DK_1.
        for (std::size_t k = 1; k <= items.size(); ++k) {
            ShipJA::DeckListItemBuilder* item = items[k - 1];
            std::string name =
                m_autoNameToggle
                    ? Legacy::ItemTextLiteral(UString(FormatC("%s_%zu", GetAutoDeckName().utf8_str(), k).c_str()))
                    : Legacy::ItemTextLiteral(item->GetDeckName());
            // The direction is written as text and one higher than the enumeration value: Plus (0)
            // becomes 1, Minus (1) becomes 2 and Nuetral (2) becomes 3. The check above keeps it
            // within 1 to 3. The third field is the same for every deck.
            entries.push_back("{" + Legacy::LengthLiteral(item->GetDeckCoord()) + "," + name + ",1," +
                              Legacy::TextLiteral(FormatC("%d", item->GetNormalDir() + 1).c_str()) + "}");
        }
        Legacy::RuleParameters parameters;
        Legacy::AddCommonParameters(parameters, version, "PMAN_Ship_Decks_Layer", "PMAN_Ship_Decks_Layer_Category");
        // The entries go in as one list parameter, which must be complete before the instance is
        // created from the parameters.
        parameters.Add("newDeckList", Legacy::ListLiteral(entries));
        Legacy::CreateInstanceOrRaise(kDecksSource, "Decks", "orvo_ship_decks_01", parameters);
        Legacy::FinishDatumInstance("Decks", "deckPlanes", "Decks");
    } catch (...) {
        // Captured first, while the exception is still the current one; the mark is failed next,
        // and the throw comes last so that the cleanup is not skipped.
        Error::Exception e = Legacy::StampedCurrent(kDecksSource, __LINE__);
        mark.Fail();
        throw e;
    }
    return 0;
}

// Refills the list from the stored instance, one item per readable entry and in stored order.
// Sorting happens only at commit.
void DecksBuilder::ConvertFrecToBuilderData(FEATURE_RECORD*) {
    int count = 0;
    Legacy::ReadInteger("root:decks:numDecks:", &count);
    TEXT_p_t rule = TEXT_create(kDecksList);
    for (int k = 1; k <= count; ++k) {
        char* name = nullptr;
        double height = 0.0;
        int direction = 0;
        int code = SHIPZR_ask_nth_deck_list(rule, k, &height, &name, &direction);
        // Clears the engine's error state after each read, so that a failed entry does not leave
        // its error behind for the next call. The local code still decides the branch.
        KBL_clear_error();
        if (code) {
            Legacy::NoteUnreadableEntry(kDecksSource, __LINE__, kDecksList, k, code);
        } else {
            TEXT_p_t n = TEXT_create(name);
            // The text made from the name must live until the factory returns, so it is freed only
            // afterwards.
            auto* item = ShipJA::DeckListItemBuilderFactory::Create(ask_owning_part(), n, height, direction, false);
            TEXT_free(n);
            m_deckList->Append(item->ask_tag());
        }
        // Outside the branch on purpose: the name is released whether or not the entry could be
        // read.
        SM_free(name);
    }
    TEXT_free(rule);
}

}  // namespace Ship
}  // namespace Vemo
