// Host faces and edges of bodies, kernel entities and their host objects,
// sub-features, withdrawal from body references and the active group.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "../part/error_code.h"
#include "block_feature.h"
#include "vemo/attr.h"
#include "vemo/body_topology.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/feature_body.h"
#include "vemo/feature_tree.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/sm.h"
#include "vemo/update.h"

using namespace Vemo;
using Fx::MakeBlock;

namespace {

// Checks how a feature's kernel body and its faces and edges are tied to the host objects that
// stand for them. The tests follow that tie in both directions through rebuilds, a cut made in
// place, saving and reopening, closing, and assembly occurrences. Each test starts from a fresh
// metric part, makes blocks with MakeBlock and goes from record to body object to faces to kernel
// entities. The last tests turn to the records themselves: sub-features, body references and the
// active group. Closing the parts after each test ends the life of the tags and record pointers it
// used.
class BodyTopology : public ::testing::Test {
protected:
    void SetUp() override {
        // The block class has to be registered before a block record can be made or read from a
        // file. This runs for every test of the fixture, so a repeated call must do no harm.
        Fx::RegisterBlock();
        part = PART_create_part((::testing::TempDir() + "topology.prt").c_str(), PART_UNITS_METRIC);
        cm = PART_ask_cm_part_of_part_p(part);
    }
    void TearDown() override { PART_close_all(); }
    PART_part* part = nullptr;
    CM_part* cm = nullptr;
};

TEST_F(BodyTopology, FacesAndEdgesAreHostObjectsOfTheirKernelEntities) {
    FEATURE_RECORD* a = MakeBlock(cm, "100");
    tag_t body = FREC_ask_body(a);
    std::vector<tag_t> faces = BODY_ask_faces(body);
    std::vector<tag_t> edges = BODY_ask_edges(body);
    // A cube has 6 faces and 12 edges. The sizes are asserted, not just expected, because the
    // lines below index into both lists.
    ASSERT_EQ(faces.size(), 6u);
    ASSERT_EQ(edges.size(), 12u);
    EXPECT_EQ(BODY_ask_faces(body), faces);  // made once
    int n = 0;
    tag_t* kernelFaces = nullptr;
    QG_BODY_ask_faces(FREC_ask_kernel_body(a), &n, &kernelFaces);
    // The comparison goes index by index, so it also fixes that BODY_ask_faces lists faces in the
    // kernel's own order. The test of the notched body relies on that.
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(TOPOL_ask_kernel_entity(faces[i]), kernelFaces[i]);
        EXPECT_EQ(TOPOL_ask_object_of_kernel(kernelFaces[i]), faces[i]);
        EXPECT_EQ(TOPOL_ask_body(faces[i]), body);
    }
    // The kernel query hands over an array that the caller must free, while the host query returns
    // a vector.
    SM_free(kernelFaces);
    EXPECT_EQ(TOPOL_ask_object_of_kernel(TOPOL_ask_kernel_entity(edges[3])), edges[3]);
    EXPECT_EQ(TOPOL_ask_object_of_kernel(FREC_ask_kernel_body(a)), body);
    EXPECT_EQ(TOPOL_ask_kernel_entity(body), FREC_ask_kernel_body(a));
    int type = 0, subtype = 0;
    OBJ_ask_type_and_subtype(faces[0], &type, &subtype);
    EXPECT_EQ(type, OBJ_TYPE_SOLID_BODY);
    EXPECT_EQ(subtype, OBJ_SUBTYPE_FACE);
    OBJ_ask_type_and_subtype(body, &type, &subtype);
    EXPECT_EQ(subtype, OBJ_SUBTYPE_BODY);
    // A face has a body but is not one, so asking it for faces raises an error about the class
    // instead of giving an empty list.
    EXPECT_EQ(CodeOf([&] { BODY_ask_faces(faces[0]); }), OM_ERR_WRONG_CLASS);
    EXPECT_EQ(TOPOL_ask_body(body), NULL_TAG);
}

TEST_F(BodyTopology, ARebuiltBodyGivesNewFacesAndTheOldOnesLoseTheirKernelFaces) {
    FEATURE_RECORD* a = MakeBlock(cm, "100");
    tag_t body = FREC_ask_body(a);
    std::vector<tag_t> before = BODY_ask_faces(body);
    // The edge goes from 100 to 50 mm. The edit by itself rebuilds nothing; the update that
    // follows replaces the kernel body.
    EXP_edit_exp(OM_ask_object_tag(part), Fx::BlockOf(a)->m_size, "50");
    UPDATE_do_update();
    // The same body tag is asked again: the host body object outlives the rebuild, and what
    // changes is the kernel body behind it and the faces made for it.
    std::vector<tag_t> after = BODY_ask_faces(body);
    ASSERT_EQ(after.size(), 6u);
    for (tag_t f : before) {
        // A face left over from the old body can still be asked. It answers NULL_TAG, so code that
        // holds face tags across an update has to test for that.
        EXPECT_EQ(TOPOL_ask_kernel_entity(f), NULL_TAG);
        EXPECT_EQ(std::count(after.begin(), after.end(), f), 0);
    }
}

TEST_F(BodyTopology, LoadedFacesFindTheirKernelFacesAgainWithTheirAttributes) {
    FEATURE_RECORD* a = MakeBlock(cm, "100");
    std::vector<tag_t> faces = BODY_ask_faces(FREC_ask_body(a));
    // The mark goes on the face at index 2, which lets the reloaded list show that the same place
    // holds the same face.
    Attr::SetUserAttribute(faces[2], "", "MK_TYPE", Attr::Value(UString("MOLDINGLINE")));
    // The path is read before the part is closed, because the part pointer may not be used
    // afterwards.
    std::string path = PART_ask_filename_of_part(part);
    PART_save(part);
    PART_close(part);
    PART_part* again = PART_open(path.c_str());
    FEATURE_RECORD* loaded = FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(again)).at(0);
    std::vector<tag_t> reloaded = BODY_ask_faces(FREC_ask_body(loaded));
    ASSERT_EQ(reloaded.size(), 6u);
    Attr::UserAttribute mark;
    ASSERT_TRUE(Attr::GetUserAttribute(reloaded[2], "MK_TYPE", Attr::TYPE_STRING, &mark));
    EXPECT_EQ(mark.value.GetString().str(), "MOLDINGLINE");
    // The attribute could come back from the file without any geometry, so the link to the kernel
    // is checked as well, first down to the kernel face and then back up.
    EXPECT_NE(TOPOL_ask_kernel_entity(reloaded[2]), NULL_TAG);
    EXPECT_EQ(TOPOL_ask_object_of_kernel(TOPOL_ask_kernel_entity(reloaded[2])), reloaded[2]);
}

TEST_F(BodyTopology, LoadedFacesTakeThePlaceTheyHadWhenSavedAfterTheirBodyChangedInPlace) {
    FEATURE_RECORD* a = MakeBlock(cm, "100");
    tag_t body = FREC_ask_body(a);
    std::vector<tag_t> faces = BODY_ask_faces(body);
    // A notch cut in place changes the kernel's order of the faces; each
    // face keeps its kernel face and is marked with where it is.
    QG_AXIS2_sf_t frame = {{0.05, 0.05, 0.05}, {0, 0, 1}, {1, 0, 0}};
    tag_t tool = NULL_TAG;
    // The tool starts at half the block's height, z = 0.05, and is 0.1 tall, so it runs out
    // through the top at z = 0.1 and takes away a corner.
    QG_BODY_create_solid_block(0.05, 0.05, 0.1, &frame, &tool);
    QG_BODY_boolean_o_t subtract = {1, QG_boolean_subtract, 0};
    int n = 0;
    tag_t* out = nullptr;
    QG_BODY_boolean(FREC_ask_kernel_body(a), 1, &tool, &subtract, &n, &out, nullptr, nullptr);
    SM_free(out);
    std::vector<tag_t> now = BODY_ask_faces(body);
    // The corner notch trims three of the six faces and adds three of its own: 6 + 3 = 9.
    ASSERT_EQ(now.size(), 9u);
    int moved = 0;
    for (std::size_t i = 0; i < faces.size(); ++i) {
        // Counts the places where the list now holds another face than before the cut.
        moved += now[i] != faces[i];
        QG_BOX_t b;
        QG_TOPOL_find_box(TOPOL_ask_kernel_entity(faces[i]), &b);
        // The position is read from the kernel face behind each old host face, so the marks record
        // where that face really is, whatever its index has become.
        Attr::SetUserAttribute(faces[i], "", "LOW_X", Attr::Value(b.coord[0]));
        Attr::SetUserAttribute(faces[i], "", "LOW_Z", Attr::Value(b.coord[2]));
    }
    // If no face had changed its index, a loader that simply paired faces by the old order would
    // pass too and the test would prove nothing.
    ASSERT_GT(moved, 0);
    std::string path = PART_ask_filename_of_part(part);
    PART_save(part);
    PART_close(part);
    PART_part* again = PART_open(path.c_str());
    FEATURE_RECORD* loaded = FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(again)).at(0);
    int checked = 0;
    for (tag_t f : BODY_ask_faces(FREC_ask_body(loaded))) {
        Attr::UserAttribute x, z;
        // The three faces the notch added were not marked, so they are passed over.
        if (!Attr::GetUserAttribute(f, "LOW_X", Attr::TYPE_REAL, &x)) continue;
        ASSERT_TRUE(Attr::GetUserAttribute(f, "LOW_Z", Attr::TYPE_REAL, &z));
        QG_BOX_t b;
        QG_TOPOL_find_box(TOPOL_ask_kernel_entity(f), &b);
        EXPECT_NEAR(b.coord[0], x.value.GetReal(), 1e-12);
        EXPECT_NEAR(b.coord[2], z.value.GetReal(), 1e-12);
        ++checked;
    }
    // Guards against an empty pass: had the marks been lost, the loop would skip every face and
    // compare nothing.
    EXPECT_EQ(checked, 6);
}

// The bodies of parts opened from their files, asked for one part after the
// other in any order, are each the body of their own part; a kernel body
// that a rebuild replaced, or whose part closed, is no body's, also once
// the part is open again.
TEST_F(BodyTopology, EachKernelBodyOfOpenedPartsIsTheBodyOfItsOwnPart) {
    std::vector<std::string> files;
    for (int i = 0; i < 4; ++i) {
        PART_part* p = PART_create_part(::testing::TempDir() + "topology_" + std::to_string(i) + ".prt",
                                        PART_UNITS_METRIC);
        // The edges are 50, 60, 70 and 80 mm, so the four parts hold bodies of different size.
        MakeBlock(PART_ask_cm_part_of_part_p(p), std::to_string(50 + 10 * i).c_str());
        PART_save(p);
        files.push_back(PART_ask_filename_of_part(p));
    }
    // Closing everything first means that the bodies looked up below come from the files and not
    // from the session that made them.
    PART_close_all();
    std::vector<FEATURE_RECORD*> blocks;
    for (const std::string& f : files)
        blocks.push_back(FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(PART_open(f))).at(0));
    // Captures the list by reference, so each later call sees the records as they are by then.
    auto expectOwnBodies = [&](const char* when) {
        SCOPED_TRACE(when);
        // Walks from the last part to the first, against the order of opening. The test and the
        // decrement are one step because the index is unsigned and cannot go below zero.
        for (std::size_t i = blocks.size(); i-- > 0;) {
            if (!blocks[i]) continue;
            SCOPED_TRACE(i);
            EXPECT_EQ(TOPOL_ask_object_of_kernel(FREC_ask_kernel_body(blocks[i])), FREC_ask_body(blocks[i]));
        }
    };
    expectOwnBodies("opened");
    // The second block rebuilt: its body holds a new kernel body.
    const tag_t replaced = FREC_ask_kernel_body(blocks[1]);
    // The reopened part has to be the work part before its expression is edited through
    // CONTEXT_ask_work_part.
    CONTEXT_set_work_part(PART_ask_part_of_object(OM_ask_object_tag(blocks[1])));
    EXP_edit_exp(OM_ask_object_tag(CONTEXT_ask_work_part()), Fx::BlockOf(blocks[1])->m_size, "45");
    UPDATE_do_update();
    // Without a new kernel body the next check would ask about the live one.
    ASSERT_NE(FREC_ask_kernel_body(blocks[1]), replaced);
    EXPECT_EQ(TOPOL_ask_object_of_kernel(replaced), NULL_TAG);
    expectOwnBodies("one rebuilt");
    // The third part closed.
    const tag_t closed = FREC_ask_kernel_body(blocks[2]);
    PART_close(PART_ask_part_of_object(OM_ask_object_tag(blocks[2])));
    // The record went with its part. The null makes expectOwnBodies skip this place instead of
    // following a dead pointer.
    blocks[2] = nullptr;
    EXPECT_EQ(TOPOL_ask_object_of_kernel(closed), NULL_TAG);
    expectOwnBodies("one closed");
    // The closed part opened again: new body objects for new kernel bodies.
    blocks[2] = FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(PART_open(files[2]))).at(0);
    EXPECT_EQ(TOPOL_ask_object_of_kernel(closed), NULL_TAG);
    expectOwnBodies("one opened again");
}

TEST_F(BodyTopology, FacesOfABodyOccurrenceAreOccurrencesInTheSamePartOccurrence) {
    FEATURE_RECORD* a = MakeBlock(cm, "100");
    tag_t body = FREC_ask_body(a);
    PART_part* assembly = PART_create_part((::testing::TempDir() + "topology_assy.prt").c_str(), PART_UNITS_METRIC);
    ASSY_create_component(assembly, PART_ask_name(part).utf8_str(), nullptr);
    tag_t partOcc = ASSY_ask_part_occ_children(ASSY_ask_root_part_occ(assembly)).at(0);
    tag_t bodyOcc = OCC_find_occurrence(partOcc, body);
    std::vector<tag_t> faces = BODY_ask_faces(body);
    // The same call, given an occurrence of the body, answers with occurrences of the faces, in
    // the order of the prototype's faces.
    std::vector<tag_t> occs = BODY_ask_faces(bodyOcc);
    ASSERT_EQ(occs.size(), faces.size());
    for (std::size_t i = 0; i < occs.size(); ++i) {
        EXPECT_EQ(OCC_ask_prototype(occs[i]), faces[i]);
        EXPECT_EQ(OCC_ask_part_occ(occs[i]), partOcc);
        EXPECT_EQ(TOPOL_ask_body(occs[i]), bodyOcc);
        // An occurrence has no kernel geometry of its own: it answers with the entity of its
        // prototype.
        EXPECT_EQ(TOPOL_ask_kernel_entity(occs[i]), TOPOL_ask_kernel_entity(faces[i]));
    }
}

// The type and subtype of what a feature makes, as the object query gives
// them: bodies, faces and edges (through occurrences too) and the feature
// itself; its parameters are of no type.
TEST_F(BodyTopology, FeaturesBodiesFacesAndEdgesAnswerTheirTypes) {
    FEATURE_RECORD* a = MakeBlock(cm, "100");
    tag_t body = FREC_ask_body(a);
    PART_part* assembly = PART_create_part((::testing::TempDir() + "types_assy.prt").c_str(), PART_UNITS_METRIC);
    ASSY_create_component(assembly, PART_ask_name(part).utf8_str(), nullptr);
    tag_t partOcc = ASSY_ask_part_occ_children(ASSY_ask_root_part_occ(assembly)).at(0);
    struct Case {
        const char* what;
        tag_t object;
        int type, subtype;
    } cases[] = {
        {"body", body, OBJ_TYPE_SOLID_BODY, OBJ_SUBTYPE_BODY},
        {"face", BODY_ask_faces(body).at(2), OBJ_TYPE_SOLID_BODY, OBJ_SUBTYPE_FACE},
        {"edge", BODY_ask_edges(body).at(5), OBJ_TYPE_SOLID_BODY, OBJ_SUBTYPE_EDGE},
        {"feature", OM_ask_object_tag(a), OBJ_TYPE_FEATURE, 0},
        {"body occurrence", OCC_find_occurrence(partOcc, body), OBJ_TYPE_SOLID_BODY, OBJ_SUBTYPE_BODY},
        {"edge occurrence", OCC_find_occurrence(partOcc, BODY_ask_edges(body).at(0)), OBJ_TYPE_SOLID_BODY,
         OBJ_SUBTYPE_EDGE},
        {"parameters", OM_ask_object_tag(FREC_ask_parms_of_frec(a)), OBJ_TYPE_NONE, 0},
        {"no object", NULL_TAG, OBJ_TYPE_NONE, 0},
    };
    for (const Case& c : cases) {
        // Starting from -1 means that a query that leaves its outputs untouched cannot pass for
        // the rows that expect a subtype of 0.
        int type = -1, subtype = -1;
        OBJ_ask_type_and_subtype(c.object, &type, &subtype);
        EXPECT_EQ(type, c.type) << c.what;
        EXPECT_EQ(subtype, c.subtype) << c.what;
    }
    EXPECT_FALSE(OBJ_is_displayable(OM_ask_object_tag(a)));
}

TEST_F(BodyTopology, SubFeaturesKeepTheirOrderAndRefuseStrangers) {
    FEATURE_RECORD* owner = MakeBlock(cm, "100");
    FEATURE_RECORD* s1 = MakeBlock(cm, "10");
    FEATURE_RECORD* s2 = MakeBlock(cm, "20");
    EXPECT_TRUE(FREC_ask_sub_features(owner).empty());
    // Added against the order of creation, to show that the list keeps the order of adding and not
    // that of the history.
    FREC_add_sub_feature(owner, s2);
    FREC_add_sub_feature(owner, s1);
    EXPECT_EQ(FREC_ask_sub_features(owner), (std::vector<FEATURE_RECORD*>{s2, s1}));
    // A record already in the list and the owner itself are both refused.
    EXPECT_EQ(CodeOf([&] { FREC_add_sub_feature(owner, s1); }), FEATURE_ERR_BAD_RECORD);
    EXPECT_EQ(CodeOf([&] { FREC_add_sub_feature(owner, owner); }), FEATURE_ERR_BAD_RECORD);
    int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, "remove");
    EXPECT_TRUE(FREC_remove_sub_feature(owner, s2));
    EXPECT_FALSE(FREC_remove_sub_feature(owner, s2));
    EXPECT_EQ(FREC_ask_sub_features(owner), std::vector<FEATURE_RECORD*>{s1});
    UNDO_ZAN_undo_to_mark(mark, nullptr);
    UNDO_ZAN_delete_mark(mark, nullptr);
    // Undo puts s2 back at the front, where it was, and not at the end.
    EXPECT_EQ(FREC_ask_sub_features(owner), (std::vector<FEATURE_RECORD*>{s2, s1}));
    // Deleting a sub-feature's record also takes it out of its owner's list.
    FREC_delete_features({s1});
    EXPECT_EQ(FREC_ask_sub_features(owner), std::vector<FEATURE_RECORD*>{s2});
}

TEST_F(BodyTopology, ARecordWithdrawsFromABodyReference) {
    FEATURE_RECORD* a = MakeBlock(cm, "100");
    FEATURE_RECORD* user = MakeBlock(cm, "10");
    tag_t ref = FREC_ask_body_refs(a).at(0);
    BREF_add_usedby_frec_to_bref(ref, user);
    // The block that made the body is the first user of its reference; further users follow it.
    EXPECT_EQ(BREF_ask_all_frecs_of_bref(ref), (std::vector<FEATURE_RECORD*>{a, user}));
    EXPECT_TRUE(BREF_remove_usedby_frec_from_bref(ref, user));
    EXPECT_EQ(BREF_ask_all_frecs_of_bref(ref), std::vector<FEATURE_RECORD*>{a});
    // Withdrawing has to clear both sides, the reference's list of records and the record's list
    // of references.
    std::vector<tag_t> refs = FREC_ask_body_refs(user);
    EXPECT_EQ(std::count(refs.begin(), refs.end(), ref), 0);
    // Withdrawing a record that is not a user reports false and raises nothing.
    EXPECT_FALSE(BREF_remove_usedby_frec_from_bref(ref, user));
}

TEST_F(BodyTopology, TheActiveGroupIsAGroupOfThePart) {
    FEATURE_RECORD* a = MakeBlock(cm, "100");
    FEATURE_RECORD* group = FSET_create_group(cm, "Design", 1, &a);
    EXPECT_EQ(FSET_ask_active_group(cm), nullptr);
    FSET_set_active_group(cm, group);
    EXPECT_EQ(FSET_ask_active_group(cm), group);
    EXPECT_EQ(CodeOf([&] { FSET_set_active_group(cm, a); }), FEATURE_ERR_NOT_A_GROUP);
    // Null is a valid argument and leaves the part without an active group.
    FSET_set_active_group(cm, nullptr);
    EXPECT_EQ(FSET_ask_active_group(cm), nullptr);
}

}  // namespace
