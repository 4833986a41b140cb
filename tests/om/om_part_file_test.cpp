// Part files: round trip of every kind of value, atomic saves, older and
// newer class versions, refused files leaving the session untouched, class
// storage hooks.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <string>

#include "om_fixture.h"
#include "vemo/error.h"
#include "vemo/om.h"
#include "vemo/om_storage.h"
#include "vemo/part_file.h"

using namespace Vemo::OM;
using Fx::Node;
namespace fs = std::filesystem;

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

// Saves partitions of test objects to files in a temporary folder, loads them back and compares
// contents, error codes and session counts. The fixture gives a test its own folder and its own
// current partition, which receives the objects created and is what PART_FILE_save writes. A load
// makes a further partition beside the first, so saved and loaded copies live at the same time and
// findNode needs the partition to search; a test closes what it loads. Refusal tests alter saved
// files with SQL, load them through loadCode and compare SessionState values taken before and
// after.
class PartFiles : public ::testing::Test {
protected:
    // The folder name joins the process id and the test name, so tests run in parallel do not
    // share files. The partition is made current last, ready for the objects of the test body.
    void SetUp() override {
        Fx::RegisterClasses();
        dir = fs::temp_directory_path() / ("om_part_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        partition = OM_create_partition();
        OM_set_current_partition(partition);
    }
    // Partition 0 is made current first, so that the partition being closed is not the current
    // one. Loaded partitions and objects made in partition 0 are not freed here.
    void TearDown() override {
        OM_set_current_partition(0);
        OM_close_partition(partition);
        fs::remove_all(dir);
    }
    // Builds a path in the test's folder and creates nothing.
    std::string file(const char* name) const { return (dir / name).string(); }
    fs::path dir;
    std::uint32_t partition = 0;
};

// What a refused load must leave as it was.
struct SessionState {
    // The initialisers read the counters when the struct is made. A variable is therefore a
    // snapshot, and a fresh SessionState() compared with it tells whether the counts have changed
    // since.
    std::size_t live = OM_ask_live_object_count();
    std::size_t lists = OM_ask_list_object_count();
    // Compares numbers, not contents: a leaked object or list shows, a changed value does not.
    bool operator==(const SessionState& o) const { return live == o.live && lists == o.lists; }
};

// Loads a file and returns the error code, or 0 if the load succeeds. A successful load is closed
// at once, so it leaves no partition behind; text is written only on an error.
int loadCode(const std::string& path, std::string* text = nullptr) {
    try {
        std::uint32_t p = PART_FILE_load(path.c_str());
        OM_close_partition(p);
    } catch (Vemo::Error::Exception& e) {
        if (text) *text = e.askText();
        return e.askCode();
    }
    return 0;
}

// Returns nothing because the ASSERT macros need a void function; a failed open ends this
// function, not the calling test. Opening a path that does not exist creates a database there,
// which the empty-db case relies on.
void sql(const std::string& path, const char* statements) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    // Runs several statements separated by semicolons in one call, as kAsFormat2 needs. The error
    // pointer stays null on success, hence the fallback text.
    EXPECT_EQ(sqlite3_exec(db, statements, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

// Makes a saved file one of format 2, which kept no digests of its tables:
// the checks a load makes of the values themselves are seen on such files,
// which a change through SQLite leaves readable.
const char* const kAsFormat2 =
    "DELETE FROM meta WHERE key LIKE 'digest_%'; UPDATE meta SET value = '2' WHERE key = 'format_version';";

// Returns the first node with that name, or null. The class is compared exactly, so a Branch is
// passed over, and it is compared first because m_name is an attribute of Node that a leaf lacks.
Node* findNode(std::uint32_t p, const char* name) {
    for (Object* o : OM_ask_partition_objects(p))
        if (o->GetClassId() == Fx::NodeClassId && !std::strcmp(OM_ask_string(o, Node::m_nameAttId), name))
            return static_cast<Node*>(o);
    return nullptr;
}

// Two nodes holding every kind of value, one referring to the other.
void buildNodes() {
    Node* a = Fx::NewNode();
    Node* b = Fx::NewNode();
    // The names are how findNode recognises the loaded copies, which have other addresses.
    OM_set_string(a, Node::m_nameAttId, "a");
    OM_set_string(b, Node::m_nameAttId, "b");
    // Only this node becomes a root. The SQL in the damage tests picks its row with root IS NOT
    // NULL, and the remaining rows with root IS NULL.
    OM_create_root_object(a, "root.prt");
    // Size, level and the logical differ from a new node's 1.5, 2 and true, so a load that merely
    // left the defaults would be noticed. 0.125 is exact in binary and can be compared with ==.
    OM_set_double(a, Node::m_sizeAttId, 0.125);
    OM_set_int(a, Node::m_levelAttId, 0);
    OM_set_logical(a, Node::m_onAttId, false);
    TEXT_p_t t = TEXT_create("Spant \xC3\xB8");
    OM_set_text(a, Node::m_titleAttId, t);
    TEXT_free(t);
    SetReferencedObject(a, Node::m_linkAttId, b);
    SetReferencedObject(a, Node::m_peerAttId, b->ask_tag());
    SetReferencedObject(a, Node::m_looseAttId, b->ask_tag());
    SetReferencedObject(a, Node::m_cornersAttId, 2, b->ask_tag());
    Object* leaf = Fx::NewLeaf();
    // The owned leaf weighs 40 and the listed one 41, so exchanging them on load would show.
    OM_set_int(leaf, Fx::Leaf::m_weightAttId, 40);
    SetReferencedSubObject(a, Node::m_ownedAttId, leaf);
    OM_set_array_length(a, Node::m_valuesAttId, 3);
    a->m_values->SetValue(2, -9);
    OM_set_array_length(a, Node::m_leavesAttId, 2);
    Object* listed = Fx::NewLeaf();
    OM_set_int(listed, Fx::Leaf::m_weightAttId, 41);
    // Element 0 stays null, so the file has to keep an empty place in front of a filled one.
    a->m_leaves->SetSubObjectPointerValue(1, listed);
    OM_set_array_length(a, Node::m_friendsAttId, 1);
    a->m_friends->SetTwoWayTagValue(Node::m_friendsAttId, 0, b->ask_tag());
    OM_set_array_length(a, Node::m_wordsAttId, 2);
    a->m_words->SetValue(0, "bow");
    // Set on one node only, to show that flags belong to the single object.
    OM_set_not_logged(b, true);
    // b keeps a list of length 0 and a never-given list.
    OM_set_array_length(b, Node::m_valuesAttId, 1);
    // Length 1 came first because a length of 0 on a node without a list creates none.
    OM_set_array_length(b, Node::m_valuesAttId, 0);
}

TEST_F(PartFiles, SaveAndLoadKeepEveryKindOfValueAndResolveReferences) {
    buildNodes();
    std::string path = file("every.prt");
    PART_FILE_save(partition, path.c_str());
    // No companion file with the .saving ending may remain once the save is done.
    EXPECT_FALSE(fs::exists(path + ".saving"));

    // The saved objects are still alive, so the load cannot reuse them or their tags; it has to
    // make new objects and point the references at those.
    std::uint32_t loaded = PART_FILE_load(path.c_str());
    Node* a = findNode(loaded, "a");
    Node* b = findNode(loaded, "b");
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, findNode(partition, "a"));
    EXPECT_EQ(a->m_size, 0.125);
    EXPECT_EQ(a->m_level, 0);
    EXPECT_FALSE(a->m_on);
    EXPECT_STREQ(OM_ask_string(a, Node::m_titleAttId), "Spant \xC3\xB8");
    EXPECT_EQ(a->m_link, b);
    // Compared with the tag of the loaded b, not with the tag b had when it was saved.
    EXPECT_EQ(a->m_peer, b->ask_tag());
    EXPECT_EQ(a->m_loose, b->ask_tag());
    EXPECT_EQ(a->m_corners[0], NULL_TAG);
    EXPECT_EQ(a->m_corners[2], b->ask_tag());
    ASSERT_NE(a->m_owned, nullptr);
    // The two nodes, the owned leaf and the listed leaf. Sub-objects count as partition objects,
    // list objects do not.
    EXPECT_EQ(OM_ask_partition_objects(loaded).size(), 4u);
    EXPECT_EQ(OM_ask_int(a->m_owned, Fx::Leaf::m_weightAttId), 40);
    ASSERT_EQ(a->m_values->GetCount(), 3);
    EXPECT_EQ(a->m_values->GetValue(2), -9);
    ASSERT_EQ(a->m_leaves->GetCount(), 2);
    EXPECT_EQ(a->m_leaves->GetValue(0), nullptr);
    EXPECT_EQ(OM_ask_int(a->m_leaves->GetValue(1), Fx::Leaf::m_weightAttId), 41);
    EXPECT_EQ(a->m_friends->GetValue(0), b->ask_tag());
    EXPECT_STREQ(a->m_words->GetValue(0), "bow");
    EXPECT_STREQ(a->m_words->GetValue(1), "");
    // An empty list and a list that was not created are different states, and both have to
    // survive.
    ASSERT_NE(b->m_values, nullptr);
    EXPECT_EQ(b->m_values->GetCount(), 0);
    EXPECT_EQ(b->m_words, nullptr);
    EXPECT_EQ(b->GetOmFlags(), OM_FLAG_NOT_LOGGED);
    EXPECT_EQ(a->GetOmFlags(), 0);
    ASSERT_EQ(OM_ask_root_objects(loaded).size(), 1u);
    EXPECT_STREQ(OM_ask_root_file(a), "root.prt");
    // Loaded references are live: deleting b clears the two-way ones.
    OM_delete_object(b);
    EXPECT_EQ(a->m_link, nullptr);
    EXPECT_EQ(a->m_peer, NULL_TAG);
    EXPECT_EQ(a->m_friends->GetValue(0), NULL_TAG);
    OM_close_partition(loaded);
}

TEST_F(PartFiles, AFailedSaveLeavesTheOldFile) {
    Node* n = Fx::NewNode();
    OM_set_string(n, Node::m_nameAttId, "first");
    std::string path = file("kept.prt");
    PART_FILE_save(partition, path.c_str());
    auto before = fs::file_size(path);
    // Partition 0 is current just long enough to create elsewhere there, so the link set below
    // leads out of the part being saved.
    OM_set_current_partition(0);
    Node* elsewhere = Fx::NewNode();
    OM_set_current_partition(partition);
    SetReferencedObject(n, Node::m_linkAttId, elsewhere);
    // The new name tells the two saves apart: if the failed one had replaced the file, loading it
    // would not find "first".
    OM_set_string(n, Node::m_nameAttId, "second");
    try {
        PART_FILE_save(partition, path.c_str());
        ADD_FAILURE() << "a reference out of the part was saved";
    } catch (Vemo::Error::Exception& e) {
        EXPECT_EQ(e.askCode(), PART_ERR_OUTSIDE_REFERENCE);
        // The message has to name the attribute that holds the outside reference.
        EXPECT_NE(e.askText().find("m_link"), std::string::npos) << e.askText();
    }
    EXPECT_FALSE(fs::exists(path + ".saving"));
    EXPECT_EQ(fs::file_size(path), before);
    std::uint32_t loaded = PART_FILE_load(path.c_str());
    EXPECT_NE(findNode(loaded, "first"), nullptr);
    OM_close_partition(loaded);
    // It lies in partition 0, which TearDown does not close.
    OM_delete_object(elsewhere);
}

// Versions of one class as an older and a newer build register it.
struct EvolvingFx : TaggedObject {
    // The members stand in another order than their records; each record finds its member by
    // offset, so the order here does not matter.
    double m_c = 0;
    Vemo::OM::String m_b;
    int m_a = 0;
    EvolvingFx(int classId, void* context) : TaggedObject(classId, context) {}
    // Constructs in memory supplied by the caller and returns null if there is none, so it
    // allocates nothing itself.
    static Object* Create(void* memory, int classId, void* context) {
        return memory ? new (memory) EvolvingFx(classId, context) : nullptr;
    }
    // The number of bytes that the memory handed to Create must have.
    static unsigned int Size(void*) { return sizeof(EvolvingFx); }
    // Shared by successive registrations of the class, of which one exists at a time.
    static int id;
    static AttributeId a, b, c;
};
int EvolvingFx::id = 0;
AttributeId EvolvingFx::a, EvolvingFx::b, EvolvingFx::c;

// Registers the same class name in different shapes. Without withC the count is 2 and the third
// record is not passed on, so m_c is still in the struct but unknown to the model. A different
// cVersion keeps the name m_c but makes it another attribute. The records are static and rewritten
// by each call, and one program cannot register a name twice, so the previous registrant has to be
// destroyed first.
ClassRegistrant* registerEvolving(int version, bool withC, unsigned int cVersion = 0x67) {
    // The first entry is the default of m_c, the 7.5 seen when a file without that attribute is
    // loaded.
    static const double cValues[] = {7.5, 0, 0};
    static ClassAttributeStruct records[3];
    records[0] = AttributeRecord(&EvolvingFx::id, &EvolvingFx::a, "m_a", offsetof(EvolvingFx, m_a), 3, 0x65);
    records[1] = AttributeRecord(&EvolvingFx::id, &EvolvingFx::b, "m_b", offsetof(EvolvingFx, m_b), 13, 0x66, 0x200);
    records[2] =
        AttributeRecord(&EvolvingFx::id, &EvolvingFx::c, "m_c", offsetof(EvolvingFx, m_c), 6, cVersion, 0, cValues, 1);
    return new ClassRegistrant("Fx::Evolving", 0, nullptr, &EvolvingFx::id, version, 0, withC ? 3 : 2, records,
                               "Vemo::OM::TaggedObject", "Fx::Evolving", 0, nullptr, 1, &EvolvingFx::Create,
                               &EvolvingFx::Size, nullptr, nullptr);
}

// Saves a partition holding one object and deletes the object again. The save writes the whole
// partition, so a leftover would turn up in the next file, whose load expects exactly one object.
void saveEvolving(std::uint32_t partition, const std::string& path) {
    Object* o = OM_create_object(EvolvingFx::id);
    OM_set_int(o, EvolvingFx::a, 12);
    OM_set_string(o, EvolvingFx::b, "twelve");
    PART_FILE_save(partition, path.c_str());
    OM_delete_object(o);
}

TEST_F(PartFiles, ANewerClassReadsAnOlderFileAndAnOlderClassRefusesANewerOne) {
    std::string oldFile = file("old.prt"), newFile = file("new.prt"), renamed = file("renamed.prt");
    ClassRegistrant* r = registerEvolving(0x64, false);
    saveEvolving(partition, oldFile);
    // The name must be free before the newer shape can be registered.
    ClassRegistrant::Destroy(r);

    r = registerEvolving(0x65, true);
    std::uint32_t loaded = PART_FILE_load(oldFile.c_str());
    ASSERT_EQ(OM_ask_partition_objects(loaded).size(), 1u);
    Object* o = OM_ask_partition_objects(loaded)[0];
    EXPECT_EQ(OM_ask_int(o, EvolvingFx::a), 12);
    EXPECT_STREQ(OM_ask_string(o, EvolvingFx::b), "twelve");
    EXPECT_EQ(OM_ask_double(o, EvolvingFx::c), 7.5) << "an attribute the file lacks keeps its default";
    // Closed before the class is destroyed, so no loaded object is left when its class goes.
    OM_close_partition(loaded);
    saveEvolving(partition, newFile);
    ClassRegistrant::Destroy(r);

    // The same attribute name under another version is another attribute.
    r = registerEvolving(0x65, true, 0x68);
    std::string text;
    // The file has m_c under version 0x67 and the class now has it under 0x68, so the load finds
    // no match even though the class version is the same.
    EXPECT_EQ(loadCode(newFile, &text), PART_ERR_UNKNOWN_ATTRIBUTE);
    ClassRegistrant::Destroy(r);

    r = registerEvolving(0x64, false);
    // Taken after the registration, so the comparison covers the load alone.
    SessionState before;
    EXPECT_EQ(loadCode(newFile, &text), PART_ERR_UNKNOWN_ATTRIBUTE);
    EXPECT_NE(text.find("m_c"), std::string::npos) << text;
    EXPECT_NE(text.find("Fx::Evolving"), std::string::npos) << text;
    EXPECT_TRUE(SessionState() == before);
    // The order matters: with the digests still in place, the deleted attribute row would be
    // reported as damage before the class version was looked at.
    sql(newFile, kAsFormat2);
    sql(newFile, "DELETE FROM attributes WHERE name = 'm_c';");
    // With the m_c row gone the other attributes match, and what remains is the class version:
    // 0x65 in the file against 0x64 registered.
    EXPECT_EQ(loadCode(newFile, &text), PART_ERR_NEWER_CLASS) << text;
    ClassRegistrant::Destroy(r);

    // No version of the class is registered now, so even the file of the older one is refused, and
    // by name.
    EXPECT_EQ(loadCode(oldFile, &text), PART_ERR_UNKNOWN_CLASS);
    EXPECT_NE(text.find("Fx::Evolving"), std::string::npos) << text;
}

TEST_F(PartFiles, DamagedForeignAndDanglingFilesAreRefusedLeavingTheSessionAlone) {
    buildNodes();
    std::string good = file("good.prt");
    PART_FILE_save(partition, good.c_str());
    // The session's own node, used below to find b's tag and at the end to show that the refused
    // loads did not touch it.
    Node* a = findNode(partition, "a");

    // make produces the bad file at the path it is given; code and mentions are the error code and
    // a piece of the text the load must give.
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
        int code;
        const char* mentions;
    };
    // Keeps the digests, so a later change to a table is caught as a checksum mismatch.
    // copyFormat2 removes them, so the same kind of change gets as far as the checks on counts,
    // flags and references.
    auto copyGood = [&](const std::string& p) { fs::copy_file(good, p); };
    auto copyFormat2 = [&](const std::string& p) {
        fs::copy_file(good, p);
        sql(p, kAsFormat2);
    };
    Case cases[] = {
        {"foreign.prt", [](const std::string& p) { std::ofstream(p) << "solid cube\nendsolid\n"; },
         PART_ERR_NOT_A_PART_FILE, "not a part file"},
        {"empty-db.prt", [](const std::string& p) { sql(p, "CREATE TABLE other(x);"); }, PART_ERR_NOT_A_PART_FILE,
         "not a part file"},
        {"truncated.prt",
         [&](const std::string& p) {
             copyGood(p);
             // Half of the file remains: the start still looks like a database, but later pages
             // are missing.
             fs::resize_file(p, fs::file_size(p) / 2);
         },
         PART_ERR_DAMAGED, "damaged"},
        {"short-blob.prt",
         [&](const std::string& p) {
             copyFormat2(p);
             // Cuts the root node's data to its first five bytes; SQLite counts positions from 1.
             sql(p, "UPDATE objects SET data = substr(data, 1, 5) WHERE root IS NOT NULL;");
         },
         PART_ERR_DAMAGED, "ends too early"},
        {"lost-row.prt",
         [&](const std::string& p) {
             copyFormat2(p);
             // Removes one row but leaves object_count as it was, so the number of rows and the
             // recorded count disagree.
             sql(p, "DELETE FROM objects WHERE root IS NULL AND tag = (SELECT max(tag) FROM objects);");
         },
         PART_ERR_DAMAGED, "objects of"},
        {"dangling.prt",
         [&](const std::string& p) {
             copyFormat2(p);
             // Deletes the row of the node that m_link refers to, finding it by its tag in this
             // session because the file stores the same number. The recorded count is lowered by
             // one as well; otherwise the load would stop at the count and not reach the
             // reference.
             std::string stmt = "DELETE FROM objects WHERE tag = " + std::to_string(a->m_link ? OM_ask_object_tag(a->m_link) : 0) +
                                "; UPDATE meta SET value = value - 1 WHERE key = 'object_count';";
             sql(p, stmt.c_str());
         },
         PART_ERR_DANGLING_REFERENCE, "m_link"},
        {"flags.prt",
         [&](const std::string& p) {
             copyFormat2(p);
             sql(p, "UPDATE objects SET flags = 256 WHERE root IS NOT NULL;");
         },
         PART_ERR_DAMAGED, "has flags 256"},
        {"wide-flags.prt",
         [&](const std::string& p) {
             copyFormat2(p);
             // This is 2 to the power 32 plus 4. Cut to 32 bits it would read as 4, so the range
             // has to be checked on the wide value, and the message has to show it whole.
             sql(p, "UPDATE objects SET flags = 4294967300 WHERE root IS NOT NULL;");
         },
         PART_ERR_DAMAGED, "has flags 4294967300"},
        {"negative-flags.prt",
         [&](const std::string& p) {
             copyFormat2(p);
             sql(p, "UPDATE objects SET flags = -4 WHERE root IS NOT NULL;");
         },
         PART_ERR_DAMAGED, "has flags -4"},
        {"text-flags.prt",
         [&](const std::string& p) {
             copyFormat2(p);
             // SQLite would turn this text into 4 if asked for an integer, so the load has to look
             // at the stored type first.
             sql(p, "UPDATE objects SET flags = '4 and more' WHERE root IS NOT NULL;");
         },
         PART_ERR_DAMAGED, "no integer"},
        {"future-format.prt",
         [&](const std::string& p) {
             copyGood(p);
             sql(p, "UPDATE meta SET value = '4' WHERE key = 'format_version';");
         },
         PART_ERR_NOT_A_PART_FILE, "format 4"},
        {"changed-object.prt",
         [&](const std::string& p) {
             copyGood(p);
             // The new root name is valid in itself, so the digest is what gives the change away.
             sql(p, "UPDATE objects SET root = 'elsewhere.prt' WHERE root IS NOT NULL;");
         },
         PART_ERR_DAMAGED, "objects do not match their checksum"},
        {"sealed-lost-row.prt",
         [&](const std::string& p) {
             copyGood(p);
             // The count is lowered along with the row, so it agrees again; only the digest still
             // shows the loss.
             sql(p, "DELETE FROM objects WHERE root IS NULL AND tag = (SELECT max(tag) FROM objects);"
                    "UPDATE meta SET value = value - 1 WHERE key = 'object_count';");
         },
         PART_ERR_DAMAGED, "objects do not match their checksum"},
        {"changed-attribute.prt",
         [&](const std::string& p) {
             copyGood(p);
             sql(p, "UPDATE attributes SET version = version + 1 WHERE position = 0;");
         },
         PART_ERR_DAMAGED, "attributes do not match their checksum"},
        {"changed-class.prt",
         [&](const std::string& p) {
             copyGood(p);
             sql(p, "UPDATE classes SET name = 'Fx::Other' WHERE id = 1;");
         },
         PART_ERR_DAMAGED, "classes do not match their checksum"},
        {"changed-digest.prt",
         [&](const std::string& p) {
             copyGood(p);
             // The table is intact here and its recorded digest is replaced; a mismatch counts as
             // damage from either side.
             sql(p, "UPDATE meta SET value = '0000000000000000' WHERE key = 'digest_classes';");
         },
         PART_ERR_DAMAGED, "classes do not match their checksum"},
        {"format-2-with-digests.prt",
         [&](const std::string& p) {
             copyGood(p);
             // Format 2 has no digests, so a file that claims it and still carries them
             // contradicts itself. The next case is the reverse, a format 3 file that lacks one.
             sql(p, "UPDATE meta SET value = '2' WHERE key = 'format_version';");
         },
         PART_ERR_DAMAGED, "format record"},
        {"format-3-without-a-digest.prt",
         [&](const std::string& p) {
             copyGood(p);
             sql(p, "DELETE FROM meta WHERE key = 'digest_objects';");
         },
         PART_ERR_DAMAGED, "format record"},
        {"older-format.prt",
         [&](const std::string& p) {
             copyGood(p);
             sql(p, "UPDATE meta SET value = '1' WHERE key = 'format_version';");
         },
         PART_ERR_NOT_A_PART_FILE, "format 1"},
    };
    for (Case& c : cases) {
        std::string path = file(c.name);
        c.make(path);
        SessionState before;
        // Declared inside the loop, so a message from an earlier case cannot satisfy a later one.
        std::string text;
        EXPECT_EQ(loadCode(path, &text), c.code) << c.name << ": " << text;
        EXPECT_NE(text.find(c.mentions), std::string::npos) << c.name << ": " << text;
        EXPECT_NE(text.find(c.name), std::string::npos) << "the text names the file: " << text;
        EXPECT_TRUE(SessionState() == before) << c.name;
    }
    // A file of format 2 as it was written then is read as before.
    std::string older = file("older.prt");
    // Also shows that removing the digests alone does not spoil a file, so the format 2 cases
    // above fail because of their own change.
    copyFormat2(older);
    std::uint32_t loaded = PART_FILE_load(older.c_str());
    Node* olderA = findNode(loaded, "a");
    ASSERT_NE(olderA, nullptr);
    EXPECT_EQ(olderA->m_values->GetValue(2), -9);
    OM_close_partition(loaded);
    EXPECT_EQ(a->m_values->GetValue(2), -9) << "the session's own objects are untouched";
    // A missing file has a code of its own, apart from those for bad part files.
    EXPECT_EQ(loadCode(file("missing.prt")), ERROR_FILE_NOT_FOUND);
    // A folder given for a part is said to be one, not to be missing.
    fs::create_directories(dir / "folder.prt");
    std::string text;
    EXPECT_EQ(loadCode(file("folder.prt"), &text), PART_ERR_NOT_A_PART_FILE);
    EXPECT_NE(text.find(file("folder.prt") + " is a folder, not a part file"), std::string::npos) << text;
}

// A class whose objects carry data of their own beside their attributes.
struct Blobby : TaggedObject {
    int m_size = 0;
    // Not among the registered records, so its content reaches the file and comes back only
    // through the hooks.
    std::string payload;
    static int id;
    static AttributeId size;
    // Makes the load hook fail on demand; the save hook ignores it.
    static bool failLoad;
    Blobby(int classId, void* context) : TaggedObject(classId, context) {}
    static Object* Create(void* memory, int classId, void* context) {
        return memory ? new (memory) Blobby(classId, context) : nullptr;
    }
    static unsigned int Size(void*) { return sizeof(Blobby); }
};
int Blobby::id = 0;
AttributeId Blobby::size;
bool Blobby::failLoad = false;

TEST_F(PartFiles, ClassHooksStoreAndRestoreExtraData) {
    static ClassAttributeStruct records[] = {
        AttributeRecord(&Blobby::id, &Blobby::size, "m_size", offsetof(Blobby, m_size), 3, 0x65)};
    // Static and not destroyed, so the class stays registered after the test and a repeated run in
    // the same process does not register the name again.
    static ClassRegistrant* r = new ClassRegistrant("Fx::Blobby", 0, nullptr, &Blobby::id, 0x64, 0, 1, records,
                                                    "Vemo::OM::TaggedObject", "Fx::Blobby", 0, nullptr, 1,
                                                    &Blobby::Create, &Blobby::Size, nullptr, nullptr);
    ASSERT_EQ(r->GetClassId(), Blobby::id);
    StorageHooks hooks;
    // The hook fills the blob with the bytes to store for one object; the load hook gets them back
    // as a pointer and a size.
    hooks.save = [](const Object* o, std::string& blob) { blob = static_cast<const Blobby*>(o)->payload; };
    hooks.load = [](Object* o, const void* data, std::size_t size) {
        // Raised inside the hook, this has to come out of PART_FILE_load with its own code, not as
        // damage.
        if (Blobby::failLoad) ERROR_raise(__FILE__, __LINE__, ERROR_FILE_READ, "The shape data cannot be read.");
        // Uses the given size and not a terminating zero, so zero bytes inside the payload
        // survive.
        static_cast<Blobby*>(o)->payload.assign(static_cast<const char*>(data), size);
    };
    OM_set_class_storage_hooks(Blobby::id, hooks);
    auto* b = static_cast<Blobby*>(OM_create_object(Blobby::id));
    // The length is given because there is a zero byte in the middle: 5 letters, the zero and 4
    // letters make 10. Without it the string would end after "shape".
    b->payload = std::string("shape\0data", 10);
    std::string path = file("blob.prt");
    PART_FILE_save(partition, path.c_str());
    std::uint32_t loaded = PART_FILE_load(path.c_str());
    ASSERT_EQ(OM_ask_partition_objects(loaded).size(), 1u);
    EXPECT_EQ(static_cast<Blobby*>(OM_ask_partition_objects(loaded)[0])->payload, b->payload);
    OM_close_partition(loaded);

    // The file is the one that loaded correctly above, so the failure comes from the hook alone,
    // and whatever the load had already created must be gone again.
    Blobby::failLoad = true;
    SessionState before;
    std::string text;
    EXPECT_EQ(loadCode(path, &text), ERROR_FILE_READ);
    EXPECT_TRUE(SessionState() == before);
    // The flag is static and would otherwise make later loads of this class fail too.
    Blobby::failLoad = false;
}

}  // namespace
