// The transverse-frame builder: two lists of rows (end frame, spacing), the
// naming texts and the frame from which frames face aft; validated, sorted
// and written into the frame system's parameters on commit.
#include <cmath>
#include <cstring>

#include "ship/no/ind/ShipJA_TransFrameBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_TransFrameListItemBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_TransverseFrame_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_utils_parts.h"
#include "vemo/commit_services.h"
#include "vemo/exp.h"
#include "vemo/exp_formula.h"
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

// Moves frame rows between a feature's parameters and an editable pair of lists, one for each
// side. InitCreate makes the lists and loads them from an existing record; validation sorts and
// checks them; commit_feature passes ToParms to the shared concept commit, which has it write the
// lists back. Rows loaded for editing share their spacing expressions with the parameters, while
// rows written on commit get copies, so the order of deleting and copying matters. Derived
// builders reuse this path by overriding AskClassID, ToParms, FromParms or validate_nothrow.
const char kTransFrameBuilderSource[] = "src/ship/no/ind/ShipJA_TransFrameBuilder";
const char kTransFrameBuilderMarkName[] = "ShipJA::TransFrameBuilder::commit_feature";
const double kTransFrameBuilderTolerance = 1e-10;
const int kTransFrameBuilderBadParms = 670156;

// Gives null for a zero tag, a tag without an object or an object of another class, so the cast is
// made just for real rows.
TransFrameListItemBuilder* transFrameRowOf(tag_t tag) {
    OM::Object* o = tag ? TAG_ask_pointer_of_tag(tag) : nullptr;
    return o && OM::IsSubClass(o->GetClassId(), TransFrameListItemBuilderClassId)
               ? static_cast<TransFrameListItemBuilder*>(o)
               : nullptr;
}

// A missing row or a missing expression counts as spacing 0.0, which the checks below then treat
// as no spacing given.
double transFrameSpacingOf(const TransFrameListItemBuilder* row) {
    return row && row->GetFrameSpacing() ? SHIP_UTILS_EvaluateExpressionRHS(row->GetFrameSpacing()) : 0.0;
}

std::vector<TransFrameListItemBuilder*> transFrameRowsOf(UICOMPJA_list* list) {
    return Ship::SHIP_RowsOfList<TransFrameListItemBuilder>(list, TransFrameListItemBuilderClassId);
}

// Hands a text to one of the builder's setters through a temporary copy, which is freed here once
// the setter returns.
void setText(TransFrameBuilder* b, void (TransFrameBuilder::*set)(const TEXT_s*), const UString& text) {
    TEXT_p_t t = text.copy();
    (b->*set)(t);
    TEXT_free(t);
}

}  // namespace

// --- The builder ---------------------------------------------------------------------------

void TransFrameBuilder::InitCreate(CM_part* cm, FEATURE_RECORD* record) {
    init_feat_builder(cm, record);
    PART_part* owner = ask_owning_part();
    // Both lists must exist before the record is loaded, because FromParms appends its rows to
    // them.
    OM::SetReferencedObject(this, m_transFramePosListAttId, UICOMPJA_list_create(owner));
    OM::SetReferencedObject(this, m_transFrameNegListAttId, UICOMPJA_list_create(owner));
    if (record) ConvertFrecToBuilderData(record);
}

// The builder's lists and their rows go with it: nothing of a dialog that
// was cancelled stays in the part.
void TransFrameBuilder::implement_destroy() {
    // The pointers are kept in locals because clearing the two references below empties the
    // members; the lists are deleted only once the builder no longer refers to them.
    UICOMPJA_list* positive = m_transFramePosList;
    UICOMPJA_list* negative = m_transFrameNegList;
    OM::SetReferencedObject(this, m_transFramePosListAttId, static_cast<OM::Object*>(nullptr));
    OM::SetReferencedObject(this, m_transFrameNegListAttId, static_cast<OM::Object*>(nullptr));
    Ship::SHIP_DeleteRowList(positive);
    Ship::SHIP_DeleteRowList(negative);
}

// A null record, or parameters of an unrelated class, both arrive in FromParms as null and raise
// 670156 there. The call is virtual, so a derived builder also loads its own fields.
void TransFrameBuilder::ImplementConvertFrecToBuilderData(FEATURE_RECORD* record) {
    FromParms(record ? dynamic_cast<Ship::TransverseFrame*>(record->GetParms()) : nullptr);
}

TransFrameListItemBuilder* TransFrameBuilder::CreateTransFrameListItem() {
    return TransFrameListItemBuilderFactory::Create(ask_owning_part(), true);
}

// Both the commit and ValidateRows ask this virtual method, so an override changes the class of
// feature made and also turns off the check for a single transverse system.
int TransFrameBuilder::AskClassID() { return Ship::TransverseFrameClassId; }

char* TransFrameBuilder::ask_journal_class_name() const { return SM_string_copy("Features.ShipDesign.TransFrameBuilder"); }

// A row fresh from CreateTransFrameListItem has spacing 0.0, so a list holding just that row
// counts as empty. Two such rows do not: the list is then checked row by row and fails with
// 3685403.
bool TransFrameBuilder::IsFrameListEmpty(UICOMPJA_list* list) {
    std::vector<TransFrameListItemBuilder*> rows = transFrameRowsOf(list);
    return rows.empty() || (rows.size() == 1 && std::fabs(transFrameSpacingOf(rows[0])) <= kTransFrameBuilderTolerance);
}

// Returns the first error code found, or 0. Main dimensions are checked first, then the
// single-system rule, then the rows.
int TransFrameBuilder::ValidateRows() {
    if (!Ship::ConceptParms::IsFeatureExist("MainDimensions")) return 3685440;
    // Only the plain transverse builder is held to one system here; the Y and Z builders apply
    // their own rules after this method returns.
    if (AskClassID() == Ship::TransverseFrameClassId) {
        FEATURE_RECORD** records = nullptr;
        int count = 0;
        if (Ship::ConceptParms::GetFeatureRecord("TransverseFrames", &records, &count) == 0) {
            FEATURE_RECORD* first = records[0];
            SM_free(records);
            // An existing transverse system is accepted only when it is the record this builder is
            // editing.
            if (first != get_frec()) return 3685481;
        }
    }
    if (IsFrameListEmpty(m_transFramePosList) && IsFrameListEmpty(m_transFrameNegList)) return 3685403;
    double tolerance = MODL_ask_distance_tolerance();
    // The list sorts tags, so each tag is turned back into its row to compare end frames. Both
    // tags must belong to rows, as the results are used without a null test.
    auto before = [tolerance](tag_t a, tag_t b) {
        return transFrameRowOf(a)->GetEndFrame() < transFrameRowOf(b)->GetEndFrame() - tolerance;
    };
    for (UICOMPJA_list* list : {m_transFramePosList, m_transFrameNegList}) {
        if (!list) continue;
        // This reorders the builder's own list. ToParms writes rows in list order, so the
        // ascending order of the stored rows comes from here.
        list->Sort(before);
        // One side may be empty as long as the other is not; the test above has already refused
        // the case where both are.
        if (IsFrameListEmpty(list)) continue;
        // Starting from 0 for each side, every end frame must exceed the one before. End frames
        // 10, 25, 40 pass; 10, 25, 25 stop at the third row with 3685483.
        int previous = 0;
        for (TransFrameListItemBuilder* row : transFrameRowsOf(list)) {
            if (int code = row->validate_nothrow()) return code;
            if (std::fabs(transFrameSpacingOf(row)) <= kTransFrameBuilderTolerance) return 3685403;
            if (row->GetEndFrame() <= previous) return 3685483;
            // A part holds only so many frame planes; the frames are counted
            // before any is made.
            if (row->GetEndFrame() > Ship::TransverseFrame::kMaxFrames) return 3685402;
            previous = row->GetEndFrame();
        }
    }
    return 0;
}

int TransFrameBuilder::validate_nothrow() {
    try {
        return ValidateRows();
    } catch (Error::Exception& e) {
        e.SetLocation(kTransFrameBuilderSource, __LINE__);
        ERROR_report(e);
        return e.askCode();
    }
}

// Row pointers and spacings are collected first, because the rows can no longer be reached by
// index once the count is set to 0. The rows are then deleted, and their expressions last.
void TransFrameBuilder::DeleteRows(Ship::TransverseFrame* parms, bool positive) {
    int n = positive ? parms->GetNumPositiveTransFrameListItems() : parms->GetNumNegativeTransFrameListItems();
    std::vector<OM::Object*> rows;
    std::vector<EXP_expression*> spacings;
    for (int i = 0; i < n; ++i)
        if (Ship::TransverseFrameListItem* r =
                positive ? parms->GetNthPositiveTransFrameListItem(i) : parms->GetNthNegativeTransFrameListItem(i)) {
            rows.push_back(r);
            spacings.push_back(r->GetFrameSpacing());
        }
    if (positive)
        parms->SetNumPositiveTransFrameListItems(0);
    else
        parms->SetNumNegativeTransFrameListItems(0);
    for (OM::Object* r : rows)
        if (TAG_ask_pointer_of_tag(OM_ask_object_tag(r)) == r) OM_delete_object(r);
    // The rows' spacings go with them, except those the builder's rows were
    // loaded with: those go with the builder.
    for (EXP_expression* e : spacings) Ship::SHIP_DeleteRowExpression(e, nullptr);
}

// Writes the builder's state into the parameters. Exceptions are reported and come back as their
// error code, which the commit receives as the result.
int TransFrameBuilder::ToParms(Ship::TransverseFrame* parms, bool isNew) {
    try {
        // Only types 0 to 2 carry naming texts, the reversed direction and a link to the main
        // dimensions; FromParms uses the same range when loading.
        if (m_frameType >= 0 && m_frameType <= 2) {
            parms->SetAttributeName(GetAttribName());
            parms->SetAttributeReference(GetAttribRef());
            parms->SetAttributeReverseIndex(m_negateFrame);
            FEATURE_RECORD** records = nullptr;
            int count = 0;
            if (Ship::ConceptParms::GetFeatureRecord("MainDimensions", &records, &count) == 0)
                parms->SetReferenceParent(records[0]->ask_tag());
            SM_free(records);
        }
        // A side left empty here ends up with no stored rows. For type 2 the negative list is
        // ignored even when it has rows.
        std::vector<TransFrameListItemBuilder*> positive, negative;
        if (!IsFrameListEmpty(m_transFramePosList)) positive = transFrameRowsOf(m_transFramePosList);
        if (!IsFrameListEmpty(m_transFrameNegList) && m_frameType != 2)
            negative = transFrameRowsOf(m_transFrameNegList);
        PART_part* owner = ask_owning_part();
        if (isNew) {
            parms->SetNumPositiveSlaveFeatures(0);
            parms->SetNumNegativeSlaveFeatures(0);
        } else {
            // The old rows go before the new ones are written from index 0, so an edit from five
            // rows to three leaves none of the old five behind.
            DeleteRows(parms, true);
            DeleteRows(parms, false);
        }
        // Each stored row gets its own copy of the spacing, made in the owning part, so it does
        // not depend on the builder's row, whose expression may go when the builder is destroyed.
        for (std::size_t i = 0; i < positive.size(); ++i)
            parms->SetNthPositiveTransFrameListItem(
                static_cast<int>(i),
                Ship::TransverseFrameListItemFactory::Create(
                    positive[i]->GetEndFrame(), Ship::SHIP_CopyRowExpression(positive[i]->GetFrameSpacing(), owner)));
        for (std::size_t i = 0; i < negative.size(); ++i)
            parms->SetNthNegativeTransFrameListItem(
                static_cast<int>(i),
                Ship::TransverseFrameListItemFactory::Create(
                    negative[i]->GetEndFrame(), Ship::SHIP_CopyRowExpression(negative[i]->GetFrameSpacing(), owner)));
    } catch (Error::Exception& e) {
        e.SetLocation(kTransFrameBuilderSource, __LINE__);
        ERROR_report(e);
        return e.askCode();
    }
    return 0;
}

int TransFrameBuilder::FromParms(Ship::TransverseFrame* parms) {
    // These two checks stand outside the try block, so wrong parameters raise to the caller, while
    // later failures are returned as codes.
    if (!parms)
        ERROR_raise(kTransFrameBuilderSource, __LINE__, kTransFrameBuilderBadParms, "Transverse Frame parms are NULL.");
    if (!OM::IsSubClass(parms->GetClassId(), Ship::TransverseFrameClassId))
        ERROR_raise(kTransFrameBuilderSource, __LINE__, kTransFrameBuilderBadParms,
                    "Parms are not for a Transverse Frame.");
    try {
        for (int side = 0; side < 2; ++side) {
            bool positive = side == 0;
            int n = positive ? parms->GetNumPositiveTransFrameListItems() : parms->GetNumNegativeTransFrameListItems();
            for (int i = 0; i < n; ++i) {
                Ship::TransverseFrameListItem* item =
                    positive ? parms->GetNthPositiveTransFrameListItem(i) : parms->GetNthNegativeTransFrameListItem(i);
                if (!item) continue;
                // The row is created without a spacing of its own, since it takes over the item's
                // expression on the next lines; a default one would be left unused.
                TransFrameListItemBuilder* row = TransFrameListItemBuilderFactory::Create(ask_owning_part(), false);
                row->SetEndFrame(item->GetEndFrame());
                row->SetFrameSpacing(item->GetFrameSpacing());
                (positive ? m_transFramePosList : m_transFrameNegList)->Append(row->ask_tag());
            }
        }
        // The type must be set before the test below, which decides from it whether naming data is
        // loaded.
        SetFrameType(parms->AskType());
        if (m_frameType >= 0 && m_frameType <= 2) {
            setText(this, &TransFrameBuilder::SetAttribName, parms->GetAttributeName());
            setText(this, &TransFrameBuilder::SetAttribRef, parms->GetAttributeReference());
            SetNegateFrame(parms->GetAttributeReverseIndex());
        }
    } catch (Error::Exception& e) {
        e.SetLocation(kTransFrameBuilderSource, __LINE__);
        ERROR_report(e);
        return e.askCode();
    }
    return 0;
}

// AskClassID and ToParms are virtual, so derived builders commit through this method unchanged.
// The cast relies on AskClassID naming a class derived from TransverseFrame.
int TransFrameBuilder::commit_feature(FEATURE_RECORD** record) {
    return Ship::SHIP_CommitConceptBuilder(
        this, AskClassID(), kTransFrameBuilderMarkName, kTransFrameBuilderSource,
        [&](Ship::ConceptParms* parms, bool isNew) { return ToParms(static_cast<Ship::TransverseFrame*>(parms), isNew); },
        false, record);
}

}  // namespace ShipJA
}  // namespace Vemo
