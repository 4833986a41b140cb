// Kernel attributes: definitions, fields, and attributes following their
// entities through copies, transforms and storage; the storage of bodies and
// curves and the checks of what is loaded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <string>

#include "kernel_bodies.h"
#include "vemo/error.h"
#include "vemo/om_undo.h"

using namespace kt;

namespace {

// Attaches integers and strings to bodies, faces and edges, then copies, turns, stores, deletes
// and undoes, and checks that each value is still on the right entity. The storage tests also load
// damaged or invalid blobs and compare the error code and text. Definitions belong to the session
// and are known by name, so this helper first looks the name up and creates a definition of one
// owner class and one field if there is none. When the name exists, the owner and field passed in
// are ignored, so tests that share a name must agree on both. Arrays the kernel hands out are
// freed by the caller with SM_free.
tag_t Definition(const char* name, int owner, int field) {
    tag_t d;
    QG_ATTDEF_find(name, &d);
    if (d != NULL_TAG) return d;
    QG_ATTDEF_sf_t sf = {name, QG_ATTDEF_class_01, 1, &owner, 1, &field, nullptr};
    QG_ATTDEF_create(&sf, &d);
    return d;
}

// Adds a new attribute on each call and does not look for an earlier one: two calls with the same
// entity and definition leave two attributes, which the test with several attributes relies on.
tag_t SetInt(tag_t entity, tag_t def, int value) {
    tag_t a;
    QG_ATTRIB_create_empty(entity, def, &a);
    QG_ATTRIB_set_ints(a, 0, 1, &value);
    return a;
}

// The integer of the entity's first attribute of the definition, or -1.
int IntOf(tag_t entity, tag_t def) {
    tag_t a;
    QG_ENTITY_ask_first_attrib(entity, def, &a);
    if (a == NULL_TAG) return -1;
    int n;
    int* v;
    QG_ATTRIB_ask_ints(a, 0, &n, &v);
    // The number is copied out before its array is freed. Since -1 stands for a missing attribute
    // as well as an empty field, the tests here store positive numbers.
    int out = n > 0 ? v[0] : -1;
    SM_free(v);
    return out;
}

std::string StringOf(tag_t entity, tag_t def) {
    tag_t a;
    QG_ENTITY_ask_first_attrib(entity, def, &a);
    if (a == NULL_TAG) return "<none>";
    char* s;
    QG_ATTRIB_ask_string(a, 0, &s);
    std::string out = s ? s : "<empty>";
    SM_free(s);
    return out;
}

// The definition tags go stale when the definitions are deleted, even if the body lives on; the
// storage test then looks them up again by name in a copy of this struct.
struct Labelled {
    tag_t body;
    tag_t faceDef, edgeDef, bodyDef;
};

// A box whose top face holds 1, bottom face 2, one top edge 7, and the body "BOX".
Labelled MakeLabelledBox() {
    Labelled l;
    l.body = MakeBox();
    l.faceDef = Definition("TEST/FACE_SIDE", QG_CLASS_face, QG_ATTRIB_field_integer);
    l.edgeDef = Definition("TEST/EDGE_MARK", QG_CLASS_edge, QG_ATTRIB_field_integer);
    l.bodyDef = Definition("TEST/BODY_NAME", QG_CLASS_body, QG_ATTRIB_field_string);
    SetInt(FaceFacing(l.body, 0, 0, 1), l.faceDef, 1);
    SetInt(FaceFacing(l.body, 0, 0, -1), l.faceDef, 2);
    int n;
    tag_t* edges;
    // Whichever edge comes first will do, because ExpectLabels asks just that the marked edge
    // still bounds the top face.
    QG_FACE_ask_edges(FaceFacing(l.body, 0, 0, 1), &n, &edges);
    SetInt(edges[0], l.edgeDef, 7);
    SM_free(edges);
    tag_t a;
    QG_ATTRIB_create_empty(l.body, l.bodyDef, &a);
    QG_ATTRIB_set_string(a, 0, "BOX");
    return l;
}

// Checks the labels of a body made from a labelled box, with its top facing `up`.
void ExpectLabels(const char* what, const Labelled& l, tag_t body, double up[3]) {
    // Faces are found by direction, because a copied or loaded body has tags of its own. With up =
    // (0, -1, 0) the top is the face towards -y and the bottom the one towards +y.
    EXPECT_EQ(IntOf(FaceFacing(body, up[0], up[1], up[2]), l.faceDef), 1) << what;
    EXPECT_EQ(IntOf(FaceFacing(body, -up[0], -up[1], -up[2]), l.faceDef), 2) << what;
    int n;
    tag_t* e;
    // The count catches labels that have spread: the two reads above would still pass if a side
    // face had gained one.
    QG_TOPOL_ask_entities_by_attdef(body, l.faceDef, &n, &e);
    EXPECT_EQ(n, 2) << what;
    SM_free(e);
    QG_TOPOL_ask_entities_by_attdef(body, l.edgeDef, &n, &e);
    // Stops here on any other count, since e[0] is read next.
    ASSERT_EQ(n, 1) << what;
    EXPECT_EQ(IntOf(e[0], l.edgeDef), 7) << what;
    EXPECT_EQ(ClassOf(e[0]), QG_CLASS_edge) << what;
    // The marked edge still bounds the top face.
    int nf;
    tag_t* faces;
    QG_EDGE_ask_faces(e[0], &nf, &faces);
    bool onTop = false;
    for (int i = 0; i < nf; ++i) onTop |= faces[i] == FaceFacing(body, up[0], up[1], up[2]);
    EXPECT_TRUE(onTop) << what;
    SM_free(faces);
    SM_free(e);
    EXPECT_EQ(StringOf(body, l.bodyDef), "BOX") << what;
}

}  // namespace

TEST(KernelAttributes, DefinitionsAreFoundByNameAndChecked) {
    tag_t d = Definition("TEST/PROFILE_SIZE", QG_CLASS_body, QG_ATTRIB_field_string);
    tag_t again;
    QG_ATTDEF_find("TEST/PROFILE_SIZE", &again);
    EXPECT_EQ(again, d);
    QG_ATTDEF_find("TEST/NO_SUCH", &again);
    EXPECT_EQ(again, NULL_TAG);
    int owner = QG_CLASS_body, field = QG_ATTRIB_field_string;
    // The class differs from that of the first definition, so the call shows that an equal name
    // alone is enough for a refusal.
    QG_ATTDEF_sf_t sf = {"TEST/PROFILE_SIZE", QG_ATTDEF_class_06, 1, &owner, 1, &field, nullptr};
    try {
        QG_ATTDEF_create(&sf, &again);
        FAIL() << "duplicate name accepted";
    } catch (const Vemo::Error::Exception& e) {
        EXPECT_EQ(e.askCode(), QG_ERROR_attdef_exists);
    }
    int badField = 42;
    // Name and owner are acceptable here, which leaves the field type 42 as the reason for the
    // error.
    QG_ATTDEF_sf_t bad = {"TEST/BAD", QG_ATTDEF_class_01, 1, &owner, 1, &badField, nullptr};
    EXPECT_THROW(QG_ATTDEF_create(&bad, &again), Vemo::Error::Exception);
    // Owners and field types are enforced.
    tag_t box = MakeBox();
    tag_t a;
    try {
        QG_ATTRIB_create_empty(Faces(box)[0], d, &a);
        FAIL() << "face accepted for a body definition";
    } catch (const Vemo::Error::Exception& e) {
        EXPECT_EQ(e.askCode(), QG_ERROR_attrib_bad_owner);
    }
    QG_ATTRIB_create_empty(box, d, &a);
    const int v = 3;
    struct Case {
        const char* name;
        std::function<void()> call;
    };
    // The definition has one field, a string at index 0, so index 1 is just past the end. None of
    // these calls may fill the field: the read after the loop expects it still empty.
    const Case wrong[] = {
        {"ints into a string field", [&] { QG_ATTRIB_set_ints(a, 0, 1, &v); }},
        {"field out of range", [&] { QG_ATTRIB_set_string(a, 1, "x"); }},
        {"negative field", [&] { QG_ATTRIB_set_string(a, -1, "x"); }},
        {"null string", [&] { QG_ATTRIB_set_string(a, 0, nullptr); }},
    };
    for (const Case& c : wrong) {
        try {
            c.call();
            ADD_FAILURE() << c.name << " accepted";
        } catch (const Vemo::Error::Exception& e) {
            EXPECT_TRUE(e.askCode() == QG_ERROR_attrib_bad_field || e.askCode() == QG_ERROR_null_argument) << c.name;
        }
    }
    // An empty field reads as nothing; a set one as its value.
    char* s = reinterpret_cast<char*>(1);
    // The pointer starts as 1 and not as null, so a null afterwards must have been written by the
    // call.
    QG_ATTRIB_ask_string(a, 0, &s);
    EXPECT_EQ(s, nullptr);
    QG_ATTRIB_set_string(a, 0, "HP200x10");
    EXPECT_EQ(StringOf(box, d), "HP200x10");
    // The attribute is not deleted by itself; it must go with the body that owns it.
    QG_ENTITY_delete(1, &box);
    EXPECT_FALSE(Alive(a));
}

// A record of numbers read and set field by field in one call: the values of
// each field, zeros for empty fields, nothing changed by a call that fails,
// and undo giving back the values before.
TEST(KernelAttributes, IntegerFieldsAreReadAndSetTogether) {
    tag_t d;
    // Definition() makes definitions of a single field, so this record of two integers and a real
    // is looked up and created here.
    QG_ATTDEF_find("TEST/INT_RECORD", &d);
    if (d == NULL_TAG) {
        const int owner = QG_CLASS_face;
        const int fields[] = {QG_ATTRIB_field_integer, QG_ATTRIB_field_integer, QG_ATTRIB_field_real};
        QG_ATTDEF_sf_t sf = {"TEST/INT_RECORD", QG_ATTDEF_class_01, 1, &owner, 3, fields, nullptr};
        QG_ATTDEF_create(&sf, &d);
    }
    tag_t box = MakeBox();
    tag_t a;
    QG_ATTRIB_create_empty(Faces(box)[0], d, &a);
    // Starting from -1 shows that the zeros come from the call and were not there before.
    int read[2] = {-1, -1};
    QG_ATTRIB_ask_int_fields(a, 2, read);
    EXPECT_EQ(read[0], 0);
    EXPECT_EQ(read[1], 0);
    const int set[2] = {7, 11};
    QG_ATTRIB_set_int_fields(a, 2, set);
    // Reads each field back through the call for one field, so the two ways of access must agree
    // on which value belongs to which index.
    for (int field = 0; field < 2; ++field) {
        int n = 0;
        int* v = nullptr;
        QG_ATTRIB_ask_ints(a, field, &n, &v);
        ASSERT_EQ(n, 1);
        EXPECT_EQ(v[0], set[field]);
        SM_free(v);
    }
    // The third field holds reals: neither call takes it, and the first two
    // fields keep their values.
    const int three[3] = {1, 2, 3};
    int out[3] = {0, 0, 0};
    // The set offers 1, 2, 3 and meets the real field last. If it wrote as it went, the read after
    // the loop would give 1 and 2 instead of 7 and 11.
    for (const auto& call : std::initializer_list<std::function<void()>>{
             [&] { QG_ATTRIB_set_int_fields(a, 3, three); }, [&] { QG_ATTRIB_ask_int_fields(a, 3, out); }}) {
        try {
            call();
            ADD_FAILURE() << "a real field taken as an integer field";
        } catch (const Vemo::Error::Exception& e) {
            EXPECT_EQ(e.askCode(), QG_ERROR_attrib_bad_field);
        }
    }
    QG_ATTRIB_ask_int_fields(a, 2, read);
    EXPECT_EQ(read[0], 7);
    EXPECT_EQ(read[1], 11);
    // The mark is set while the fields hold 7 and 11. The change to 8 and 12 comes after it, so
    // undoing to the mark has a difference to take back.
    const int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, "int fields");
    const int later[2] = {8, 12};
    QG_ATTRIB_set_int_fields(a, 2, later);
    ASSERT_EQ(0, UNDO_ZAN_undo_to_mark(mark, "int fields"));
    UNDO_ZAN_delete_mark(mark, "int fields");
    QG_ATTRIB_ask_int_fields(a, 2, read);
    EXPECT_EQ(read[0], 7);
    EXPECT_EQ(read[1], 11);
    QG_ENTITY_delete(1, &box);
}

TEST(KernelAttributes, SeveralAttributesDeletionByDefinitionAndDeletedDefinitions) {
    tag_t box = MakeBox();
    tag_t face = Faces(box)[0];
    tag_t d1 = Definition("TEST/A", QG_CLASS_face, QG_ATTRIB_field_integer);
    tag_t d2 = Definition("TEST/B", QG_CLASS_face, QG_ATTRIB_field_integer);
    // Two attributes of one definition and one of another on the same face: the list for d1 must
    // hold a1 and a2 in the order they were made, without b1.
    tag_t a1 = SetInt(face, d1, 10), a2 = SetInt(face, d1, 11), b1 = SetInt(face, d2, 20);
    int n;
    tag_t* list;
    QG_ENTITY_ask_attribs(face, d1, &n, &list);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(list[0], a1);
    EXPECT_EQ(list[1], a2);
    SM_free(list);
    // A null definition asks for attributes of any definition, and a null list asks for the count
    // alone: two of d1 and one of d2 give 3.
    QG_ENTITY_ask_attribs(face, NULL_TAG, &n, nullptr);
    EXPECT_EQ(n, 3);
    int deleted;
    QG_ENTITY_delete_attribs(face, d1, &deleted);
    EXPECT_EQ(deleted, 2);
    EXPECT_FALSE(Alive(a1));
    EXPECT_EQ(IntOf(face, d2), 20);
    // Deleting a definition deletes its attributes; its name is free again.
    QG_ENTITY_delete(1, &d2);
    EXPECT_FALSE(Alive(b1));
    QG_ENTITY_ask_attribs(face, NULL_TAG, &n, nullptr);
    EXPECT_EQ(n, 0);
    // Definition() would return an existing TEST/B, so a tag other than d2 shows that the name was
    // really given up and a new definition made.
    tag_t d2b = Definition("TEST/B", QG_CLASS_face, QG_ATTRIB_field_integer);
    EXPECT_NE(d2b, d2);
    tag_t defs[3] = {box, d1, d2b};
    QG_ENTITY_delete(3, defs);
}

// The faces a definition labels in each body, as a caller reads them, through
// attributes deleted one by one, a labelled body deleted, the definition
// deleted, and undo of each.
TEST(KernelAttributes, LabelledFacesOfADefinitionFollowDeletionsAndUndo) {
    tag_t d = Definition("TEST/PLATE_MARK", QG_CLASS_face, QG_ATTRIB_field_integer);
    const tag_t first = MakeBox(), second = MakeBox();
    // Numbers the faces of each body from 1 in the order Faces() gives them, so face i holds i + 1
    // and a swapped label can be told from a right one.
    for (tag_t body : {first, second}) {
        int value = 0;
        for (tag_t f : Faces(body)) SetInt(f, d, ++value);
    }
    // Applied to the expected lists and not to the kernel's answer, so the comparisons also
    // require the labelled faces to come in ascending tag order.
    auto sorted = [](std::vector<tag_t> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    auto labelled = [&](tag_t body) {
        int n = 0;
        tag_t* e = nullptr;
        QG_TOPOL_ask_entities_by_attdef(body, d, &n, &e);
        return Take(n, e);
    };
    // Every face of both bodies, still holding its own number.
    auto expectAllLabelled = [&](const char* what) {
        for (tag_t body : {first, second}) {
            ASSERT_TRUE(Alive(body)) << what;
            // The faces are asked for afresh on each call. The check of i + 1 below therefore
            // needs Faces() to give the same order after an undo as when the labels were made.
            std::vector<tag_t> faces = Faces(body);
            EXPECT_EQ(labelled(body), sorted(faces)) << what;
            for (std::size_t i = 0; i < faces.size(); ++i)
                EXPECT_EQ(IntOf(faces[i], d), static_cast<int>(i) + 1) << what;
        }
    };
    expectAllLabelled("as made");
    // Taken once and used by all the cases, so undo has to bring faces and bodies back under the
    // tags they had.
    const std::vector<tag_t> faces = Faces(first);
    const struct {
        const char* what;
        std::function<void()> change;
        std::vector<tag_t> firstAfter;  // the labelled faces of `first` after the change, if any
    } cases[] = {
        {"two faces unlabelled",
         [&] {
             // Removes the labels of the second and fifth face, which leaves indices 0, 2, 3 and
             // 5. The null says that the number deleted is not wanted.
             QG_ENTITY_delete_attribs(faces[1], d, nullptr);
             QG_ENTITY_delete_attribs(faces[4], d, nullptr);
         },
         sorted({faces[0], faces[2], faces[3], faces[5]})},
        {"the other body deleted",
         [&] {
             // The delete is given a local copy, and `second` keeps the tag that must name the
             // body again once the deletion is undone.
             tag_t b = second;
             QG_ENTITY_delete(1, &b);
         },
         sorted(faces)},
        {"the definition deleted",
         [&] {
             tag_t def = d;
             QG_ENTITY_delete(1, &def);
         },
         {}},
    };
    for (const auto& c : cases) {
        // Each case sets its own mark and is undone to it, so the next starts with both bodies
        // fully labelled and the cases do not build on each other.
        const int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, "labels");
        c.change();
        if (Alive(d)) {
            EXPECT_EQ(labelled(first), c.firstAfter) << c.what;
        } else {
            // A deleted definition cannot be asked for its faces, so each face is asked for
            // attributes of any definition and must have none.
            for (tag_t f : faces) {
                int n = -1;
                QG_ENTITY_ask_attribs(f, NULL_TAG, &n, nullptr);
                EXPECT_EQ(n, 0) << c.what;
            }
        }
        ASSERT_EQ(0, UNDO_ZAN_undo_to_mark(mark, "labels"));
        UNDO_ZAN_delete_mark(mark, "labels");
        expectAllLabelled(c.what);
    }
    tag_t all[3] = {first, second, d};
    QG_ENTITY_delete(3, all);
}

TEST(KernelAttributes, AttributesSurviveCopyTransformAndStorage) {
    Labelled l = MakeLabelledBox();
    double up[3] = {0, 0, 1};
    ExpectLabels("original", l, l.body, up);

    tag_t copy;
    QG_ENTITY_copy(l.body, &copy);
    ExpectLabels("copy", l, copy, up);
    // The copy's attributes are its own.
    QG_ENTITY_delete_attribs(FaceFacing(copy, 0, 0, 1), l.faceDef, nullptr);
    EXPECT_EQ(IntOf(FaceFacing(l.body, 0, 0, 1), l.faceDef), 1);

    // A quarter turn about x: the top now faces -y. Tags stay as they were.
    tag_t top = FaceFacing(l.body, 0, 0, 1);
    const double origin[3] = {0, 0, 0}, xaxis[3] = {1, 0, 0};
    tag_t rot;
    // Turning by +90 degrees about x maps (y, z) to (-z, y): the direction (0, 0, 1) becomes (0,
    // -1, 0), which is the `turned` used from here on.
    QG_TRANSF_create_rotation(origin, xaxis, M_PI / 2, &rot);
    QG_BODY_transform(l.body, rot, 1e-8);
    double turned[3] = {0, -1, 0};
    ExpectLabels("transformed", l, l.body, turned);
    // The body is changed in place, so the face now towards -y must be the very tag that faced up
    // before.
    EXPECT_EQ(FaceFacing(l.body, 0, -1, 0), top);
    QG_BOX_t box;
    QG_TOPOL_find_box(l.body, &box);
    // The new y is minus the old z, so the top at height 4 becomes the lowest y, -4.
    EXPECT_NEAR(box.coord[1], -4, 1e-9);

    std::size_t size;
    unsigned char* blob;
    QG_BODY_save_blob(l.body, &size, &blob);
    tag_t loaded;
    // The definitions still exist, so the loaded labels must join them and not make new ones:
    // ExpectLabels looks for them through the old tags in l.
    QG_BODY_load_blob(size, blob, &loaded);
    ExpectLabels("loaded", l, loaded, turned);
    double vol;
    QG_TOPOL_eval_mass_props(1, &loaded, 0.5, nullptr, &vol, nullptr, nullptr, nullptr, nullptr);
    EXPECT_NEAR(vol, 24, 1e-9);
    // Loading into a session without the definitions creates them.
    tag_t defs[3] = {l.faceDef, l.edgeDef, l.bodyDef};
    // This also strips the labels from the bodies in the session. The blob was saved earlier and
    // holds its own record of them, so the next load can still restore them.
    QG_ENTITY_delete(3, defs);
    tag_t reloaded;
    QG_BODY_load_blob(size, blob, &reloaded);
    // The body loaded next brings definitions with new tags, so the three tags are looked up by
    // name before its labels are checked.
    Labelled fresh = l;
    QG_ATTDEF_find("TEST/FACE_SIDE", &fresh.faceDef);
    QG_ATTDEF_find("TEST/EDGE_MARK", &fresh.edgeDef);
    QG_ATTDEF_find("TEST/BODY_NAME", &fresh.bodyDef);
    ASSERT_NE(fresh.faceDef, NULL_TAG);
    ExpectLabels("reloaded", fresh, reloaded, turned);
    SM_free(blob);
    tag_t rest[5] = {l.body, copy, loaded, reloaded, rot};
    QG_ENTITY_delete(5, rest);
}

TEST(KernelAttributes, BlobsThatCannotBeReadRaise) {
    Labelled l = MakeLabelledBox();
    std::size_t size;
    unsigned char* blob;
    QG_BODY_save_blob(l.body, &size, &blob);
    tag_t body;
    // A case passes a shorter size, or replaces the byte at `at`, or both; a byte of 0 means that
    // no byte is replaced.
    struct Case {
        const char* name;
        std::size_t size;
        unsigned char byte;
        std::size_t at;
        const char* says;
    };
    // The header: kind (4 bytes), format (4), checksum (4); the shape follows.
    const Case cases[] = {{"truncated", size / 2, 0, 0, "checksum"},
                          {"bad magic", size, 'X', 0, "not a body blob"},
                          {"short", 3, 0, 0, "ends early"},
                          {"attribute table cut", size - 3, 0, 0, "checksum"},
                          {"format 1, before checksums", size, 1, 4, "format version"},
                          {"a byte of the shape changed", size, static_cast<unsigned char>(blob[60] ^ 0x01), 60,
                           "checksum"},
                          {"a byte of the attributes changed", size, static_cast<unsigned char>(blob[size - 2] ^ 0x01),
                           size - 2, "checksum"},
                          {"the checksum changed", size, static_cast<unsigned char>(blob[9] ^ 0x01), 9, "checksum"}};
    // Three bytes do not even hold the 4-byte kind, so that case ends early. Byte 0 lies in the
    // kind, byte 4 in the format and byte 9 in the checksum at 8 to 11. Damage behind the header
    // is reported as a checksum error, and so is a blob cut at half its size.
    for (const Case& c : cases) {
        // Each case spoils its own copy, because the loads after the loop need the blob intact.
        std::vector<unsigned char> copy(blob, blob + size);
        if (c.byte) copy[c.at] = c.byte;
        try {
            QG_BODY_load_blob(c.size, copy.data(), &body);
            ADD_FAILURE() << c.name << " loaded";
        } catch (const Vemo::Error::Exception& e) {
            EXPECT_EQ(e.askCode(), QG_ERROR_blob_corrupt) << c.name << ": " << e.askText();
            EXPECT_NE(e.askText().find(c.says), std::string::npos) << c.name << ": " << e.askText();
        }
    }
    // A blob cut inside its attribute table makes no definitions either.
    tag_t defs[3] = {l.faceDef, l.edgeDef, l.bodyDef};
    // The definitions are removed first, so that one found after the failed load could only have
    // been made by that load.
    QG_ENTITY_delete(3, defs);
    EXPECT_EQ(CodeOf([&] { QG_BODY_load_blob(size - 3, blob, &body); }), QG_ERROR_blob_corrupt);
    tag_t found;
    QG_ATTDEF_find("TEST/EDGE_MARK", &found);
    EXPECT_EQ(found, NULL_TAG);
    // A session definition of the same name with other fields is a mismatch.
    Definition("TEST/FACE_SIDE", QG_CLASS_face, QG_ATTRIB_field_real);
    // The blob describes TEST/FACE_SIDE with an integer field, while the session now has a real
    // one under that name. The blob itself is whole, hence a code other than the one for a corrupt
    // blob.
    try {
        QG_BODY_load_blob(size, blob, &body);
        ADD_FAILURE() << "mismatched definition loaded";
    } catch (const Vemo::Error::Exception& e) {
        EXPECT_EQ(e.askCode(), QG_ERROR_blob_attdef_mismatch);
    }
    tag_t d;
    QG_ATTDEF_find("TEST/FACE_SIDE", &d);
    // The definition with the real field must not stay: Definition() would hand it to a later test
    // that wants integers under this name.
    QG_ENTITY_delete(1, &d);
    SM_free(blob);
    QG_ENTITY_delete(1, &l.body);
}

// Sets the host's check level for the scope.
class CheckLevel {
public:
    explicit CheckLevel(const char* level) {
        const char* old = std::getenv("KEELFORM_CHECK_LEVEL");
        m_had = old != nullptr;
        // The old value is copied before setenv runs, because the pointer from getenv may no
        // longer be valid once the variable is changed.
        if (old) m_old = old;
        setenv("KEELFORM_CHECK_LEVEL", level, 1);
    }
    // Puts back what was found: a variable that was set gets its old text, even an empty one, and
    // one that was not set is removed. m_had keeps these two apart, which an empty m_old could
    // not.
    ~CheckLevel() {
        if (m_had)
            setenv("KEELFORM_CHECK_LEVEL", m_old.c_str(), 1);
        else
            unsetenv("KEELFORM_CHECK_LEVEL");
    }

private:
    bool m_had = false;
    std::string m_old;
};

TEST(KernelStorage, ABodyThatFailsTheKernelCheckIsRefusedWhenTheHostChecks) {
    // A sheet whose boundary crosses itself: readable, but not a valid body.
    const double bowTie[4][3] = {{0, 0, 0}, {1, 1, 0}, {1, 0, 0}, {0, 1, 0}};
    tag_t crossed = NULL_TAG;
    // The side from (0, 0) to (1, 1) and the side from (1, 0) to (0, 1) meet at (0.5, 0.5). The
    // sheet is still created, so the fault is left for the load to find.
    QG_BODY_create_sheet_planar(4, bowTie, &crossed);
    tag_t box = MakeBox();
    struct Case {
        const char* name;
        tag_t body;
        const char* level;
        bool loads;
    };
    // The same sheet is loaded with and without checks, so the level alone makes the difference;
    // the box shows that level 1 still lets a valid body through.
    const Case cases[] = {{"crossed sheet, no checks", crossed, "0", true},
                          {"crossed sheet, checked", crossed, "1", false},
                          {"box, checked", box, "1", true}};
    for (const Case& c : cases) {
        // Lives for one pass of the loop, so the previous level is back before the next case sets
        // its own.
        CheckLevel level(c.level);
        std::size_t size;
        unsigned char* blob;
        QG_BODY_save_blob(c.body, &size, &blob);
        tag_t loaded = NULL_TAG;
        std::string text;
        int code = 0;
        // The error is kept and judged later, so the blob is freed whether the load succeeds or
        // throws.
        try {
            QG_BODY_load_blob(size, blob, &loaded);
        } catch (const Vemo::Error::Exception& e) {
            code = e.askCode();
            text = e.askText();
        }
        SM_free(blob);
        if (c.loads) {
            EXPECT_EQ(code, 0) << c.name << ": " << text;
            if (loaded) QG_ENTITY_delete(1, &loaded);
        } else {
            EXPECT_EQ(code, QG_ERROR_blob_corrupt) << c.name;
            EXPECT_NE(text.find("fails the kernel's check"), std::string::npos) << c.name << ": " << text;
        }
    }
    tag_t made[2] = {crossed, box};
    QG_ENTITY_delete(2, made);
}

TEST(KernelStorage, CurvesComeBackAsFreeCurvesOfTheSameGeometry) {
    tag_t box = MakeBox();
    struct Case {
        const char* name;
        std::function<tag_t()> make;
    };
    const Case cases[] = {
        {"line",
         [] {
             double p[3] = {1, 2, 3}, d[3] = {0, 1, 1};
             tag_t c;
             QG_LINE_create(p, d, &c);
             return c;
         }},
        {"circle",
         [] {
             QG_AXIS2_sf_t f = Frame(1, 0, 2);
             tag_t c;
             QG_CIRCLE_create(&f, 0.75, &c);
             return c;
         }},
        {"B-curve",
         [] {
             double v[12] = {0, 0, 0, 1, 2, 0, 2, -1, 1, 3, 0, 2};
             int mult[2] = {4, 4};
             double knots[2] = {0, 1};
             // Degree 3 with 4 points of 3 coordinates uses the 12 numbers in v. The knots 0 and
             // 1, four times each, make 8, which is the 4 + 3 + 1 such a curve needs.
             QG_BCURVE_sf_t sf = {3, 4, 3, false, v, QG_BCURVE_form_arbitrary, 2, mult, knots, QG_knot_unset,
                                  false, false, false};
             tag_t c;
             QG_BCURVE_create(&sf, &c);
             return c;
         }},
        {"an edge's curve",
         [&] {
             tag_t c;
             QG_EDGE_ask_curve(Edges(box)[0], &c);
             return c;
         }},
    };
    for (const Case& c : cases) {
        tag_t curve = c.make();
        std::size_t size;
        unsigned char* blob;
        QG_CURVE_save_blob(curve, &size, &blob);
        tag_t loaded = NULL_TAG;
        QG_CURVE_load_blob(size, blob, &loaded);
        SM_free(blob);
        EXPECT_EQ(ClassOf(loaded), ClassOf(curve)) << c.name;
        QG_INTERVAL_t interval;
        QG_CURVE_ask_interval(curve, &interval);
        // Compares five points, at 0, 1/4, 1/2, 3/4 and 1 of the original's interval. Both curves
        // are evaluated at the same parameter, so a loaded curve of the same shape with another
        // parametrisation would fail. EXPECT_DOUBLE_EQ allows a few units in the last place.
        for (int i = 0; i <= 4; ++i) {
            double t = interval.value[0] + (interval.value[1] - interval.value[0]) * i / 4, p[3], q[3];
            QG_CURVE_eval(curve, t, 0, p);
            QG_CURVE_eval(loaded, t, 0, q);
            for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(q[k], p[k]) << c.name << " at " << t;
        }
        // The delete doubles as the check: it must succeed on the loaded curve alone, even where
        // the original belonged to an edge.
        EXPECT_EQ(CodeOf([&] { QG_ENTITY_delete(1, &loaded); }), 0) << c.name << ": the loaded curve is free";
        // The edge's curve is still in use by the box and is left to the deletion of the box; the
        // other curves were made by their case and are deleted here.
        if (std::string(c.name) != "an edge's curve") QG_ENTITY_delete(1, &curve);
    }
    QG_ENTITY_delete(1, &box);
}

TEST(KernelStorage, CurveBlobsThatCannotBeReadRaise) {
    double p[3] = {0, 0, 0}, d[3] = {1, 0, 0};
    tag_t line, box = MakeBox();
    QG_LINE_create(p, d, &line);
    std::size_t size, bodySize;
    unsigned char *blob, *bodyBlob;
    QG_CURVE_save_blob(line, &size, &blob);
    QG_BODY_save_blob(box, &bodySize, &bodyBlob);
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        const char* says;
    };
    std::vector<unsigned char> changed(blob, blob + size);
    // Flipping one bit guarantees a byte different from the stored one, whatever its value was.
    changed[size - 1] ^= 0x01;
    // The body blob is undamaged, so its kind is what the curve load must object to; the other two
    // are curve blobs with damaged content.
    const Case cases[] = {{"a byte of the curve changed", changed, "checksum"},
                          {"cut short", std::vector<unsigned char>(blob, blob + size - 4), "checksum"},
                          {"a body blob", std::vector<unsigned char>(bodyBlob, bodyBlob + bodySize), "not a curve blob"}};
    for (const Case& c : cases) {
        tag_t curve = NULL_TAG;
        try {
            QG_CURVE_load_blob(c.bytes.size(), c.bytes.data(), &curve);
            ADD_FAILURE() << c.name << " loaded";
        } catch (const Vemo::Error::Exception& e) {
            EXPECT_EQ(e.askCode(), QG_ERROR_blob_corrupt) << c.name;
            EXPECT_NE(e.askText().find(c.says), std::string::npos) << c.name << ": " << e.askText();
        }
    }
    SM_free(blob);
    SM_free(bodyBlob);
    tag_t made[2] = {line, box};
    QG_ENTITY_delete(2, made);
}

TEST(KernelAttributes, UnitsScalePairs) {
    struct Case {
        int units;
        double toKernel;
    };
    const Case cases[] = {{QG_UNITS_millimetre, 0.001}, {QG_UNITS_inch, 0.0254}, {QG_UNITS_metre, 1.0}};
    for (const Case& c : cases) {
        double pair[2];
        // The first number turns a length in the unit into metres and the second turns it back:
        // for the inch 0.0254 and about 39.37.
        QG_UNITS_ask_scale_pair(c.units, pair);
        EXPECT_DOUBLE_EQ(pair[0], c.toKernel);
        // The reciprocal is rounded, so the product is compared with a small tolerance and not for
        // equality.
        EXPECT_NEAR(pair[0] * pair[1], 1.0, 1e-15);
    }
    double pair[2];
    // 99 stands for a unit code the kernel does not know, which must raise an error and not give a
    // default scale.
    EXPECT_THROW(QG_UNITS_ask_scale_pair(99, pair), Vemo::Error::Exception);
}
