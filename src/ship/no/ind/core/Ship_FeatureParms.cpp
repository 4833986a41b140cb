// The feature-parameter base of the newer ship features: default operations
// and the method table whose entries reach them. Every entry checks that the
// record's parameters are a ship feature and turns exceptions into codes, so
// that nothing the module raises escapes into the feature manager uncaught.
#include <cstring>

#include "ship/no/ind/Ship_FeatureParms_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_feature_labels.h"
#include "vemo/diagnostic.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/om_set.h"
#include "vemo/om_undo.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {

namespace {

const char* const kFeatureParmsSource = "src/ship/no/ind/Ship_FeatureParms";
// Besides a record of another kind, featureParmsLabelingEntry answers this code when a ship
// feature has nothing to label, so the code alone does not tell the two apart.
const int kNotAShipFeature = 690000;
const int kExpressionMismatch = 670156;
const int kOwnerToken = 40;

// Answers null for a null record, for a record without parameters and for parameters outside
// FeatureParms. The entries below rely on this test before they call a virtual method, because the
// static_cast itself checks nothing.
FeatureParms* shipParms(const FEATURE_RECORD* record) {
    FEATURE_PARMS* p = record ? record->GetParms() : nullptr;
    return p && OM::IsSubClass(p->GetClassId(), FeatureParmsClassId) ? static_cast<FeatureParms*>(p) : nullptr;
}

// Ends an exception at the module's edge: from here on only its code travels to the host. The line
// is that of the entry, handed down through the wrappers, so the location names the operation and
// not this helper.
int dismiss(Error::Exception& e, int line, bool report) {
    e.SetLocation(kFeatureParmsSource, line);
    if (report) ERROR_report(e);
    e.Acknowledge();
    return e.askCode();
}

// Runs the body; an exception becomes its code.
template <typename F>
int featureParmsTrapped(int line, F body, bool report = false) {
    try {
        return body();
    } catch (std::exception& caught) {
        Error::Exception e = Error::Severe::Convert(caught);
        return dismiss(e, line, report);
    }
}

// Runs the body on the record's ship parameters, an exception becoming its
// code; a record of another kind answers kNotAShipFeature.
template <typename F>
int onShipParms(FEATURE_RECORD* record, int line, F body) {
    FeatureParms* p = shipParms(record);
    return p ? featureParmsTrapped(line, [&] { return body(p); }) : kNotAShipFeature;
}

// The same for an operation that answers nothing: 0 when it returns.
template <typename F>
int callShipParms(FEATURE_RECORD* record, int line, F op) {
    return onShipParms(record, line, [&](FeatureParms* p) {
        op(p);
        return 0;
    });
}

// The order matters. The model is put back first, so it is restored whether the error is raised
// again or turned into a code.
int undoAfterFailure(Error::Exception& e, int line, int mark, const char* markName, const FEATURE_RECORD* record) {
    e.SetLocation(kFeatureParmsSource, line);
    int code = e.askCode();
    UNDO_ZAN_undo_to_mark(mark, markName);
    UNDO_ZAN_delete_mark(mark, markName);
    // Leaves the function when the host wants the error; the diagnostic and the report below are
    // then not made here.
    if (ERROR_should_be_reraised(code, e.askKind())) e.Rethrow();
    // Logged after the undo, so the diagnostic is not part of the work that the undo takes back.
    Diagnostic::LogDiagnostic(OM_ask_object_tag(record), code, ERROR_decode(code), nullptr, kOwnerToken,
                              Diagnostic::TYPE_ERROR);
    ERROR_report(e);
    return code;
}

// Runs the body inside a temporary undo mark; a failure is undone to the
// mark and leaves a diagnostic on the record, unless the host wants the
// error raised again.
template <typename F>
int undoTrapped(int line, const char* markName, const FEATURE_RECORD* record, F body) {
    // Set outside the try block, so that the handler has a valid mark to undo to. Both ways out
    // delete it again under the same name.
    int mark = UNDO_ZAN_set_mark(UNDO_ZAN_INVISIBLE, markName);
    try {
        int result = body();
        // Only an exception undoes work. A body that returns a nonzero code ends here like a
        // successful one and keeps its changes, so an operation that must be undone has to throw.
        UNDO_ZAN_delete_mark(mark, markName);
        return result;
    } catch (std::exception& caught) {
        Error::Exception e = Error::Severe::Convert(caught);
        return undoAfterFailure(e, line, mark, markName, record);
    }
}

// The two rollback questions let exceptions through, marked where they
// passed.
template <typename F>
bool passing(int line, F body) {
    // A bool answer has no room for an error code, so the exception is given its location and goes
    // on to the caller instead of being converted.
    try {
        return body();
    } catch (Error::Exception& e) {
        e.SetLocation(kFeatureParmsSource, line);
        throw;
    }
}

int deleteEntry(FEATURE_RECORD* record) {
    return callShipParms(record, __LINE__, [&](FeatureParms* p) { p->DeleteParms(record); });
}

int transformEntry(bool flag, FEATURE_RECORD* record, const double matrix[16]) {
    return onShipParms(record, __LINE__, [&](FeatureParms* p) {
        MTX4_s m;
        // The operation works on its own copy, so changes it makes to the matrix do not reach the
        // host's array. The size is taken from m.m because the parameter is a plain pointer, whose
        // sizeof would be that of an address.
        std::memcpy(m.m, matrix, sizeof m.m);
        int status = 0;
        p->TransformGeometry(flag, record, &m, &status);
        // Only -1 is passed on as a failure; another status, such as 2, becomes 0.
        return status == -1 ? -1 : 0;
    });
}

int parentsEntry(FEATURE_RECORD* record, int mode, OM::Set* parents) {
    return callShipParms(record, __LINE__, [&](FeatureParms* p) { p->GetParents(record, mode, parents); });
}

// Decides whether the record must go along with the objects being deleted. The class's own step is
// asked first, then the parents are searched; adding the record's own tag to the set is how the
// answer is given, while the return code stays 0.
int deleteLinksEntry(FEATURE_RECORD* record, bool deleting, OM::Set* toDelete) {
    return onShipParms(record, __LINE__, [&](FeatureParms* p) {
        bool goOn = true;
        p->ProcessDeleteLinks(record, deleting, toDelete, &goOn);
        tag_t self = OM_ask_object_tag(record);
        // The class can end the matter by clearing goOn. A record already in the set needs no
        // search, which also keeps repeated calls cheap.
        if (!goOn || !toDelete || toDelete->Contains(self)) return 0;
        // Asked of every record of the part whenever objects go: a set kept
        // by the host for the purpose, not a new one each time.
        OM::ScratchSet parents;
        p->GetParents(record, 0, parents.get());
        // Walks a copy of the members, so the loop does not depend on the scratch set staying
        // unchanged while the host call below runs. With parents 11 and 12 and 12 in toDelete, 11
        // goes through the host call first; if that does not settle it, 12 matches and the record
        // is added.
        for (tag_t parent : std::vector<tag_t>(parents->Members())) {
            if (toDelete->Contains(parent)) {
                toDelete->Insert(self);
                break;
            }
            // A selection collector or curve section that goes takes the
            // record along.
            if (FEATURE_process_delete_links_of_object(parent, deleting, toDelete) && toDelete->Contains(parent)) {
                toDelete->Insert(self);
                break;
            }
        }
        return 0;
    });
}

int reorderEntry(FEATURE_RECORD* record) {
    return callShipParms(record, __LINE__, [&](FeatureParms* p) { p->ProcessReorder(record); });
}

int expsEntry(FEATURE_RECORD* record, EXP_expression*** exps, TEXT_p_t** descriptions, int* count) {
    // The outputs are cleared before the kind of record is tested, so a refused record or a
    // failing class leaves null pointers and a zero count instead of old values.
    if (exps) *exps = nullptr;
    if (descriptions) *descriptions = nullptr;
    if (count) *count = 0;
    return callShipParms(record, __LINE__, [&](FeatureParms* p) {
        std::vector<EXP_expression*> e;
        std::vector<UString> d;
        p->AskExps(nullptr, nullptr, e, d);
        // Checked before anything is allocated or written, so the throw leaves no block behind.
        // Three expressions with two descriptions, for example, answer kExpressionMismatch and a
        // count of 0.
        if (e.size() != d.size())
            throw Error::Exception(kFeatureParmsSource, __LINE__, kExpressionMismatch,
                                   "Number of expression pointers and usage descriptions do not match",
                                   Error::KIND_SEVERE);
        int n = static_cast<int>(e.size());
        if (count) *count = n;
        // The two arrays differ when there are no expressions: this one is still allocated, with
        // room for one pointer, while the descriptions stay null. A caller therefore has to go by
        // the count, not by the pointer.
        if (exps) {
            *exps = static_cast<EXP_expression**>(SM_alloc(sizeof(EXP_expression*) * (n ? n : 1)));
            for (int i = 0; i < n; ++i) (*exps)[i] = e[i];
        }
        if (descriptions && n >= 1) {
            *descriptions = static_cast<TEXT_p_t*>(SM_alloc(sizeof(TEXT_p_t) * n));
            // Each text is created anew, because the strings in d end with this lambda.
            for (int i = 0; i < n; ++i) (*descriptions)[i] = TEXT_create(d[i].utf8_str());
        }
    });
}

int createBodyEntry(FEATURE_RECORD* record, int mode, int* body) {
    FeatureParms* p = shipParms(record);
    // Tested before undoTrapped, so that a record of another kind costs no undo mark.
    if (!p) return kNotAShipFeature;
    return undoTrapped(__LINE__, "FeatureParms__create_body", record,
                       [&] { return p->CreateBody(record, mode, body); });
}

int applyEntry(FEATURE_RECORD* record, int a, int b, int c, OM::Set* set) {
    FeatureParms* p = shipParms(record);
    if (!p) return kNotAShipFeature;
    // Applying may fail halfway through its changes; the mark lets undoTrapped take the finished
    // part back as well.
    return undoTrapped(__LINE__, "FeatureParms__apply_feature", record,
                       [&] { return p->ApplyFeature(record, a, b, c, set); });
}

int partConvertEntry(FEATURE_RECORD* record, int version) {
    return callShipParms(record, __LINE__, [&](FeatureParms* p) { p->PartConvert(record, version); });
}

int postLoadEntry(FEATURE_RECORD* record, int) {
    return callShipParms(record, __LINE__, [&](FeatureParms* p) { p->PostLoad(record); });
}

int checkEntry(FEATURE_RECORD* record, OM_check_control_s* control) {
    return callShipParms(record, __LINE__, [&](FeatureParms* p) { p->Check(record, control); });
}

int nameEntry(FEATURE_RECORD* record, TEXT_p_t* name) {
    return callShipParms(record, __LINE__, [&](FeatureParms* p) {
        // Held in a local so that the characters utf8_str points to stay alive until the text has
        // been created.
        UString n = p->GetName();
        if (name) *name = TEXT_create(n.utf8_str());
    });
}

int postUpdateEntry(FEATURE_RECORD* record) {
    return callShipParms(record, __LINE__, [&](FeatureParms* p) { p->PostUpdate(record); });
}

int inquireEntry(FEATURE_RECORD* record, unsigned int what, INQUIRE_PARAMETERS* parameters, int* out) {
    return onShipParms(record, __LINE__,
                       [&](FeatureParms* p) { return p->DisplayFeatureInformation(record, what, parameters, out); });
}

int childrenEntry(FEATURE_RECORD* record, OM::Set** children) {
    return callShipParms(record, __LINE__, [&](FeatureParms* p) {
        // A set the caller brings is added to, not replaced; one is created only when the pointer
        // is null. The address itself must not be null.
        if (!*children) *children = OM::OM_create_set();
        p->AskRMChildren(record, *children);
    });
}

int uiParentsEntry(FEATURE_RECORD* record, CMCP_parent_select_c** parents, int* count) {
    // Cleared up front for the same reason as in expsEntry: the kind test may return before the
    // class is asked.
    if (parents) *parents = nullptr;
    if (count) *count = 0;
    return callShipParms(record, __LINE__, [&](FeatureParms* p) { p->AskUiParents(record, count, parents); });
}

int populateEntry(FEATURE_RECORD* record, const SC_collector* collector, const OM::AttributeId& attribute,
                  const OM::Object* object, int n1, const unsigned int* tags1, int n2, const unsigned int* tags2) {
    return callShipParms(record, __LINE__, [&](FeatureParms* p) {
        p->PopulateParmsFromSC(record, collector, attribute, object, n1, tags1, n2, tags2);
    });
}

bool rollbackEntry(FEATURE_RECORD* record) {
    FeatureParms* p = shipParms(record);
    // With no code to return, a record of another kind gets the answer that FeatureParms itself
    // gives by default, since DoesCreateABody is true there.
    if (!p) return true;
    return passing(__LINE__, [&] { return p->ShouldRollbackToPreviousFeature(); });
}

bool editWithRollbackEntry(FEATURE_RECORD* record) {
    FeatureParms* p = shipParms(record);
    if (!p) return true;
    return passing(__LINE__, [&] { return p->CanEditWithRollback(); });
}

int bodyParentsEntry(FEATURE_RECORD* record, OM::Set* parents) {
    return callShipParms(record, __LINE__, [&](FeatureParms* p) { p->AskBodyParents(record, parents); });
}

int deleteWithParentEntry(FEATURE_RECORD* record, OM::Set*, bool, bool* answer) {
    // Parameters of another kind answer false rather than being read as ship
    // parameters.
    FeatureParms* p = shipParms(record);
    // The result travels through answer alone; the return code is 0 also for a record of another
    // kind.
    if (answer) *answer = p ? p->ShouldDeleteWithParent() : false;
    return 0;
}

int featureParmsLabelingEntry(FEATURE_RECORD* record, int* count, tag_t** tags, OM::TagSet*** sets) {
    return onShipParms(record, __LINE__, [&](FeatureParms* p) {
        std::vector<tag_t> t;
        std::vector<OM::Object*> o;
        p->GetLabelingEntities(record, t, o);
        // Tags and objects belong together by index, so lists of unequal length cannot be used.
        // The objects were handed over by GetLabelingEntities, so they are deleted here when they
        // are not passed on. The caller's outputs are not written on this path.
        if (t.size() != o.size() || t.empty()) {
            for (OM::Object* x : o)
                if (x) OM_delete_object(x);
            return kNotAShipFeature;
        }
        int n = static_cast<int>(t.size());
        *count = n;
        *tags = static_cast<tag_t*>(SM_alloc(sizeof(tag_t) * n));
        *sets = static_cast<OM::TagSet**>(SM_alloc(sizeof(OM::TagSet*) * n));
        // The sets change owner here: only their pointers are copied, and the caller receives the
        // sets themselves. The cast requires that a class overriding ImplementGetLabelingEntities
        // puts nothing but TagSet objects, or null, into the list.
        for (int i = 0; i < n; ++i) {
            (*tags)[i] = t[i];
            (*sets)[i] = static_cast<OM::TagSet*>(o[i]);
        }
        return 0;
    });
}

int copyEntry(FEATURE_RECORD* record, CMCP_closure* closure, FEATURE_RECORD* newRecord) {
    FeatureParms* p = shipParms(record);
    if (!p) return kNotAShipFeature;
    return undoTrapped(__LINE__, "FeatureParms__create_body", record, [&] {
        // The default copy runs first, so that the class's Copy adds to a record that already has
        // the general part. A nonzero code is raised, not returned, because undoTrapped would keep
        // the half-made copy on a plain return.
        if (int rc = FMI_invoke_copy_as_class(record, FEATURE_PARMSClassId, closure, newRecord))
            ERROR_raise(kFeatureParmsSource, __LINE__, rc, "Error from FREC_copy_default_frec");
        p->Copy(record, closure, newRecord);
        return 0;
    });
}

int allowLaterEntry(FEATURE_RECORD* record, FEATURE_RECORD* later, bool* allow) {
    // Permission is the default: the answer stays true for a record of another kind and also when
    // the class throws, in which case the exception is reported and its code returned.
    if (allow) *allow = true;
    FeatureParms* p = shipParms(record);
    if (!record || !p) return 0;
    return featureParmsTrapped(
        __LINE__,
        [&] {
            bool a = p->AllowLaterFeature(record, later);
            if (allow) *allow = a;
            return 0;
        },
        true);
}

// One array serves all features: ask_frec_attributes refills it and returns its address. A caller
// must use or copy the values before asking about another feature.
bool g_attributes[FREC_ATTR_COUNT];

}  // namespace

// The defaults of the steps below mostly do nothing, so a class implements just those it needs.
// Here goOn is left as it was, true from deleteLinksEntry, and the search through the parents goes
// on.
void FeatureParms::ImplementProcessDeleteLinks(const FEATURE_RECORD*, bool, OM::Set*, bool*) {}
void FeatureParms::ImplementGetParents(const FEATURE_RECORD*, int, OM::Set*) const {}
void FeatureParms::ImplementDeleteParms(const FEATURE_RECORD*) {}
void FeatureParms::ImplementCheck(const FEATURE_RECORD*, OM_check_control_s*) const {}
void FeatureParms::ImplementAskExps(const UString*, const UString*, std::vector<EXP_expression*>& exps,
                                    std::vector<UString>& descriptions) const {
    exps.clear();
    descriptions.clear();
}
void FeatureParms::ImplementAskUiParents(const FEATURE_RECORD*, int* count, CMCP_parent_select_c** parents) const {
    if (count) *count = 0;
    if (parents) *parents = nullptr;
}
void FeatureParms::ImplementAskRMChildren(const FEATURE_RECORD*, OM::Set*) const {}
void FeatureParms::ImplementPopulateParmsFromSC(const FEATURE_RECORD*, const SC_collector*, OM::AttributeId,
                                                const OM::Object*, int, const unsigned int*, int,
                                                const unsigned int*) {}
void FeatureParms::ImplementAskBodyParents(const FEATURE_RECORD*, OM::Set*) const {}
// A zero status makes transformEntry answer success although nothing was moved.
void FeatureParms::ImplementTransformGeometry(bool, const FEATURE_RECORD*, MTX4_s*, int* status) {
    if (status) *status = 0;
}
void FeatureParms::ImplementProcessReorder(const FEATURE_RECORD*) {}
void FeatureParms::ImplementPartConvert(FEATURE_RECORD*, int) {}
void FeatureParms::ImplementPostLoad(FEATURE_RECORD*) {}
void FeatureParms::ImplementPostUpdate(FEATURE_RECORD*) {}
void FeatureParms::ImplementCopy(FEATURE_RECORD*, CMCP_closure*, FEATURE_RECORD*) {}

// Builds parallel lists of tags and label sets, one entry per tag. The label table serves only as
// a yes or no question: its entries are not read, and a count of 0 means the feature has no
// labels.
void FeatureParms::ImplementGetLabelingEntities(const FEATURE_RECORD* record, std::vector<tag_t>& tags,
                                                std::vector<OM::Object*>& objects) const {
    FREF_label** labels = nullptr;
    int count = 0;
    GetLabelTable(&labels, &count);
    SM_free(labels);
    if (count == 0 || !record) return;
    std::vector<std::pair<tag_t, OM::TagSet*>> pairs;
    CollectLabelPairs(const_cast<FEATURE_RECORD*>(record), pairs);
    // The first set of a tag wins, also over tags already in the list on entry. Pairs (7, A), (9,
    // B), (7, C) give the tags 7, 9 with the objects A, B; C is deleted because no list takes it
    // over.
    for (auto& [tag, set] : pairs) {
        bool known = false;
        for (tag_t t : tags) known = known || t == tag;
        if (known) {
            OM_delete_object(set);
            continue;
        }
        tags.push_back(tag);
        objects.push_back(set);
    }
}

int FeatureParms::CreateBody(const FEATURE_RECORD*, int, int* body) {
    if (body) *body = 0;
    return 0;
}

int FeatureParms::ApplyFeature(const FEATURE_RECORD* record, int, int, int, OM::Set*) {
    // A feature that creates a body starts from an empty tool body list; one without a body has
    // its record left alone.
    if (DoesCreateABody() && record) FREC_set_tool_bodies(const_cast<FEATURE_RECORD*>(record), 0, nullptr);
    return 0;
}

UString FeatureParms::GetName() { return UString(" "); }
bool FeatureParms::CanEditWithRollback() const { return true; }
// Follows DoesCreateABody, so overriding that one method also changes the rollback answer, the
// NO_BODY attribute and what the default ApplyFeature does.
bool FeatureParms::ShouldRollbackToPreviousFeature() const { return DoesCreateABody(); }
int FeatureParms::DisplayFeatureInformation(const FEATURE_RECORD*, unsigned int, INQUIRE_PARAMETERS*, int*) const {
    return 0;
}
bool FeatureParms::CanBeReordered() const { return true; }
bool FeatureParms::DoesCreateABody() const { return true; }
bool FeatureParms::CanBeInstanced() const { return false; }
bool FeatureParms::InvokeApplyWhenSuppressed() const { return false; }
bool FeatureParms::DoesCreateMultipleBodies() const { return false; }
bool FeatureParms::CanRemoveUnusedReferences() const { return false; }
bool FeatureParms::IsLikeMeta() const { return false; }
bool FeatureParms::PresentFrecDialogForInstance() const { return false; }
bool FeatureParms::CanBeInquired() const { return true; }
bool FeatureParms::CanBeUnparameterized() const { return true; }
bool FeatureParms::CanBeSuppressed() const { return true; }
bool FeatureParms::CanBeMoved() const { return true; }
bool FeatureParms::ShouldUpdateWhenDeleteIsProcessed() const { return false; }
bool FeatureParms::CanBeCopied() const { return true; }
bool FeatureParms::ShouldDeleteWithParent() const { return false; }
bool FeatureParms::AllowLaterFeature(FEATURE_RECORD*, FEATURE_RECORD*) const { return true; }
bool FeatureParms::CanCreateBodyRef() const { return false; }

// Gathers the yes and no answers into the shared array on each call, so overrides take effect
// without registration. A new attribute needs its line here, since a slot not assigned keeps its
// previous value.
const bool* FeatureParms::ask_frec_attributes() {
    // Parameters may have no owning record. They then count as editable and deletable, and as not
    // labelled by tags.
    FEATURE_RECORD* owner = AskOwningRecord();
    bool* a = g_attributes;
    a[FREC_ATTR_LABEL_BY_TAGS] = owner ? owner->AskIsLabelByTags() : false;
    a[FREC_ATTR_CAN_BE_REORDERED] = CanBeReordered();
    // The host asks the opposite question, so the answer is negated: a curve feature, which
    // creates no body, sets this to true.
    a[FREC_ATTR_NO_BODY] = !DoesCreateABody();
    a[FREC_ATTR_CAN_BE_INSTANCED] = CanBeInstanced();
    a[FREC_ATTR_CAN_REMOVE_UNUSED_REFERENCES] = CanRemoveUnusedReferences();
    a[FREC_ATTR_CAN_BE_EDITED] = owner ? owner->AskCanFeatureBeEdited() : true;
    a[FREC_ATTR_CAN_BE_DELETED] = owner ? owner->AskCanFeatureBeDeleted() : true;
    a[FREC_ATTR_CAN_BE_INQUIRED] = CanBeInquired();
    a[FREC_ATTR_CAN_BE_UNPARAMETERIZED] = CanBeUnparameterized();
    a[FREC_ATTR_CAN_BE_SUPPRESSED] = CanBeSuppressed();
    a[FREC_ATTR_CAN_BE_MOVED] = CanBeMoved();
    a[FREC_ATTR_BROWSEABLE] = true;
    a[FREC_ATTR_APPLY_WHEN_SUPPRESSED] = InvokeApplyWhenSuppressed();
    a[FREC_ATTR_CAN_BE_COPIED] = CanBeCopied();
    a[FREC_ATTR_UPDATE_WHEN_DELETE_IS_PROCESSED] = ShouldUpdateWhenDeleteIsProcessed();
    a[FREC_ATTR_IS_LIKE_META] = IsLikeMeta();
    a[FREC_ATTR_PRESENT_DIALOG_FOR_INSTANCE] = PresentFrecDialogForInstance();
    a[FREC_ATTR_RESERVED] = false;
    a[FREC_ATTR_MULTIPLE_BODIES] = DoesCreateMultipleBodies();
    return a;
}

// No labels by default, which makes ImplementGetLabelingEntities return before it collects pairs.
// A class that wants labels must answer a nonzero count here.
void FeatureParms::GetLabelTable(FREF_label*** labels, int* count) const {
    if (labels) *labels = nullptr;
    if (count) *count = 0;
}

void FeatureParms::InitMethods() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    // The entries are registered once, under the base class id. They reach the class of the
    // individual record through the virtual calls on its parameters, so a class below overrides
    // methods and need not register entries of its own for them.
    const int c = FeatureParmsClassId;
    FMI_set_delete(c, &deleteEntry);
    FMI_set_transform_geometry(c, &transformEntry);
    FMI_set_ask_parents(c, &parentsEntry);
    FMI_set_process_delete_links(c, &deleteLinksEntry);
    FMI_set_process_reorder(c, &reorderEntry);
    FMI_set_ask_exps(c, &expsEntry);
    FMI_set_create_body(c, &createBodyEntry);
    FMI_set_apply_feature(c, &applyEntry);
    FMI_set_part_convert(c, &partConvertEntry);
    FMI_set_post_load(c, &postLoadEntry);
    FMI_set_check(c, &checkEntry);
    FMI_set_ask_name(c, &nameEntry);
    FMI_set_post_update(c, &postUpdateEntry);
    FMI_set_inquire(c, &inquireEntry);
    FMI_set_ask_rm_children(c, &childrenEntry);
    FMI_set_ui_parents(c, &uiParentsEntry);
    FMI_set_populate_parms_from_sc(c, &populateEntry);
    FMI_set_should_rollback_to_previous_state(c, &rollbackEntry);
    FMI_set_can_edit_with_rollback(c, &editWithRollbackEntry);
    FMI_set_ask_body_parents(c, &bodyParentsEntry);
    FMI_set_delete_with_parent(c, &deleteWithParentEntry);
    FMI_set_ask_labeling_entites(c, &featureParmsLabelingEntry);
    FMI_set_copy(c, &copyEntry);
    FMI_set_allow_later_feature(c, &allowLaterEntry);
}

}  // namespace Ship
}  // namespace Vemo
