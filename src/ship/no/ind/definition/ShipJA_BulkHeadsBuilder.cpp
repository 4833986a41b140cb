// The bulkheads builder: a list of rows (name, reference frame, offset) of
// one kind, transverse or longitudinal; validated, sorted by position and
// written into the bulkheads feature on commit. A failed commit is undone.
#include <strings.h>

#include <algorithm>
#include <map>

#include "ship/no/ind/ShipJA_BulkHeadListItemBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_BulkHeadsBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_Bulkheads_SchemaRegistrant.h"
#include "vemo/commit_services.h"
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

// Loads the rows of one bulkhead kind from a feature, checks them and writes them back sorted by
// position. InitCreate makes the row list first and, when a record is given, FromParms fills it,
// so both share m_bulkHeadList and m_bulkheadsType. On commit, ToParms sorts that list, drops the
// items the feature held and builds new ones with copied offsets. It then sets the references to
// the frame features the bulkheads stand on. Validate changes nothing and answers with the code of
// the first rule broken, 0 when all hold.
const char kBulkHeadsBuilderSource[] = "src/ship/no/ind/ShipJA_BulkHeadsBuilder";
const char kBulkHeadsBuilderMarkName[] = "ShipJA::BulkHeadsBuilder::commit_feature";
// Positions closer than this count as equal when the rows are sorted.
const double kBulkHeadsBuilderTolerance = 1e-10;
const int kBulkHeadsBuilderBadParms = 670156;

// Gives the rows in the list's present order, so a vector taken before a sort does not show the
// order after it; ToParms asks again for that reason.
std::vector<BulkHeadListItemBuilder*> bulkHeadRowsOf(UICOMPJA_list* list) {
    return Ship::SHIP_RowsOfList<BulkHeadListItemBuilder>(list, BulkHeadListItemBuilderClassId);
}

// A row's position for sorting: 0 when its frame is not found.
double positionOf(int type, const BulkHeadListItemBuilder* row) {
    double position = 0.0;
    // A row whose frame is unknown sorts as if it stood at 0: with others at -5 and 12 it lands
    // between them.
    if (!Ship::Bulkheads::RowPosition(type, row->GetFrameName(), row->GetFrameOffset(), &position)) return 0.0;
    return position;
}

// Null when the lookup does not answer 0; both callers test for it. The first record is read out
// before the array that holds it is freed.
FEATURE_RECORD* firstFeature(const char* conceptName) {
    FEATURE_RECORD** records = nullptr;
    int count = 0;
    FEATURE_RECORD* first = nullptr;
    if (Ship::ConceptParms::GetFeatureRecord(conceptName, &records, &count) == 0) first = records[0];
    SM_free(records);
    return first;
}

}  // namespace

// The list must exist before the record is converted, because FromParms appends its rows to it.
// Without a record the builder starts with an empty list.
void BulkHeadsBuilder::InitCreate(CM_part* cm, FEATURE_RECORD* record) {
    init_feat_builder(cm, record);
    OM::SetReferencedObject(this, m_bulkHeadListAttId, UICOMPJA_list_create(ask_owning_part()));
    if (record) ConvertFrecToBuilderData(record);
}

// The builder's list and its rows go with it.
void BulkHeadsBuilder::implement_destroy() {
    // The pointer is kept before the reference is cleared, since the member no longer leads to the
    // list afterwards.
    UICOMPJA_list* list = m_bulkHeadList;
    OM::SetReferencedObject(this, m_bulkHeadListAttId, static_cast<OM::Object*>(nullptr));
    Ship::SHIP_DeleteRowList(list);
}

// A null record is passed on as null parameters, so FromParms is the one place that refuses it,
// with 670156 as the answer.
int BulkHeadsBuilder::ConvertFrecToBuilderData(FEATURE_RECORD* record) {
    return FromParms(record ? record->GetParms() : nullptr);
}

// Any type but 1 is taken as 0, so 2 gives a transverse row. The final true marks the row as new:
// it fills itself with a 0.0 offset, the automatic name and the first frame of its kind. The
// caller has to append it to the list.
BulkHeadListItemBuilder* BulkHeadsBuilder::CreateBulkheadListItem(int type) {
    return BulkHeadListItemBuilderFactory::Create(ask_owning_part(), type == 1 ? 1 : 0, true);
}

char* BulkHeadsBuilder::ask_journal_class_name() const {
    return SM_string_copy("Features.ShipDesign.BulkHeadsBuilder");
}

// Copies the feature's kind, rows and automatic-name settings into the builder. Rows are appended
// to those already in the list, which is not emptied first. Both refusals are raised inside the
// try, so they reach the caller as a return code and not as an exception.
int BulkHeadsBuilder::FromParms(FEATURE_PARMS* parms) {
    try {
        if (!parms)
            ERROR_raise(kBulkHeadsBuilderSource, __LINE__, kBulkHeadsBuilderBadParms, "Bulkheads parms are NULL.");
        if (!OM::IsSubClass(parms->GetClassId(), Ship::BulkheadsClassId))
            ERROR_raise(kBulkHeadsBuilderSource, __LINE__, kBulkHeadsBuilderBadParms, "Parms are not for Bulkheads.");
        auto* bulkheads = static_cast<Ship::Bulkheads*>(parms);
        // The kind is set before the loop because the rows are created with m_bulkheadsType.
        SetBulkheadsType(bulkheads->GetBulkheadType());
        for (int i = 0; i < bulkheads->GetNumBulkheadListItem(); ++i) {
            Ship::BulkheadsListItem* item = bulkheads->GetNthBulkheadListItem(i);
            if (!item) continue;
            // Created as not new: the row makes no offset or name of its own, as those of the item
            // are set just below.
            BulkHeadListItemBuilder* row =
                BulkHeadListItemBuilderFactory::Create(ask_owning_part(), m_bulkheadsType, false);
            // copy() hands out texts that must be released here once the setters have run.
            TEXT_p_t frame = item->GetReferenceFrame().copy(), name = item->GetBulkheadName().copy();
            row->SetFrameName(frame);
            row->SetBulkHeadName(name);
            TEXT_free(frame);
            TEXT_free(name);
            // The row is given the feature's own expression, no copy, which is why a row's
            // destruction has to look whether the feature still holds it.
            row->SetFrameOffset(item->GetFrameOffset());
            row->SetBulkheadsType(bulkheads->GetBulkheadType());
            m_bulkHeadList->Append(row->ask_tag());
        }
        SetAutoNameToggle(bulkheads->GetAutoNameToggle());
        TEXT_p_t autoName = bulkheads->GetAutoBulkheadName().copy();
        SetAutoBulkHeadName(autoName);
        TEXT_free(autoName);
    } catch (Error::Exception& e) {
        e.SetLocation(kBulkHeadsBuilderSource, __LINE__);
        ERROR_report(e);
        return e.askCode();
    }
    return 0;
}

// Writes the builder into the parameters: sort the rows, drop the old items, create new ones, then
// set the references. It does not take back what it had already written when a later step raises.
int BulkHeadsBuilder::ToParms(Ship::Bulkheads* parms, bool isNew) {
    try {
        parms->SetBulkheadType(m_bulkheadsType);
        parms->SetAutoNameToggle(m_autoNameToggle);
        parms->SetAutoBulkheadName(GetAutoBulkHeadName());
        // Set for a new feature alone; an edit leaves the existing list as it is.
        if (isNew) parms->SetNumBulkheadSlaveFeature(0);
        const int type = m_bulkheadsType;
        // The sort compares tags, so the positions are worked out once beforehand and looked up by
        // tag.
        std::map<tag_t, double> positions;
        for (BulkHeadListItemBuilder* row : bulkHeadRowsOf(m_bulkHeadList))
            positions[row->ask_tag()] = positionOf(type, row);
        // With the tolerance of 1e-10, 12.0 and 12.00000000005 differ by 5e-11 and neither goes
        // before the other.
        m_bulkHeadList->Sort(
            [&positions](tag_t a, tag_t b) { return positions[a] < positions[b] - kBulkHeadsBuilderTolerance; });
        if (!isNew) {
            // The items and their offsets are collected before the count drops to 0, after which
            // they can no longer be reached through the parameters.
            std::vector<OM::Object*> old;
            std::vector<EXP_expression*> offsets;
            for (int i = 0; i < parms->GetNumBulkheadListItem(); ++i)
                if (Ship::BulkheadsListItem* r = parms->GetNthBulkheadListItem(i)) {
                    old.push_back(r);
                    offsets.push_back(r->GetFrameOffset());
                }
            parms->SetNumBulkheadListItem(0);
            for (OM::Object* r : old)
                if (TAG_ask_pointer_of_tag(OM_ask_object_tag(r)) == r) OM_delete_object(r);
            // Offsets the builder's rows were loaded with go with the builder.
            for (EXP_expression* e : offsets) Ship::SHIP_DeleteRowExpression(e, nullptr);
        }
        // Read again after the sort: rows entered at 30, 10 and 20 now come as 10, 20, 30 and
        // become items 0, 1 and 2.
        std::vector<BulkHeadListItemBuilder*> rows = bulkHeadRowsOf(m_bulkHeadList);
        parms->SetNumBulkheadListItem(0);
        for (std::size_t i = 0; i < rows.size(); ++i)
            parms->SetNthBulkheadListItem(static_cast<int>(i),
                                          Ship::BulkheadsListItemFactory::Create(rows[i]->GetBulkHeadName(),
                                                                                 rows[i]->GetFrameName(),
                                                                                 Ship::SHIP_CopyRowExpression(
                                                                                     rows[i]->GetFrameOffset(),
                                                                                     ask_owning_part())));
        // Transverse bulkheads share one frames feature, so a single reference is enough.
        if (type == 0) {
            if (FEATURE_RECORD* frames = firstFeature("TransverseFrames")) {
                parms->SetNumReferenceFeature(0);
                parms->SetNthReferenceFeature(0, frames->ask_tag());
            }
        } else {
            // Longitudinal rows can name frames of different features, so the feature is looked up
            // row by row and entered once: three rows, the first and third on the same feature,
            // give two references.
            std::vector<tag_t> references;
            for (BulkHeadListItemBuilder* row : rows) {
                FEATURE_RECORD* frames = nullptr;
                if (Ship::ConceptParms::GetFeatureRecordByIdentifier("Longitudinal_Y_Frames", row->GetFrameName(),
                                                                     &frames) == 0 &&
                    frames && std::find(references.begin(), references.end(), frames->ask_tag()) == references.end())
                    references.push_back(frames->ask_tag());
            }
            // The count is reset first so that references of an earlier commit do not remain
            // behind a shorter list.
            parms->SetNumReferenceFeature(0);
            for (std::size_t i = 0; i < references.size(); ++i)
                parms->SetNthReferenceFeature(static_cast<int>(i), references[i]);
        }
    } catch (Error::Exception& e) {
        e.SetLocation(kBulkHeadsBuilderSource, __LINE__);
        ERROR_report(e);
        return e.askCode();
    }
    return 0;
}

// The order decides which code is seen when several rules are broken: frames present, one feature
// per kind, at least one row, distinct names, known frames.
int BulkHeadsBuilder::Validate() {
    const int type = m_bulkheadsType;
    const char* framesName = Ship::Bulkheads::FramesConceptNameOfType(type);
    if (!Ship::ConceptParms::IsFeatureExist(framesName)) return type == 0 ? 3685480 : 3685580;
    // A feature of this kind may exist already only if it is the one being edited.
    if (FEATURE_RECORD* existing = firstFeature(Ship::Bulkheads::ConceptNameOfType(type)))
        if (existing != get_frec()) return 3685401;
    std::vector<BulkHeadListItemBuilder*> rows = bulkHeadRowsOf(m_bulkHeadList);
    if (rows.empty()) return 3685505;
    // Typed names are compared only when automatic naming is off. Case is ignored, so "BHD1" and
    // "bhd1" clash.
    if (!m_autoNameToggle)
        for (std::size_t i = 0; i < rows.size(); ++i)
            for (std::size_t j = i + 1; j < rows.size(); ++j)
                if (!strcasecmp(rows[i]->GetBulkHeadName().utf8_str(), rows[j]->GetBulkHeadName().utf8_str()))
                    return 3685508;
    for (BulkHeadListItemBuilder* row : rows) {
        int index = 0;
        // A nonzero answer means the frame was not found; the index itself is not needed.
        if (Ship::ConceptParms::GetFeatureFrameIndex(framesName, row->GetFrameName(), &index)) return 3685404;
    }
    return 0;
}

// Turns an exception from the lookups into its code, so the caller gets one kind of answer for a
// broken rule and for a failure.
int BulkHeadsBuilder::validate_nothrow() {
    try {
        return Validate();
    } catch (Error::Exception& e) {
        e.SetLocation(kBulkHeadsBuilderSource, __LINE__);
        ERROR_report(e);
        return e.askCode();
    }
}

// The cast in the callback relies on the class id passed beside it; the two must be changed
// together. The code from ToParms is handed back to the shared commit.
int BulkHeadsBuilder::commit_feature(FEATURE_RECORD** record) {
    return Ship::SHIP_CommitConceptBuilder(
        this, Ship::BulkheadsClassId, kBulkHeadsBuilderMarkName, kBulkHeadsBuilderSource,
        [&](Ship::ConceptParms* parms, bool isNew) { return ToParms(static_cast<Ship::Bulkheads*>(parms), isNew); },
        true, record);
}

}  // namespace ShipJA
}  // namespace Vemo
