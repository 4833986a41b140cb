// Repairs carry history: when an operation's result has to be healed, what
// the repair replaces keeps the tags and attributes the operation gave it.
//
// Healing runs when a result fails the kernel's check. The bodies here come
// from a stored body whose vertex an outside program moved further than its
// tolerance (less than the modelling precision): such a part file loads while
// the host's check level is 0, and every result made from the body needs the
// repair.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>

#include "kernel_ops_fixtures.h"

using namespace kt;

namespace {

std::uint32_t Crc32(const unsigned char* p, std::size_t n) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A copy of the body, loaded from its blob after the vertex at `corner` was
// moved by `shift` along x and the blob's checksum written again. The shape
// data stores geometry before topology, so the last copy of the corner's
// coordinates is the vertex's own point.
tag_t WithVertexMoved(tag_t body, const double corner[3], double shift) {
    std::size_t size = 0;
    unsigned char* blob = nullptr;
    QG_BODY_save_blob(body, &size, &blob);
    std::vector<unsigned char> data(blob, blob + size);
    SM_free(blob);
    auto at = std::find_end(data.begin(), data.end(), reinterpret_cast<const unsigned char*>(corner),
                            reinterpret_cast<const unsigned char*>(corner) + 3 * sizeof(double));
    EXPECT_NE(at, data.end()) << "the corner is not stored in the blob";
    if (at == data.end()) return NULL_TAG;
    double x = corner[0] + shift;
    std::memcpy(&*at, &x, sizeof x);
    const std::size_t header = 12;
    std::uint32_t crc = Crc32(data.data() + header, data.size() - header);
    std::memcpy(data.data() + 8, &crc, sizeof crc);
    tag_t loaded = NULL_TAG;
    QG_BODY_load_blob(data.size(), data.data(), &loaded);
    return loaded;
}

const double kShift = 5e-7;  // five times the vertex tolerance

TEST(KernelRepair, FacesExtrudedFromADamagedSheetTakeTheirEdgesAttributesThroughTheRepair) {
    tag_t square = Polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    const double corner[3] = {1, 1, 0};
    tag_t sheet = WithVertexMoved(square, corner, kShift);
    ASSERT_NE(NULL_TAG, sheet);
    std::vector<tag_t> edges = Edges(sheet);
    ASSERT_EQ(4u, edges.size());
    for (std::size_t i = 0; i < edges.size(); ++i) Mark(edges[i], 10 + static_cast<int>(i));
    Mark(Faces(sheet).at(0), 1);

    const double up[3] = {0, 0, 1};
    tag_t prism = NULL_TAG;
    QG_TRACK_r_t tracking;
    QG_RESULT_r_t results;
    ASSERT_EQ(0, QG_BODY_extrude(sheet, up, nullptr, &prism, &tracking, &results));
    EXPECT_EQ(QG_local_status_repaired, results.status);
    std::vector<tag_t> faces = Faces(prism);
    ASSERT_EQ(6u, faces.size());
    // Every side face carries the mark of the edge it was swept from, both
    // caps the face's; each is reported made from its source.
    std::multiset<int> marks;
    for (tag_t f : faces) marks.insert(MarkOf(f));
    EXPECT_EQ((std::multiset<int>{1, 1, 10, 11, 12, 13}), marks);
    std::set<tag_t> made;
    for (const Rec& r : Records(tracking, QG_TRACK_create))
        for (tag_t p : r.products)
            if (ClassOf(p) == QG_CLASS_face) made.insert(p);
    EXPECT_EQ(6u, made.size());
    QG_TRACK_r_f(&tracking);
    QG_RESULT_r_f(&results);
    tag_t all[3] = {square, sheet, prism};
    QG_ENTITY_delete(3, all);
}

TEST(KernelRepair, FacesARepairChangesKeepTheirTagsAndAttributesInPlace) {
    // A block with a boss, damaged at a bottom corner away from the boss:
    // deleting the boss heals the block, and the repair then replaces the
    // faces at the damaged corner.
    tag_t block = Block(0, 0, 0, 2, 1, 1);
    tag_t boss = Block(0.5, 0.25, 1, 1, 0.75, 1.5);
    int n = 0;
    tag_t* out = nullptr;
    ASSERT_EQ(0, QG_BODY_unite_bodies(block, 1, &boss, &n, &out));
    SM_free(out);
    const double corner[3] = {2, 1, 0};
    tag_t damaged = WithVertexMoved(block, corner, kShift);
    ASSERT_NE(NULL_TAG, damaged);
    std::vector<tag_t> bossFaces, blockFaces;
    for (tag_t f : Faces(damaged)) (Box(f)[5] > 1 + 1e-9 ? bossFaces : blockFaces).push_back(f);
    ASSERT_EQ(5u, bossFaces.size());
    ASSERT_EQ(6u, blockFaces.size());
    for (std::size_t i = 0; i < blockFaces.size(); ++i) Mark(blockFaces[i], static_cast<int>(i));

    QG_TRACK_r_t tracking;
    ASSERT_EQ(0, QG_FACE_delete(static_cast<int>(bossFaces.size()), bossFaces.data(), nullptr, &tracking, nullptr));
    EXPECT_NEAR(2.0, Volume(damaged), 1e-6);
    std::vector<tag_t> after = Faces(damaged);
    ASSERT_EQ(6u, after.size());
    for (std::size_t i = 0; i < blockFaces.size(); ++i) {
        EXPECT_NE(after.end(), std::find(after.begin(), after.end(), blockFaces[i])) << "face " << i;
        if (Alive(blockFaces[i])) {
            EXPECT_EQ(static_cast<int>(i), MarkOf(blockFaces[i])) << "face " << i;
        }
    }
    // Only the boss's faces are reported gone.
    for (const Rec& r : Records(tracking, QG_TRACK_delete))
        for (tag_t t : r.originals)
            EXPECT_EQ(blockFaces.end(), std::find(blockFaces.begin(), blockFaces.end(), t));
    QG_TRACK_r_f(&tracking);
    tag_t all[2] = {block, damaged};
    QG_ENTITY_delete(2, all);
}

}  // namespace
