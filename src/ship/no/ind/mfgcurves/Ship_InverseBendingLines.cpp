// The inverse bending lines feature: settings of one bent profile's bending
// lines, the profile and the diagram's coordinate system, the update that
// runs the engine and takes over its curves, diagram and table, and the
// queries that read the bending lines' heights back.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "ship/no/ind/Ship_InverseBendingLines_SchemaRegistrant.h"
#include "ship/no/ind/core/Ship_LogService.h"
#include "ship/no/ind/core/ship_grid_frames.h"
#include "ship/no/ind/mfgcurves/Ship_RbBeam.h"
#include "ship/no/ind/mfgcurves/Ship_RbDetails.h"
#include "ship/no/ind/profiles/Ship_ProfileTopology.h"
#include "ship/no/ind/profiles/Ship_ProfileUtilities.h"
#include "vemo/cformat.h"
#include "vemo/commit_services.h"
#include "vemo/diagnostic.h"
#include "vemo/feature_curves.h"
#include "vemo/tabular_note.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_feature_tree.h"
#include "ship/no/ind/core/ship_utils_reference_sets.h"
#include "vemo/csys.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/modeling.h"
#include "vemo/modeling_tolerance.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/om_object.h"
#include "vemo/om_set.h"
#include "vemo/part.h"
#include "vemo/sm.h"
#include "vemo/update.h"

namespace Vemo {
namespace Ship {

namespace {

const char kInverseBendingLinesSource[] = "src/ship/no/ind/Ship_InverseBendingLines";
const char* const kInverseBendingLinesName = "Inverse Bending Lines";
// The module's code for an update whose engine output is incomplete.
const int kInverseBendingMissingOutput = 3685056;
// A bending line the details could not measure (no bending line information
// collected for it): left out with this warning.
const int kInverseBendingLineNotMeasured = 3686069;

// The null test comes first, so the host is never asked about an empty field.
bool InverseBendingLive(tag_t t) { return t && OBJ_is_alive(t); }

}  // namespace

// The session's tolerances are copied into the feature when it is created; later updates and
// queries read the feature's own copies.
void InverseBendingLines::InitCreate() {
    SetAlgorithmVersion(0);
    SetDistanceTolerance(MODL_ask_distance_tolerance());
    SetAngleTolerance(MODL_ask_angle_tolerance());
}

char* InverseBendingLines::ask_journal_class_name() const {
    return SM_string_copy("Features.ShipDesign.InverseBendingLines");
}
char* InverseBendingLines::ask_name_prefix() const { return SM_string_copy(kInverseBendingLinesName); }

UString InverseBendingLines::GetName() {
    std::string name = kInverseBendingLinesName;
    // The cast to unsigned char is needed because toupper is undefined for negative values of a
    // signed char.
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

bool InverseBendingLines::IsInverseBendingLinesFeature(FEATURE_RECORD* record) {
    if (!record) return false;
    FEATURE_PARMS* parms = FREC_ask_parms_of_frec(record);
    // Tests for a subclass, so a feature derived from this class is recognised too. A record
    // without parameters is not one.
    return parms && OM::IsSubClass(parms->GetClassId(), InverseBendingLinesClassId);
}

bool InverseBendingLines::IsPartMetric() const {
    // Asks the part that owns this feature, which need not be the work part.
    PART_part* part = PART_ask_part_of_object(OM::OM_ask_object_tag(this));
    return part && PART_ask_units(part) == PART_UNITS_METRIC;
}

// The feature refers to the profile through its BREF, not through the body tag. An occurrence is
// replaced by its prototype first, so GetProfileTag later returns the prototype's body even when
// an occurrence was picked. A body without a BREF leaves the feature without a profile.
void InverseBendingLines::SetProfileTag(tag_t body) {
    if (!body) {
        SetProfile(nullptr);
        return;
    }
    if (OCC_is_occurrence(body)) body = OCC_ask_prototype(body);
    const tag_t ref = BREF_ask_bref_of_eidbody(body);
    SetProfile(ref ? static_cast<BREF*>(OM::TAG_ask_pointer_of_tag(ref)) : nullptr);
}

tag_t InverseBendingLines::GetProfileTag() const {
    return m_profile ? BREF_ask_zaneid_of_bref(OM::OM_ask_object_tag(m_profile)) : NULL_TAG;
}

InverseBendingLines::Csys InverseBendingLines::AskCsysCoords() const {
    Csys c{{0, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1}};
    // A failed read may have filled only some of the numbers, so the origin and identity are put
    // back as a whole.
    if (InverseBendingLive(m_refPlaneCsys) && !CSYS_ask(m_refPlaneCsys, c.origin, c.matrix))
        c = Csys{{0, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1}};
    return c;
}

double InverseBendingLines::ValueOf(const EXP_expression* expression) {
    return expression ? EXP_ask_value_of_exp(expression) : 0.0;
}

// The one list of what the feature made and shows, used for deletion, for the children given to
// the host and for the deleted-reference test. The marking face's base curve and the neutral curve
// are not in it; whoever cleans up has to handle those two separately. Empty slots are skipped,
// but the tags are not tested for being alive.
std::vector<tag_t> InverseBendingLines::OwnedChildren() const {
    std::vector<tag_t> out;
    for (int i = 0; i < GetOutputCurvesLength(); ++i) {
        // Lines cut on bent faces are B-curves: every output curve is owned.
        if (const tag_t c = GetOutputCurve(i)) out.push_back(c);
    }
    if (m_diagramLabel) out.push_back(m_diagramLabel);
    for (int i = 0; i < GetDiagramObjectCount(); ++i)
        if (const tag_t t = GetNthDiagramObject(i)) out.push_back(t);
    for (int i = 0; i < GetTableObjectCount(); ++i)
        if (const tag_t t = GetNthTableObject(i)) out.push_back(t);
    for (int i = 0; i < GetInverseBendingLinesInDiagramCount(); ++i)
        if (const InverseBendingLineInfo* info = GetNthInverseBendingLineInDiagram(i))
            if (const tag_t t = info->GetCurve()) out.push_back(t);
    return out;
}

void InverseBendingLines::ImplementGetParents(const FEATURE_RECORD*, int, OM::Set* parents) const {
    if (!parents) return;
    if (m_profile) parents->Insert(OM::OM_ask_object_tag(m_profile));
    // The coordinate system is tested for being alive, since this field can still hold the tag of
    // a deleted object.
    if (InverseBendingLive(m_refPlaneCsys)) parents->Insert(m_refPlaneCsys);
}

void InverseBendingLines::ImplementAskRMChildren(const FEATURE_RECORD*, OM::Set* children) const {
    if (!children) return;
    for (tag_t t : OwnedChildren()) children->Insert(t);
}

// Logs everything the feature owns for deletion. The coordinate system and the two hidden curves
// come first because OwnedChildren does not return them; their fields are emptied so that no dead
// tag stays behind. The output curves may be emptied only after the loop, as OwnedChildren reads
// them.
void InverseBendingLines::ImplementDeleteParms(const FEATURE_RECORD*) {
    if (InverseBendingLive(m_refPlaneCsys)) UPDATE_log_object_to_delete(m_refPlaneCsys);
    SetReferencePlaneCsys(NULL_TAG);
    for (tag_t curve : {m_markingFaceBaseCurve, m_neutralCurve})
        if (InverseBendingLive(curve)) UPDATE_log_object_to_delete(curve);
    SetMarkingFaceBaseCurve(NULL_TAG);
    SetNeutralCurve(NULL_TAG);
    for (tag_t t : OwnedChildren())
        if (InverseBendingLive(t)) UPDATE_log_object_to_delete(t);
    SetOutputCurves({});
}

void InverseBendingLines::ImplementAskExps(const UString*, const UString*, std::vector<EXP_expression*>& exps,
                                           std::vector<UString>& descriptions) const {
    // The titles are what users have always seen, spelling included.
    const std::pair<EXP_expression*, const char*> named[] = {{m_overlap, "Overlap"},
                                                             {m_gridSpacing, "Grid Spacing"},
                                                             {m_lowerMargin, "Lower Marging"},
                                                             {m_upperMargin, "Upper Margin"},
                                                             {m_extension, "Extension"}};
    // Both lists grow together, so a missing expression is left out of both and entry i of one
    // still belongs to entry i of the other.
    for (const auto& e : named) {
        if (!e.first) continue;
        exps.push_back(e.first);
        descriptions.push_back(e.second);
    }
}

void InverseBendingLines::ImplementPostUpdate(FEATURE_RECORD* record) {
    // A suppressed feature has no table left to mark.
    if (record && FREC_is_suppressed(record)) return;
    for (int i = 0; i < GetTableObjectCount(); ++i) {
        const tag_t t = GetNthTableObject(i);
        if (!InverseBendingLive(t)) continue;
        int type = 0, subtype = 0;
        OBJ_ask_type_and_subtype(t, &type, &subtype);
        // The table list also holds cells and columns, as GetAllTableTags collects them; only
        // objects of the tabular note type get the mark.
        if (type != TABNOT_OBJECT_TYPE) continue;
        // The note and its sections alike (one type, two subtypes): the
        // profile list and the clean-up of old diagrams find the table by
        // either.
        SHIP_UTILS_SetAttributeValue(t, "MK_TYPE", "InverseBendingLinesTabularNote");
        // Sections are also reached through their note, so one that is not in the feature's list
        // is marked as well.
        if (subtype == TABNOT_NOTE_SUBTYPE)
            for (int s = 0; s < TABNOT_ask_num_sections(t); ++s)
                SHIP_UTILS_SetAttributeValue(TABNOT_ask_section(t, s), "MK_TYPE", "InverseBendingLinesTabularNote");
    }
}

// Changes the action only when the deleted object is one of OwnedChildren. For the profile, the
// coordinate system, the base curve or the neutral curve it stays as the host passed it.
void InverseBendingLines::implement_on_reference_deleted(const OM::AttributeId&, tag_t deleted, int* action) {
    if (!action || *action == 4) return;
    const std::vector<tag_t> owned = OwnedChildren();
    if (std::find(owned.begin(), owned.end(), deleted) != owned.end()) *action = 4;
}

// --- what the update owns ---------------------------------------------------------

namespace {

// Only logs the object; the update does the deleting. Null and dead tags are ignored, so callers
// can pass a field as it stands.
void InverseBendingDrop(tag_t t) {
    if (InverseBendingLive(t)) UPDATE_log_object_to_delete(t);
}

}  // namespace

void InverseBendingLines::ReplaceDiagramLabel(tag_t label) {
    // The old label is logged whatever the new one is, so the caller must pass a newly made
    // object, not the label already held. Null just removes the old one.
    InverseBendingDrop(m_diagramLabel);
    SetDiagramLabel(label);
}

// Shared by the base and the neutral curve. The old tag arrives by value, so setting the field
// does not disturb it. The new curve is put to sleep because it only serves measuring.
void InverseBendingLines::ReplaceHiddenCurve(tag_t current, tag_t curve, bool base) {
    InverseBendingDrop(current);
    if (base)
        SetMarkingFaceBaseCurve(curve);
    else
        SetNeutralCurve(curve);
    // A null curve only clears the field.
    if (!curve) return;
    gt316(curve);
    RM_set_sleep_state(curve, 1);
}

void InverseBendingLines::ReplaceBaseCurve(tag_t curve) { ReplaceHiddenCurve(m_markingFaceBaseCurve, curve, true); }

void InverseBendingLines::ReplaceNeutralCurve(tag_t curve) { ReplaceHiddenCurve(m_neutralCurve, curve, false); }

// Logs the objects and empties their slots but leaves the count alone. After a clean-up without a
// replacement the lists therefore hold null entries, which readers have to expect.
void InverseBendingLines::DropObjectList(bool table) {
    const int n = table ? GetTableObjectCount() : GetDiagramObjectCount();
    for (int i = 0; i < n; ++i) {
        const tag_t t = table ? GetNthTableObject(i) : GetNthDiagramObject(i);
        if (!t) continue;
        InverseBendingDrop(t);
        if (table)
            SetNthTableObject(i, NULL_TAG);
        else
            SetNthDiagramObject(i, NULL_TAG);
    }
}

void InverseBendingLines::ReplaceTable(tag_t tableNote) {
    DropObjectList(true);
    if (!tableNote) return;
    const std::vector<tag_t> tags = GetAllTableTags(tableNote);
    // The count is set before the slots are filled. A null tag is not written: its slot keeps the
    // null that DropObjectList left there.
    SetTableObjectCount(static_cast<int>(tags.size()));
    for (std::size_t i = 0; i < tags.size(); ++i)
        if (tags[i]) SetNthTableObject(static_cast<int>(i), tags[i]);
}

void InverseBendingLines::ReplaceDiagramObjects(const std::vector<tag_t>& objects) {
    DropObjectList(false);
    if (objects.empty()) return;
    SetDiagramObjectCount(static_cast<int>(objects.size()));
    for (std::size_t i = 0; i < objects.size(); ++i)
        if (objects[i]) SetNthDiagramObject(static_cast<int>(i), objects[i]);
}

// Reuses the entries there are, drops surplus ones and creates missing ones, then gives each its
// spline and its group of rows. The rows of all lines lie one after another in a single list, and
// the row counts say where each group ends.
void InverseBendingLines::ReplaceBendingLinesInDiagram(const std::vector<tag_t>& splines,
                                                       const std::vector<unsigned>& rowCounts,
                                                       const std::vector<RbTable>& rows) {
    // The old splines must be logged before the list is shortened, because an entry deleted with
    // its end can no longer name its curve.
    for (InverseBendingLineInfo* info : AskBendingLineInfos())
        if (info) {
            InverseBendingDrop(info->GetCurve());
            info->SetCurve(NULL_TAG);
        }
    const int wanted = static_cast<int>(splines.size());
    const int had = GetInverseBendingLinesInDiagramCount();
    // Shortening the list deletes the owned entries past its end.
    if (had > wanted) SetInverseBendingLinesInDiagramCount(wanted);
    for (int i = had; i < wanted; ++i)
        SetNthInverseBendingLineInDiagram(
            i, static_cast<InverseBendingLineInfo*>(OM::OM_create_object(InverseBendingLineInfoClassId)));
    std::size_t first = 0;
    for (int i = 0; i < wanted; ++i) {
        InverseBendingLineInfo* info = GetNthInverseBendingLineInDiagram(i);
        // A line without a row count gets no rows.
        const unsigned count = i < static_cast<int>(rowCounts.size()) ? rowCounts[i] : 0u;
        info->SetCurve(splines[i]);
        // Rows past the end of the list are not invented: the line keeps
        // the rows there are.
        const std::size_t available = first < rows.size() ? rows.size() - first : 0;
        // With counts 3 and 4 but only 5 rows, the first line takes rows 0 to 2; for the second, 2
        // rows are available and it takes rows 3 and 4.
        const int n = static_cast<int>(std::min<std::size_t>(count, available));
        info->SetTableValuesCount(n);
        for (int k = 0; k < n; ++k) {
            Math::Point2 p;
            p.x = rows[first + k].distance;
            p.y = rows[first + k].height;
            info->SetNthTableValues(k, p);
        }
        // Moves on by the full count, not by the rows actually taken. In the example the start
        // becomes 7, past the 5 rows, which is why the available number is guarded against going
        // below zero.
        first += count;
    }
}

// Accepts the note or one of its sections and returns the same list for both: the note, each
// section followed by its cells, then the columns. Any other object gives an empty list.
std::vector<tag_t> InverseBendingLines::GetAllTableTags(tag_t tableNote) const {
    std::vector<tag_t> out;
    tag_t note = tableNote;
    // A section is traded for its note first, so the engine's first section is enough to find the
    // whole table.
    if (note && OM::IsSubClass(OM::TAG_ask_pointer_of_tag(note) ? OM::TAG_ask_pointer_of_tag(note)->GetClassId() : 0,
                               TABNOT_sectionClassId))
        note = TABNOT_ask_note_of_section(note);
    OM::Object* o = note ? OM::TAG_ask_pointer_of_tag(note) : nullptr;
    if (!o || !OM::IsSubClass(o->GetClassId(), TABNOT_noteClassId)) return out;
    out.push_back(note);
    const int rows = TABNOT_ask_num_sections(note);
    for (int r = 0; r < rows; ++r) {
        const tag_t section = TABNOT_ask_section(note, r);
        out.push_back(section);
        for (tag_t cell : TABNOT_ask_cells(section)) out.push_back(cell);
    }
    const int columns = TABNOT_ask_num_columns(note);
    for (int c = 0; c < columns; ++c) out.push_back(TABNOT_ask_column(note, c));
    return out;
}

// Uses the update's own replace steps with nothing to put in, so the old objects are logged and
// the fields emptied in the same way as in an update.
void InverseBendingLines::SuppressEntities() {
    ReplaceDiagramLabel(NULL_TAG);
    ReplaceTable(NULL_TAG);
    ReplaceDiagramObjects({});
    ReplaceBendingLinesInDiagram({}, {}, {});
    ReplaceBaseCurve(NULL_TAG);
}

std::vector<tag_t> InverseBendingLines::AskDiagramObjects() const {
    std::vector<tag_t> out;
    // Keeps the positions of the stored list, null entries included, so index 0 and 1 here are
    // those AskDiagramOriginLines reads.
    for (int i = 0; i < GetDiagramObjectCount(); ++i) out.push_back(GetNthDiagramObject(i));
    return out;
}

std::vector<tag_t> InverseBendingLines::AskTableObjects() const {
    std::vector<tag_t> out;
    for (int i = 0; i < GetTableObjectCount(); ++i) out.push_back(GetNthTableObject(i));
    return out;
}

std::vector<int> InverseBendingLines::AskWarnings() const {
    std::vector<int> out;
    for (int i = 0; i < GetWarningCount(); ++i) out.push_back(GetNthWarning(i));
    return out;
}

std::vector<InverseBendingLineInfo*> InverseBendingLines::AskBendingLineInfos() const {
    std::vector<InverseBendingLineInfo*> out;
    // Entries are handed out as stored and still belong to the feature; callers test each for
    // null.
    for (int i = 0; i < GetInverseBendingLinesInDiagramCount(); ++i)
        out.push_back(GetNthInverseBendingLineInDiagram(i));
    return out;
}

// --- the update -------------------------------------------------------------------

int InverseBendingLines::ApplyFeature(const FEATURE_RECORD* record, int, int, int, OM::Set*) {
    FEATURE_RECORD* r = const_cast<FEATURE_RECORD*>(record);
    try {
        // A suppressed feature drops its diagram and reports success without starting the engine.
        if (r && FREC_is_suppressed(r)) {
            SuppressEntities();
            return 0;
        }
        // Made at the first update and kept until the program ends, so the pointer given to the
        // topology engine stays valid after this call. The default log server is asked only that
        // once.
        static LogService log(GetDefaultLogServer());
        SPT_SetLogServer(&log);
        CreateCurves(r);
    } catch (Error::Exception& e) {
        // The host expects a code, so an error of its own kind is acknowledged and returned as
        // one. Other exceptions pass through.
        e.SetLocation(kInverseBendingLinesSource, __LINE__);
        e.Acknowledge();
        return e.askCode();
    }
    return 0;
}

namespace {

// What an engine run made, logged for deletion when the update does not take
// it over.
void InverseBendingDropRun(RbBeam& beam, const RbDetails& details) {
    for (tag_t t : beam.bendingLines) InverseBendingDrop(t);
    for (const std::vector<tag_t>* list : {&details.splines, &details.lines, &details.texts})
        for (tag_t t : *list) InverseBendingDrop(t);
    // A section is not deleted by itself: its note is logged, which takes the table as a whole. A
    // tag that is not a section is logged as it is.
    for (tag_t t : details.sections) {
        OM::Object* o = InverseBendingLive(t) ? OM::TAG_ask_pointer_of_tag(t) : nullptr;
        if (o && OM::IsSubClass(o->GetClassId(), TABNOT_sectionClassId))
            InverseBendingDrop(TABNOT_ask_note_of_section(t));
        else
            InverseBendingDrop(t);
    }
    InverseBendingDrop(beam.markingFaceBaseCurve);
    InverseBendingDrop(beam.neutralCurve);
    // Emptied so that the engine does not drop the same objects again when it goes.
    beam.bendingLines.clear();
    beam.markingFaceBaseCurve = beam.neutralCurve = NULL_TAG;
}

}  // namespace

// Runs in three stages. The engine makes the bending lines and the details draw the diagram and
// table; the results are checked against each other; only then do they replace what the feature
// held. An error inside the guarded part logs the run's objects for deletion and goes on to
// ApplyFeature.
void InverseBendingLines::CreateCurves(FEATURE_RECORD* record) {
    const Csys csys = AskCsysCoords();
    const tag_t profile = GetProfileTag();
    const double extension = AskExtension();
    // A shaped end cut leaves nothing straight to extend the diagram over.
    const bool endCut = profile && ShipProfile_ProfileHasEndCut(profile);
    // Set before the engine starts, as it works from this feature. With a tolerance of 0.01, an
    // extension of 0 turns it off and one of 50 turns it on, unless the profile has an end cut.
    SetApplyExtension(!endCut && GetDistanceTolerance() < extension);

    RbBeam beam(CONTEXT_ask_work_part(), this, csys);
    // Raised outside the guarded block, as there are no details to drop yet.
    if (const int code = beam.Run())
        ERROR_raise(kInverseBendingLinesSource, __LINE__, code, "Failed to create bending lines");
    RbDetails details(this, &beam);
    std::vector<tag_t> curves;
    std::vector<int> warnings;
    double total = 0.0;
    try {
        if (const int code = details.Compute(total))
            ERROR_raise(kInverseBendingLinesSource, __LINE__, code, "Failed to create bending lines");
        // The lines the details measured, in the order of their row groups:
        // a line without rows is left out with a warning, so that lines,
        // splines and row counts stay paired.
        std::set<tag_t> measured;
        // Each row names the curve it was measured on, so the set holds the lines that have at
        // least one row.
        for (const RbTable& row : details.rows) measured.insert(row.curve);
        for (tag_t line : beam.bendingLines) {
            if (measured.count(line)) {
                curves.push_back(line);
                continue;
            }
            // With lines A, B, C and rows for A and C only, B is logged for deletion and adds one
            // warning; A and C remain and have to meet two splines and two row counts below.
            InverseBendingDrop(line);
            warnings.push_back(kInverseBendingLineNotMeasured);
        }
        // The engine's list is cut down to the kept lines, so that a later error drops these and
        // does not log the left-out ones again.
        beam.bendingLines = curves;
        const tag_t note = details.sections.empty() ? NULL_TAG : details.sections.front();
        // Both checks stand before the first replacement, so a run that fails them leaves the
        // earlier curves, diagram and table in place.
        if (details.texts.empty() || curves.empty() || !note || !beam.markingFaceBaseCurve)
            ERROR_raise(kInverseBendingLinesSource, __LINE__, kInverseBendingMissingOutput,
                        "Sketch, table, base curve, or bending lines are missing");
        if (curves.size() != details.splines.size() || curves.size() != details.rowCounts.size())
            ERROR_raisef(kInverseBendingLinesSource, __LINE__, kInverseBendingMissingOutput,
                         "Number of curves, splines or frames do not match (%d %d %d).",
                         static_cast<int>(curves.size()), static_cast<int>(details.splines.size()),
                         static_cast<int>(details.rowCounts.size()));

        ReplaceOutputCurves(curves);
        SetProfileTwisted(beam.profileTwisted);
        SetBaseLength(beam.MeasuringEvaluator().GetLength());
        SetMarkingFaceHeight(beam.markingFaceHeight);
        SetTotalDiagramTableHeight(total);

        std::vector<tag_t> texts = details.texts;
        // The first text becomes the label and is taken out of the list; otherwise two fields
        // would own it, and it would be logged twice at the next update.
        ReplaceDiagramLabel(texts.front());
        texts.erase(texts.begin());
        ReplaceTable(note);
        // Lines go before texts, and in the engine's order: AskDiagramOriginLines takes the first
        // two diagram objects as the origin lines, and every later height query starts from them.
        std::vector<tag_t> diagram = details.lines;
        diagram.insert(diagram.end(), texts.begin(), texts.end());
        ReplaceDiagramObjects(diagram);
        ReplaceBendingLinesInDiagram(details.splines, details.rowCounts, details.rows);
    } catch (...) {
        InverseBendingDropRun(beam, details);
        throw;
    }

    std::vector<int> all;
    // Zero entries of the engine mean no warning and are left out; the lines that were not
    // measured follow after.
    for (int w : beam.warnings)
        if (w) all.push_back(w);
    all.insert(all.end(), warnings.begin(), warnings.end());
    // Setting the count to zero first forgets the warnings of the previous update.
    SetWarningCount(0);
    for (std::size_t i = 0; i < all.size(); ++i) SetNthWarning(static_cast<int>(i), all[i]);
    // The codes are stored in every case, but shown to the user only in a running update with a
    // record to attach them to. The text for a line that was not measured takes the profile's
    // name; the others are shown as they are.
    if (record && UPDATE_is_running())
        for (int w : all)
            Diagnostic::LogDiagnostic(OM::OM_ask_object_tag(record), w,
                                      w == kInverseBendingLineNotMeasured
                                          ? FormatC(ERROR_decode(w), beam.profileName.c_str()).c_str()
                                          : ERROR_decode(w),
                                      nullptr, 0, Diagnostic::TYPE_WARNING);

    ReplaceBaseCurve(beam.markingFaceBaseCurve);
    ReplaceNeutralCurve(beam.neutralCurve);
    // Taken over: the engine must not drop them when it goes.
    beam.bendingLines.clear();
    // From here the feature alone holds the two curves.
    beam.markingFaceBaseCurve = beam.neutralCurve = NULL_TAG;
}

// --- reading the diagram ------------------------------------------------------------

namespace {

double InverseBendingDot(const Math::Vector3& a, const Math::Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Math::Vector3 InverseBendingSub(const Math::Point3& a, const Math::Point3& b) {
    return Math::Vector3{a.x - b.x, a.y - b.y, a.z - b.z};
}

// The unit vector, or false for one not longer than the tolerance.
bool InverseBendingUnit(Math::Vector3* v, double tolerance) {
    const double n = std::sqrt(InverseBendingDot(*v, *v));
    // The negated comparison also refuses a length that is not a number. On false the vector is
    // left unchanged.
    if (!(n > tolerance)) return false;
    v->x /= n;
    v->y /= n;
    v->z /= n;
    return true;
}

Math::Point3 InverseBendingPoint(const double p[3]) { return Math::Point3{p[0], p[1], p[2]}; }
Math::Vector3 InverseBendingVector(const double p[3]) { return Math::Vector3{p[0], p[1], p[2]}; }

// Every point where the curve crosses the plane: the curve is sampled, and
// each sign change of the distance (or a sample on the plane) is refined.
std::vector<SptCurvePoint> InverseBendingPlaneCrossings(const SptCurveEvaluator& curve, const Math::Point3& origin,
                                                        const Math::Vector3& normal, double tolerance) {
    std::vector<SptCurvePoint> out;
    const int samples = 64;
    const double lo = curve.GetLowerLimit(), hi = curve.GetUpperLimit();
    // This is a distance in length units only for a unit normal, so callers must normalise it;
    // otherwise the tolerance would be scaled along with it.
    auto side = [&](const SptCurvePoint& p) { return InverseBendingDot(InverseBendingSub(p.position, origin), normal); };
    SptCurvePoint previous = curve.Evaluate(lo);
    double d0 = side(previous);
    // The loop looks only at the later samples, so the curve's start needs its own test.
    if (std::fabs(d0) <= tolerance) out.push_back(previous);
    for (int i = 1; i <= samples; ++i) {
        const SptCurvePoint next = curve.Evaluate(lo + (hi - lo) * i / samples);
        const double d1 = side(next);
        // A sample on the plane is taken as it is. Otherwise the step is refined only when both
        // ends are off the plane on opposite sides, such as -0.3 and 0.5. With 0 and 0.5 the first
        // end was already taken, so the crossing is not reported twice. A curve lying in the plane
        // reports each of its 65 samples.
        if (std::fabs(d1) <= tolerance) {
            out.push_back(next);
        } else if (std::fabs(d0) > tolerance && (d0 < 0) != (d1 < 0)) {
            SptCurvePoint at;
            if (curve.IntersectPlaneBetween(origin, normal, previous, next, &at)) out.push_back(at);
        }
        previous = next;
        d0 = d1;
    }
    return out;
}

}  // namespace

void InverseBendingLines::AskDiagramOriginLines(tag_t& line1, tag_t& line2) const {
    line1 = line2 = NULL_TAG;
    // With fewer than two objects neither line is given. The positions rest on the order in which
    // CreateCurves joins the diagram's lines and texts.
    if (GetDiagramObjectCount() < 2) return;
    line1 = GetNthDiagramObject(0);
    line2 = GetNthDiagramObject(1);
}

void InverseBendingLines::AskDiagramBaseLine(tag_t& line, Math::Point3& start, Math::Point3& end,
                                             Math::Vector3& direction, double& length) const {
    tag_t second = NULL_TAG;
    AskDiagramOriginLines(line, second);
    // Stand in when there is no line or its curve cannot be evaluated: a unit line along X.
    // Callers tell a missing line by its null tag, not by these values.
    start = Math::Point3{0, 0, 0};
    end = Math::Point3{1, 0, 0};
    direction = Math::Vector3{1, 0, 0};
    length = 1.0;
    SptCurveEvaluator e;
    if (!line || !e.Initialize(line)) return;
    start = e.Evaluate(e.GetLowerLimit()).position;
    end = e.Evaluate(e.GetUpperLimit()).position;
    direction = InverseBendingSub(end, start);
    // The length has to be taken before the direction is made a unit vector.
    length = std::sqrt(InverseBendingDot(direction, direction));
    InverseBendingUnit(&direction, 1e-10);
}

// Reads each bending line's height at one place along the diagram's base line. The results are
// appended to both lists, which are not emptied, because the plane query calls this once per
// crossing; the return value is the number added by this call.
int InverseBendingLines::EvaluateBendingLinesAtBaseLengthPercent(double fraction, std::vector<tag_t>& lines,
                                                                 std::vector<Math::Point2>& values) {
    tag_t line = NULL_TAG;
    Math::Point3 start, end;
    Math::Vector3 direction;
    double length = 0;
    AskDiagramBaseLine(line, start, end, direction, length);
    if (!line) return 0;
    // The fraction runs from 0 to 1: on a base line of length 2000, 0.25 stands for the distance
    // 500.
    const double a = length * fraction;
    const Math::Point3 q{start.x + direction.x * a, start.y + direction.y * a, start.z + direction.z * a};
    const double t = GetDistanceTolerance();
    int count = 0;
    for (InverseBendingLineInfo* info : AskBendingLineInfos()) {
        if (!info || !info->GetCurve()) continue;
        // Lines that do not reach this distance are passed over. The small slack keeps a line
        // whose first or last row lies exactly here in spite of rounding.
        if (a < info->AskStartDistance() - 1e-10 || a > info->AskEndDistance() + 1e-10) continue;
        bool found = false;
        double height = 0;
        for (int i = 0; i < info->GetTableValuesCount() && !found; ++i) {
            double x = 0, y = 0;
            info->GetNthTableValue(i, &x, &y);
            // A table row at this distance is preferred to cutting the curve, so the answer equals
            // the height in the table. With tolerance 0.01, a distance of 500.004 takes the height
            // of the row at 500.
            if (std::fabs(x - a) <= t) {
                found = true;
                height = y;
            }
        }
        if (!found) {
            SptCurveEvaluator curve;
            if (!curve.Initialize(info->GetCurve())) continue;
            // Between rows the spline is cut by the plane through the point on the base line,
            // square to that line. The first crossing counts, and its distance from the base line
            // is the height, so the height is never negative.
            const std::vector<SptCurvePoint> at = InverseBendingPlaneCrossings(curve, q, direction, t);
            if (at.empty()) continue;
            const Math::Vector3 d = InverseBendingSub(at.front().position, q);
            height = std::sqrt(InverseBendingDot(d, d));
        }
        lines.push_back(info->GetCurve());
        values.push_back(Math::Point2{a, height});
        ++count;
    }
    return count;
}

// Turns a model plane into places on the diagram: each crossing with the marking face's base curve
// becomes a fraction of the length, and the diagram is read at that fraction. The plane has to be
// in the coordinates of the feature's part. Results are appended, and a plane that crosses the
// curve twice can add the same bending line twice.
int InverseBendingLines::EvaluateBendingLinesAtPlaneIntersect(const PLN3_s& plane, std::vector<tag_t>& lines,
                                                              std::vector<Math::Point2>& values) {
    if (!m_markingFaceBaseCurve) return 0;
    SptCurveEvaluator base, neutral;
    if (!base.Initialize(m_markingFaceBaseCurve)) {
        ERROR_note(kInverseBendingLinesSource, __LINE__, 0, "Failed to initialize marking face base curve evaluator\n");
        return 0;
    }
    // The neutral curve is optional: only one that exists and cannot be evaluated ends the query.
    if (m_neutralCurve && !neutral.Initialize(m_neutralCurve)) {
        ERROR_note(kInverseBendingLinesSource, __LINE__, 0, "Failed to initialize neutral curve evaluator\n");
        return 0;
    }
    const double L = base.GetLength();
    const double t = GetDistanceTolerance();
    Math::Vector3 normal = InverseBendingVector(plane.normal);
    // The crossings compare distances with the tolerance, which needs a unit normal. A normal of
    // no length describes no plane and gives no result.
    if (!InverseBendingUnit(&normal, 1e-10)) return 0;
    const double lo = base.GetLowerLimit(), hi = base.GetUpperLimit();
    int count = 0;
    for (const SptCurvePoint& at : InverseBendingPlaneCrossings(base, InverseBendingPoint(plane.point), normal, t)) {
        double u = at.parameter;
        base.GetClosestParameter(at.position, &u, nullptr);
        // The share of arc length, not of parameter: a crossing 500 along a curve of length 2000
        // gives 0.25.
        double f = L > 0 ? base.GetLengthTo(u) / L : 0.0;
        // The ends are set to exactly 0 and 1, so that rounding in the length does not push the
        // distance outside a line's rows. They also skip the neutral curve.
        if (std::fabs(u - lo) <= 1e-10) {
            f = 0.0;
        } else if (std::fabs(u - hi) <= 1e-10) {
            f = 1.0;
        } else if (GetNeutralMethod() != BaseLine && neutral.GetCurve()) {
            Math::Point3 p;
            Math::Vector3 tangent;
            SptCurvePoint onNeutral;
            if (base.EvaluatePointAndTangent(u, &p, &tangent) && neutral.IntersectPlane(p, tangent, &onNeutral)) {
                const double n = neutral.GetLength();
                if (n > 0) f = neutral.GetLengthTo(onNeutral.parameter) / n;
            }
        }
        count += EvaluateBendingLinesAtBaseLengthPercent(f, lines, values);
    }
    return count;
}

// The plane of a frame in the work coordinate system: its axes are the rows of the matrix, and the
// frame's position is counted along one of them. The result therefore changes when the user moves
// that system.
PLN3_s InverseBendingLines::FramePlane(const SHIP_frame_s& frame) {
    double origin[3] = {0, 0, 0}, wcs[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    WCS_ask_origin(origin);
    WCS_ask_matrix(wcs);
    int axis = 2;
    double sign = -1.0;
    switch (frame.direction) {
    case SHIP_FRAME_DIR_PLUS_X: axis = 0; sign = 1; break;
    case SHIP_FRAME_DIR_MINUS_X: axis = 0; sign = -1; break;
    case SHIP_FRAME_DIR_X: axis = 0; sign = 1; break;
    case SHIP_FRAME_DIR_PLUS_Y: axis = 1; sign = 1; break;
    case SHIP_FRAME_DIR_MINUS_Y: axis = 1; sign = -1; break;
    case SHIP_FRAME_DIR_Y: axis = 1; sign = 1; break;
    case SHIP_FRAME_DIR_PLUS_Z: axis = 2; sign = 1; break;
    // Minus Z and any direction not named above end here.
    default: axis = 2; sign = -1; break;
    }
    PLN3_s plane;
    const double* a = wcs + 3 * axis;
    Math::Vector3 n{sign * a[0], sign * a[1], sign * a[2]};
    InverseBendingUnit(&n, 1e-10);
    // The sign turns the normal only; the position always counts along the positive axis. For
    // minus X at position 3200, with the system at the origin, the point is (3200, 0, 0) and the
    // normal (-1, 0, 0).
    for (int i = 0; i < 3; ++i) plane.point[i] = origin[i] + a[i] * frame.position;
    plane.normal[0] = n.x;
    plane.normal[1] = n.y;
    plane.normal[2] = n.z;
    return plane;
}

int InverseBendingLines::GetInverseBendingLineCurveDataAtFrame(const SHIP_frame_s& frame, std::vector<tag_t>& lines,
                                                               std::vector<std::vector<Math::Point2>>& values) {
    lines.clear();
    values.clear();
    try {
        const PLN3_s plane = FramePlane(frame);
        std::vector<PLN3_s> planes;
        PART_part* part = PART_ask_part_of_object(OM::OM_ask_object_tag(this));
        PART_part* root = CONTEXT_ask_user_root_part_p();
        // The frame is given in the displayed assembly, while the curves lie in the feature's own
        // part. Each occurrence of the part has its own placement, so each gets its own plane,
        // carried back through the inverse. A part without an occurrence there gives no planes,
        // and the result is empty with code 0.
        if (part && root && part != root) {
            for (tag_t occ : OCC_ask_occs_of_part_in_assy(root, part)) {
                double placement[16], inverse[16];
                OCC_ask_placement(occ, placement);
                ASSY_invert_placement(placement, inverse);
                PLN3_s mapped;
                for (int r = 0; r < 3; ++r) {
                    // The point takes the inverse's shift and rotation, the normal its rotation
                    // only. For an occurrence placed 1000 along X without turning, a plane at x =
                    // 3200 becomes one at 2200 in the part, with the same normal.
                    mapped.point[r] = inverse[4 * r + 3];
                    mapped.normal[r] = 0;
                    for (int c = 0; c < 3; ++c) {
                        mapped.point[r] += inverse[4 * r + c] * plane.point[c];
                        mapped.normal[r] += inverse[4 * r + c] * plane.normal[c];
                    }
                }
                planes.push_back(mapped);
            }
        } else {
            planes.push_back(plane);
        }
        for (const PLN3_s& p : planes) {
            std::vector<tag_t> found;
            std::vector<Math::Point2> pairs;
            EvaluateBendingLinesAtPlaneIntersect(p, found, pairs);
            for (std::size_t i = 0; i < found.size(); ++i) {
                // The hits of all planes are gathered per bending line: a line met under two
                // occurrences appears once in the lines, with two pairs in its values.
                const auto at = std::find(lines.begin(), lines.end(), found[i]);
                if (at != lines.end()) {
                    values[at - lines.begin()].push_back(pairs[i]);
                } else {
                    // Both lists grow together, so values at an index belong to the line at that
                    // index.
                    lines.push_back(found[i]);
                    values.push_back({pairs[i]});
                }
            }
        }
    } catch (Error::Exception& e) {
        e.Acknowledge();
        // A failure part way leaves no partial answer: both lists are emptied and the code is
        // returned.
        lines.clear();
        values.clear();
        return e.askCode();
    }
    return 0;
}

// --- one bending line of the diagram ---------------------------------------------

void InverseBendingLineInfo::GetNthTableValue(int i, double* x, double* y) const {
    double vx = 0, vy = 0;
    if (i >= 0 && i < GetTableValuesCount()) {
        Math::Point2 p;
        GetNthTableValues(i, p);
        vx = p.x;
        vy = p.y;
    }
    // Either pointer may be null; the two distance queries below ask for the distance alone.
    if (x) *x = vx;
    if (y) *y = vy;
}

double InverseBendingLineInfo::AskStartDistance() const {
    double x = 0;
    // The rows are taken as stored, without sorting. EvaluateBendingLinesAtBaseLengthPercent
    // treats the first and last as the range's lower and upper end, so they must be stored by
    // rising distance.
    if (GetTableValuesCount() > 0) GetNthTableValue(0, &x, nullptr);
    return x;
}

double InverseBendingLineInfo::AskEndDistance() const {
    double x = 0;
    if (const int n = GetTableValuesCount()) GetNthTableValue(n - 1, &x, nullptr);
    return x;
}

}  // namespace Ship
}  // namespace Vemo
