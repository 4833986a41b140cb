// The frame builder template of the earlier build: the rows of a frame
// system, sorted by end frame on each side of the base frame, written as one
// rule instance from which the rule class lays out the frames' datum planes.
// The transverse frames use it as it is.
#include <cmath>
#include <string>
#include <vector>

#include "ship/no/ind/ShipJA_TransFrameListItemBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_TransFrameBuilder_SchemaRegistrant.h"
#include "ship/no/ind/rules/shipzr_child_rules.h"
#include "ship/no/ind/rules/shipzr_utils.h"
#include "ship_legacy_rules.h"
#include "vemo/env.h"
#include "vemo/error_convert.h"
#include "vemo/jam_list.h"
#include "vemo/modeling.h"
#include "vemo/om_host.h"
#include "vemo/rule.h"
#include "vemo/rule_value.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {

namespace {

// The name under which errors from this builder are stamped; the Y and Z frames share it because
// they run the same commit_feature.
const char kTransFrameSource[] = "src/ship/no/ind/Ship_TransFrameBuilder";
// A negative side made of one row this small is no side at all.
const double kTransFrameEmptySpacing = 0.001;

// Returns pointers to the list's own items, ordered by end frame. The comparison wants a gap
// larger than the distance tolerance: with a tolerance of 0.01, end frame 10 comes before 11
// because 10 < 10.99, while two rows that both end at 10 rank as equal, since 10 < 9.99 fails in
// both directions.
std::vector<ShipJA::TransFrameListItemBuilder*> transFrameRowsSorted(UICOMPJA_list* list) {
    const double tolerance = TOLER_ask_distance_tol();
    return Legacy::SortItemsByKey<ShipJA::TransFrameListItemBuilder>(
        list, ShipJA::TransFrameListItemBuilderClassId, "frame rows",
        [](ShipJA::TransFrameListItemBuilder* row) { return static_cast<double>(row->GetEndFrame()); },
        [tolerance](double a, double b) { return a < b - tolerance; });
}

// {{0,0.0},{end,spacing},...}: every row list starts with the base frame.
std::string transFrameRowsLiteral(const std::vector<ShipJA::TransFrameListItemBuilder*>& rows) {
    // The base entry is there even when rows is empty, so the result has one entry more than the
    // builder has rows: end frames 10 and 25 give three entries. ConvertFrecToBuilderData counts
    // on this and starts reading at the second.
    std::vector<std::string> entries{"{0,0.0}"};
    for (auto* row : rows)
        entries.push_back("{" + Legacy::IntegerLiteral(row->GetEndFrame()) + "," +
                          Legacy::LengthLiteral(row->GetSpacing()) + "}");
    return Legacy::ListLiteral(entries);
}

// Row k (1-based) of a stored row list: its end frame and spacing.
int transFrameReadRow(const std::string& rule, int k, int* endFrame, double* spacing) {
    // Evaluates the whole stored list again for each row that is asked for and picks row k from
    // it.
    TEXT_p_t text = TEXT_create(rule.c_str());
    ZRK_value_s* value = nullptr;
    int code = SHIPZR_evaluate_rule_to_value(text, &value);
    TEXT_free(text);
    if (!code) {
        // The kind is compared after strip_owner, and a value that is missing or no list gives a
        // null row. The null then passes down through end and step to the else branch, so a wrong
        // shape ends as an error code.
        ZRK_value_s* row = value && strip_owner(value->kind) == ZRK_KIND_LIST ? KBL_list_nth(value->payload.list, k)
                                                                            : nullptr;
        ZRK_value_s* end = row && strip_owner(row->kind) == ZRK_KIND_LIST ? KBL_list_nth(row->payload.list, 1) : nullptr;
        ZRK_value_s* step = row && strip_owner(row->kind) == ZRK_KIND_LIST ? KBL_list_nth(row->payload.list, 2) : nullptr;
        const int stepKind = step ? strip_owner(step->kind) : ZRK_KIND_NONE;
        // The end frame must be an integer, while the spacing may be either kind, so a stored 700
        // is read as well as 700.0. The outputs are written only when both elements fit.
        if (end && strip_owner(end->kind) == ZRK_KIND_INTEGER &&
            (stepKind == ZRK_KIND_NUMBER || stepKind == ZRK_KIND_INTEGER)) {
            *endFrame = end->payload.integer;
            *spacing = stepKind == ZRK_KIND_NUMBER ? step->payload.number : step->payload.integer;
        } else {
            // The evaluation itself went well, so code is still 0 here; it must become nonzero for
            // the caller to skip the row.
            code = -1;
        }
    }
    // Comes after the numbers are copied out, because row, end and step point into value.
    KBL_free_value(value);
    KBL_clear_error();
    return code;
}

}  // namespace

// Both lists must exist before the record is read: ConvertFrecToBuilderData picks up the two list
// pointers and appends to them.
void TransFrameBuilder::InitCreate(CM_part* part, FEATURE_RECORD* record) {
    init_feat_builder(part, record);
    OM::SetReferencedObject(this, m_transFramePosListAttId, UICOMPJA_listFactory::object(ask_owning_part()));
    OM::SetReferencedObject(this, m_transFrameNegListAttId, UICOMPJA_listFactory::object(ask_owning_part()));
    if (record) ConvertFrecToBuilderData(record);
}

void TransFrameBuilder::implement_destroy() {
    // Both pointers are saved and both references cleared before either list is deleted, so the
    // builder does not refer to a deleted list in between.
    UICOMPJA_list* positive = m_transFramePosList;
    UICOMPJA_list* negative = m_transFrameNegList;
    OM::SetReferencedObject(this, m_transFramePosListAttId, static_cast<OM::Object*>(nullptr));
    OM::SetReferencedObject(this, m_transFrameNegListAttId, static_cast<OM::Object*>(nullptr));
    Legacy::DeleteListWithItems(positive);
    Legacy::DeleteListWithItems(negative);
}

char* TransFrameBuilder::ask_journal_class_name() const { return SM_string_copy("Features.TransFrameBuilder"); }

int TransFrameBuilder::validate_nothrow() { return 0; }

// These answers are what tells one frame system from another. GetRules and commit_feature ask for
// them through virtual calls, so the Y and Z builders replace the names and keys and inherit the
// sorting, writing and reading.
std::string TransFrameBuilder::GetInstanceName() { return "TransverseFrames"; }
std::string TransFrameBuilder::GetInstanceClass() { return "orvo_ship_transverseframes_01"; }
std::string TransFrameBuilder::GetInstanceList() { return "transverseFramePlanesAll"; }
std::string TransFrameBuilder::GetFeatureName() { return "Transverse Frames"; }
const char* TransFrameBuilder::LayerKey() { return "PMAN_Ship_Transverse_Layer"; }
const char* TransFrameBuilder::LayerCategoryKey() { return "PMAN_Ship_Transverse_Layer_Category"; }

// The key comes from the virtual LayerCategoryKey. A null answer becomes an empty name, and the
// host's text is copied into the string before it is freed.
std::string TransFrameBuilder::GetLayerCategory() {
    char* text = PMAN_ask_string(LayerCategoryKey());
    std::string out = text ? text : "";
    SM_free(text);
    return out;
}

int TransFrameBuilder::GetLayer() { return PMAN_ask_int(LayerKey()); }

// The result is a prefix for parameter names: "root:X:" followed by "orvoVersion:" gives
// "root:X:orvoVersion:".
std::string TransFrameBuilder::EditedRuleName() const { return Legacy::RecordRuleName(get_frec()); }

void TransFrameBuilder::GetRules(int* n, char*** names, char*** values) {
    std::vector<ShipJA::TransFrameListItemBuilder*> positive = transFrameRowsSorted(m_transFramePosList);
    std::vector<ShipJA::TransFrameListItemBuilder*> negative = transFrameRowsSorted(m_transFrameNegList);
    // A single negative row with a spacing of 0.0005 is dropped here; two such rows stay, and so
    // does a single row of -700, because the size is compared without its sign.
    if (negative.size() == 1 && std::fabs(negative.front()->GetSpacing()) <= kTransFrameEmptySpacing) negative.clear();
    int version = 3;
    if (get_frec()) version = Legacy::StoredVersion(EditedRuleName() + "orvoVersion:", 3);
    Legacy::RuleParameters parameters;
    parameters.Add("orvoVersion", Legacy::IntegerLiteral(version));
    parameters.Add("categoryLayer", Legacy::IntegerLiteral(GetLayer()));
    parameters.Add("categoryName", Legacy::TextLiteral(GetLayerCategory().c_str()));
    parameters.Add("framePosData", transFrameRowsLiteral(positive));
    // Without negative rows the parameter is left out altogether, whereas framePosData is written
    // even if it holds just the base frame.
    if (!negative.empty()) parameters.Add("frameNegData", transFrameRowsLiteral(negative));
    parameters.Add("changeMaterialSideAtFrame", Legacy::IntegerLiteral(m_negateFrame));
    parameters.Add("nameOfFrames", Legacy::ItemTextLiteral(GetAttribName()));
    parameters.Add("numberOfFrames", Legacy::ItemTextLiteral(GetAttribRef()));
    // Hands the arrays over to the caller, who has to free both.
    parameters.Release(n, names, values);
}

int TransFrameBuilder::commit_feature(FEATURE_RECORD**) {
    Legacy::RequireWorkPart(kTransFrameSource, __LINE__);
    Legacy::CommitMark mark("Ship_TransFrameBuilder::commit_feature");
    // Declared outside the try and null at first, so the catch block can release them wherever the
    // failure happened.
    int n = 0;
    char** names = nullptr;
    char** values = nullptr;
    try {
        const std::string instance = GetInstanceName();
        GetRules(&n, &names, &values);
        Legacy::RuleParameters parameters;
        // Moves the pairs from the host arrays of GetRules into the form that
        // CreateInstanceOrRaise takes; a derived builder can thus change the parameters by
        // overriding GetRules.
        for (int i = 0; i < n; ++i) parameters.Add(names[i], values[i]);
        SHIPZR_free_str_list(&names);
        SHIPZR_free_str_list(&values);
        const std::string ruleClass = GetInstanceClass();
        Legacy::CreateInstanceOrRaise(kTransFrameSource, instance.c_str(), ruleClass.c_str(), parameters);
        Legacy::FinishDatumInstance(instance.c_str(), GetInstanceList().c_str(), GetFeatureName().c_str());
    } catch (...) {
        // The exception is captured before the clean-up calls, so what they do cannot replace the
        // error that is reported.
        Error::Exception e = Legacy::StampedCurrent(kTransFrameSource, __LINE__);
        SHIPZR_free_str_list(&names);
        SHIPZR_free_str_list(&values);
        mark.Fail();
        throw e;
    }
    return 0;
}

void TransFrameBuilder::ConvertFrecToBuilderData(FEATURE_RECORD*) {
    const std::string prefix = EditedRuleName();
    struct Side {
        const char* count;
        const char* rows;
        UICOMPJA_list* list;
    };
    // Both sides have the same layout and differ in two rule names and the target list, so one
    // loop reads them.
    const Side sides[] = {{"numPosFrames:", "framePosData:", m_transFramePosList},
                          {"numNegFrames:", "frameNegData:", m_transFrameNegList}};
    for (const Side& side : sides) {
        int count = 0;
        // The stored count includes the base frame: numPosFrames 3 gives rows 2 and 3, and a count
        // of 0 or 1 gives none.
        Legacy::ReadInteger(prefix + side.count, &count);
        const std::string rule = prefix + side.rows;
        // The first stored row is the base frame {0,0.0}, no row of the builder.
        for (int k = 2; k <= count; ++k) {
            int endFrame = 0;
            double spacing = 0.0;
            int code = transFrameReadRow(rule, k, &endFrame, &spacing);
            if (code) {
                // One unreadable row is noted and skipped; the rows after it are still loaded.
                Legacy::NoteUnreadableEntry(kTransFrameSource, __LINE__, rule, k, code);
                continue;
            }
            auto* row = ShipJA::TransFrameListItemBuilderFactory::Create(ask_owning_part(), endFrame, spacing, false);
            side.list->Append(row->ask_tag());
        }
    }
    std::string text;
    // The attribute is set only if a text was read; otherwise it keeps the value it had.
    if (Legacy::ReadText(prefix + "nameOfFrames:", &text)) {
        TEXT_p_t t = TEXT_create(text.c_str());
        SetAttribName(t);
        TEXT_free(t);
    }
    // Emptied so that the first text cannot be carried into the second attribute.
    text.clear();
    if (Legacy::ReadText(prefix + "numberOfFrames:", &text)) {
        TEXT_p_t t = TEXT_create(text.c_str());
        SetAttribRef(t);
        TEXT_free(t);
    }
    // Unlike the texts, this field is set in either case, starting from 0.
    int negate = 0;
    Legacy::ReadInteger(prefix + "changeMaterialSideAtFrame:", &negate);
    SetNegateFrame(negate);
}

}  // namespace Ship
}  // namespace Vemo
