// References an assembly keeps to objects of its component parts: to an
// object of another part and to an object seen through a component (an
// occurrence). What a reopened assembly finds again, and what it answers
// while the component part is not loaded or no longer holds the object.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "error_code.h"
#include "vemo/cross_part_reference.h"
#include "vemo/error.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/om.h"
#include "vemo/part.h"

using namespace Vemo;

namespace {

struct LoadStatusHolder {
    PART_load_status_s s{};
    ~LoadStatusHolder() { PART_free_load_status(&s); }
};

// On disk: an assembly placing its child part 100 along x; the child holds
// two points, the assembly a point of its own that holds the references.
class CrossPartReference : public ::testing::Test {
protected:
    void SetUp() override {
        PART_close_all();
        const std::string id = std::to_string(getpid());
        m_childName = "xref_child_" + id;
        m_childFile = ::testing::TempDir() + m_childName + ".prt";
        m_assemblyFile = ::testing::TempDir() + "xref_assembly_" + id + ".prt";
        m_child = PART_create_part(m_childFile.c_str(), PART_UNITS_METRIC);
        CONTEXT_set_work_part(m_child);
        const double plain[3] = {1, 2, 3}, seen[3] = {4, 5, 6};
        m_plainTarget = POINT_create(plain);
        m_seenTarget = POINT_create(seen);
        m_assembly = PART_create_part(m_assemblyFile.c_str(), PART_UNITS_METRIC);
        CONTEXT_set_work_part(m_assembly);
        const double origin[3] = {0, 0, 0};
        m_holder = POINT_create(origin);
        const double placement[16] = {1, 0, 0, 100, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        ASSERT_EQ(ASSY_add_part_to_assembly(m_assembly, m_child, "CHILD", nullptr, -1, placement, &m_component), 0);
        const std::vector<tag_t> partOccs = OCC_ask_occs_of_part_in_assy(m_assembly, m_child);
        ASSERT_EQ(partOccs.size(), 1u);
        m_occurrence = OCC_find_occurrence(partOccs[0], m_seenTarget);
        ASSERT_NE(m_occurrence, NULL_TAG);
    }
    void TearDown() override {
        PART_close_all();
        std::remove(m_assemblyFile.c_str());
        std::remove(m_childFile.c_str());
    }

    // Saves both parts (the child first: it holds the anchors) and closes
    // everything.
    void SaveAndClose() {
        PART_save(m_child);
        PART_save(m_assembly);
        PART_close_all();
    }
    PART_part* Reopen(int componentLoading) {
        LoadStatusHolder status;
        m_assembly = PART_open_assembly(m_assemblyFile.c_str(), componentLoading, &status.s);
        m_child = PART_ask_part_of_name(m_childName.c_str());
        return m_assembly;
    }
    // The references the assembly holds, in the order they were made.
    std::vector<tag_t> StoredReferences() const {
        std::vector<tag_t> out;
        for (OM::Object* o : OM::OM_ask_partition_objects_of_class(PART_ask_partition(m_assembly),
                                                                    OM::OM_ask_class_id("Vemo::XREF_reference")))
            out.push_back(OM_ask_object_tag(o));
        return out;
    }

    std::string m_childName, m_childFile, m_assemblyFile;
    PART_part *m_child = nullptr, *m_assembly = nullptr;
    tag_t m_plainTarget = NULL_TAG, m_seenTarget = NULL_TAG, m_holder = NULL_TAG, m_component = NULL_TAG,
          m_occurrence = NULL_TAG;
};

double Coordinate(tag_t point, int axis) {
    double p[3] = {0, 0, 0};
    EXPECT_TRUE(POINT_ask(point, p)) << point;
    return p[axis];
}

// What needs a reference: occurrences and objects of other parts; the
// holder's own objects, and anything held by no part, are stored as tags.
TEST_F(CrossPartReference, OnlyOccurrencesAndObjectsOfOtherPartsNeedOne) {
    const struct {
        const char* what;
        tag_t holder, target;
        bool needs;
    } cases[] = {
        {"object occurrence", m_holder, m_occurrence, true},
        {"object of the child", m_holder, m_plainTarget, true},
        {"object of the holder's part", m_holder, m_holder, false},
        {"nothing", m_holder, NULL_TAG, false},
        {"part occurrence", m_holder, OCC_ask_part_occ(m_occurrence), false},
        {"holder of no part", OCC_ask_part_occ(m_occurrence), m_plainTarget, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(XREF_needs_reference(c.holder, c.target), c.needs);
        EXPECT_EQ(XREF_store(c.holder, c.target) != c.target, c.needs);
        if (!c.needs) {
            EXPECT_EQ(CodeOf([&] { XREF_create(c.holder, c.target); }), ERROR_INVALID_ARGUMENT);
        }
    }
}

// Before the references, an assembly holding an occurrence's tag could not
// be saved; with them both parts save, and the reopened assembly finds the
// same point of the child and the same point through the same component.
TEST_F(CrossPartReference, TheReopenedAssemblyFindsBothTargetsAgain) {
    const tag_t plain = XREF_create(m_holder, m_plainTarget);
    const tag_t seen = XREF_create(m_holder, m_occurrence);
    EXPECT_EQ(XREF_resolve(plain), m_plainTarget);
    EXPECT_EQ(XREF_resolve(seen), m_occurrence);
    // A reference already held for the target is kept, not made again.
    EXPECT_EQ(XREF_store(m_holder, m_occurrence, seen), seen);
    EXPECT_NE(XREF_store(m_holder, m_occurrence, plain), plain);
    SaveAndClose();

    ASSERT_TRUE(Reopen(PART_COMPONENTS_FULLY_LOADED));
    ASSERT_TRUE(m_child);
    const std::vector<tag_t> references = StoredReferences();
    ASSERT_EQ(references.size(), 3u);
    tag_t again[2] = {NULL_TAG, NULL_TAG};
    for (int i = 0; i < 2; ++i) {
        std::string why;
        ASSERT_EQ(XREF_ask_target(references[i], &again[i], &why), 0) << why;
    }
    EXPECT_FALSE(OCC_is_occurrence(again[0]));
    EXPECT_EQ(PART_ask_part_of_object(again[0]), m_child);
    EXPECT_EQ(Coordinate(again[0], 0), 1);
    EXPECT_EQ(Coordinate(again[0], 2), 3);
    ASSERT_TRUE(OCC_is_occurrence(again[1]));
    EXPECT_EQ(PART_ask_part_of_object(OCC_ask_prototype(again[1])), m_child);
    EXPECT_EQ(Coordinate(OCC_ask_prototype(again[1]), 0), 4);
    double placement[16];
    OCC_ask_placement(again[1], placement);
    EXPECT_EQ(placement[3], 100);
    EXPECT_EQ(OCC_ask_component(OCC_ask_part_occ(again[1])), ASSY_ask_components(m_assembly).at(0));
}

// A reference that cannot be followed says why and gives no target: the
// child not loaded (named), the object deleted, the component pointed at
// another part, the child saved before the reference was made.
TEST_F(CrossPartReference, AReferenceThatCannotBeFollowedSaysWhy) {
    XREF_create(m_holder, m_plainTarget);
    XREF_create(m_holder, m_occurrence);
    SaveAndClose();
    const struct {
        const char* what;
        int loading;
        int code;
        const char* named;
    } cases[] = {
        {"child not loaded", PART_COMPONENTS_NOT_LOADED, XREF_ERR_PART_NOT_LOADED, "xref_child_"},
        {"object deleted", PART_COMPONENTS_FULLY_LOADED, XREF_ERR_TARGET_GONE, "no longer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Reopen(c.loading));
        if (c.code == XREF_ERR_TARGET_GONE) {
            ASSERT_TRUE(m_child);
            for (tag_t point : OBJ_ask_objects_of_type(m_child, OBJ_TYPE_POINT))
                OM::OM_delete_object(OM::TAG_ask_pointer_of_tag(point));
        } else {
            EXPECT_FALSE(m_child);
        }
        for (tag_t reference : StoredReferences()) {
            tag_t target = reference;
            std::string why;
            EXPECT_EQ(XREF_ask_target(reference, &target, &why), c.code);
            EXPECT_EQ(target, NULL_TAG);
            EXPECT_NE(why.find(c.named), std::string::npos) << why;
            EXPECT_EQ(XREF_resolve(reference), NULL_TAG);
            EXPECT_STRNE(ERROR_decode(c.code), "");
        }
        PART_close_all();
    }
}

// A component deleted from the assembly leaves its occurrences lying
// nowhere: they are described as no place, not as an error.
TEST_F(CrossPartReference, AnOccurrenceOfADeletedComponentLiesNowhere) {
    const tag_t partOcc = OCC_ask_part_occ(m_occurrence);
    std::string root;
    std::vector<int> places;
    ASSERT_TRUE(XREF_describe_part_occ(partOcc, &root, &places));
    EXPECT_EQ(places, std::vector<int>{0});
    ASSY_delete_component(m_component);
    EXPECT_FALSE(XREF_describe_part_occ(partOcc, &root, &places));
}

// The anchors live in the child: a child saved before the reference was
// made has none, and the reference says its object is not there.
TEST_F(CrossPartReference, AChildSavedBeforeTheReferenceHasNoAnchor) {
    PART_save(m_child);
    XREF_create(m_holder, m_occurrence);
    PART_save(m_assembly);
    PART_close_all();
    ASSERT_TRUE(Reopen(PART_COMPONENTS_FULLY_LOADED));
    const std::vector<tag_t> references = StoredReferences();
    ASSERT_EQ(references.size(), 1u);
    tag_t target = NULL_TAG;
    EXPECT_EQ(XREF_ask_target(references[0], &target), XREF_ERR_TARGET_GONE);
    EXPECT_EQ(target, NULL_TAG);
}

}  // namespace
