// The kernel's bulletin board: what it records of bodies made, changed and
// deleted, and that faces the kernel tags late are new only when they are.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>

#include "kernel_ops_fixtures.h"
#include "vemo/kernel_bulletin.h"
#include "vemo/kernel_ops.h"

using namespace kt;

namespace {

struct Entries {
    std::vector<QG_BULLETIN_entry_t> all;
    std::vector<tag_t> Of(int cls, int event) const {
        std::vector<tag_t> out;
        for (const auto& e : all)
            if (e.entity_class == cls && e.event == event) out.push_back(e.entity);
        std::sort(out.begin(), out.end());
        return out;
    }
    bool Has(tag_t entity) const {
        return std::any_of(all.begin(), all.end(), [&](const QG_BULLETIN_entry_t& e) { return e.entity == entity; });
    }
};

Entries Board() {
    int n = 0;
    QG_BULLETIN_entry_t* list = nullptr;
    QG_BULLETIN_ask_entries(&n, &list);
    Entries out;
    out.all.assign(list, list + n);
    SM_free(list);
    return out;
}

int Status() {
    int s = -1;
    QG_BULLETIN_ask_status(&s);
    return s;
}

// Cuts the top corner at x = 1, y = 1.5 (or, mirrored, at x = -1, y = -1.5)
// out of the box: three faces are trimmed, three new faces line the notch.
void CutCorner(tag_t box, double side = 1) {
    QG_AXIS2_sf_t frame = Frame(side, 1.5 * side, 3.5);
    tag_t tool = NULL_TAG;
    QG_BODY_create_solid_block(1, 1, 1, &frame, &tool);
    QG_BODY_boolean_o_t o = {1, QG_boolean_subtract, 0};
    int n = 0;
    tag_t* bodies = nullptr;
    QG_BODY_boolean(box, 1, &tool, &o, &n, &bodies, nullptr, nullptr);
    SM_free(bodies);
}

// Whether the face lies in one of the two notches CutCorner makes.
bool InNotch(tag_t face) {
    QG_BOX_t box;
    QG_TOPOL_find_box(face, &box);
    const double* lo = box.coord;
    const double* hi = box.coord + 3;
    bool top = lo[2] > 3.5 - 1e-6;
    return top && ((lo[0] > 0.5 - 1e-6 && lo[1] > 1 - 1e-6) || (hi[0] < -0.5 + 1e-6 && hi[1] < -1 + 1e-6));
}

class KernelBulletin : public ::testing::Test {
protected:
    void SetUp() override {
        QG_BULLETIN_set_status(QG_BULLETIN_status_off);
        QG_BULLETIN_empty();
    }
    void TearDown() override { SetUp(); }
};

TEST_F(KernelBulletin, RecordsOnlyWhileOnAndUntilEmptied) {
    EXPECT_EQ(Status(), QG_BULLETIN_status_off);
    tag_t quiet = MakeBox();
    EXPECT_TRUE(Board().all.empty());

    QG_BULLETIN_set_status(QG_BULLETIN_status_on);
    EXPECT_EQ(Status(), QG_BULLETIN_status_on);
    tag_t box = MakeBox();
    Entries made = Board();
    EXPECT_EQ(made.Of(QG_CLASS_body, QG_BULLETIN_event_create), std::vector<tag_t>{box});
    // Every face, edge and vertex of a new body is new, asked for or not.
    EXPECT_EQ(made.Of(QG_CLASS_face, QG_BULLETIN_event_create).size(), 6u);
    EXPECT_EQ(made.Of(QG_CLASS_edge, QG_BULLETIN_event_create).size(), 12u);
    EXPECT_EQ(made.Of(QG_CLASS_vertex, QG_BULLETIN_event_create).size(), 8u);
    EXPECT_FALSE(made.Has(quiet));

    // A body made and deleted again between two emptyings leaves nothing.
    QG_ENTITY_delete(1, &box);
    EXPECT_TRUE(Board().all.empty());

    QG_ENTITY_delete(1, &quiet);
    EXPECT_EQ(Board().Of(QG_CLASS_body, QG_BULLETIN_event_delete), std::vector<tag_t>{quiet});
    QG_BULLETIN_empty();
    EXPECT_TRUE(Board().all.empty());

    EXPECT_EQ(CodeOf([] { QG_BULLETIN_set_status(2); }), QG_ERROR_bad_option);
    EXPECT_EQ(Status(), QG_BULLETIN_status_on);
    EXPECT_EQ(CodeOf([] { QG_BULLETIN_ask_status(nullptr); }), QG_ERROR_null_argument);
}

TEST_F(KernelBulletin, AChangedBodyListsOnlyTheFacesItsChangesMade) {
    // Whether anybody asked for the box's faces before the change must not
    // matter: faces the kernel tags only afterwards are new only when a
    // change made them, also when a second change follows the first.
    struct Case {
        bool askedBefore;
        int cuts;
        size_t changed;  // trimmed faces: x = 1, y = 1.5, z = 4 (and x = -1, y = -1.5)
        std::vector<std::array<double, 3>> untouched;
    };
    const Case cases[] = {
        {true, 1, 3u, {{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}},
        {false, 1, 3u, {{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}},
        {false, 2, 5u, {{0, 0, -1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.askedBefore ? "faces asked before, " : "faces never asked, ") +
                     std::to_string(c.cuts) + " cut(s)");
        SetUp();
        tag_t box = MakeBox();
        if (c.askedBefore) Faces(box);
        QG_BULLETIN_set_status(QG_BULLETIN_status_on);
        CutCorner(box);
        if (c.cuts == 2) CutCorner(box, -1);
        Entries board = Board();
        EXPECT_EQ(board.Of(QG_CLASS_body, QG_BULLETIN_event_change), std::vector<tag_t>{box});
        EXPECT_EQ(board.Of(QG_CLASS_body, QG_BULLETIN_event_create), std::vector<tag_t>{});  // the tools came and went

        std::vector<tag_t> created = board.Of(QG_CLASS_face, QG_BULLETIN_event_create);
        std::vector<tag_t> changed = board.Of(QG_CLASS_face, QG_BULLETIN_event_change);
        ASSERT_EQ(changed.size(), c.changed);
        for (tag_t f : changed) EXPECT_FALSE(InNotch(f));
        ASSERT_EQ(created.size(), 3u * c.cuts);
        for (tag_t f : created) EXPECT_TRUE(InNotch(f));
        for (const auto& d : c.untouched) EXPECT_FALSE(board.Has(FaceFacing(box, d[0], d[1], d[2])));
        for (const auto& e : board.all) EXPECT_EQ(e.body, box);
        QG_ENTITY_delete(1, &box);
    }
}

TEST_F(KernelBulletin, DeletedFacesStayDeletedAndKeepTheirBody) {
    tag_t box = MakeBox();
    std::vector<tag_t> faces = Faces(box);
    QG_BULLETIN_set_status(QG_BULLETIN_status_on);
    QG_ENTITY_delete(1, &box);
    Entries board = Board();
    std::sort(faces.begin(), faces.end());
    EXPECT_EQ(board.Of(QG_CLASS_face, QG_BULLETIN_event_delete), faces);
    for (const auto& e : board.all) EXPECT_EQ(e.body, box);
}

std::vector<tag_t> Images(tag_t entity) {
    int n = 0;
    tag_t* list = nullptr;
    QG_BULLETIN_ask_images(entity, &n, &list);
    std::vector<tag_t> out(list, list + n);
    SM_free(list);
    return out;
}

tag_t BodyOf(tag_t face) {
    tag_t body = NULL_TAG;
    QG_FACE_ask_body(face, &body);
    return body;
}

TEST_F(KernelBulletin, ImagesFollowAnEntityThroughSplitsCopiesAndDeletion) {
    tag_t box = MakeBox();
    tag_t top = FaceFacing(box, 0, 0, 1);
    tag_t quietCopy = NULL_TAG;
    QG_ENTITY_copy(box, &quietCopy);
    EXPECT_EQ(Images(top), std::vector<tag_t>{top});  // the board was off

    QG_BULLETIN_set_status(QG_BULLETIN_status_on);
    QG_UVBOX_t uv;
    QG_FACE_find_uvbox(top, &uv);
    tag_t edge = NULL_TAG;
    QG_FACE_split_at_param(top, 0.5 * (uv.param[0] + uv.param[2]), QG_PARAM_u, &edge, nullptr);
    std::vector<tag_t> split = Images(top);
    ASSERT_EQ(split.size(), 2u);
    EXPECT_EQ(split[0], top);  // the piece that kept the tag continues the face
    tag_t piece = split[1];
    EXPECT_EQ(BodyOf(piece), box);
    EXPECT_EQ(Images(piece), std::vector<tag_t>{piece});

    // A copy of the body carries both pieces into it; with the box gone the
    // copy of the face's own piece continues it, before the other piece's.
    tag_t copy = NULL_TAG;
    QG_ENTITY_copy(box, &copy);
    std::vector<tag_t> copied = Images(top);
    ASSERT_EQ(copied.size(), 4u);
    EXPECT_EQ(copied[0], top);
    QG_ENTITY_delete(1, &box);
    std::vector<tag_t> after = Images(top);
    ASSERT_EQ(after.size(), 2u);
    for (tag_t f : after) EXPECT_EQ(BodyOf(f), copy);
    std::vector<tag_t> ofPiece = Images(piece);
    ASSERT_EQ(ofPiece.size(), 1u);
    EXPECT_EQ(after[1], ofPiece[0]);
    EXPECT_NEAR(Area(after[0]) + Area(after[1]), 6.0, 1e-9);

    // Emptying the board forgets; a dead entity it never saw has none.
    QG_BULLETIN_empty();
    EXPECT_TRUE(Images(top).empty());
    EXPECT_EQ(CodeOf([] { QG_BULLETIN_ask_images(1, nullptr, nullptr); }), QG_ERROR_null_argument);
    tag_t all[2] = {copy, quietCopy};
    QG_ENTITY_delete(2, all);
}

}  // namespace
