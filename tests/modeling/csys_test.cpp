// Coordinate systems: made in the part of their matrix, taken back by undo
// like any other object, kept by the part's file.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "vemo/csys.h"
#include "vemo/datum.h"
#include "vemo/om.h"
#include "vemo/om_object.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"

using namespace Vemo;

namespace {

// Checks where a coordinate system lives and what survives undo and saving. One system is made
// after a mark and undone, a second is edited and only the edit undone, and the reopened file is
// then searched for systems. Two parts are open so that the matrix's part differs from the work
// part.
TEST(CoordinateSystems, BelongToTheirMatrixPartAreUndoneAndSaved) {
    std::string file = ::testing::TempDir() + "csys_owner.prt";
    std::remove(file.c_str());
    PART_part* owner = PART_create_part(file.c_str(), PART_UNITS_METRIC);
    PART_part* work = PART_create_part((::testing::TempDir() + "csys_work.prt").c_str(), PART_UNITS_METRIC);
    ASSERT_EQ(CONTEXT_ask_work_part(), work);
    const double m[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1}, origin[3] = {1, 2, 3};

    int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, "csys");
    tag_t undone = CSYS_create_from_matrix(ES_create_matrix_in_part(owner, m), origin);
    EXPECT_EQ(PART_ask_part_of_object(undone), owner);
    UNDO_ZAN_undo_to_mark(mark, "csys");
    UNDO_ZAN_delete_mark(mark, "csys");
    double o[3], axes[9];
    // The tag outlives the object, so asking about it has to answer false.
    EXPECT_FALSE(CSYS_ask(undone, o, axes));

    tag_t kept = CSYS_create_from_matrix(ES_create_matrix_in_part(owner, m), origin);
    mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, "edit");
    const double moved[3] = {4, 5, 6};
    CSYS_edit(kept, moved, NULL_TAG);
    UNDO_ZAN_undo_to_mark(mark, "edit");
    UNDO_ZAN_delete_mark(mark, "edit");
    ASSERT_TRUE(CSYS_ask(kept, o, axes));
    EXPECT_EQ(o[0], 1);
    // The second value of m is 1 where an identity matrix has 0, so this shows that the matrix
    // itself was kept.
    EXPECT_EQ(axes[1], 1);

    PART_save(owner);
    PART_close_all();
    owner = PART_open(file.c_str());
    int found = 0;
    for (OM::Object* object : OM::OM_ask_partition_objects(PART_ask_partition(owner)))
        if (CSYS_ask(OM_ask_object_tag(object), o, axes)) {
            ++found;
            EXPECT_EQ(o[2], 3);
        }
    // A count of 2 would mean the undone system was saved too.
    EXPECT_EQ(found, 1);
    PART_close_all();
}

}  // namespace
