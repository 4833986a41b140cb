// Reference lines: the lines scribed on a shell plate at a fixed distance
// from the ship's frames. Each curve is where a frame plane, moved along its
// normal by the offset, cuts a selected face; it is labelled with the offset
// and the plane's grid name and keeps its tag across updates, because a
// tracking entry ties it to its face and frame-plane object.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ship/no/ind/Ship_ReferenceLine_SchemaRegistrant.h"
#include "ship/no/ind/Ship_ShellTemplate_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_feature_tree.h"
#include "vemo/abort.h"
#include "vemo/curve_plane.h"
#include "vemo/attr.h"
#include "vemo/display_state.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/feature_curves.h"
#include "vemo/modeling.h"
#include "vemo/modeling_distance.h"
#include "vemo/modeling_intersect.h"
#include "vemo/name_display.h"
#include "vemo/object.h"
#include "vemo/om_host.h"
#include "vemo/om_set.h"
#include "vemo/parent_select.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/sm.h"
#include "vemo/track.h"

namespace Vemo {
namespace Ship {

namespace {

const char kReferenceLineSource[] = "src/ship/no/ind/Ship_ReferenceLine";
const char kReferenceLineName[] = "Reference Line";
// Carries the label from CreatePlaneCurves to UpdateOutputCurves, which moves the text into
// MK_SOURCE and deletes this attribute. A curve that still has it has a label not yet shown.
const char kReferenceLineTempTitle[] = "RL_TEMP_OFFSET_TITLE";
// ApplyFeature raises the first code when a run leaves no output curves; ImplementCheck raises the
// second when the face collector yields no faces.
enum { kReferenceLineNoCurves = 672086, kReferenceLineNoFaces = 3715003 };

// A tag can outlive its object, so a nonzero tag is not enough: it must still resolve to a
// pointer.
bool ReferenceLineLive(tag_t tag) { return tag && OM::TAG_ask_pointer_of_tag(tag); }

// A missing attribute and an empty one both give an empty string; use ReferenceLineHasText where
// the difference matters.
std::string ReferenceLineText(tag_t object, const char* title) {
    Attr::UserAttribute a;
    return Attr::GetUserAttribute(object, title, Attr::TYPE_STRING, &a) ? a.value.GetString().str() : std::string();
}

bool ReferenceLineHasText(tag_t object, const char* title) {
    return Attr::HasUserAttribute(object, title, Attr::TYPE_STRING);
}

// A plane of the part whose tag is loaded: alive, and not a stand-in for an
// object of a part that is not loaded.
bool ReferenceLinePlaneLoaded(tag_t plane) {
    if (!ReferenceLineLive(plane)) return false;
    PART_part* part = PART_ask_part_of_object(plane);
    return part && PART_is_fully_loaded(part);
}

// Null tags and tags whose object is already gone are skipped, so the list may hold curves deleted
// earlier.
void ReferenceLineDeleteCurves(const std::vector<tag_t>& curves) {
    for (tag_t c : curves)
        if (OM::Object* o = c ? OM::TAG_ask_pointer_of_tag(c) : nullptr) OM::OM_delete_object(o);
}

}  // namespace

// An offset within the tolerance, of either sign, gives the bare grid name. Otherwise the cast
// drops the fraction towards zero: 150.8 with grid name "FR10" gives "150 FR10", and -150.8 gives
// "-150 FR10".
std::string ReferenceLine::LabelText(double offset, double tolerance, const std::string& gridName) {
    if (std::fabs(offset) <= tolerance) return gridName;
    char number[32];
    std::snprintf(number, sizeof number, "%d", static_cast<int>(offset));
    return std::string(number) + " " + gridName;
}

void ReferenceLine::InitCreate(PART_part* part) {
    if (!(GetOmFlags() & OM::OM_FLAG_NOT_LOGGED)) OM::OM__log(this);
    SetAlgorithmVersion(1);
    // The collector and the tracking table are created in the partition of the feature's part, or
    // in the current one when no part is given.
    OM::PartitionScope scope(part ? PART_ask_partition(part) : OM::OM_ask_current_partition());
    SetReferenceFace(static_cast<SC_collector*>(OM::TAG_ask_pointer_of_tag(SC_create_face_collector())));
    SetCurveTrackLabelTable(TRACK_label_table::Create());
}

char* ReferenceLine::ask_journal_class_name() const { return SM_string_copy("Features.ShipDesign.ReferenceLine"); }
char* ReferenceLine::ask_name_prefix() const { return SM_string_copy(kReferenceLineName); }

UString ReferenceLine::GetName() {
    std::string name = kReferenceLineName;
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF, and plain char may be signed.
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

// Returns 0 or the code of the error. A null or suppressed record does no work and returns 0,
// leaving the output curves untouched. Errors raised below are noted, acknowledged and handed back
// as the return value instead of passing on to the caller.
int ReferenceLine::ApplyFeature(const FEATURE_RECORD* record, int mode, int, int, OM::Set*) {
    // The run is not to be broken off half way by a lock an outer operation
    // holds.
    const int lockLevel = ABORT_ask_lock_level();
    if (lockLevel) ABORT_reset_lock_level(0);
    int code = 0;
    try {
        FEATURE_RECORD* r = const_cast<FEATURE_RECORD*>(record);
        if (r && !FREC_is_suppressed(r)) {
            CreateCurves(r, mode);
            std::vector<tag_t> curves;
            GetOutputCurves(curves);
            // Raised inside the try, so a run without curves also ends as a return code, 672086,
            // by way of the handler below.
            if (curves.empty()) DoErrorRaiseWithDiagnostic(kReferenceLineNoCurves);
        }
    } catch (Error::Exception& e) {
        ERROR_note(kReferenceLineSource, __LINE__, e.askCode(), e.what());
        code = e.askCode();
        e.Acknowledge();
    }
    // Reached after success and after a caught error alike, so the outer operation gets back the
    // lock level it had set.
    if (lockLevel) ABORT_reset_lock_level(lockLevel);
    return code;
}

// Reads each frame-plane object into an entry keyed by the tag of its plane, with the point
// already moved by the offset. Null list slots and objects that give no plane are left out, so
// CreateCurves adds no output for them, not even their old curves.
std::map<tag_t, ReferenceLine::PlaneEntry> ReferenceLine::GetFramePlanes() const {
    const double v = m_offset ? EXP_ask_value_of_exp(m_offset) : 0.0;
    // LabelText applies the same tolerance to the same offset, so a plane that is not moved is
    // also labelled without a number.
    const bool moved = std::fabs(v) > GetDistanceTolerance();
    std::map<tag_t, PlaneEntry> table;
    for (int i = 0; i < GetFramePlaneLength(); ++i) {
        ShellTemplatePlane* object = GetFramePlane(i);
        if (!object) continue;
        PLN3_s data{};
        const tag_t plane = object->GetPlaneData(&data);
        if (!plane) continue;
        PlaneEntry e{};
        for (int k = 0; k < 3; ++k) {
            e.normal[k] = data.normal[k];
            // The point moves along the normal as it is given, not normalised here: offset 100,
            // normal (1, 0, 0) and point (5000, 0, 0) give (5100, 0, 0). The shift equals the
            // offset just when the normal has unit length.
            e.point[k] = data.point[k] + (moved ? v * data.normal[k] : 0.0);
        }
        e.offset = v;
        // Tracking entries name this frame-plane object, not the plane it refers to, so this tag
        // and not the map's key is what finds the old curves.
        e.planeObject = OM_ask_object_tag(object);
        // A later object of the same plane takes the place of an earlier.
        table[plane] = e;
    }
    return table;
}

// Groups the tracked curves by frame-plane object and face, in the table's order. That order
// matters, because CreatePlaneCurves pairs old and new curves by position. Entries without an
// origination or with fewer than two sources are passed over.
ReferenceLine::TrackIndex ReferenceLine::IndexTrackedCurves() const {
    TrackIndex index;
    const TRACK_label_table* table = GetCurveTrackLabelTable();
    const int n = table ? table->AskNumEntities() : 0;
    for (int i = 0; i < n; ++i) {
        const TRACK_curve_target_entity* e = table->AskEntity(i);
        const TRACK_origination* o = e ? e->AskOrigination() : nullptr;
        if (!o || o->AskNumSources() < 2) continue;
        // Entries list the face first and the frame-plane object second.
        index[{o->AskSource(1), o->AskSource(0)}].push_back(e->AskCurve());
    }
    return index;
}

std::vector<tag_t> ReferenceLine::GetTrackedCurve(const TrackIndex& index, tag_t planeObject, tag_t face) const {
    std::vector<tag_t> curves;
    auto it = index.find({planeObject, face});
    if (it == index.end()) return curves;
    // A curve deleted since (by the user, or dropped by an earlier update)
    // has nothing left to keep.
    for (tag_t c : it->second)
        if (ReferenceLineLive(c)) curves.push_back(c);
    return curves;
}

// Makes the table on first need, in the partition of the feature's part. The face must be passed
// before the frame-plane object, as IndexTrackedCurves reads the sources by position.
void ReferenceLine::TrackCurve(tag_t curve, tag_t face, tag_t planeObject) {
    TRACK_label_table* table = GetCurveTrackLabelTable();
    if (!table) {
        PART_part* part = PART_ask_part_of_object(OM_ask_object_tag(this));
        OM::PartitionScope scope(part ? PART_ask_partition(part) : OM::OM_ask_current_partition());
        SetCurveTrackLabelTable(TRACK_label_table::Create());
        table = GetCurveTrackLabelTable();
    }
    table->AddEntity(TRACK_curve_target_entity::Create(curve, TRACK_origination::Create(face, planeObject, 0, 0)));
}

// The intersection can return objects that are not curves. Those are deleted at once, since
// nothing else would hold their tags; the curves go to the caller, who must output or delete them.
std::vector<tag_t> ReferenceLine::CreateIntersectionCurve(tag_t face, tag_t cutter) const {
    std::vector<tag_t> curves;
    for (tag_t c : INT_object_object_no_reset_tol(face, cutter, GetDistanceTolerance()))
        if (CURVE_is_curve(c))
            curves.push_back(c);
        else if (OM::Object* o = OM::TAG_ask_pointer_of_tag(c))
            OM::OM_delete_object(o);
    return curves;
}

// Cuts each face with the moved plane and appends the resulting curves to output. Curves newly
// created and not yet merged into an old one are also listed in made, so that CreateCurves can
// delete them if a later step raises an error.
void ReferenceLine::CreatePlaneCurves(tag_t plane, const PlaneEntry& entry, const std::vector<tag_t>& faces,
                                      const TrackIndex& index, std::vector<tag_t>& output, std::vector<tag_t>& made) {
    const tag_t P = entry.planeObject;
    if (!ReferenceLinePlaneLoaded(plane)) {
        // Without its plane the feature keeps what it last made from it.
        for (tag_t f : faces)
            for (tag_t old : GetTrackedCurve(index, P, f)) output.push_back(old);
        return;
    }
    const std::string label = LabelText(entry.offset, GetDistanceTolerance(), ReferenceLineText(plane, "GSDNAME"));
    // The moved plane as a plane object for the intersection; it goes again
    // when the curves are made.
    double matrix[9];
    const double* n = entry.normal;
    const double ax = std::fabs(n[0]), ay = std::fabs(n[1]), az = std::fabs(n[2]);
    double helper[3] = {0, 0, 0};
    // Takes the axis where the normal's component is smallest, which cannot be parallel to a
    // nonzero normal, so the cross product below does not vanish. Normal (1, 0, 0) picks the
    // second axis and gives x = (0, 0, -1) and y = (0, 1, 0).
    helper[ax <= ay && ax <= az ? 0 : (ay <= az ? 1 : 2)] = 1.0;
    double x[3] = {helper[1] * n[2] - helper[2] * n[1], helper[2] * n[0] - helper[0] * n[2],
                   helper[0] * n[1] - helper[1] * n[0]};
    const double nl = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    const double xl = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
    // Written as a negated comparison so that NaN is caught as well as zero. Such a plane adds
    // nothing to the output.
    if (!(nl > 0.0) || !(xl > 0.0)) return;
    double z[3] = {n[0] / nl, n[1] / nl, n[2] / nl};
    for (double& c : x) c /= xl;
    double y[3] = {z[1] * x[2] - z[2] * x[1], z[2] * x[0] - z[0] * x[2], z[0] * x[1] - z[1] * x[0]};
    // The matrix holds the axes one after another, x, y, then z, with z the unit normal of the
    // plane.
    for (int k = 0; k < 3; ++k) {
        matrix[k] = x[k];
        matrix[3 + k] = y[k];
        matrix[6 + k] = z[k];
    }
    // The plane and the curves belong to the feature's part, whichever part
    // the user works in.
    PART_part* part = PART_ask_part_of_object(OM_ask_object_tag(this));
    OM::PartitionScope scope(part ? PART_ask_partition(part) : OM::OM_ask_current_partition());
    const tag_t cutter = ES_create_plane(entry.point, matrix);
    try {
        for (tag_t f : faces) {
            std::vector<tag_t> fresh = CreateIntersectionCurve(f, cutter);
            // Recorded before the curves are labelled or matched, so an error in those steps still
            // finds them in the list.
            made.insert(made.end(), fresh.begin(), fresh.end());
            for (tag_t c : fresh) SHIP_UTILS_Set_Attr_Value_No_Update(c, kReferenceLineTempTitle, label.c_str());
            const std::vector<tag_t> old = GetTrackedCurve(index, P, f);
            for (std::size_t i = 0; i < fresh.size(); ++i) {
                const tag_t c = fresh[i];
                // Old and new curves are paired by position. With two old curves and three new
                // ones, the first two old ones take the new geometry and the third new one is
                // added and tracked. An old curve beyond the number of new ones is not put in the
                // output.
                if (i < old.size()) {
                    // The old curve takes the new geometry and keeps its tag.
                    const tag_t b = old[i];
                    output.push_back(b);
                    SHIP_UTILS_Set_Attr_Value_No_Update(b, kReferenceLineTempTitle, label.c_str());
                    RM_replace_object_data(b, c);
                    // The temporary curve leaves the list before it is deleted, so made holds just
                    // the curves that remain as objects of their own.
                    made.erase(std::find(made.begin(), made.end(), c));
                    OM::OM_delete_object(OM::TAG_ask_pointer_of_tag(c));
                } else {
                    output.push_back(c);
                    SHIP_UTILS_Set_Attr_Value_No_Update(c, "MK_SOURCE", label.c_str());
                    // Just a curve without an old partner needs an entry; a reused one is still
                    // named by the entry that found it.
                    TrackCurve(c, f, P);
                }
            }
        }
    } catch (...) {
        // The cutting plane must not outlive the call on either path. The curves are left to the
        // handler in CreateCurves, which knows those of all the planes.
        if (OM::Object* o = OM::TAG_ask_pointer_of_tag(cutter)) OM::OM_delete_object(o);
        throw;
    }
    if (OM::Object* o = OM::TAG_ask_pointer_of_tag(cutter)) OM::OM_delete_object(o);
}

void ReferenceLine::CreateCurves(FEATURE_RECORD*, int) {
    std::vector<tag_t> faces;
    if (m_referenceFace) faces = SC_ask_faces(OM_ask_object_tag(m_referenceFace));
    if (faces.empty()) {
        // Without faces the output is replaced by an empty list and no error is raised here;
        // ApplyFeature checks the output afterwards.
        ReplaceOutputCurves({});
        return;
    }
    std::vector<tag_t> output, made;
    try {
        // The index is taken once, before any plane is cut, so entries added by TrackCurve during
        // the run are not mistaken for old curves.
        const TrackIndex index = IndexTrackedCurves();
        for (const auto& [plane, entry] : GetFramePlanes()) {
            // An abort is checked between planes, inside the try, so an error it raises gets the
            // same cleanup as any other.
            ErrorRaiseIfAbort();
            CreatePlaneCurves(plane, entry, faces, index, output, made);
        }
        ReplaceOutputCurves(output);
    } catch (Error::Exception& e) {
        ERROR_note(kReferenceLineSource, __LINE__, e.askCode(), e.what());
        // Only curves this run made go; old curves stay the feature's.
        std::vector<tag_t> stray;
        for (tag_t c : made)
            if (ReferenceLineLive(c)) stray.push_back(c);
        // Tracking data must go first: RemoveOutputAndTrackData returns at once for an object that
        // is no longer alive, and the entry would stay behind.
        for (tag_t c : stray) RemoveOutputAndTrackData(c);
        ReferenceLineDeleteCurves(stray);
        throw;
    }
}

// Shows the MK_SOURCE text as the curve's name. A name already displayed close to the curve keeps
// its place; otherwise the name goes to the middle of the curve.
void ReferenceLine::ShowCurveName(tag_t curve) const {
    const std::string text = ReferenceLineText(curve, "MK_SOURCE");
    double position[3] = {0, 0, 0};
    bool keep = false;
    if (!OBJ_ask_name(curve).str().empty()) {
        tag_t view = NULL_TAG;
        double at[3];
        if (OBJ_ask_name_display(curve, &view, at)) {
            double d = 0.0;
            const double t = GetDistanceTolerance();
            // Compares the squared distance with 100 times the tolerance, so the limit is ten
            // times its square root: a tolerance of 0.01 keeps a name up to 1 away from the curve.
            if (MODL_ask_distance_to_point(curve, at, &d) && d * d <= 100.0 * t) {
                keep = true;
                for (int k = 0; k < 3; ++k) position[k] = at[k];
            }
        }
        // The old position has been read by now; the old name is cleared before the new one is
        // set. If the curve gives no middle point and no position was kept, it stays without a
        // name.
        OBJ_set_name(curve, nullptr);
    }
    if (!keep && !MODL_ask_curve_mid_point(curve, position)) return;
    OBJ_set_name(curve, text.c_str());
    OBJ_add_name_display(curve, NULL_TAG);
    OBJ_set_name_position(curve, position);
}

void ReferenceLine::UpdateOutputCurves(const std::vector<tag_t>&, const std::vector<tag_t>& current) {
    if (current.empty()) return;
    for (tag_t c : current) {
        if (!ReferenceLineLive(c)) continue;
        // Set just when absent, so a value already on the curve is not overwritten.
        if (!ReferenceLineHasText(c, "MK_TYPE")) SHIP_UTILS_Set_Attr_Value_No_Update(c, "MK_TYPE", "ReferenceLine");
        // Present on curves the last run computed. Curves kept because their plane is not loaded
        // have none and go on showing the MK_SOURCE text they had.
        if (ReferenceLineHasText(c, kReferenceLineTempTitle)) {
            const std::string label = ReferenceLineText(c, kReferenceLineTempTitle);
            SHIP_UTILS_Set_Attr_Value_No_Update(c, "MK_SOURCE", label.c_str());
            Attr::DeleteUserAttribute(c, kReferenceLineTempTitle, Attr::TYPE_STRING);
        }
        if (ReferenceLineHasText(c, "MK_SOURCE")) ShowCurveName(c);
    }
    for (tag_t c : current)
        if (ReferenceLineLive(c)) DISP_regenerate(c);
}

// Gives the old curve the new curve's data while keeping the tracking table consistent. Null tags
// or the same curve twice change nothing.
void ReferenceLine::ReplaceObjectData(tag_t oldCurve, tag_t newCurve) const {
    if (!oldCurve || !newCurve || oldCurve == newCurve) return;
    TRACK_label_table* table = GetCurveTrackLabelTable();
    int forNew = -1, forOld = -1;
    for (int i = 0; table && i < table->AskNumEntities(); ++i) {
        const tag_t c = table->AskEntity(i)->AskCurve();
        if (c == newCurve && forNew < 0) forNew = i;
        if (c == oldCurve && forOld < 0) forOld = i;
    }
    // Also taken when there is no table: with no entry for the new curve there is nothing to
    // redirect, and the old curve's own entry stays valid.
    if (forNew < 0) {
        RM_replace_object_data(oldCurve, newCurve);
        return;
    }
    // The old curve lives on as the new one: the new curve's entry now
    // names it, and the old curve's own entry goes.
    TRACK_curve_target_entity* entry = table->AskEntity(forNew);
    // The entry is fetched and redirected before the removal, which may shift the positions found
    // above.
    entry->SetCurve(oldCurve);
    if (forOld >= 0) table->RemoveEntity(forOld);
    RM_replace_object_data(oldCurve, newCurve);
}

// Accepts a curve, a face or a frame-plane object, as the table is searched by curve and by
// source. A frame-plane object is also taken out of the feature's list and deleted.
void ReferenceLine::RemoveOutputAndTrackData(tag_t object) {
    if (!ReferenceLineLive(object)) return;
    if (TRACK_label_table* table = GetCurveTrackLabelTable())
        for (int i = table->AskNumEntities() - 1; i >= 0; --i) {
            const TRACK_curve_target_entity* e = table->AskEntity(i);
            const TRACK_origination* o = e->AskOrigination();
            if (e->AskCurve() == object || (o && o->HasSource(object))) {
                table->RemoveEntity(i);
                break;
            }
        }
    for (int i = 0; i < GetFramePlaneLength(); ++i) {
        ShellTemplatePlane* p = GetFramePlane(i);
        if (!p || OM_ask_object_tag(p) != object) continue;
        SetFramePlane(i, nullptr);
        // Closes the gap so the list stays dense and in order: removing B from A, B, C gives A, C,
        // C, and the shorter length then leaves A, C.
        for (int k = i; k + 1 < GetFramePlaneLength(); ++k) SetFramePlane(k, GetFramePlane(k + 1));
        SetFramePlaneLength(GetFramePlaneLength() - 1);
        OM::OM_delete_object(p);
        break;
    }
}

void ReferenceLine::ImplementGetParents(const FEATURE_RECORD*, int, OM::Set* parents) const {
    if (!parents) return;
    if (m_referenceFace) SHIP_UTILS_add_object_and_parents_to_set(OM_ask_object_tag(m_referenceFace), parents);
    for (int i = 0; i < GetFramePlaneLength(); ++i)
        // A frame plane counts as a parent while its plane is there to be read.
        if (const ShellTemplatePlane* p = GetFramePlane(i); p && ReferenceLinePlaneLoaded(p->GetPlaneTag()))
            SHIP_UTILS_add_object_and_parents_to_set(p->GetPlaneTag(), parents);
}

// Uses the same test as ImplementGetParents, so a plane that is not loaded is listed in neither.
void ReferenceLine::ImplementAskUiParents(const FEATURE_RECORD*, int* count, CMCP_parent_select_c** parents) const {
    if (!count || !parents) return;
    if (m_referenceFace) CMCP_append_parent_select(parents, count, OM_ask_object_tag(m_referenceFace), "Reference Face");
    for (int i = 0; i < GetFramePlaneLength(); ++i)
        if (const ShellTemplatePlane* p = GetFramePlane(i); p && ReferenceLinePlaneLoaded(p->GetPlaneTag()))
            CMCP_append_parent_select(parents, count, p->GetPlaneTag(), "Frame Plane");
}

void ReferenceLine::ImplementAskExps(const UString*, const UString*, std::vector<EXP_expression*>& exps,
                                     std::vector<UString>& descriptions) const {
    if (!m_offset) return;
    // The two lists run in parallel, so each expression needs its description added with it.
    exps.push_back(m_offset);
    descriptions.push_back("Offset");
}

void ReferenceLine::ImplementCheck(const FEATURE_RECORD*, OM_check_control_s*) const {
    // A feature without a collector passes; the error is for a collector that is there but yields
    // no faces.
    if (m_referenceFace && SC_ask_faces(OM_ask_object_tag(m_referenceFace)).empty())
        ERROR_raise(kReferenceLineSource, __LINE__, kReferenceLineNoFaces, ERROR_decode(kReferenceLineNoFaces));
}

void ReferenceLine::ImplementPopulateParmsFromSC(const FEATURE_RECORD*, const SC_collector*, OM::AttributeId,
                                                 const OM::Object*, int count1, const unsigned int* tags1, int count2,
                                                 const unsigned int* tags2) {
    for (int i = 0; i < count1 && tags1; ++i) {
        const tag_t old = tags1[i];
        // Removes what is in the first list but not in the second: with 11, 12, 13 against 11, 13,
        // object 12 goes. A null second list removes everything in the first.
        if (!tags2 || std::find(tags2, tags2 + count2, old) == tags2 + count2) RemoveOutputAndTrackData(old);
    }
}

void ReferenceLine::ImplementProcessDeleteLinks(const FEATURE_RECORD*, bool deleting, OM::Set* toDelete, bool*) {
    // Collected first and removed afterwards, because each removal shortens and shifts the list
    // this loop walks. A frame-plane object without a plane counts as gone, as does one whose
    // plane is about to be deleted.
    std::vector<ShellTemplatePlane*> gone;
    for (int i = 0; i < GetFramePlaneLength(); ++i) {
        ShellTemplatePlane* p = GetFramePlane(i);
        if (!p) continue;
        const tag_t plane = p->GetPlaneTag();
        if (!plane || (toDelete && toDelete->Contains(plane))) gone.push_back(p);
    }
    if (!deleting) return;
    // Each goes from the list (the rest keep their order) with a tracking
    // entry of its own.
    for (ShellTemplatePlane* p : gone) RemoveOutputAndTrackData(OM_ask_object_tag(p));
}

void ReferenceLine::ImplementDeleteParms(const FEATURE_RECORD*) {
    // The list is emptied before the objects are deleted, so the feature at no time refers to a
    // deleted one. The face collector and the offset expression are not touched here.
    std::vector<ShellTemplatePlane*> planes;
    for (int i = 0; i < GetFramePlaneLength(); ++i) {
        if (ShellTemplatePlane* p = GetFramePlane(i)) planes.push_back(p);
        SetFramePlane(i, nullptr);
    }
    SetFramePlaneLength(0);
    for (ShellTemplatePlane* p : planes) OM::OM_delete_object(p);
}

}  // namespace Ship
}  // namespace Vemo
