// Edge lengths in part units, bodies of body references, face and edge
// references of faces and edges, coordinate systems copied into the work
// part and labelled copies of bodies, on fixture plates.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "plate_fixtures.h"
#include "ship/no/ind/core/ship_utils_entities.h"
#include "vemo/body_topology.h"
#include "vemo/csys.h"
#include "vemo/face_label.h"
#include "vemo/feature.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/om.h"
#include "vemo/part.h"

namespace {

// Checks conversions between faces, edges, references, bodies and coordinate systems, mostly by
// passing both fitting and unfitting objects and comparing the returned tag. Each test opens its
// own parts, because the units, the current work part and the part that owns an object affect the
// results. Null input gives an empty result, whereas an object of the wrong kind either comes back
// unchanged or raises an error, depending on the function. PlateFx::CodeOf turns such an error
// into a code that can be compared.
class Entities : public ::testing::Test {
protected:
    void TearDown() override { PART_close_all(); }
};

TEST_F(Entities, EdgeLengthsInPartUnits) {
    struct Case {
        const char* what;
        int units;
        double expected[3];  // the plate's 10, 100 and 200 mm edges
    } cases[] = {
        {"millimetre part", PART_UNITS_METRIC, {10, 100, 200}},
        {"inch part", PART_UNITS_ENGLISH, {10 / 25.4, 100 / 25.4, 200 / 25.4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Units belong to the part, so each case closes the last part and builds the same plate in
        // a new one.
        PART_close_all();
        PlateFx::NewPart(c.what, c.units);
        // The plate's sizes are given in millimetres in both cases, which is why the inch part
        // expects 10 / 25.4 for the shortest edge.
        tag_t plate = PlateFx::MakeBody([] { return PlateFx::FlatPlate(200, 100, 10); });
        std::vector<double> lengths;
        for (tag_t e : BODY_ask_edges(plate)) lengths.push_back(SHIP_UTILS_get_edge_length(e));
        ASSERT_EQ(lengths.size(), 12u);
        std::sort(lengths.begin(), lengths.end());
        // A box has four edges of each length. After sorting, i / 4 maps 0..3 to the shortest,
        // 4..7 to the middle and 8..11 to the longest.
        for (int i = 0; i < 12; ++i) EXPECT_NEAR(lengths[i], c.expected[i / 4], 1e-9) << i;
    }
    // Null is answered with 0, unlike the wrong objects in the next test, which raise an error.
    EXPECT_EQ(SHIP_UTILS_get_edge_length(NULL_TAG), 0.0);
}

TEST_F(Entities, AnEdgeLengthOfWhatIsNoEdgeIsRefused) {
    PlateFx::NewPart("edge_length_refused");
    tag_t plate = PlateFx::MakeBody([] { return PlateFx::FlatPlate(); });
    double p[3] = {0, 0, 0};
    EXPECT_EQ(PlateFx::CodeOf([&] { SHIP_UTILS_get_edge_length(BODY_ask_faces(plate)[0]); }), OM_ERR_WRONG_CLASS);
    // For a point any error will do, whereas the face above has to give the wrong-class code.
    EXPECT_NE(PlateFx::CodeOf([&] { SHIP_UTILS_get_edge_length(POINT_create(p)); }), 0);
}

TEST_F(Entities, FaceAndEdgeReferences) {
    PlateFx::NewPart("references");
    tag_t plate = PlateFx::MakeBody([] { return PlateFx::FlatPlate(); });
    std::vector<tag_t> faces = BODY_ask_faces(plate), edges = BODY_ask_edges(plate);
    tag_t referenced = faces[0], bare = faces[1], edge = edges[0], bareEdge = edges[1];
    // Two references to one face, made in this order, let the table tell the oldest from the
    // newest.
    tag_t first = FACEREF_create(referenced), second = FACEREF_create(referenced);
    tag_t eref = EDGEREF_create(edge);
    // If both calls gave the same reference, the oldest-reference case would prove nothing.
    ASSERT_NE(first, second);
    // The function pointer lets both converters share one table. An object without a reference of
    // the wanted kind comes back as it went in, and only null gives null.
    struct Case {
        const char* what;
        tag_t (*convert)(tag_t);
        tag_t in, out;
    } cases[] = {
        {"0 stays 0", SHIP_UTILS_face_to_fref, NULL_TAG, NULL_TAG},
        {"a face gives its oldest reference", SHIP_UTILS_face_to_fref, referenced, first},
        {"a face without a reference", SHIP_UTILS_face_to_fref, bare, bare},
        {"an edge is no face", SHIP_UTILS_face_to_fref, edge, edge},
        {"a reference itself", SHIP_UTILS_face_to_fref, first, first},
        {"the body", SHIP_UTILS_face_to_fref, plate, plate},
        {"0 stays 0 (edges)", SHIP_UTILS_edge_to_eref, NULL_TAG, NULL_TAG},
        {"an edge gives its reference", SHIP_UTILS_edge_to_eref, edge, eref},
        {"an edge without a reference", SHIP_UTILS_edge_to_eref, bareEdge, bareEdge},
        {"a face is no edge", SHIP_UTILS_edge_to_eref, referenced, referenced},
    };
    for (const Case& c : cases) EXPECT_EQ(c.convert(c.in), c.out) << c.what;
}

TEST_F(Entities, ReferencesOfTheWorkPartAndOfTheFacesPart) {
    PART_part* owner = PlateFx::NewPart("reference_owner");
    tag_t plate = PlateFx::MakeBody([] { return PlateFx::FlatPlate(); });
    std::vector<tag_t> faces = BODY_ask_faces(plate);
    // Made while the face's owner is the work part, so this reference lives beside its face.
    tag_t own = FACEREF_create(faces[2]);
    PART_part* other = PlateFx::NewPart("reference_maker");
    // The face belongs to the first part, but its reference is stored in the second, which is now
    // the work part. The next check confirms this premise.
    tag_t made = FACEREF_create(faces[3]);
    EXPECT_EQ(PART_ask_part_of_object(made), other);
    EXPECT_EQ(SHIP_UTILS_face_to_fref(faces[2]), own) << "the face's own part";
    EXPECT_EQ(SHIP_UTILS_face_to_fref(faces[3]), made) << "the work part";
    // The work part and the face's part are now the same, so the reference kept in the other part
    // is out of reach and the face itself is returned.
    CONTEXT_set_work_part(owner);
    EXPECT_EQ(SHIP_UTILS_face_to_fref(faces[3]), faces[3]) << "a third part is not searched";
}

TEST_F(Entities, BodiesOfTheRecordsBodyReferences) {
    PlateFx::NewPart("brefs");
    tag_t plate = PlateFx::MakeBody([] { return PlateFx::FlatPlate(); });
    // Placeholder entries show that the vector is replaced and not appended to. The call with a
    // null record has to clear it too.
    std::vector<tag_t> bodies = {7, 8, 9};
    SHIP_UTILS_ask_bodies_of_brefs(PlateFx::RecordOfBody(plate), bodies);
    EXPECT_EQ(bodies, std::vector<tag_t>{plate});
    SHIP_UTILS_ask_bodies_of_brefs(nullptr, bodies);
    EXPECT_TRUE(bodies.empty());
}

TEST_F(Entities, CoordinateSystemCopiedIntoTheWorkPart) {
    PlateFx::NewPart("csys_source");
    // A quarter turn about z: x points along +y and y along -x. Their cross product is (0, 0, 1),
    // the third row of the expected matrix, and the unequal origin values would reveal swapped
    // coordinates.
    double origin[3] = {10, 20, 30}, x[3] = {0, 1, 0}, y[3] = {-1, 0, 0};
    tag_t source = CSYS_create(origin, x, y);
    // The new part becomes the work part, so the source now lies in a different part from the one
    // the copy must land in.
    PART_part* work = PlateFx::NewPart("csys_target");
    tag_t copy = SHIP_UTILS_copy_csys_to_work_part(source);
    ASSERT_NE(copy, NULL_TAG);
    EXPECT_NE(copy, source);
    EXPECT_EQ(PART_ask_part_of_object(copy), work);
    double o[3], m[9];
    ASSERT_TRUE(CSYS_ask(copy, o, m));
    const double expected[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(o[i], origin[i]);
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(m[i], expected[i], 1e-12) << i;

    EXPECT_EQ(SHIP_UTILS_copy_csys_to_work_part(NULL_TAG), NULL_TAG);
    double p[3] = {0, 0, 0};
    // Null passes through as null, but an object that is no coordinate system is an error.
    EXPECT_EQ(PlateFx::CodeOf([&] { SHIP_UTILS_copy_csys_to_work_part(POINT_create(p)); }), OM_ERR_WRONG_CLASS);
}

TEST_F(Entities, LabelledCopiesOfBodies) {
    PlateFx::NewPart("labelled_copies");
    tag_t labelled = PlateFx::MakeBody([] { return PlateFx::FlatPlate(); }, true);
    tag_t bare = PlateFx::MakeBody([] { return PlateFx::FlatPlate(100, 50, 5); });
    FEATURE_RECORD* source = PlateFx::RecordOfBody(labelled);
    FEATURE_RECORD* target = PlateFx::RecordOfBody(bare);
    // Copies are expected to carry the stamp of the record they are made for, whichever body they
    // come from.
    const int targetStamp = FREC_ask_time_stamp(target);
    // Number expected on faces whose source had no label.
    const int targetTag = static_cast<int>(OM_ask_object_tag(target));
    struct Case {
        const char* what;
        tag_t body;
        bool strip;
        bool labelsCarried;  // numbers of the source's labels, else the record's tag
    } cases[] = {
        {"labelled source", labelled, false, true},
        {"labelled source, host data stripped", labelled, true, true},
        {"unlabelled source", bare, false, false},
        {"unlabelled source, host data stripped", bare, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tag_t kernel = TOPOL_ask_kernel_entity(c.body);
        std::vector<FREF_face_label_t> before;
        // Taken before the copy, this list supplies the expected numbers and pieces and later
        // shows whether the source was changed.
        for (tag_t f : PlateFx::KernelFaces(kernel)) before.push_back(FREF_ask_face_label(f));
        tag_t copy = 5;
        SHIP_UTILS_copy_body_with_face_labels(target, kernel, c.strip, &copy);
        ASSERT_NE(copy, NULL_TAG);
        ASSERT_NE(copy, kernel);
        std::vector<tag_t> faces = PlateFx::KernelFaces(copy);
        // Faces are compared by position, which relies on the copy listing them in the source's
        // order. Unequal counts stop the test before before[i] could run past the end.
        ASSERT_EQ(faces.size(), before.size());
        for (std::size_t i = 0; i < faces.size(); ++i) {
            FREF_face_label_t l = FREF_ask_face_label(faces[i]);
            // The stamp is replaced in all four cases. The number and piece survive only from a
            // labelled source; otherwise they become the target record's tag and 0. Stripping host
            // data changes none of this.
            EXPECT_EQ(l.stamp, targetStamp) << i;
            EXPECT_EQ(l.number, c.labelsCarried ? before[i].number : targetTag) << i;
            EXPECT_EQ(l.piece, c.labelsCarried ? before[i].piece : 0) << i;
        }
        std::vector<FREF_face_label_t> after;
        for (tag_t f : PlateFx::KernelFaces(kernel)) after.push_back(FREF_ask_face_label(f));
        EXPECT_EQ(after, before) << "the source keeps its labels";
        // The copy is a separate kernel body which nothing here needs any longer, so each pass
        // removes its own.
        QG_ENTITY_delete(1, &copy);
    }
    // The source's labels carry its own record's stamp, so the stamps checked in the loop were set
    // during copying.
    ASSERT_EQ(FREF_ask_face_label(PlateFx::KernelFaces(TOPOL_ask_kernel_entity(labelled))[0]).stamp,
              FREC_ask_time_stamp(source));
    // Starting from 5 shows that a refused call writes NULL_TAG and does not leave the output
    // untouched.
    tag_t copy = 5;
    SHIP_UTILS_copy_body_with_face_labels(nullptr, TOPOL_ask_kernel_entity(labelled), false, &copy);
    EXPECT_EQ(copy, NULL_TAG) << "no record";
    copy = 5;
    SHIP_UTILS_copy_body_with_face_labels(target, NULL_TAG, false, &copy);
    EXPECT_EQ(copy, NULL_TAG) << "no body";
}

}  // namespace
