// Associative parameter objects: what they keep through saving, reopening
// and undo, references into other parts, groups, and the calls the update
// makes to their class's callbacks.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "block_feature.h"
#include "error_code.h"
#include "vemo/assy_options.h"
#include "vemo/body_features.h"
#include "vemo/body_topology.h"
#include "vemo/feature_body.h"
#include "vemo/object.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/occurrence.h"
#include "vemo/om.h"
#include "vemo/om_undo.h"
#include "vemo/kru_spreadsheet.h"
#include "vemo/part.h"
#include "vemo/sm.h"
#include "vemo/tooling.h"
#include "vemo/update.h"

using namespace Vemo;
using namespace Vemo::Tooling;

namespace {

// Takes over a text the caller must release: it is copied into a string and then freed with
// SM_free. A null reads as "<null>", so a value that was never set can be told from an empty one.
std::string Take(char* text) {
    if (!text) return "<null>";
    std::string s = text;
    SM_free(text);
    return s;
}

// Makes a reference set at the origin with the identity matrix. The tests use these as simple
// objects to refer to, since they can be found again by name once their part is reopened.
tag_t RefSet(PART_part* part, const char* name) {
    double origin[3] = {0, 0, 0}, matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    return PART_create_ref_set(part, name, origin, matrix);
}

class ParamObjects : public ::testing::Test {
protected:
    // Runs after a failed ASSERT as well, so parts left open by one test do not reach the next.
    void TearDown() override { PART_close_all(); }
    // The prefix becomes part of the part's name: a file made with Path("occ_blocks") is later
    // looked up as "apo_occ_blocks".
    std::string Path(const char* name) { return ::testing::TempDir() + "apo_" + name + ".prt"; }
};

// Everything a placed part's object keeps, with references into its own part
// and into the assembly, comes back from the files; a reference into a part
// that is not loaded reads none until that part is loaded again.
TEST_F(ParamObjects, ValuesAndReferencesComeBackFromTheFiles) {
    const std::string shipPath = Path("ship"), stdPath = Path("stdPart");
    PART_part* ship = PART_create_part(shipPath.c_str(), PART_UNITS_METRIC);
    PART_part* stdPart = PART_create_part(stdPath.c_str(), PART_UNITS_METRIC);
    tag_t plateA = RefSet(ship, "PLATE_A"), plateB = RefSet(ship, "PLATE_B");
    tag_t link0 = RefSet(stdPart, "LINK0"), link1 = RefSet(stdPart, "LINK1"), expr = RefSet(stdPart, "EXPR");

    tag_t apo = APO_CreateShipStdPartObj(stdPart);
    EXPECT_EQ(APO_CreateShipStdPartObj(stdPart), apo);  // one a part
    APO_AddPartTypeParam(apo, "Valve");
    APO_AddSubPartTypeParam(apo, "Gate");
    APO_AddSubSubPartTypeParam(apo, "DN100");
    // Ordinal 0 refers into the ship and ordinal 3 into the object's own part, so the two can be
    // told apart when only one of the parts is open.
    APO_AddSelectionObject(apo, 0, plateA);
    APO_AddSelectionObject(apo, 3, link0);
    APO_AddSelectionPlane(apo, 1, plateB);
    APO_AddPartItemEnumParam(apo, 1, "Left");
    APO_AddConfigAttribute1(apo, "S100");
    APO_AddLinkRef(apo, 0, link0);
    APO_AddLinkRef(apo, 1, link1);
    // Three named parameters of different kinds, each with two entries. The NULL_TAG in PARAMTAG
    // checks that an empty place in a list is stored too and not dropped.
    APO_UpdateStringParam(apo, "PARAMNAME", {UString("H"), UString("Thickness")});
    APO_UpdateObjectParam(apo, "PARAMTAG", {expr, NULL_TAG});
    APO_UpdateIntegerParam(apo, "PARAMSTATUS", {1, 0x20});
    tag_t group = APO_CreateGroupInPart(ship);
    APO_AddAssocParamObjToGroup(group, apo);
    APO_AddAssocParamObjToGroup(group, apo);  // once only
    PART_save(ship);
    PART_save(stdPart);
    // Closing everything ends the use of the pointers and tags taken so far; what follows is
    // looked up again from the reopened files.
    PART_close_all();

    // The standard part alone: its own references resolve, the ship's do not.
    stdPart = PART_open(stdPath);
    apo = APO_GetShipStdPartParamInPart(stdPart);
    ASSERT_NE(apo, NULL_TAG);
    ASSERT_NE(APO_ask_object(apo), nullptr);
    EXPECT_EQ(APO_ask_object(apo)->ClassName().str(), "Ship Std Part");
    EXPECT_EQ(Take(APO_GetPartTypeParam(apo)), "Valve");
    EXPECT_EQ(Take(APO_GetPartSubtypeParam(apo)), "Gate");
    EXPECT_EQ(Take(APO_GetPartSubSubtypeParam(apo)), "DN100");
    EXPECT_EQ(Take(APO_GetConfigAttribute1(apo)), "S100");
    // Only ordinal 1 was set, so its neighbours on both sides must read as unset.
    EXPECT_EQ(Take(APO_GetPartItemEnumParam(apo, 0)), "<null>");
    EXPECT_EQ(Take(APO_GetPartItemEnumParam(apo, 1)), "Left");
    EXPECT_EQ(Take(APO_GetPartItemEnumParam(apo, 2)), "<null>");
    tag_t stdLink0 = OCC_find_ref_set_by_name(stdPart, "LINK0"), stdLink1 = OCC_find_ref_set_by_name(stdPart, "LINK1");
    // The list has five places whatever was set. Place 0 held a plate of the ship, which is not
    // open, and reads none; place 3 resolves within the standard part.
    EXPECT_EQ(APO_GetSelectionParam(apo), (std::vector<tag_t>{NULL_TAG, NULL_TAG, NULL_TAG, stdLink0, NULL_TAG}));
    EXPECT_EQ(APO_GetLinkRefParam(apo), (std::vector<tag_t>{stdLink0, stdLink1}));

    std::unique_ptr<AssoParam> names = APO_ask_object(apo)->GetParamByName("PARAMNAME");
    ASSERT_TRUE(names);
    EXPECT_EQ(names->kind, APO_PARAM_STRING);
    ASSERT_EQ(names->Length(), 2);
    EXPECT_EQ(names->strings[1].str(), "Thickness");
    std::unique_ptr<AssoParam> tags = APO_ask_object(apo)->GetParamByName("PARAMTAG");
    ASSERT_TRUE(tags);
    EXPECT_EQ(tags->objects, (std::vector<tag_t>{OCC_find_ref_set_by_name(stdPart, "EXPR"), NULL_TAG}));
    EXPECT_EQ(APO_ask_object(apo)->GetParamByName("PARAMSTATUS")->integers, (std::vector<int>{1, 0x20}));
    // A name that was never given a value returns no parameter, not an empty one.
    EXPECT_FALSE(APO_ask_object(apo)->GetParamByName("PARAMVALUE"));
    // Counts PARAMNAME, PARAMTAG and PARAMSTATUS only; the part types, selections and links set
    // above are not among the named parameters.
    EXPECT_EQ(APO_ask_object(apo)->GetParamNames().size(), 3u);

    // The ship loaded: the selections into it resolve again; the group finds
    // its member.
    ship = PART_open(shipPath);
    // The object itself was not touched after the ship was opened: reading the selection is enough
    // to find the plate again.
    EXPECT_EQ(APO_GetSelectionParam(apo)[0], OCC_find_ref_set_by_name(ship, "PLATE_A"));
    EXPECT_EQ(APO_GetSelectionPlaneParam(apo), (std::vector<tag_t>{NULL_TAG, OCC_find_ref_set_by_name(ship, "PLATE_B")}));
    group = APO_GetStdPartGroup(ship);
    ASSERT_NE(group, NULL_TAG);
    // The object was added to the group twice, yet it is listed once.
    EXPECT_EQ(APO_GetGroupMembers(group), std::vector<tag_t>{apo});
    EXPECT_TRUE(APO_IsAllGroupMembersLoaded(group));
    // The group is stored in the ship and outlives its member's part. With that part closed the
    // member list is empty, and the group must report that not all its members are loaded.
    PART_close(stdPart);
    EXPECT_TRUE(APO_GetGroupMembers(group).empty());
    EXPECT_FALSE(APO_IsAllGroupMembersLoaded(group));
}

// A face picked where a component of the ship shows it (an occurrence, which
// no part stores) is kept by the placed part's object and found again, as
// that same occurrence, in the reopened assembly; with the face's part not
// loaded it reads none. Replaced, it leaves nothing of itself behind.
TEST_F(ParamObjects, AFaceSeenThroughAComponentIsKeptAndFoundAgain) {
    const std::string shipPath = Path("occ_ship"), blocksPath = Path("occ_blocks"), stdPath = Path("occ_std");
    PART_part* blocks = PART_create_part(blocksPath.c_str(), PART_UNITS_METRIC);
    const double origin[3] = {0, 0, 0}, corner[3] = {100, 50, 10};
    const tag_t body = FREC_ask_body(BLOCK_create(PART_ask_cm_part_of_part_p(blocks), BLOCK_KIND_TWO_POINTS, origin, corner));
    // The face is identified by its place in the body's face list, here index 2, and the same
    // index is used to recognise it after reopening.
    const tag_t face = BODY_ask_faces(body).at(2);
    PART_part* stdPart = PART_create_part(stdPath.c_str(), PART_UNITS_METRIC);
    PART_part* ship = PART_create_part(shipPath.c_str(), PART_UNITS_METRIC);
    // The two placements differ in one number, the last of the third row: 500 for the blocks and 0
    // for the standard part.
    const double up[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 500, 0, 0, 0, 1};
    const double here[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    tag_t component = NULL_TAG, placed = NULL_TAG;
    ASSERT_EQ(ASSY_add_part_to_assembly(ship, blocks, "BLOCKS", "", -1, up, &component), 0);
    ASSERT_EQ(ASSY_add_part_to_assembly(ship, stdPart, "VALVE", "", -1, here, &placed), 0);
    // This is the face as the ship shows it under the component, with a tag of its own, and not
    // the face in the blocks part.
    const tag_t seen = OCC_find_occurrence(OCC_ask_occs_of_part_in_assy(ship, blocks).at(0), face);
    ASSERT_NE(seen, NULL_TAG);

    tag_t apo = APO_CreateShipStdPartObj(stdPart);
    APO_AddSelectionObject(apo, 0, seen);
    APO_UpdateObjectParam(apo, "PARAMTAG", {seen});
    EXPECT_EQ(APO_GetSelectionParam(apo)[0], seen);
    // All three files are needed: the blocks hold the face, the standard part holds the object
    // with its references, and the ship holds the components through which the face is seen.
    for (PART_part* p : {blocks, stdPart, ship}) PART_save(p);
    PART_close_all();

    // Opening the assembly fully loaded brings in its components as well, so the other two parts
    // are then looked up by name and not opened one by one.
    ship = PART_open_assembly(shipPath.c_str(), PART_COMPONENTS_FULLY_LOADED, nullptr);
    ASSERT_NE(ship, nullptr);
    blocks = PART_ask_part_of_name("apo_occ_blocks");
    stdPart = PART_ask_part_of_name("apo_occ_std");
    ASSERT_TRUE(blocks && stdPart);
    apo = APO_GetShipStdPartParamInPart(stdPart);
    const tag_t again = APO_GetSelectionParam(apo)[0];
    ASSERT_TRUE(OCC_is_occurrence(again));
    const tag_t blocksOcc = OCC_ask_occs_of_part_in_assy(ship, blocks).at(0);
    // The occurrence is recognised by what it consists of, the component it lies under and the
    // face it shows, because the tag from before the closing cannot be compared with the new one.
    EXPECT_EQ(OCC_ask_part_occ(again), blocksOcc);
    const tag_t reopenedBody = OBJ_ask_objects_of_type(blocks, OBJ_TYPE_SOLID_BODY).at(0);
    EXPECT_EQ(OCC_ask_prototype(again), BODY_ask_faces(reopenedBody).at(2));
    EXPECT_EQ(APO_ask_object(apo)->GetParamByName("PARAMTAG")->objects, std::vector<tag_t>{again});

    // Another object replaces it: the object keeps no reference of the face.
    auto references = [&] {
        // Counts the reference objects stored in the standard part, so that a reference left
        // behind by a replaced value shows up even when no parameter reads it.
        return OM::OM_ask_partition_objects_of_class(PART_ask_partition(stdPart),
                                                     OM::OM_ask_class_id("Vemo::XREF_reference"))
            .size();
    };
    // The selection and PARAMTAG name the same face, but each keeps a reference of its own, which
    // makes two.
    EXPECT_EQ(references(), 2u);
    // The selection is cleared with NULL_TAG and the named parameter with an empty list; both ways
    // must remove the stored reference.
    APO_AddSelectionObject(apo, 0, NULL_TAG);
    APO_UpdateObjectParam(apo, "PARAMTAG", {});
    EXPECT_EQ(references(), 0u);
    EXPECT_EQ(APO_GetSelectionParam(apo)[0], NULL_TAG);

    // Without the face's part loaded, the reference reads none.
    APO_AddSelectionObject(apo, 0, OCC_find_occurrence(blocksOcc, BODY_ask_faces(reopenedBody).at(2)));
    // The object and its part stay loaded, so only the face's absence can make the selection read
    // none.
    PART_close(blocks);
    EXPECT_EQ(APO_GetSelectionParam(apo)[0], NULL_TAG);
}

// A deleted object reads none; undo brings back what a change replaced, and
// undoing the creation takes the object away.
TEST_F(ParamObjects, DeletionsReadNoneAndUndoRestores) {
    PART_part* ship = PART_create_part(Path("undo_ship").c_str(), PART_UNITS_METRIC);
    PART_part* stdPart = PART_create_part(Path("undo_std").c_str(), PART_UNITS_METRIC);
    tag_t plateA = RefSet(ship, "A"), plateB = RefSet(ship, "B");

    // This mark stands before the object exists and the later one after its first values, so
    // undoing to the later one reverts only the edits, while undoing to this one removes the
    // object as well.
    int place = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, "place");
    tag_t apo = APO_CreateShipStdPartObj(stdPart);
    APO_AddSelectionObject(apo, 1, plateA);
    APO_AddPartTypeParam(apo, "Valve");
    APO_UpdateStringParam(apo, "PARAMNAME", {UString("H")});

    int edit = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, "edit");
    APO_AddSelectionObject(apo, 1, plateB);
    APO_AddPartTypeParam(apo, "Pipe");
    APO_UpdateStringParam(apo, "PARAMNAME", {UString("H"), UString("D")});
    EXPECT_EQ(APO_GetSelectionParam(apo)[1], plateB);
    UNDO_ZAN_undo_to_mark(edit, nullptr);
    UNDO_ZAN_delete_mark(edit, nullptr);
    EXPECT_EQ(APO_GetSelectionParam(apo)[1], plateA);
    EXPECT_EQ(Take(APO_GetPartTypeParam(apo)), "Valve");
    // The edit had lengthened the list to two texts; undo must restore its length along with its
    // contents.
    EXPECT_EQ(APO_ask_object(apo)->GetParamByName("PARAMNAME")->Length(), 1);

    // After the undo the selection refers to plateA again, so this is the set to delete for the
    // reading to become none.
    OCC_delete_ref_set(plateA);
    EXPECT_EQ(APO_GetSelectionParam(apo)[1], NULL_TAG);

    // Goes back over the deletion and the values to before the creation, after which neither the
    // part nor the old tag leads to an object.
    UNDO_ZAN_undo_to_mark(place, nullptr);
    UNDO_ZAN_delete_mark(place, nullptr);
    EXPECT_EQ(APO_GetShipStdPartParamInPart(stdPart), NULL_TAG);
    EXPECT_EQ(APO_ask_object(apo), nullptr);
}

TEST_F(ParamObjects, FlushClearsEveryValueAndBadCallsRaise) {
    PART_part* stdPart = PART_create_part(Path("flush").c_str(), PART_UNITS_METRIC);
    tag_t a = RefSet(stdPart, "A");
    tag_t apo = APO_CreateShipStdPartObj(stdPart);
    APO_AddPartTypeParam(apo, "Valve");
    APO_AddConfigAttribute1(apo, "S100");
    // Ordinal 4 is the last place for an object; the cases below show that 5 is refused.
    APO_AddSelectionObject(apo, 4, a);
    APO_AddSelectionPlane(apo, 0, a);
    APO_AddPartItemEnumParam(apo, 0, "X");
    APO_AddLinkRef(apo, 2, a);
    APO_UpdateIntegerParam(apo, "PARAMSTATUS", {3});
    APO_FlushAllParams(apo);
    EXPECT_EQ(Take(APO_GetPartTypeParam(apo)), "<null>");
    EXPECT_EQ(Take(APO_GetConfigAttribute1(apo)), "<null>");
    EXPECT_EQ(Take(APO_GetPartItemEnumParam(apo, 0)), "<null>");
    // The selections keep their fixed numbers of places, five objects and two planes, each reading
    // none, while the link references and the named parameters become empty lists.
    EXPECT_EQ(APO_GetSelectionParam(apo), std::vector<tag_t>(5, NULL_TAG));
    EXPECT_EQ(APO_GetSelectionPlaneParam(apo), std::vector<tag_t>(2, NULL_TAG));
    EXPECT_TRUE(APO_GetLinkRefParam(apo).empty());
    EXPECT_TRUE(APO_ask_object(apo)->GetParamNames().empty());

    struct Case {
        const char* what;
        std::function<void()> call;
        int code;
    };
    // The ordinals are the first ones outside their ranges. The wrong objects are real ones of
    // another kind: a reference set where a parameter object is needed, and a parameter object
    // where a group is needed.
    const Case cases[] = {
        {"object ordinal 5", [&] { APO_AddSelectionObject(apo, 5, a); }, TOOLING_ERR_BAD_ORDINAL},
        {"plane ordinal 2", [&] { APO_AddSelectionPlane(apo, 2, a); }, TOOLING_ERR_BAD_ORDINAL},
        {"negative enum", [&] { APO_AddPartItemEnumParam(apo, -1, "x"); }, TOOLING_ERR_BAD_ORDINAL},
        {"no object", [&] { APO_AddPartTypeParam(a, "x"); }, TOOLING_ERR_NOT_APO},
        {"no group", [&] { APO_GetGroupMembers(apo); }, TOOLING_ERR_NOT_GROUP},
        {"kind changed",
         [&] {
             // The first call makes "P" a parameter of integers and must succeed; the error comes
             // from the second, which tries to give the same name texts.
             APO_UpdateIntegerParam(apo, "P", {1});
             APO_UpdateStringParam(apo, "P", {UString("x")});
         },
         TOOLING_ERR_PARAM_KIND},
        {"object of no part", [&] { APO_AddSelectionObject(apo, 0, OM_ask_object_tag(stdPart) + 100000); },
         TOOLING_ERR_UNSTORABLE},
    };
    for (const Case& c : cases) EXPECT_EQ(CodeOf(c.call), c.code) << c.what;
    EXPECT_NE(std::string(ERROR_decode(TOOLING_ERR_UNSTORABLE)), "");
}

// The update tells a class's callbacks which references it rebuilt: OnUpdate
// first, then each changed reference of each object once; references the
// update left alone are not told.
class RecordingCallbacks : public IAssoParamObjCallbacks {
public:
    OM::UpdateResult OnUpdate(void*) override {
        // A pair of null tags stands for OnUpdate, so a single list shows the order of both kinds
        // of call.
        calls.emplace_back(NULL_TAG, NULL_TAG);
        return OM::UpdateResult{0, NULL_TAG};
    }
    void OnObjectChanged(tag_t apo, tag_t object) override { calls.emplace_back(apo, object); }
    std::vector<std::pair<tag_t, tag_t>> calls;
};

TEST_F(ParamObjects, TheUpdateTellsTheCallbacksWhatItRebuilt) {
    Fx::RegisterBlock();
    PART_part* ship = PART_create_part(Path("update").c_str(), PART_UNITS_METRIC);
    CM_part* cm = PART_ask_cm_part_of_part_p(ship);
    FEATURE_RECORD* a = Fx::MakeBlock(cm, "100");
    // The second block is selected too but never edited, which shows that references the update
    // leaves alone are not told.
    FEATURE_RECORD* b = Fx::MakeBlock(cm, "40");
    tag_t aTag = OM_ask_object_tag(a), bTag = OM_ask_object_tag(b);
    RecordingCallbacks callbacks;
    // The registration keeps a pointer to a local object, so it is withdrawn at the end of the
    // test, before that object goes out of scope.
    APO_register_class_callbacks("Test Part", &callbacks);
    tag_t apo = APO_CreateAssocParamObj(ship, "Test Part");
    APO_AddSelectionObject(apo, 0, aTag);
    APO_AddSelectionObject(apo, 1, bTag);
    APO_AddLinkRef(apo, 0, FREC_ask_body(a));

    EXP_edit_exp(OM_ask_object_tag(ship), Fx::BlockOf(a)->m_size, "120");
    EXPECT_EQ(UPDATE_do_update(), 0);
    using Calls = std::vector<std::pair<tag_t, tag_t>>;
    // Editing the first block rebuilds the block and its body. The object refers to one through a
    // selection and to the other through a link, so both are told, each once.
    EXPECT_EQ(callbacks.calls, (Calls{{NULL_TAG, NULL_TAG}, {apo, aTag}, {apo, FREC_ask_body(a)}}));

    callbacks.calls.clear();
    EXPECT_EQ(UPDATE_do_update(), 0);  // nothing rebuilt, nothing told
    EXPECT_TRUE(callbacks.calls.empty());
    APO_register_class_callbacks("Test Part", nullptr);
}

// An end-of-update callback may change the model and update again: the
// nested update rebuilds what the callback changed and runs the callbacks
// once more; a callback that never stops updating is stopped with an error.
struct Follower {
    PART_part* part = nullptr;
    FEATURE_RECORD* block = nullptr;
    const char* size = "150";
    int calls = 0;
    bool endless = false;
    // A static function, since the update takes a plain function and a client pointer, through
    // which the Follower comes back.
    static void OnEnd(void* client) {
        auto* f = static_cast<Follower*>(client);
        ++f->calls;
        // Without endless, the first call edits and updates, the nested update makes the second
        // call, and that one returns here, which ends the chain at two calls.
        if (!f->endless && f->calls > 1) return;
        // In the endless case the size changes with each call, 101, then 102 and so on, so every
        // nested update finds something to rebuild.
        const std::string next = f->endless ? std::to_string(100 + f->calls) : f->size;
        EXP_edit_exp(OM_ask_object_tag(f->part), Fx::BlockOf(f->block)->m_size, next.c_str());
        UPDATE_do_update();
    }
};

TEST_F(ParamObjects, EndOfUpdateCallbacksMayUpdateAgain) {
    Fx::RegisterBlock();
    Follower follower;
    follower.part = PART_create_part(Path("nested").c_str(), PART_UNITS_METRIC);
    follower.block = Fx::MakeBlock(PART_ask_cm_part_of_part_p(follower.part), "100");
    FEATURE_RECORD* other = Fx::MakeBlock(PART_ask_cm_part_of_part_p(follower.part), "40");
    // Brings the new blocks up to date before the callback is added, so that this update is not
    // counted among its calls.
    UPDATE_do_update();
    int id = UPDATE_add_end_cb(&Follower::OnEnd, &follower);
    // The test edits one block and the callback the other, so the two results below show the outer
    // and the nested update separately.
    EXP_edit_exp(OM_ask_object_tag(follower.part), Fx::BlockOf(other)->m_size, "50");
    EXPECT_EQ(UPDATE_do_update(), 0);
    EXPECT_EQ(follower.calls, 2);
    // The part is in millimetres and the kernel in metres, so the size 150 set by the callback is
    // an edge of 0.150.
    EXPECT_NEAR(Fx::KernelEdge(follower.block), 0.150, 1e-12);
    EXPECT_NEAR(Fx::KernelEdge(other), 0.050, 1e-12);
    EXPECT_FALSE(UPDATE_is_running());

    follower.endless = true;
    follower.calls = 0;
    EXP_edit_exp(OM_ask_object_tag(follower.part), Fx::BlockOf(other)->m_size, "60");
    EXPECT_EQ(CodeOf([] { UPDATE_do_update(); }), ERROR_INVALID_ARGUMENT);
    // The error must also end the running state, or later updates would be taken for nested ones.
    EXPECT_FALSE(UPDATE_is_running());
    // The callback is still endless, so it has to be removed before the last update can finish.
    UPDATE_remove_end_cb(id);
    EXPECT_EQ(UPDATE_do_update(), 0);  // updates work again afterwards
}

// Spreadsheet data made through the tooling session: user and current
// values, statuses set and reset, messages of failed edits, the full list of
// parameters and explicit pairing of parameters with expressions.
TEST_F(ParamObjects, SpreadsheetDataFromTheToolingSession) {
    PART_part* part = PART_create_part(Path("kru").c_str(), PART_UNITS_METRIC);
    tag_t partTag = OM_ask_object_tag(part);
    EXP_expression* h = EXP_create_exp(partTag, "H", "10", "mm");
    EXP_expression* t = EXP_create_exp(partTag, "T", "2", "mm");

    KRUSpreadsheetData* data = nullptr;
    ASSERT_EQ(AskToolingSessionInterface()->ConstructSpreadsheetData(&data), 0);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(AskToolingSessionInterface()->ConstructSpreadsheetData(nullptr), ERROR_NULL_PTR);
    KRUParameterValue* size = data->AddParameter(UString("SIZE"), KRUParameterValue::STATUS_KEY);
    KRUParameterValue* height = data->AddParameter(UString("Height"));
    // The cells of the two columns belong together by row: size 100 goes with height 35, and size
    // 200 with height 70.
    for (const char* row : {"100", "200"}) size->AppendCell(KRUSpreadSheetCell(UString(row)));
    for (const char* row : {"35", "70"}) height->AppendCell(KRUSpreadSheetCell(UString(row)));
    data->AddSheet()->AddParameter(UString("Thickness"))->SetValue(UString("4"));

    // Choosing the key 200 selects the second row. Height then has 70 as its current value, while
    // its user value stays empty, because nobody entered one.
    EXPECT_EQ(data->EditKeyParameter(UString("SIZE"), UString("200")), 0);
    EXPECT_EQ(size->GetUserValue().str(), "200");
    EXPECT_EQ(height->GetCurrentValue().str(), "70");
    EXPECT_EQ(height->GetUserValue().str(), "");
    // The name is given in lower case and still finds Height.
    EXPECT_EQ(data->EditParameter(UString("height"), UString("72")), 0);
    EXPECT_EQ(height->GetUserValue().str(), "72");

    EXPECT_TRUE(data->GetErrors().empty());
    // No row has the size 300, and no parameter is called Width. Each failed edit returns its code
    // and also leaves a message, in the order of the calls.
    EXPECT_EQ(data->EditKeyParameter(UString("SIZE"), UString("300")), TOOLING_ERR_NO_ROW);
    EXPECT_EQ(data->EditParameter(UString("Width"), UString("1")), TOOLING_ERR_NO_PARAMETER);
    ASSERT_EQ(data->GetErrors().size(), 2u);
    EXPECT_EQ(data->GetErrors()[0].str(), ERROR_decode(TOOLING_ERR_NO_ROW));
    data->ClearErrors();
    EXPECT_TRUE(data->GetErrors().empty());

    EXPECT_EQ(data->SetParameterStatus(UString("Height"), 0x20 | 0x40), 0);
    EXPECT_EQ(height->GetParameterStatus(), 0x60);
    // The reset clears what was set on Height but leaves the key status of SIZE, which was given
    // when the parameter was added.
    data->ResetParameterStatus();
    EXPECT_EQ(height->GetParameterStatus(), 0);
    EXPECT_EQ(size->GetParameterStatus(), KRUParameterValue::STATUS_KEY);

    std::vector<KRUParameterValue*> all;
    // The list also takes in the parameter on the added sheet. Its entries belong to the caller,
    // so the loop copies each name before deleting the entry.
    data->GetParameterNameValues2(&all);
    std::vector<std::string> names;
    for (KRUParameterValue* p : all) {
        names.push_back(p->GetParameterName().str());
        delete p;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"SIZE", "Height", "Thickness"}));

    // Height drives T (not the expression of its own name); the update sets it.
    data->MapParameterAndExpression({UString("Height"), UString("Nothing")}, {OM_ask_object_tag(t), OM_ask_object_tag(h)});
    EXPECT_EQ(data->GetMappedExpression(UString("Height")), OM_ask_object_tag(t));
    // There is no parameter called Nothing, so its pairing with H is not kept, and H is left at 10
    // by the update below.
    EXPECT_EQ(data->GetMappedExpression(UString("Nothing")), NULL_TAG);
    EXPECT_EQ(data->UpdateModel(true), 0);
    // The update uses the value the user entered, 72, and not the 70 of the selected row.
    EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(t), 72.0);
    EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(h), 10.0);

    // Here the values go to the expressions by name, without any spreadsheet data.
    EXPECT_EQ(KRU_expression_update(part, {UString("H"), UString("T")}, {UString("12"), UString("3")}, true), 0);
    EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(h), 12.0);
    EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(t), 3.0);
    // An unknown name sets nothing.
    EXPECT_NE(KRU_expression_update(part, {UString("H"), UString("Q")}, {UString("20"), UString("1")}, false), 0);
    // H exists and could have taken 20, but it keeps 12 because the other name of the same call is
    // unknown.
    EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(h), 12.0);
    EXPECT_EQ(AskSpreadsheetDataInterface()->Release(data), 0);
}

}  // namespace
