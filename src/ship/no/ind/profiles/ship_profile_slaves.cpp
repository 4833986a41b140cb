// The older profile's last slave, the order of its slaves, its body's layer
// and colour, its guide offset sets and its sweep's orientation.
#include "ship/no/ind/profiles/ship_profile_slaves.h"

#include <vector>

#include "ship/no/ind/Ship_LastSlave_SchemaRegistrant.h"
#include "ship/no/ind/Ship_Profile_SchemaRegistrant.h"
#include "ship/no/ind/definition/ship_feature_callbacks.h"
#include "ship/no/ind/endcuts/ship_older_features.h"
#include "vemo/display_state.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/feature_display.h"
#include "vemo/feature_slaves.h"
#include "vemo/jam.h"
#include "vemo/offset_curve_in_face_builder.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/sm.h"
#include "vemo/swept_builder.h"
#include "vemo/update.h"

namespace Vemo {
namespace Ship {

namespace {

// Settings of an attached slave: shown, selectable, editable on its own,
// listed among the profile's features; -1 leaves one as the host has it.
struct SlaveAttachment {
    tag_t slave;
    // Passed on as the third argument of FREC_add_slave_feature; false for the offset curve and
    // the two curve lengths, true for the rest.
    bool flag;
    // Entry s goes to host setting s + 1, so {1, -1, 0, 1} turns settings 1 and 4 on, turns 3 off
    // and does not touch 2.
    int settings[4];
};

// Raises instead of answering null, so callers may cast and call at once; the name has to match
// the interface type they cast to.
JAM::IJAInterface* hostInterface(const char* name) {
    JAM::IJAInterface* i = JAM::ClassInitializer::GetUnjournalledInterface(name);
    if (!i) ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "The host has no \"%s\" interface.", name);
    return i;
}

}  // namespace

// Reuses the record of the current last feature when its parameters are of the LastSlave class, so
// that its tag stays the same; otherwise a new record is made, and only that one goes through
// naming, including and applying.
void ProfileFillLastSlave(Profile* p, CM_part* part, const char* source) {
    FEATURE_RECORD* record = OlderFeatureRecordOf(p->GetLastFeature());
    LastSlave* last = record ? ParmsOfClass<LastSlave>(record, LastSlaveClassId) : nullptr;
    const bool created = last == nullptr;
    if (created) {
        if (int code = CM_create_frec(part, LastSlaveClassId, &record)) ERROR_raise(source, __LINE__, code, nullptr);
        last = static_cast<LastSlave*>(record->GetParms());
        char* name = nullptr;
        // AskName allocates the string for its caller, hence the SM_free once the record has been
        // named.
        last->AskName(&name);
        FREC_set_name(record, name);
        SM_free(name);
    }
    // From here on the values are written on every call, so an existing last slave follows edits
    // of the profile.
    last->SetType(p->GetType());
    last->SetSectionType(p->GetSectionType());
    last->SetUseExtrude(p->GetUseExtrude());
    last->SetProfileType(p->GetProfileType());
    last->SetProfileSize(p->GetProfileSize());
    last->SetPlateHeight(p->GetPlateHeight());
    last->SetPlateWidth(p->GetPlateWidth());
    last->SetBeltAlignment(p->GetBeltAlignment());
    // An extruded profile, or one without coordinate system elements, gives its own frame;
    // otherwise the first element is the frame.
    last->SetCoordSystem(p->GetUseExtrude() || p->GetCsysElementsCount() == 0 ? p->GetCoordSystem()
                                                                              : p->GetCsysElements(0));
    last->SetSlaveStartECSketch(p->GetSlaveStartECSketch());
    last->SetSlaveEndECSketch(p->GetSlaveEndECSketch());
    last->SetStartTaperAngle(p->GetStartTaperAngle());
    last->SetStartTaperOffset(p->GetStartTaperOffset());
    last->SetEndTaperAngle(p->GetEndTaperAngle());
    last->SetEndTaperOffset(p->GetEndTaperOffset());
    // The position tells what a tag is: 0 is the body, 1 to 3 the start end, 4 to 6 the other end,
    // 7 the profile itself. An absent slave keeps its slot as a null tag, so the later ones do not
    // shift.
    const tag_t tags[8] = {p->GetSlaveExtrude(),     p->GetSlaveStartEndCut(), p->GetSlaveStartDivideFace(),
                           p->GetSlaveStartTaper(),  p->GetSlaveEndEndCut(),   p->GetSlaveEndDivideFace(),
                           p->GetSlaveEndTaper(),    OM_ask_object_tag(p->AskOwningRecord())};
    last->SetFeatureTagsCount(0);
    for (int i = 0; i < 8; ++i) last->SetFeatureTags(i, tags[i]);
    // A last slave that was already there has been included and applied before and only needed its
    // values.
    if (!created) return;
    // Apply runs only after a successful include, and a failure raises before the profile is given
    // the new tag.
    int code = CM_include_frec(record, false);
    if (!code) code = CM_apply_frec(record, false);
    if (code) ERROR_raise(source, __LINE__, code, nullptr);
    UPDATE_log_object_created(OM_ask_object_tag(record));
    p->SetLastFeature(OM_ask_object_tag(record));
}

// Reads the slave tags from the profile at the moment of the call, so the last slave must be
// filled before this runs or it is not hung.
void ProfileAttachSlaves(Profile* p, bool faceNormal) {
    FEATURE_RECORD* master = p->AskOwningRecord();
    // Without this release a slave still hanging on the master would be skipped by the test in the
    // last loop and would keep its old place and settings.
    for (FEATURE_RECORD* slave : FREC_ask_slave_features(master)) FREC_release_slave_feature(master, slave);
    const int dataSlave[4] = {0, 0, 0, -1}, lengthForEndCut[4] = {1, 0, 0, -1}, shown[4] = {0, -1, 0, -1},
              sketch[4] = {1, -1, 0, 1};
    std::vector<SlaveAttachment> order;
    // Null tags are dropped here, so the calls below need no test for slaves the profile lacks.
    auto add = [&](tag_t t, bool flag, const int s[4]) {
        if (t) order.push_back({t, flag, {s[0], s[1], s[2], s[3]}});
    };
    const int frame[4] = {0, 0, 0, -1};
    add(p->GetSlaveOffsetCurve(), false, dataSlave);
    add(p->GetSlaveCurveLength(), false, dataSlave);
    add(p->GetSlaveEndCutCurveLength(), false, lengthForEndCut);
    if (faceNormal) add(p->GetCoordSystem(), true, frame);
    add(p->GetStartECCoordSystem(), true, frame);
    add(p->GetEndECCoordSystem(), true, frame);
    add(p->GetSlaveExtrude(), true, shown);
    add(p->GetSlaveStartECSketch(), true, sketch);
    add(p->GetSlaveStartEndCut(), true, shown);
    // Both ends may use one sketch; it is then listed once, ahead of the start end cut.
    if (p->GetSlaveEndECSketch() != p->GetSlaveStartECSketch()) add(p->GetSlaveEndECSketch(), true, sketch);
    add(p->GetSlaveEndEndCut(), true, shown);
    add(p->GetSlaveStartDivideDatum(), true, shown);
    add(p->GetSlaveStartDivideFace(), true, shown);
    add(p->GetSlaveStartTaper(), true, shown);
    add(p->GetSlaveEndDivideDatum(), true, shown);
    add(p->GetSlaveEndDivideFace(), true, shown);
    add(p->GetSlaveEndTaper(), true, shown);
    add(p->GetLastFeature(), true, shown);
    for (const SlaveAttachment& a : order) {
        FEATURE_RECORD* slave = OlderFeatureRecordOf(a.slave);
        // Plain coordinate systems are no records: they hang on nothing.
        if (!slave || slave == master || FREC_ask_master_feature(slave) == master) continue;
        // The slave is hung first and then given its settings.
        FREC_add_slave_feature(master, slave, a.flag);
        for (int s = 0; s < 4; ++s)
            if (a.settings[s] >= 0) FREC_set_slave_setting(slave, s + 1, a.settings[s] != 0);
    }
}

void ProfilePlaceBody(tag_t body, int layer, int colour) {
    // The range test also keeps layer - 1 inside the states array; a layer outside it leaves the
    // body where it is.
    if (layer >= PART_LAYER_FIRST && layer <= PART_LAYER_LAST_USER) {
        ES_layer_move_entity(1, &body, layer);
        if (PART_part* work = CONTEXT_ask_work_part()) {
            int states[PART_LAYER_LAST_USER];
            LAYER_ask_all_states(work, states);
            // States are indexed from 0, so layer 5 is states[4]. Only a hidden layer is changed,
            // and the whole array is written back because the host sets all states together.
            if (states[layer - 1] == LAYER_STATE_HIDDEN) {
                states[layer - 1] = LAYER_STATE_VISIBLE;
                LAYER_set_all_states(work, states);
            }
        }
    }
    if (colour >= 0) DISPLAY_set_color(body, colour);
}

tag_t ProfileOffsetSet(tag_t part, tag_t section, const char* distanceName) {
    auto* parts = static_cast<JAM::Part_Interface*>(hostInterface("Part"));
    tag_t set = NULL_TAG;
    // The set receives a copy, so the caller's section stays out of it.
    parts->CreateExpressionSectionSet(part, SC_section_copy(section), distanceName, "Length", &set);
    return set;
}

void ProfileOffsetSetReverse(tag_t set, bool reverse) {
    auto* sets = static_cast<JAM::ExpressionSectionSet_Interface*>(hostInterface("ExpressionSectionSet"));
    sets->SetReverseDirection(set, reverse);
}

bool ProfileSectionsChainAlike(tag_t a, tag_t b) {
    if (!a || !b) return false;
    const std::vector<std::vector<tag_t>> x = SC_section_ask_output(a), y = SC_section_ask_output(b);
    // Order counts: chains {c1, c2} and {c2, c1} are not alike, and a section with no chain or
    // with several never matches.
    return x.size() == 1 && y.size() == 1 && x.front() == y.front();
}

// Face normals are used only when the faces are not planar and no frames were chosen; otherwise
// the collector of normal faces is left as it is.
void ProfileSweepOrientation(ModlSurfaceJA::SweptBuilder* b, bool planar, bool chosenFrames, tag_t faces) {
    const bool byNormals = !planar && !chosenFrames;
    b->SetOrientationByFaceNormals(byNormals);
    if (!byNormals) return;
    const tag_t normals = b->GetNormalFaces();
    // Emptied first, so that faces from an earlier call do not stay beside the new ones.
    SC_collector_reset(normals);
    SC_add_faces_rule(normals, SC_ask_faces(faces));
}

}  // namespace Ship
}  // namespace Vemo
