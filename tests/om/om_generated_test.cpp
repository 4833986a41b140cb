// The generated schema glue, through the test-only schema
// (tests/om/schema/om_test_schema.tsv): registration, factories, accessors of
// every type code, shape and setter kind, list and index rules, logging, undo,
// part files, chained overrides, abstract stubs, older class versions.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "ship/no/ind/OmTest_Evolving_SchemaRegistrant.h"
#include "ship/no/ind/OmTest_Gadget_SchemaRegistrant.h"
#include "ship/no/ind/OmTest_Marker_SchemaRegistrant.h"
#include "ship/no/ind/OmTest_Part_SchemaRegistrant.h"
#include "ship/no/ind/OmTest_Viewer_SchemaRegistrant.h"
#include "vemo/cformat.h"
#include "vemo/part_file.h"

using namespace Vemo::OmTest;
using Vemo::FormatC;
using Vemo::Math::Point2;
using Vemo::Math::Point3;
using Vemo::Math::Vector3;
using Vemo::OM::Object;
namespace fs = std::filesystem;

namespace {

// Runs f and returns the text of the exception it raised, or an empty string if it returned
// normally. The code is written only on a throw, so callers preset it to 0; a value left over from
// an earlier call would otherwise pass for a fresh error. Exceptions of other types pass through
// to the test framework.
std::string raised(const std::function<void()>& f, int* code = nullptr) {
    try {
        f();
    } catch (Vemo::Error::Exception& e) {
        if (code) *code = e.askCode();
        return e.askText();
    }
    return "";
}

// Every value a gadget holds, as text; references by the label of their
// object, so that a loaded copy reads the same.
std::string label(const Object* o) {
    // The cast below is unchecked, so callers must hand in gadgets or null. Null reads as "-",
    // which keeps an empty reference apart from a gadget whose label is the empty string.
    if (!o) return "-";
    return static_cast<const Gadget*>(o)->GetLabel();
}
// Tag 0 means no object and is answered without a lookup. A tag whose object has been deleted
// looks up as null and so reads "-" as well.
std::string labelOfTag(tag_t t) { return t ? label(TAG_ask_pointer_of_tag(t)) : std::string("-"); }

// The undo, refusal and save tests compare whole gadgets through this text, so an attribute
// missing here can change without them noticing. The cache is left out on purpose of those
// comparisons: it does not survive a load, and SaveAndLoadKeepEveryType checks it by itself. Reals
// go through %g, which keeps six significant digits, so smaller differences do not show.
std::string describe(const Gadget* g) {
    std::string s;
    Point3 p;
    Vector3 v;
    g->GetOrigin(p);
    g->GetAxis(v);
    s += FormatC("length %g ratio %g origin %g %g %g axis %g %g %g", g->GetLength(), g->GetRatio(), p.x, p.y, p.z, v.x,
                 v.y, v.z);
    g->GetCorner(p);
    s += FormatC(" corner %g %g %g bounds", p.x, p.y, p.z);
    // Bounds, anchors, stations and grid lines are fixed arrays without a count getter, so their
    // lengths 6, 3, 5 and 6 are written out here and must follow the schema.
    for (int i = 0; i < 6; ++i) s += FormatC(" %g", g->GetBoundFromTest(i));
    s += " partner " + label(g->GetPartner()) + " mate " + label(g->GetMate());
    // A mass of -1 stands for a missing sub-object, which keeps it apart from an item whose mass
    // is 0. The items list below uses the same mark.
    s += FormatC(" spare %g", g->GetSpare() ? g->GetSpare()->GetMass() : -1.0);
    s += std::string(" label ") + g->GetLabel() + " title " + g->GetTitle().str() + " caption " + g->GetCaption().str();
    s += FormatC(" flags[%d]", g->GetFlagCount());
    // Each list prints its length before its elements, so a list that merely grew or shrank
    // changes the text too.
    for (int i = 0; i < g->GetFlagCount(); ++i) s += g->GetFlag(i) ? " 1" : " 0";
    s += FormatC(" counts[%d]", g->GetNumCounts());
    for (int i = 0; i < g->GetNumCounts(); ++i) s += FormatC(" %d", g->GetNthCount(i));
    s += FormatC(" weights[%d]", g->GetWeightsLength());
    for (int i = 0; i < g->GetWeightsLength(); ++i) s += FormatC(" %g", g->GetWeight(i));
    s += FormatC(" links[%d]", g->GetLinkCount());
    for (int i = 0; i < g->GetLinkCount(); ++i) s += " " + labelOfTag(g->GetLink(i));
    s += FormatC(" peers[%d]", g->GetPeerCount());
    for (int i = 0; i < g->GetPeerCount(); ++i) s += " " + labelOfTag(g->GetPeer(i));
    s += FormatC(" helpers[%d]", g->GetHelperCount());
    for (int i = 0; i < g->GetHelperCount(); ++i) s += " " + label(g->GetHelper(i));
    s += FormatC(" friends[%d]", g->GetFriendCountFromTest());
    for (int i = 0; i < g->GetFriendCountFromTest(); ++i) s += " " + label(g->GetFriendFromTest(i));
    s += FormatC(" items[%d]", g->GetNumItems());
    for (int i = 0; i < g->GetNumItems(); ++i) s += FormatC(" %g", g->GetNthItem(i) ? g->GetNthItem(i)->GetMass() : -1.0);
    s += FormatC(" names[%d]", g->GetNameCount());
    for (int i = 0; i < g->GetNameCount(); ++i) s += std::string(" ") + g->GetName(i);
    s += FormatC(" notes[%d]", g->GetNoteCount());
    for (int i = 0; i < g->GetNoteCount(); ++i) s += " " + g->GetNote(i).str();
    s += FormatC(" bodies[%d]", g->GetBodyCount());
    for (int i = 0; i < g->GetBodyCount(); ++i) s += FormatC(" %d", g->GetBody(i));
    s += FormatC(" path[%d]", g->GetPathPointCount());
    for (int i = 0; i < g->GetPathPointCount(); ++i) {
        g->GetNthPathPoint(i, p);
        s += FormatC(" (%g %g %g)", p.x, p.y, p.z);
    }
    s += FormatC(" outline[%d]", g->GetOutlineCount());
    for (int i = 0; i < g->GetOutlineCount(); ++i) {
        Point2 q;
        g->GetOutlinePoint(i, q);
        s += FormatC(" (%g %g)", q.x, q.y);
    }
    s += " owner " + labelOfTag(g->GetOwner()) + " anchors";
    for (int i = 0; i < 3; ++i) s += " " + labelOfTag(g->GetAnchor(i));
    s += " stations";
    for (int i = 0; i < 5; ++i) s += " " + labelOfTag(g->GetStation(i));
    s += " grid";
    for (int i = 0; i < 6; ++i) s += " " + labelOfTag(g->GetGridLine(i));
    s += FormatC(" mode %d grade %d count %d body %d active %d visible %d", g->GetMode(), g->GetGrade(),
                 g->GetCount(), g->GetKernelBody(), g->GetActive(), g->GetVisibleFromTest());
    return s;
}

// Sets every attribute that has a generated setter, through that setter.
void fill(Gadget* g, Gadget* other, const char* name) {
    // The list setters below start at index 0 and go up, because a setter accepts at most the
    // current count as index. On a gadget that already has elements they replace the first ones:
    // with one name "kept", index 0 overwrites it and index 1 appends, leaving two names.
    g->SetLabel(name);
    g->SetLength(4.75);
    g->SetRatio(0.3);
    g->SetOrigin(Point3{1, 2, 3});
    g->SetAxis(Vector3{0, 0, 1});
    g->SetCorner(Point3{-1, -2, -3});
    // Gives 0, 10, 20, 30, 40, 50, a different value per slot, so that swapped or shifted slots
    // show up in describe.
    for (int i = 0; i < 6; ++i) g->SetBound(i, 10.0 * i);
    g->SetPartner(other);
    g->SetMate(other);
    // The gadget owns its spare once it is set, so each call makes a new item instead of sharing
    // one between gadgets.
    Item* spare = ItemFactory::Create();
    spare->SetMass(2.5);
    g->SetSpare(spare);
    // Two bytes of UTF-8 for one letter, to take text beyond ASCII through undo and part files. A
    // hex escape runs on over following hex digits; it ends here only because "n" is not one.
    g->SetTitle(Vemo::UString("Sp\xC3\xA4nt"));
    TEXT_p_t caption = TEXT_create("caption");
    g->SetCaption(caption);
    // Freed straight after the call although describe reads the caption later, so fill relies on
    // the gadget holding text of its own.
    TEXT_free(caption);
    // The value only has to be non-null: the save test expects null after loading, which would
    // prove nothing if the cache had been empty from the start.
    g->SetCache(g);
    g->SetFlag(0, true);
    g->SetFlag(1, false);
    g->SetNthCount(0, -7);
    g->SetWeight(0, 0.5);
    g->SetWeight(1, 1.5);
    g->SetLink(0, other->ask_tag());
    g->SetPeer(0, other->ask_tag());
    g->SetHelper(0, other);
    g->SetFriendFromTest(0, other);
    Item* item = ItemFactory::Create();
    item->SetMass(9);
    g->SetNthItem(0, item);
    g->SetName(0, "port");
    g->SetName(1, "starboard");
    g->SetNote(0, Vemo::UString("n\xC3\xB8te"));
    g->SetBody(0, 4711);
    g->SetNthPathPoint(0, Point3{1, 1, 1});
    g->SetNthPathPoint(1, Point3{2, 2, 2});
    g->SetOutlinePoint(0, Point2{5, 6});
    g->SetOwner(other->ask_tag());
    g->SetAnchor(1, other->ask_tag());
    g->SetStation(4, other->ask_tag());
    g->SetGridLine(5, other->ask_tag());
    g->SetMode(GADGET_STOPPED);
    g->SetGrade(GADGET_GRADE_B);
    g->SetCount(33);
    g->SetKernelBody(99);
    // The default is true, so false is the value that shows the setter had an effect.
    g->SetActive(false);
    g->SetVisibleFromTest(true);
}

// Gives each test a partition of its own, made current before the test body creates objects, and a
// scratch directory for part files. A test that loads another partition has to close it itself,
// since TearDown closes only the one made here.
class Generated : public ::testing::Test {
protected:
    void SetUp() override {
        partition = Vemo::OM::OM_create_partition();
        Vemo::OM::OM_set_current_partition(partition);
        // Process id and test name together keep test processes running at the same time, and
        // tests within one process, out of each other's files.
        dir = fs::temp_directory_path() / ("om_generated_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override {
        // A test must delete the undo marks it sets, or it fails here. The check does not stop the
        // function, so the partition and the directory are still cleaned up.
        EXPECT_EQ(UNDO_ZAN_ask_mark_count(), 0);
        // The partition stops being the current one before it is closed, so the current setting
        // never refers to a closed partition.
        Vemo::OM::OM_set_current_partition(0);
        Vemo::OM::OM_close_partition(partition);
        fs::remove_all(dir);
    }
    // Only builds the path; the file appears when a test saves to it or has the older build write
    // it.
    std::string file(const char* name) const { return (dir / name).string(); }
    std::uint32_t partition = 0;
    fs::path dir;
};

TEST_F(Generated, ClassesRegisterAsTheTableSays) {
    Vemo::OM::ClassDescription g = Vemo::OM::OM_describe_class(GadgetClassId);
    EXPECT_EQ(g.name, "Vemo::OmTest::Gadget");
    EXPECT_EQ(g.version, 0x80000026u);
    EXPECT_EQ(g.flags, 4096u);
    // This count and the first name below follow the schema table and have to be changed along
    // with it.
    EXPECT_EQ(g.attributes.size(), 38u);
    EXPECT_EQ(g.attributes.front(), "m_length");
    EXPECT_TRUE(g.hasClassConstructor);
    // Compares addresses, not values: both names must stand for one variable, so that an id
    // assigned at registration is seen through either.
    EXPECT_EQ(&Gadget::ThisClassId, &GadgetClassId);
    // Part's file registers before its superclass's; the host resolved it.
    Vemo::OM::ClassDescription p = Vemo::OM::OM_describe_class(PartClassId);
    EXPECT_TRUE(p.complete);
    EXPECT_EQ(p.superclassId, ShapeClassId);
    EXPECT_EQ(p.revision, 2u);
    EXPECT_EQ(Vemo::OM::OM_describe_class(ItemClassId).declaringClassName, "Vemo::OmTest::Part");
    EXPECT_STREQ(Part::m_markerAttId.GetName(), "m_marker");
    EXPECT_EQ(Part::m_markerAttId.GetClassId(), PartClassId);
    // A class without attributes registers a null table.
    EXPECT_TRUE(Vemo::OM::OM_describe_class(MarkerClassId).attributes.empty());
    EXPECT_EQ(MarkerFactory::Create()->GetClassId(), MarkerClassId);
    // Starts at 0 so that a creation that raises nothing fails the comparison below.
    int code = 0;
    raised([] { OM_create_object(ShapeClassId); }, &code);
    EXPECT_EQ(code, OM_ERR_NOT_INSTANTIABLE) << "an abstract class has no size callback";
}

TEST_F(Generated, FactoriesCreateThroughTheObjectManagerAndCallTheInitialisers) {
    Gadget* g = GadgetFactory::Create(5);
    // The record is static and outlives a single test. It holds one entry whether this gadget or
    // one from an earlier test in the same process came first, because the class constructor runs
    // once for the class and not once per object.
    ASSERT_EQ(Gadget::s_classConstructorCalls.size(), 1u);
    EXPECT_EQ(Gadget::s_classConstructorCalls[0], Vemo::OM::CLASS_CONSTRUCTOR_INITIALISE);
    EXPECT_EQ(g->GetClassId(), GadgetClassId);
    EXPECT_EQ(TAG_ask_pointer_of_tag(g->ask_tag()), g);
    // The argument of Create reaches the gadget's initialiser and comes back as the count.
    EXPECT_EQ(g->GetCount(), 5);
    EXPECT_EQ(static_cast<IPreview*>(g)->PreviewCount(), 1);
    // Defaults come from the value records.
    EXPECT_EQ(g->GetLength(), 2.5);
    EXPECT_TRUE(g->GetActive());
    EXPECT_EQ(g->GetMode(), GADGET_IDLE);
    EXPECT_STREQ(g->GetLabel(), "");
    EXPECT_EQ(g->GetTitle(), Vemo::UString(""));
    Part* p = PartFactory::Create();
    EXPECT_EQ(p->GetTagline(), Vemo::UString("fresh")) << "the inherited initialiser ran";
    EXPECT_EQ(p->GetDepth(), 0.5);
    EXPECT_EQ(p->GetMarker(), 4);
    EXPECT_EQ(p->GetWeight(), 1.0);
    EXPECT_NE(ItemFactory::Create(), nullptr);
    // A second gadget must not run the class constructor again, hence the unchanged size below.
    GadgetFactory::Create(0);
    EXPECT_EQ(Gadget::s_classConstructorCalls.size(), 1u);
}

TEST_F(Generated, ListElementsGrowByOneAtTheCountAndRefuseIndexesBeyond) {
    Gadget* g = GadgetFactory::Create(0);
    Gadget* other = GadgetFactory::Create(0);
    Item* item = ItemFactory::Create();
    tag_t t = other->ask_tag();
    // Wraps the differently named accessors of one list attribute, so that a single loop can put
    // the same index rules to each of them. The functions capture the locals above by reference
    // and must not outlive this test.
    struct List {
        const char* name;
        std::function<void(int)> set;
        std::function<int()> count;
        std::function<void(int)> setCount;
    };
    // The items entry passes the one item at index 0 and null elsewhere, because an owned
    // sub-object must not be put into the list twice.
    List lists[] = {
        {"flags", [&](int i) { g->SetFlag(i, true); }, [&] { return g->GetFlagCount(); },
         [&](int n) { g->SetFlagCount(n); }},
        {"counts", [&](int i) { g->SetNthCount(i, i); }, [&] { return g->GetNumCounts(); },
         [&](int n) { g->SetNumCounts(n); }},
        {"weights", [&](int i) { g->SetWeight(i, i); }, [&] { return g->GetWeightsLength(); },
         [&](int n) { g->SetWeightsLength(n); }},
        {"links", [&](int i) { g->SetLink(i, t); }, [&] { return g->GetLinkCount(); },
         [&](int n) { g->SetLinkCount(n); }},
        {"peers", [&](int i) { g->SetPeer(i, t); }, [&] { return g->GetPeerCount(); },
         [&](int n) { g->SetPeerCount(n); }},
        {"helpers", [&](int i) { g->SetHelper(i, other); }, [&] { return g->GetHelperCount(); },
         [&](int n) { g->SetHelperCount(n); }},
        {"friends", [&](int i) { g->SetFriendFromTest(i, other); }, [&] { return g->GetFriendCountFromTest(); },
         [&](int n) { g->SetFriendCountFromTest(n); }},
        {"items", [&](int i) { g->SetNthItem(i, i == 0 ? item : nullptr); }, [&] { return g->GetNumItems(); },
         [&](int n) { g->SetNumItems(n); }},
        {"names", [&](int i) { g->SetName(i, "n"); }, [&] { return g->GetNameCount(); },
         [&](int n) { g->SetNameCount(n); }},
        {"notes", [&](int i) { g->SetNote(i, Vemo::UString("n")); }, [&] { return g->GetNoteCount(); },
         [&](int n) { g->SetNoteCount(n); }},
        {"bodies", [&](int i) { g->SetBody(i, i); }, [&] { return g->GetBodyCount(); },
         [&](int n) { g->SetBodyCount(n); }},
        {"path", [&](int i) { g->SetNthPathPoint(i, Point3{1, 2, 3}); }, [&] { return g->GetPathPointCount(); },
         [&](int n) { g->SetPathPointCount(n); }},
        {"outline", [&](int i) { g->SetOutlinePoint(i, Point2{1, 2}); }, [&] { return g->GetOutlineCount(); },
         [&](int n) { g->SetOutlineCount(n); }},
    };
    for (List& l : lists) {
        EXPECT_EQ(l.count(), 0) << l.name << ": a list never given a length is empty";
        int code = 0;
        // The range in the message ends at the last valid index, count - 1, which gives -1 for an
        // empty list. Index 0 is missing from that range and yet accepted by the setter, as the
        // append case just below shows.
        std::string text = raised([&] { l.set(1); }, &code);
        EXPECT_EQ(code, OM_ERR_INDEX_OUT_OF_RANGE) << l.name;
        EXPECT_NE(text.find("Index 1 is out of range [0, -1]"), std::string::npos) << l.name << ": " << text;
        l.set(0);
        l.set(1);
        EXPECT_EQ(l.count(), 2) << l.name << ": index == count appends one element";
        // Reset before each attempt, since raised leaves the code alone when nothing is thrown and
        // the previous error would then count as this one.
        code = 0;
        // With two elements, index 2 would append; 3 would leave a gap and is refused.
        raised([&] { l.set(3); }, &code);
        EXPECT_EQ(code, OM_ERR_INDEX_OUT_OF_RANGE) << l.name;
        code = 0;
        raised([&] { l.set(-1); }, &code);
        EXPECT_EQ(code, OM_ERR_INDEX_OUT_OF_RANGE) << l.name << ": a negative index";
        EXPECT_EQ(l.count(), 2) << l.name << ": a refused index leaves the list";
        // Setting the count grows the list without giving elements. For path and outline the
        // number means points, not reals.
        l.setCount(5);
        EXPECT_EQ(l.count(), 5) << l.name;
        l.setCount(0);
        EXPECT_EQ(l.count(), 0) << l.name;
    }
    // Element getters past the end raise the list's own error; a list never
    // given a length raises (index, 0, -1).
    EXPECT_NE(raised([&] { g->GetNthCount(0); }).find("Index 0"), std::string::npos);
    g->SetNthCount(0, 4);
    EXPECT_EQ(g->GetNthCount(0), 4);
    // Reading does not append: with one element, index 1 is fine for the setter but raises in the
    // getter.
    EXPECT_NE(raised([&] { g->GetNthCount(1); }), "");
    Point3 p;
    // The loop above left the path at length 0, so even its first point is out of range.
    EXPECT_NE(raised([&] { g->GetNthPathPoint(0, p); }), "");
}

TEST_F(Generated, PointListsHoldThreeOrTwoRealsAPoint) {
    Gadget* g = GadgetFactory::Create(0);
    g->SetPathPointCount(4);
    // Points are stored as one flat array of reals: 4 points of 3 make 12.
    EXPECT_EQ(OM_vask_array_length(g, Gadget::m_pathAttId, 0), 12);
    EXPECT_EQ(g->GetPathPointCount(), 4);
    // Index 4 equals the count, so a whole point is appended. It takes reals 12 to 14 and brings
    // the flat length to 15.
    g->SetNthPathPoint(4, Point3{7, 8, 9});
    EXPECT_EQ(OM_vask_array_length(g, Gadget::m_pathAttId, 0), 15);
    Point3 p;
    g->GetNthPathPoint(4, p);
    EXPECT_EQ(p.x, 7);
    EXPECT_EQ(p.z, 9);
    // Point 3 came from setting the count and was never written.
    g->GetNthPathPoint(3, p);
    EXPECT_EQ(p.y, 0) << "grown points are zero";
    EXPECT_NE(raised([&] { g->GetNthPathPoint(5, p); }), "");
    // An odd flat length counts whole points only.
    OM_set_array_length(g, Gadget::m_pathAttId, 16);
    // 16 reals hold 5 points of 3, and the one left over is not counted.
    EXPECT_EQ(g->GetPathPointCount(), 5);
    g->SetOutlineCount(3);
    // The outline holds two reals a point, so 3 points make 6; the append at index 3 below makes
    // it 4 points.
    EXPECT_EQ(OM_vask_array_length(g, Gadget::m_outlineAttId, 0), 6);
    g->SetOutlinePoint(3, Point2{1.5, 2.5});
    Point2 q;
    g->GetOutlinePoint(3, q);
    EXPECT_EQ(q.y, 2.5);
    EXPECT_EQ(g->GetOutlineCount(), 4);
}

TEST_F(Generated, FixedArraysAndBoundedSettersRefuseWithoutChangingOrLogging) {
    Gadget* g = GadgetFactory::Create(0);
    tag_t t = g->ask_tag();
    // The text need only occur somewhere in the raised message. For fixed arrays the upper bound
    // in it is the array's length, so "[0, 3]" still refuses 3, unlike the lists, whose message
    // ends at the last valid index.
    struct Case {
        const char* what;
        std::function<void()> call;
        const char* text;
    };
    Case cases[] = {
        {"three tags, 3", [&] { g->SetAnchor(3, t); }, "Index 3 is out of range [0, 3]"},
        {"three tags, -1", [&] { g->SetAnchor(-1, t); }, "Index -1 is out of range [0, 3]"},
        {"five tags, 5", [&] { g->SetStation(5, t); }, "Index 5 is out of range [0, 5]"},
        {"six tags, 6", [&] { g->SetGridLine(6, t); }, "Index 6 is out of range [0, 6]"},
        {"six reals, 6", [&] { g->SetBound(6, 1.0); }, "Index 6 is out of range [0, 6]"},
        {"three tags getter", [&] { g->GetAnchor(3); }, "Index 3 is out of range [0, 3]"},
        {"mode above its maximum", [&] { g->SetMode(static_cast<GadgetMode>(3)); }, "outside [0, 2]"},
        {"length below its minimum", [&] { g->SetLength(-0.5); }, "outside [0, inf]"},
        {"grade to a dead tag", [&] { g->SetOwner(999999u); }, "Tag 999999"},
    };
    // Taken before the calls, so that a setter that stored its value and raised afterwards would
    // be caught by the comparison after the loop.
    std::string before = describe(g);
    // Set right before the refused calls, so that the log length counts only what they add.
    int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, nullptr);
    for (Case& c : cases) {
        std::string text = raised(c.call);
        EXPECT_NE(text.find(c.text), std::string::npos) << c.what << ": " << text;
    }
    EXPECT_EQ(UNDO_ZAN_ask_log_length(), 0u) << "nothing refused was logged";
    EXPECT_EQ(describe(g), before);
    g->SetAnchor(2, t);
    g->SetMode(GADGET_RUNNING);
    EXPECT_EQ(g->GetAnchor(2), t);
    EXPECT_EQ(g->GetMode(), GADGET_RUNNING);
    // Two setters ran on the same gadget after the mark, and one log entry is expected for both.
    EXPECT_EQ(UNDO_ZAN_ask_log_length(), 1u);
    UNDO_ZAN_delete_mark(mark, nullptr);
}

TEST_F(Generated, UndoRestoresEveryKindOfChangeMadeThroughTheSetters) {
    Gadget* g = GadgetFactory::Create(2);
    Gadget* other = GadgetFactory::Create(0);
    other->SetLabel("other");
    g->SetLabel("before");
    g->SetName(0, "kept");
    // The gadget starts with a label and one name, so undo has to bring back replaced strings and
    // a shorter list, not just defaults.
    std::string before = describe(g);
    // Both counts are taken after the two gadgets exist and before the mark, so a difference after
    // the undo can only come from what fill created, such as its two items.
    std::size_t live = Vemo::OM::OM_ask_live_object_count();
    std::size_t lists = Vemo::OM::OM_ask_list_object_count();
    int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, "fill");
    fill(g, other, "after");
    EXPECT_NE(describe(g), before);
    // Undoing to the mark keeps the mark itself; it is still used for the label change below and
    // deleted at the end.
    ASSERT_EQ(UNDO_ZAN_undo_to_mark(mark, nullptr), 0);
    EXPECT_EQ(describe(g), before);
    EXPECT_EQ(Vemo::OM::OM_ask_live_object_count(), live) << "the sub-objects made after the mark are gone";
    EXPECT_EQ(Vemo::OM::OM_ask_list_object_count(), lists);
    // Setting a string to its current value still replaces it and logs.
    std::size_t logged = UNDO_ZAN_ask_log_length();
    g->SetLabel("before");
    EXPECT_EQ(UNDO_ZAN_ask_log_length(), logged + 1);
    UNDO_ZAN_delete_mark(mark, nullptr);
}

// The interface sits at another address than the object's model base, so the
// reference must hold the object and hand the interface back.
TEST_F(Generated, AReferenceThroughAnInterfaceHoldsTheImplementingObject) {
    Gadget* g = GadgetFactory::Create(0);
    Viewer* v = ViewerFactory::Create();
    IPreview* preview = g;
    // The casts to void* compare the bare addresses. If they were equal the checks below would
    // pass without any conversion taking place, so the test stops here.
    ASSERT_NE(static_cast<void*>(preview), static_cast<void*>(static_cast<Object*>(g)));
    v->SetPreviewer(preview);
    EXPECT_EQ(v->GetPreviewer(), preview);
    // Reads the attribute itself, past the getter that turns the object back into the interface.
    EXPECT_EQ(Vemo::OM::OM_ask_object(v, Viewer::m_previewerAttId), static_cast<Object*>(g));
    EXPECT_EQ(v->GetPreviewer()->PreviewCount(), g->PreviewCount());
    OM_delete_object(g);
    EXPECT_EQ(v->GetPreviewer(), nullptr) << "deleting the object clears the reference";
    v->SetPreviewer(nullptr);

    // Implements the interface without being an object of the object manager, so there is nothing
    // the reference could hold and the setter must refuse it.
    struct Loose : IPreview {
        int PreviewCount() const override { return 0; }
    } loose;
    int code = 0;
    std::string text = raised([&] { v->SetPreviewer(&loose); }, &code);
    EXPECT_EQ(code, OM_ERR_BAD_OBJECT);
    EXPECT_NE(text.find("SetPreviewer"), std::string::npos) << text;
    EXPECT_EQ(v->GetPreviewer(), nullptr);
}

TEST_F(Generated, SettersOfAnObjectFlaggedNotLoggedStoreWithoutLogging) {
    Gadget* g = GadgetFactory::Create(0);
    Gadget* other = GadgetFactory::Create(0);
    // Flagged before the mark and the setters, since the flag has to be in place when a change is
    // made.
    Vemo::OM::OM_set_not_logged(g, true);
    int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, nullptr);
    g->SetCount(8);
    g->SetLabel("quiet");
    g->SetOrigin(Point3{4, 5, 6});
    g->SetBound(0, 1.0);
    g->SetPartner(other);
    g->SetGrade(GADGET_GRADE_A);
    EXPECT_EQ(UNDO_ZAN_ask_log_length(), 0u);
    // With nothing in the log, the undo has nothing to put back, so the values below must still be
    // the new ones.
    ASSERT_EQ(CMERR_undo_and_delete_mark(mark), 0);
    EXPECT_EQ(g->GetCount(), 8);
    EXPECT_STREQ(g->GetLabel(), "quiet");
    EXPECT_EQ(g->GetPartner(), other);
    EXPECT_EQ(g->GetGrade(), GADGET_GRADE_A);
}

TEST_F(Generated, SaveAndLoadKeepEveryType) {
    Gadget* g = GadgetFactory::Create(0);
    Gadget* other = GadgetFactory::Create(0);
    // The two gadgets refer to each other, so the file holds a cycle that loading has to join up
    // again. Both get labels, because describe shows references by label and the loop below finds
    // the right gadget by "main".
    fill(other, g, "other");
    fill(g, other, "main");
    g->SetScratchFromTest(g);
    Part* p = PartFactory::Create();
    p->SetDepth(3.5);
    Item* plate = ItemFactory::Create();
    plate->SetTagged(g->ask_tag());
    p->SetPlate(plate);
    p->SetNthRow(0, ItemFactory::Create());
    p->SetMarker(9);
    p->SetRuntime(-4);
    p->SetTagline("t");
    std::string path = file("every.prt");
    PART_FILE_save(partition, path.c_str());

    // Loaded while the original partition is still open, so that both copies exist side by side
    // and can be described together.
    std::uint32_t loaded = PART_FILE_load(path.c_str());
    Gadget* lg = nullptr;
    Part* lp = nullptr;
    for (Object* o : Vemo::OM::OM_ask_partition_objects(loaded)) {
        if (o->GetClassId() == GadgetClassId && std::string(static_cast<Gadget*>(o)->GetLabel()) == "main")
            lg = static_cast<Gadget*>(o);
        if (o->GetClassId() == PartClassId) lp = static_cast<Part*>(o);
    }
    // Without both objects the checks below would go through a null pointer, so the test ends
    // here.
    ASSERT_TRUE(lg && lp);
    EXPECT_NE(lg, g);
    EXPECT_EQ(describe(lg), describe(g));
    EXPECT_EQ(lg->GetCache(), nullptr) << "opaque pointers are run-time only";
    EXPECT_EQ(lp->GetDepth(), 3.5);
    EXPECT_EQ(lp->GetMarker(), 9);
    EXPECT_EQ(lp->GetRuntime(), -4);
    EXPECT_EQ(lp->GetTagline(), Vemo::UString("t"));
    ASSERT_NE(lp->GetPlate(), nullptr);
    // The tag must lead to the loaded gadget, not to the original, which is still alive in the
    // other partition.
    EXPECT_EQ(lp->GetPlate()->GetTagged(), lg->ask_tag());
    EXPECT_EQ(lp->GetNumRows(), 1);
    EXPECT_EQ(lp->ask_loaded_version(), 0x3e8u);
    // The original was created in memory and not read from a file, so it reports 0.
    EXPECT_EQ(p->ask_loaded_version(), 0u);
    Vemo::OM::OM_close_partition(loaded);
}

TEST_F(Generated, ChainedOverridesRunTheirStepsInTheTablesOrder) {
    Part* p = PartFactory::Create();
    // The trace is static, so steps recorded by earlier work are dropped first.
    Shape::s_trace.clear();
    p->PostLoad();
    // Here the class's own step comes before its ancestor's; Check below runs the other way round.
    // The order belongs to each method and cannot be taken over from one to another.
    EXPECT_EQ(Shape::s_trace, (std::vector<std::string>{"Part::PostLoad", "Shape::PostLoad"}));
    std::vector<int> codes;
    p->Check(codes);
    EXPECT_EQ(codes, (std::vector<int>{1, 2})) << "the ancestor's step first";
    // The counters are static and keep counting across tests, so only the difference is compared.
    int parts = Part::s_destroyed, gadgets = Gadget::s_destroyed;
    Gadget* g = GadgetFactory::Create(0);
    OM_delete_object(p);
    OM_delete_object(g);
    EXPECT_EQ(Part::s_destroyed, parts + 1);
    EXPECT_EQ(Gadget::s_destroyed, gadgets + 1);
}

TEST_F(Generated, AbstractStubsRaiseTheAbstractMethodError) {
    Part* p = PartFactory::Create();
    p->SetDepth(2);
    // Depth 2 times 3 gives 6, which shows that the normal virtual call reaches Part's own
    // version.
    EXPECT_EQ(p->Area(3), 6.0);
    int code = 0;
    // Naming the class switches off virtual dispatch, the only way to reach the abstract stub on
    // an object whose class overrides it.
    std::string text = raised([&] { p->Shape::Area(3); }, &code);
    EXPECT_EQ(code, 580203);
    // The message names the class that declares the method, but the object's actual class. The
    // address goes through the same %p formatting, so that the text can be compared in full.
    std::string expected = FormatC("Attempt to invoke abstract method Shape::Area on &%p of class Vemo::OmTest::Part",
                                   static_cast<const void*>(p));
    EXPECT_EQ(text, expected);
}

// Returns what the command printed on standard output. Its exit status is dropped, so callers
// judge by the text. If the pipe cannot be opened the result is empty, and a search for an
// expected message then fails. Lines longer than the buffer arrive in pieces and are joined again.
std::string run(const std::string& command) {
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    char buf[512];
    while (pipe && fgets(buf, sizeof buf, pipe.get())) out += buf;
    return out;
}

TEST_F(Generated, ANewerBuildReadsAnOlderBuildsFileButNotTheOtherWayRound) {
    std::string old = file("old.prt"), newer = file("newer.prt"), gadgets = file("gadgets.prt");
    // The other build runs as a separate program, because one process can hold only one version of
    // the classes. Without its file the rest has nothing to load, so a non-zero status ends the
    // test.
    ASSERT_EQ(std::system((std::string(OM_OLD_BUILD) + " write " + old).c_str()), 0);
    std::uint32_t loaded = PART_FILE_load(old.c_str());
    ASSERT_EQ(Vemo::OM::OM_ask_partition_objects(loaded).size(), 1u);
    auto* e = static_cast<Evolving*>(Vemo::OM::OM_ask_partition_objects(loaded)[0]);
    EXPECT_EQ(e->GetA(), 12);
    EXPECT_STREQ(e->GetB(), "twelve");
    EXPECT_EQ(e->GetC(), 7.5) << "the attribute the older build lacked keeps its default";
    EXPECT_EQ(e->ask_loaded_version(), 0x1f4u);
    Vemo::OM::OM_close_partition(loaded);

    Evolving* mine = EvolvingFactory::Create();
    mine->SetA(1);
    PART_FILE_save(partition, newer.c_str());
    // The printed output is needed here, not just the status: the error must name m_c, the
    // attribute the older build does not have.
    std::string out = run(std::string(OM_OLD_BUILD) + " read " + newer);
    EXPECT_NE(out.find("error 580304"), std::string::npos) << out;
    EXPECT_NE(out.find("m_c"), std::string::npos) << out;
    // Removed before the next save, so that the gadget file holds no object of this class and the
    // error below can only concern the gadget.
    OM_delete_object(mine);

    GadgetFactory::Create(0);
    PART_FILE_save(partition, gadgets.c_str());
    out = run(std::string(OM_OLD_BUILD) + " read " + gadgets);
    // A different code from the attribute case, and the message names the class.
    EXPECT_NE(out.find("error 580303"), std::string::npos) << out;
    EXPECT_NE(out.find("Vemo::OmTest::Gadget"), std::string::npos) << out;
}

// A deep copy stands on its own: values and strings are its own, references
// are shared, and what the source owns is copied for the copy to own, so
// that deleting either leaves the other whole.
TEST_F(Generated, DeepCopiesOwnCopiesOfWhatTheSourceOwns) {
    Gadget* g = GadgetFactory::Create(7);
    Gadget* partner = GadgetFactory::Create(0);
    g->SetPartner(partner);
    g->SetLabel("label");
    g->SetTitle(Vemo::UString("title"));
    g->SetNthCount(0, 11);
    g->SetName(0, "first");
    // The cache takes the address of a local that is only compared, never read through, to show
    // that the copy does not inherit the pointer.
    int cache = 0;
    g->SetCache(&cache);
    Item* spare = ItemFactory::Create();
    spare->SetMass(3.5);
    g->SetSpare(spare);
    Item* row = ItemFactory::Create();
    row->SetMass(4.5);
    g->SetNthItem(0, row);

    auto* copy = static_cast<Gadget*>(Vemo::OM::OM_deep_copy_object(g));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->ask_tag(), g->ask_tag());
    EXPECT_EQ(copy->GetCount(), 7);
    EXPECT_STREQ(copy->GetLabel(), "label");
    // Compares the two character pointers, while the line above compares the characters: same text
    // at different addresses.
    EXPECT_NE(copy->GetLabel(), g->GetLabel()) << "a string of its own";
    EXPECT_EQ(copy->GetTitle(), Vemo::UString("title"));
    EXPECT_EQ(copy->GetNthCount(0), 11);
    EXPECT_STREQ(copy->GetName(0), "first");
    EXPECT_EQ(copy->GetPartner(), partner) << "references are shared";
    EXPECT_EQ(copy->GetCache(), nullptr) << "run-time data stay with their maker";
    ASSERT_NE(copy->GetSpare(), nullptr);
    // A different item with the same mass shows that the spare was copied and not shared; the list
    // element below is checked the same way.
    EXPECT_NE(copy->GetSpare(), spare);
    EXPECT_EQ(copy->GetSpare()->GetMass(), 3.5);
    ASSERT_EQ(copy->GetNumItems(), 1);
    EXPECT_NE(copy->GetNthItem(0), row);
    EXPECT_EQ(copy->GetNthItem(0)->GetMass(), 4.5);

    // Owners, single and in lists; the top of the chain.
    EXPECT_EQ(Vemo::OM::OM_ask_owner(spare), g);
    EXPECT_EQ(Vemo::OM::OM_ask_owner(row), g);
    EXPECT_EQ(Vemo::OM::OM_ask_owner(copy->GetSpare()), copy);
    EXPECT_EQ(Vemo::OM::OM_ask_owner(copy->GetNthItem(0)), copy);
    // Both the source and the copy refer to the partner, yet neither counts as its owner.
    EXPECT_EQ(Vemo::OM::OM_ask_owner(partner), nullptr) << "a plain reference does not own";
    EXPECT_EQ(Vemo::OM::OM_ask_top_object(row), g);
    EXPECT_EQ(Vemo::OM::OM_ask_top_object(g), g);
    EXPECT_EQ(Vemo::OM::OM_ask_debug_name(g), "Vemo::OmTest::Gadget " + std::to_string(g->ask_tag()));

    // Taken before the deletion, because the spare pointer no longer leads to an object
    // afterwards, while its tag can still be looked up and then gives null.
    tag_t spareTag = OM_ask_object_tag(spare), copiedSpare = OM_ask_object_tag(copy->GetSpare());
    OM_delete_object(g);
    EXPECT_EQ(TAG_ask_pointer_of_tag(spareTag), nullptr) << "the source's own went with it";
    // Has to hold before the mass is read through the copy's spare below.
    ASSERT_NE(TAG_ask_pointer_of_tag(copiedSpare), nullptr) << "the copy's own stay";
    EXPECT_EQ(copy->GetSpare()->GetMass(), 3.5);
}

}  // namespace
