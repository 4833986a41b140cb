// The inter-transverse frames builder: a list of rows (start frame, end
// frame, number of planes per interval), sorted by their start frame,
// checked against the transverse frames and written into the feature.
#include <cstring>

#include "ship/no/ind/ShipJA_ItFrameListItemBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_ItFramesBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_InterTransverseFrame_SchemaRegistrant.h"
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

const char kItFramesBuilderSource[] = "src/ship/no/ind/ShipJA_ItFramesBuilder";
const char kItFramesBuilderMarkName[] = "ShipJA::ItFramesBuilder::commit_feature";
const char kItFramesBaseConcept[] = "TransverseFrames";
const int kItFramesBuilderBadParms = 670156;

ItFrameListItemBuilder* itFrameRowOf(tag_t tag) {
    // Null for a null tag, a tag without an object and an object of another class, so the
    // static_cast is reached only for real rows.
    OM::Object* o = tag ? TAG_ask_pointer_of_tag(tag) : nullptr;
    return o && OM::IsSubClass(o->GetClassId(), ItFrameListItemBuilderClassId) ? static_cast<ItFrameListItemBuilder*>(o)
                                                                               : nullptr;
}

std::vector<ItFrameListItemBuilder*> itFrameRowsOf(UICOMPJA_list* list) {
    return Ship::SHIP_RowsOfList<ItFrameListItemBuilder>(list, ItFrameListItemBuilderClassId);
}

// The frame number of a transverse frame; false when there is none.
bool frameIndex(const UString& identifier, int* index) {
    *index = 0;
    return Ship::ConceptParms::GetFeatureFrameIndex(kItFramesBaseConcept, identifier, index) == 0;
}

}  // namespace

void ItFramesBuilder::InitCreate(CM_part* cm, FEATURE_RECORD* record) {
    init_feat_builder(cm, record);
    // The list must exist before the record is read, because FromParms appends its rows to it.
    OM::SetReferencedObject(this, m_interTransverseFrameListAttId, UICOMPJA_list_create(ask_owning_part()));
    if (record) ConvertFrecToBuilderData(record);
}

// The builder's list and its rows go with it.
void ItFramesBuilder::implement_destroy() {
    // The pointer is kept in a local because the next call clears the builder's reference; the
    // list is deleted only once the builder no longer refers to it.
    UICOMPJA_list* list = m_interTransverseFrameList;
    OM::SetReferencedObject(this, m_interTransverseFrameListAttId, static_cast<OM::Object*>(nullptr));
    Ship::SHIP_DeleteRowList(list);
}

// A null record is passed on as null parameters, which FromParms reports and answers with a code.
// That code is dropped here, so the list then stays as it was.
void ItFramesBuilder::ConvertFrecToBuilderData(FEATURE_RECORD* record) { FromParms(record ? record->GetParms() : nullptr); }

ItFrameListItemBuilder* ItFramesBuilder::CreateInterTransverseFrameListItem() {
    // True asks for a new row, which ItFrameListItemBuilder::InitCreate fills with the first
    // transverse interval and one plane.
    return ItFrameListItemBuilderFactory::Create(ask_owning_part(), true);
}

char* ItFramesBuilder::ask_journal_class_name() const {
    return SM_string_copy("Features.ShipDesign.ItFramesBuilder");
}

int ItFramesBuilder::FromParms(FEATURE_PARMS* parms) {
    try {
        if (!parms)
            ERROR_raise(kItFramesBuilderSource, __LINE__, kItFramesBuilderBadParms,
                        "Inter Transverse Frame parms are NULL.");
        if (!OM::IsSubClass(parms->GetClassId(), Ship::InterTransverseFrameClassId))
            ERROR_raise(kItFramesBuilderSource, __LINE__, kItFramesBuilderBadParms,
                        "Parms are not for Inter Transverse Frame.");
        auto* frames = static_cast<Ship::InterTransverseFrame*>(parms);
        for (int i = 0; i < frames->GetNumInterTransverseFrameListItems(); ++i) {
            Ship::InterTransverseFrameListItem* item = frames->GetNthInterTransverseFrameListItem(i);
            if (!item) continue;
            // False leaves out the default interval, since the stored values are set right after.
            ItFrameListItemBuilder* row = ItFrameListItemBuilderFactory::Create(ask_owning_part(), false);
            TEXT_p_t start = item->GetStartFrame().copy(), end = item->GetEndFrame().copy();
            row->SetStartFrameName(start);
            row->SetEndFrameName(end);
            TEXT_free(start);
            TEXT_free(end);
            row->SetNumberOfFrames(item->GetNumInterFrames());
            m_interTransverseFrameList->Append(row->ask_tag());
        }
    } catch (Error::Exception& e) {
        e.SetLocation(kItFramesBuilderSource, __LINE__);
        ERROR_report(e);
        return e.askCode();
    }
    return 0;
}

int ItFramesBuilder::ToParms(Ship::InterTransverseFrame* parms, bool isNew) {
    try {
        if (isNew) {
            parms->SetNumInterTransverseFrameSlaveFeatures(0);
        } else {
            // The rows go; the planes stay for the next update to re-use.
            std::vector<OM::Object*> old;
            // The old rows are collected before the count goes to 0, because afterwards the
            // parameters no longer lead to them.
            for (int i = 0; i < parms->GetNumInterTransverseFrameListItems(); ++i)
                if (OM::Object* r = parms->GetNthInterTransverseFrameListItem(i)) old.push_back(r);
            parms->SetNumInterTransverseFrameListItems(0);
            for (OM::Object* r : old)
                if (TAG_ask_pointer_of_tag(OM_ask_object_tag(r)) == r) OM_delete_object(r);
        }
        std::vector<ItFrameListItemBuilder*> rows = itFrameRowsOf(m_interTransverseFrameList);
        // Row i of the list becomes row i of the feature, so the order left by the sort in
        // ValidateRows is the one that gets stored.
        for (std::size_t i = 0; i < rows.size(); ++i)
            parms->SetNthInterTransverseFrameListItem(
                static_cast<int>(i), Ship::InterTransverseFrameListItemFactory::Create(
                                         rows[i]->GetStartFrameName(), rows[i]->GetEndFrameName(),
                                         rows[i]->GetNumberOfFrames()));
        FEATURE_RECORD** records = nullptr;
        int count = 0;
        // The first transverse frames record becomes the parent; when the lookup fails, the parent
        // is left as it is.
        if (Ship::ConceptParms::GetFeatureRecord(kItFramesBaseConcept, &records, &count) == 0)
            parms->SetParentFeature(records[0]->ask_tag());
        SM_free(records);
    } catch (Error::Exception& e) {
        e.SetLocation(kItFramesBuilderSource, __LINE__);
        ERROR_report(e);
        return e.askCode();
    }
    return 0;
}

int ItFramesBuilder::ValidateRows() {
    if (!Ship::ConceptParms::IsFeatureExist(kItFramesBaseConcept)) return 3685480;
    FEATURE_RECORD** records = nullptr;
    int count = 0;
    if (Ship::ConceptParms::GetFeatureRecord("InterTransverseFrames", &records, &count) == 0) {
        // The first entry is read before the array is freed. An edit passes when the feature found
        // is its own; a new builder, which has no record yet, gets 3685401 as soon as one exists.
        FEATURE_RECORD* first = records[0];
        SM_free(records);
        if (first != get_frec()) return 3685401;
    }
    // This reorders the builder's own list, not a copy. It compares frame numbers, not names; a
    // name that cannot be resolved is no error here but gives 3685404 in the loop below.
    m_interTransverseFrameList->Sort([](tag_t a, tag_t b) {
        int ia = 0, ib = 0;
        frameIndex(itFrameRowOf(a)->GetStartFrameName(), &ia);
        frameIndex(itFrameRowOf(b)->GetStartFrameName(), &ib);
        return ia < ib;
    });
    std::vector<ItFrameListItemBuilder*> rows = itFrameRowsOf(m_interTransverseFrameList);
    if (rows.empty()) return 3685662;
    std::vector<std::pair<int, int>> spans;
    for (ItFrameListItemBuilder* row : rows) {
        int start = 0, end = 0;
        if (!frameIndex(row->GetStartFrameName(), &start) || !frameIndex(row->GetEndFrameName(), &end)) return 3685404;
        // A row has to cover at least one interval: start 12 with end 12 is refused just like
        // start 12 with end 10.
        if (start >= end) return 3685664;
        spans.emplace_back(start, end);
    }
    // Rows may touch (one ends where the next starts) but not overlap.
    for (std::size_t i = 0; i < spans.size(); ++i)
        for (std::size_t j = 0; j < spans.size(); ++j) {
            if (i == j) continue;
            auto [s, e] = spans[i];
            // The start is tested against [s, e) and the end against (s, e]. Rows 10-20 and 20-30
            // pass, since 20 is not below 20 and, seen from the second row, 20 is not above 20.
            // Rows 10-20 and 15-25 fail because 15 lies in the first. A row 15-20 inside 10-40 is
            // found only from the outer row, so each pair is tested both ways.
            if ((spans[j].first >= s && spans[j].first < e) || (spans[j].second > s && spans[j].second <= e))
                return 3685664;
        }
    // The planes are counted wide before any is made: a part holds only so
    // many, and their number must not wrap round an int.
    long long planes = 0;
    // spans[i] belongs to rows[i], since the loop above adds one span per row or returns. A row
    // from frame 10 to 14 with 3 planes per interval adds 4 * 3 = 12. Rows with zero or fewer
    // planes are skipped, so a negative number cannot lower the total.
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i]->GetNumberOfFrames() > 0)
            planes += static_cast<long long>(spans[i].second - spans[i].first) * rows[i]->GetNumberOfFrames();
    if (planes > Ship::InterTransverseFrame::kMaxPlanes) return 3685402;
    return 0;
}

int ItFramesBuilder::validate_nothrow() {
    try {
        return ValidateRows();
    } catch (Error::Exception& e) {
        e.SetLocation(kItFramesBuilderSource, __LINE__);
        ERROR_report(e);
        return e.askCode();
    }
}

int ItFramesBuilder::commit_feature(FEATURE_RECORD** record) {
    // The shared commit calls back into ToParms; the cast relies on it handing over parameters of
    // the class id passed here.
    return Ship::SHIP_CommitConceptBuilder(
        this, Ship::InterTransverseFrameClassId, kItFramesBuilderMarkName, kItFramesBuilderSource,
        [&](Ship::ConceptParms* parms, bool isNew) { return ToParms(static_cast<Ship::InterTransverseFrame*>(parms), isNew); },
        false, record);
}

}  // namespace ShipJA
}  // namespace Vemo
