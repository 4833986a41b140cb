// The kernel under the host's undo marks: each kind of change undone and the
// bodies compared with what they were (measure, tags of every face, edge and
// vertex, attributes on each), nested marks, marks closed keeping the
// changes, no recording without a mark, and the bulletin board through an
// undo.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <sstream>
#include <string>

#include "kernel_ops_fixtures.h"
#include "vemo/kernel_bulletin.h"
#include "vemo/om_undo.h"

using namespace kt;

namespace {

const char* const kExtraDef = "TEST_UNDO_EXTRA";

// Looks the definition up by name first and creates it only when missing, so repeated calls return
// the same tag while it exists. Rows can therefore call this to reach the definition that the
// scene already uses.
tag_t ExtraDef() {
    tag_t d = NULL_TAG;
    QG_ATTDEF_find(kExtraDef, &d);
    if (d) return d;
    // Faces are the only class allowed to carry this attribute, and it has one integer field.
    const int owners[1] = {QG_CLASS_face};
    const int field = QG_ATTRIB_field_integer;
    QG_ATTDEF_sf_t sf = {kExtraDef, QG_ATTDEF_class_06, 1, owners, 1, &field, nullptr};
    QG_ATTDEF_create(&sf, &d);
    return d;
}

std::string AttribsText(tag_t entity) {
    int n = 0;
    tag_t* attribs = nullptr;
    // Passing no definition asks for attributes of every definition, so the extra one on the top
    // face is listed beside the ordinary marks.
    QG_ENTITY_ask_attribs(entity, NULL_TAG, &n, &attribs);
    std::ostringstream s;
    for (tag_t a : Take(n, attribs)) {
        tag_t def = NULL_TAG;
        QG_ATTRIB_ask_attdef(a, &def);
        int k = 0;
        int* values = nullptr;
        QG_ATTRIB_ask_ints(a, 0, &k, &values);
        // The tags of the attribute and its definition are written along with the values, so an
        // attribute rebuilt with equal values under a new tag would still show as a difference.
        s << " [" << a << " of " << def << ":";
        for (int i = 0; i < k; ++i) s << " " << values[i];
        s << "]";
        SM_free(values);
    }
    return s.str();
}

// Everything undo must give back of a body, as one text: its type and
// measure, and every face, edge and vertex in kernel order with its tag and
// the attributes on it.
std::string StateOf(tag_t body) {
    // The check comes first because the queries below need a living body. A change that consumes a
    // body therefore shows up as its text turning into this word.
    if (!Alive(body)) return "dead";
    std::ostringstream s;
    // Twelve significant digits let rounding noise in the last places of a measure pass, while a
    // real change of shape still alters the text.
    s.precision(12);
    int type = BodyType(body);
    s << "type " << type;
    if (type == QG_BODY_type_solid || type == QG_BODY_type_sheet || type == QG_BODY_type_wire)
        s << " measure " << Volume(body);
    s << " box";
    for (double c : Box(body)) s << " " << c;
    s << " body" << AttribsText(body);
    for (tag_t f : Faces(body)) s << "\n face " << f << AttribsText(f);
    for (tag_t e : Edges(body)) s << "\n edge " << e << AttribsText(e);
    for (tag_t v : Vertices(body)) s << "\n vertex " << v << AttribsText(v);
    return s.str();
}

// Gives each entity of the body its own number, so attributes that came back on the wrong entity
// would be noticed. A block with base 100 gets 100 on the body, 101 to 106 on its faces, 107 to
// 118 on its edges and 119 to 126 on its vertices.
void MarkEverything(tag_t body, int base) {
    Mark(body, base);
    int i = base;
    for (tag_t f : Faces(body)) Mark(f, ++i);
    for (tag_t e : Edges(body)) Mark(e, ++i);
    for (tag_t v : Vertices(body)) Mark(v, ++i);
}

// The bodies a row works on: a marked block, a marked rod through it, and a
// profile and path to sweep.
struct Scene {
    tag_t block = NULL_TAG, rod = NULL_TAG, profile = NULL_TAG, path = NULL_TAG;

    Scene() {
        block = Block(0, 0, 0, 1, 1, 1);
        MarkEverything(block, 100);
        // The top face now carries attributes of two definitions. The row that deletes the extra
        // definition relies on this one to have something to take away.
        Mark(FaceFacing(block, 0, 0, 1), 7, ExtraDef());
        rod = Rod(0.5, 0.5, 0.2, -1, 2);
        MarkEverything(rod, 200);
        // The profile is a small square in the plane x = 0, and the path leaves the origin along
        // x, at right angles to it.
        profile = Polygon({{0, 0, 0}, {0, 0.1, 0}, {0, 0.1, 0.1}, {0, 0, 0.1}});
        MarkEverything(profile, 300);
        path = Polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    }
    std::vector<tag_t> Bodies() const { return {block, rod, profile, path}; }
    std::string State() const {
        std::string s;
        for (tag_t b : Bodies()) s += "body " + std::to_string(b) + ": " + StateOf(b) + "\n";
        // The tags of the two definitions are part of the state, so undo must bring a deleted
        // definition back under its old tag and not merely under its old name.
        tag_t mark = NULL_TAG, extra = NULL_TAG;
        QG_ATTDEF_find("TEST_MARK", &mark);
        QG_ATTDEF_find(kExtraDef, &extra);
        return s + "definitions " + std::to_string(mark) + " " + std::to_string(extra) + "\n";
    }
    void Clear() {
        for (tag_t b : Bodies())
            if (Alive(b)) QG_ENTITY_delete(1, &b);
    }
};

// Returns the bodies that result from the operation. The tools are used up by it, so callers must
// not delete them afterwards unless an undo has brought them back.
std::vector<tag_t> BooleanToUndo(tag_t target, std::vector<tag_t> tools, int function) {
    QG_BODY_boolean_o_t o = {1, function, 0};
    int n = 0;
    tag_t* bodies = nullptr;
    QG_BODY_boolean(target, static_cast<int>(tools.size()), tools.data(), &o, &n, &bodies, nullptr, nullptr);
    return Take(n, bodies);
}

tag_t FirstAttrib(tag_t entity, tag_t def) {
    tag_t a = NULL_TAG;
    QG_ENTITY_ask_first_attrib(entity, def, &a);
    return a;
}

// The returned bodies must be dead after the undo. A body that existed before the mark must not be
// returned, even when the change altered it.
struct Row {
    const char* name;
    // Changes the scene under the mark; returns the bodies it made.
    std::function<std::vector<tag_t>(Scene&)> change;
};

// GoogleTest finds this function by argument lookup and prints the row's name in messages instead
// of the raw bytes of the struct.
void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

const Row kRows[] = {
    {"subtract in place, the tool deleted",
     [](Scene& s) {
         BooleanToUndo(s.block, {s.rod}, QG_boolean_subtract);
         return std::vector<tag_t>{};
     }},
    {"subtract splitting the target into two bodies",
     [](Scene& s) {
         // The slab spans z from 0.4 to 0.6 and reaches past the block on all sides, so the unit
         // block falls into a lower piece up to 0.4 and an upper piece from 0.6.
         tag_t slab = Block(-1, -1, 0.4, 2, 2, 0.6);
         std::vector<tag_t> out = BooleanToUndo(s.block, {slab}, QG_boolean_subtract);
         EXPECT_EQ(2u, out.size());
         EXPECT_EQ(s.block, out.front());
         // The first result is the target itself, which keeps its tag and must survive the undo.
         // Its slot is reused for the slab, so the list holds only what was made after the mark.
         out.front() = slab;  // the piece and the tool were made after the mark
         return out;
     }},
    {"unite in place",
     [](Scene& s) {
         BooleanToUndo(s.block, {s.rod}, QG_boolean_unite);
         return std::vector<tag_t>{};
     }},
    {"sweep of a marked profile",
     [](Scene& s) {
         tag_t body = NULL_TAG;
         QG_BODY_make_swept_body(1, &s.profile, s.path, nullptr, nullptr, &body, nullptr, nullptr);
         EXPECT_NE(NULL_TAG, body);
         return std::vector<tag_t>{body};
     }},
    {"attribute added to a face",
     [](Scene& s) {
         Mark(Faces(s.block)[2], 55);
         return std::vector<tag_t>{};
     }},
    {"attributes deleted from a face and an edge",
     [](Scene& s) {
         // The first call removes attributes of any definition, the second only those of the named
         // one, so both ways of deleting are recorded.
         QG_ENTITY_delete_attribs(Faces(s.block)[1], NULL_TAG, nullptr);
         QG_ENTITY_delete_attribs(Edges(s.block)[3], MarkDef(), nullptr);
         return std::vector<tag_t>{};
     }},
    {"attribute values set on a vertex and the body",
     [](Scene& s) {
         const int values[2] = {-1, -2};
         // Two values are written on the vertex but only the first one on the body, so both
         // lengths of write have to be undone. The attributes exist because the scene marked both
         // entities.
         QG_ATTRIB_set_ints(FirstAttrib(Vertices(s.block)[0], MarkDef()), 0, 2, values);
         QG_ATTRIB_set_ints(FirstAttrib(s.block, MarkDef()), 0, 1, values);
         return std::vector<tag_t>{};
     }},
    {"bodies deleted",
     [](Scene& s) {
         tag_t both[2] = {s.rod, s.profile};
         QG_ENTITY_delete(2, both);
         return std::vector<tag_t>{};
     }},
    {"body created and marked",
     [](Scene&) {
         tag_t b = Block(5, 5, 5, 6, 6, 6);
         MarkEverything(b, 900);
         return std::vector<tag_t>{b};
     }},
    {"edge split, giving a new edge and vertex",
     [](Scene& s) {
         tag_t edge = NULL_TAG, vertex = NULL_TAG;
         QG_EDGE_euler_split(Edges(s.block)[0], &edge, &vertex);
         EXPECT_NE(NULL_TAG, edge);
         return std::vector<tag_t>{};
     }},
    {"body moved",
     [](Scene& s) {
         // The translation stands in the last column, so this moves the rod by 3 along x. The
         // transform is made and deleted within the row and is not a body, so it is not returned.
         const double m[4][4] = {{1, 0, 0, 3}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
         tag_t t = NULL_TAG;
         QG_TRANSF_create(m, &t);
         QG_BODY_transform(s.rod, t, 0);
         QG_ENTITY_delete(1, &t);
         return std::vector<tag_t>{};
     }},
    {"chamfer made",
     [](Scene& s) {
         // Setting the chamfer only leaves it waiting on the edge; the shape changes when the
         // blends are fixed. The count of 1 confirms that this happened.
         QG_EDGE_set_blend_chamfer(Edges(s.block)[0], 0.1, 0.1);
         int n = 0;
         QG_BODY_fix_blends(s.block, 0, nullptr, nullptr, &n, nullptr, nullptr, nullptr);
         EXPECT_EQ(1, n);
         return std::vector<tag_t>{};
     }},
    {"attribute definition deleted with its attributes",
     [](Scene&) {
         tag_t def = ExtraDef();
         QG_ENTITY_delete(1, &def);
         return std::vector<tag_t>{};
     }},
};

class KernelUndo : public ::testing::TestWithParam<Row> {
protected:
    void SetUp() override {
        // Both definitions must exist before a mark is set, because one created under a mark
        // disappears with the undo.
        MarkDef();
        ExtraDef();
    }
    // A mark left open would go on recording in the tests that follow, so each row must end with
    // none.
    void TearDown() override { EXPECT_EQ(0, UNDO_ZAN_ask_mark_count()); }
};

TEST_P(KernelUndo, UndoToTheMarkGivesEveryBodyBackItsMeasureTagsAndAttributes) {
    const Row& row = GetParam();
    Scene scene;
    // The state is taken before the mark is set, so everything the row does falls between this
    // text and the comparison after the undo.
    std::string before = scene.State();
    int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, row.name);
    std::vector<tag_t> made = row.change(scene);
    // Failed expectations inside the row do not stop it, so they are checked here before the undo
    // is judged on a change that did not happen.
    ASSERT_FALSE(HasFailure()) << row.name;
    // Creating a separate body leaves the text of the scene as it was, so a non-empty list of made
    // bodies also counts as a change.
    EXPECT_TRUE(scene.State() != before || !made.empty()) << row.name << " changed nothing";
    EXPECT_GT(UNDO_ZAN_ask_log_length(), 0u);
    ASSERT_EQ(0, UNDO_ZAN_undo_to_mark(mark, row.name));
    EXPECT_EQ(before, scene.State()) << row.name;
    for (tag_t b : made) EXPECT_FALSE(Alive(b)) << row.name << ": body " << b << " made after the mark";
    // Restored entities answer the modelling calls as before.
    tag_t hole = Rod(0.2, 0.2, 0.05, -1, 2);
    // The narrow hole leaves the block in one piece, so the only result must be the block under
    // its original tag. Undo leaves the mark open, and it is closed before the scene is cleared.
    EXPECT_EQ(std::vector<tag_t>{scene.block}, BooleanToUndo(scene.block, {hole}, QG_boolean_subtract));
    ASSERT_EQ(0, UNDO_ZAN_delete_mark(mark, row.name));
    scene.Clear();
}

// GoogleTest accepts no spaces or commas in a parameter name, so only letters and digits are kept:
// "unite in place" becomes "uniteinplace". Row names must stay different after this.
INSTANTIATE_TEST_SUITE_P(Changes, KernelUndo, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

TEST(KernelUndoMarks, NestedMarksUndoEachToItsOwnStateAndAClosedMarkKeepsItsChangesForTheOuter) {
    MarkDef();
    tag_t plate = Block(0, 0, 0, 1, 1, 0.1);
    MarkEverything(plate, 10);
    std::string original = StateOf(plate);
    int outer = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, "outer");
    BooleanToUndo(plate, {Rod(0.25, 0.5, 0.1, -1, 1)}, QG_boolean_subtract);
    std::string oneHole = StateOf(plate);
    // The inner mark starts from the plate with one hole, so undoing to it must stop there and not
    // go back to the plain plate.
    int inner = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, "inner");
    BooleanToUndo(plate, {Rod(0.75, 0.5, 0.1, -1, 1)}, QG_boolean_subtract);
    ASSERT_EQ(0, UNDO_ZAN_undo_to_mark(inner, nullptr));
    EXPECT_EQ(oneHole, StateOf(plate));
    // The inner mark stays open after the undo and records the body again.
    BooleanToUndo(plate, {Rod(0.5, 0.25, 0.1, -1, 1)}, QG_boolean_subtract);
    ASSERT_EQ(0, UNDO_ZAN_undo_to_mark(inner, nullptr));
    EXPECT_EQ(oneHole, StateOf(plate));
    // This hole is the one that is kept. The two cut earlier under the inner mark are gone, so the
    // plate has this hole and the one at x = 0.25.
    BooleanToUndo(plate, {Rod(0.5, 0.75, 0.1, -1, 1)}, QG_boolean_subtract);
    std::string twoHoles = StateOf(plate);
    ASSERT_EQ(0, UNDO_ZAN_delete_mark(inner, nullptr));
    EXPECT_EQ(twoHoles, StateOf(plate)) << "closing a mark keeps its changes";
    // The outer mark must take back both its own hole and the one kept when the inner mark was
    // closed, leaving the plate with none.
    ASSERT_EQ(0, UNDO_ZAN_undo_to_mark(outer, nullptr));
    EXPECT_EQ(original, StateOf(plate));
    ASSERT_EQ(0, UNDO_ZAN_delete_mark(outer, nullptr));
    QG_ENTITY_delete(1, &plate);
}

TEST(KernelUndoMarks, ChangesKeptByClosingTheMarksOrMadeWithoutAMarkAreNotUndoneLater) {
    MarkDef();
    tag_t plate = Block(0, 0, 0, 1, 1, 0.1);
    MarkEverything(plate, 10);
    tag_t tool = Rod(0.25, 0.5, 0.1, -1, 1);
    // The log has to be empty at the start, or the next check could not tell that the subtraction
    // added nothing.
    ASSERT_EQ(0u, UNDO_ZAN_ask_log_length());
    BooleanToUndo(plate, {tool}, QG_boolean_subtract);
    EXPECT_EQ(0u, UNDO_ZAN_ask_log_length()) << "nothing is recorded without a mark";
    int first = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, "first");
    UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, "second");
    BooleanToUndo(plate, {Rod(0.75, 0.5, 0.1, -1, 1)}, QG_boolean_subtract);
    std::string twoHoles = StateOf(plate);
    // Closing down to the first mark closes the second as well, which the count of zero confirms,
    // and the shape keeps both holes.
    ASSERT_EQ(0, UNDO_ZAN_delete_to_mark(first, nullptr));
    EXPECT_EQ(0, UNDO_ZAN_ask_mark_count());
    EXPECT_EQ(twoHoles, StateOf(plate));
    // Nothing happens between this mark and its undo, so the undo must not reach back to the
    // earlier changes: both holes stay and the tool used without a mark stays dead.
    int later = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, "later");
    ASSERT_EQ(0, UNDO_ZAN_undo_to_mark(later, nullptr));
    EXPECT_EQ(twoHoles, StateOf(plate));
    EXPECT_FALSE(Alive(tool));
    ASSERT_EQ(0, UNDO_ZAN_delete_mark(later, nullptr));
    QG_ENTITY_delete(1, &plate);
}

TEST(KernelUndoMarks, AChamferSetAfterTheMarkIsNoLongerWaitingAfterUndo) {
    tag_t block = Block(0, 0, 0, 1, 1, 1);
    tag_t edge = Edges(block)[0];
    int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, "chamfer");
    QG_EDGE_set_blend_chamfer(edge, 0.1, 0.1);
    ASSERT_EQ(0, CMERR_undo_and_delete_mark(mark));
    // Starting at -1 means the zero below must have been written by the call. The 12 edges show
    // that the block was not cut; one chamfered edge would make 15.
    int n = -1;
    QG_BODY_fix_blends(block, 0, nullptr, nullptr, &n, nullptr, nullptr, nullptr);
    EXPECT_EQ(0, n);
    EXPECT_EQ(12u, Edges(block).size());
    QG_ENTITY_delete(1, &block);
}

TEST(KernelUndoMarks, ADefinitionMadeAfterTheMarkIsGoneAfterUndo) {
    int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, "definition");
    tag_t def = MarkDef("TEST_UNDO_MADE_AFTER_MARK");
    tag_t block = Block(0, 0, 0, 1, 1, 1);
    Mark(Faces(block)[0], 1, def);
    ASSERT_EQ(0, CMERR_undo_and_delete_mark(mark));
    EXPECT_FALSE(Alive(def));
    tag_t found = NULL_TAG;
    // The definition must be gone both by tag and by name. The block was made under the same mark,
    // so the undo removes it and no delete is needed.
    QG_ATTDEF_find("TEST_UNDO_MADE_AFTER_MARK", &found);
    EXPECT_EQ(NULL_TAG, found);
    EXPECT_FALSE(Alive(block));
}

// With the board on, undo notes what it does: the bodies it gives back are
// changed (not new), what it deletes of what was made after the mark leaves
// no trace, and nothing is listed as made.
TEST(KernelUndoMarks, TheBulletinBoardListsWhatUndoChangedBack) {
    MarkDef();
    tag_t plate = Block(0, 0, 0, 1, 1, 0.1);
    tag_t tool = Rod(0.5, 0.5, 0.1, -1, 1);
    // The plate and the tool exist before the board is emptied and switched on, so their own
    // creation cannot appear among the entries.
    QG_BULLETIN_empty();
    QG_BULLETIN_set_status(QG_BULLETIN_status_on);
    int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, "board");
    // This body is made and undone while the board is on, so it must not be listed at all.
    tag_t extra = Block(3, 3, 3, 4, 4, 4);
    BooleanToUndo(plate, {tool}, QG_boolean_subtract);
    ASSERT_EQ(0, CMERR_undo_and_delete_mark(mark));
    int n = 0;
    QG_BULLETIN_entry_t* entries = nullptr;
    QG_BULLETIN_ask_entries(&n, &entries);
    // The entries have already been fetched, so the board can be switched off and emptied before
    // they are examined.
    QG_BULLETIN_set_status(QG_BULLETIN_status_off);
    QG_BULLETIN_empty();
    bool plateChanged = false, toolChanged = false;
    for (int i = 0; i < n; ++i) {
        const QG_BULLETIN_entry_t& e = entries[i];
        EXPECT_NE(QG_BULLETIN_event_create, e.event) << "entity " << e.entity;
        EXPECT_NE(extra, e.entity);
        // An entry may say deleted only for an entity that is really gone, and anything gone that
        // is listed must say so.
        EXPECT_EQ(e.event == QG_BULLETIN_event_delete, !Alive(e.entity)) << "entity " << e.entity;
        if (e.entity == plate) plateChanged = e.event == QG_BULLETIN_event_change;
        // The subtraction used the tool up and the undo gave it back. For the board that is a
        // change to an existing body, not a new one.
        if (e.entity == tool) toolChanged = e.event == QG_BULLETIN_event_change;
    }
    SM_free(entries);
    EXPECT_TRUE(plateChanged);
    EXPECT_TRUE(toolChanged);
    tag_t both[2] = {plate, tool};
    QG_ENTITY_delete(2, both);
}

}  // namespace
