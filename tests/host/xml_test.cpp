// The host's XML service: a document built and written reads back the same;
// a parsed file is walked as the DOM names its nodes; a document with
// entities is refused; a write replaces only an earlier document of its
// kind, whole or not at all, and holds only texts XML holds.
#include <gtest/gtest.h>
#include <dirent.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "vemo/error.h"
#include "vemo/output_file.h"
#include "vemo/xml.h"
#include "vemo/xml_edit.h"
#include "vemo/xml_dom.h"

namespace {

std::string Dir() {
    std::string d = ::testing::TempDir() + "xml_test_" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::string cmd = "rm -rf '" + d + "' && mkdir -p '" + d + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    return d;
}

void Write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> Entries(const std::string& dir) {
    std::vector<std::string> out;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") out.push_back(e->d_name);
        closedir(d);
    }
    return out;
}

// Name and value of every child of a node, "name=value" each.
std::vector<std::string> Children(XML_node_t node) {
    std::vector<std::string> out;
    for (XML_node_t c = XML_ask_first_child(node); c; c = XML_ask_next_sibling(c))
        out.push_back(XML_ask_node_name(c) + "=" + XML_ask_node_value(c));
    return out;
}

TEST(Xml, ABuiltDocumentWritesAndParsesBack) {
    std::string dir = Dir();
    XML_document_t doc = XML_create_document("NewDataSet", "UTF-8");
    XML_node_t a = XML_create_element(doc, "A");
    XML_append_child(a, XML_create_text(doc, "x < y & \"z\""));
    XML_append_child(XML_ask_root(doc), a);
    XML_append_child(XML_ask_root(doc), XML_create_element(doc, "B"));
    ASSERT_EQ(XML_write_document(doc, (dir + "/out.xml").c_str()), 0);
    XML_free_document(doc);

    EXPECT_EQ(Read(dir + "/out.xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<NewDataSet>\n  <A>x &lt; y &amp; \"z\"</A>\n  <B/>\n</NewDataSet>\n");
    XML_document_t back = nullptr;
    ASSERT_EQ(XML_parse_file((dir + "/out.xml").c_str(), "utf-8", &back), 0);
    std::vector<XML_node_t> found = XML_find_elements_by_tag_name(XML_ask_root(back), "A");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(XML_ask_node_type(found[0]), XML_NODE_ELEMENT);
    EXPECT_EQ(Children(found[0]), std::vector<std::string>{"#text=x < y & \"z\""});
    XML_free_document(back);
    // Only the table is left in the folder: no temporary file.
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"out.xml"});
}

TEST(Xml, TheWalkNamesNodesAsTheDomDoes) {
    std::string dir = Dir();
    Write(dir + "/in.xml",
          "<r><T><N>one</N><!-- note --><![CDATA[raw]]><?pi data?></T>"
          "<deep><T><N/></T></deep><t>case counts</t></r>");
    XML_document_t doc = nullptr;
    ASSERT_EQ(XML_parse_file((dir + "/in.xml").c_str(), nullptr, &doc), 0);
    std::vector<XML_node_t> found = XML_find_elements_by_tag_name(XML_ask_root(doc), "T");
    // In document order, the nested one too; "t" is another name.
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(Children(found[0]),
              (std::vector<std::string>{"N=", "#comment= note ", "#cdata-section=raw", "pi=data"}));
    EXPECT_EQ(XML_ask_node_value(XML_ask_first_child(XML_ask_first_child(found[0]))), "one");
    // An empty element has no first child.
    EXPECT_EQ(XML_ask_first_child(XML_ask_first_child(found[1])), nullptr);
    // The root itself is not below itself.
    EXPECT_TRUE(XML_find_elements_by_tag_name(XML_ask_root(doc), "r").empty());
    XML_free_document(doc);
}

// A document that declares an entity, or refers to one it does not declare
// (of an external document type, which is never read), is refused where the
// parser meets it: nothing is expanded, fetched or kept unexpanded to be
// copied into an output that declares nothing.
TEST(Xml, DocumentsWithEntitiesAreRefused) {
    std::string dir = Dir();
    Write(dir + "/secret.txt", "SECRET");
    struct Case {
        const char* what;
        std::string text;
        const char* reason;
    };
    // Each value of an attribute read repeats the expansion of every level.
    std::string levels = "<!ENTITY a0 \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\">\n";
    for (int i = 1; i < 8; ++i)
        levels += "<!ENTITY a" + std::to_string(i) + " \"&a" + std::to_string(i - 1) + ";&a" + std::to_string(i - 1) +
                  ";\">\n";
    const Case cases[] = {
        {"internal", "<!DOCTYPE r [\n<!ENTITY inner \"INNER\">\n]>\n<r><a>&inner;</a></r>",
         "line 2: it declares the entity \"inner\""},
        {"in an attribute", "<!DOCTYPE r [\n" + levels + "]>\n<r v=\"&a7;\"/>", "it declares the entity \"a0\""},
        {"external", "<!DOCTYPE r [\n<!ENTITY outside SYSTEM \"file://" + dir + "/secret.txt\">\n]>\n<r>&outside;</r>",
         "it declares the entity \"outside\""},
        {"remote", "<!DOCTYPE r [<!ENTITY remote SYSTEM \"http://127.0.0.1:9/x\">]><r>&remote;</r>",
         "it declares the entity \"remote\""},
        {"parameter", "<!DOCTYPE r [<!ENTITY % p \"<!ELEMENT r ANY>\"> %p;]><r/>", "it declares the entity \"p\""},
        {"unparsed", "<!DOCTYPE r [<!NOTATION n SYSTEM \"n\"><!ENTITY pic SYSTEM \"p.png\" NDATA n>]><r/>",
         "it declares the entity \"pic\""},
        {"of an external document type", "<!DOCTYPE r SYSTEM \"yard.dtd\">\n<r>\n<a>&yard;</a></r>",
         "line 3: it refers to the entity \"yard\", which it does not declare"},
        {"of an external document type, in an attribute", "<!DOCTYPE r SYSTEM \"yard.dtd\"><r v=\"&yard;\"/>",
         "it refers to the entity \"yard\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write(dir + "/in.xml", c.text);
        XML_document_t doc = reinterpret_cast<XML_document_t>(1);
        EXPECT_EQ(XML_parse_file((dir + "/in.xml").c_str(), "utf-8", &doc), XML_ERR_PARSE);
        EXPECT_EQ(doc, nullptr);
        const std::string why = XML_ask_last_error_text();
        EXPECT_NE(why.find(dir + "/in.xml"), std::string::npos) << why;
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
    // A document type without entities, and the five entities XML itself
    // knows, are read.
    Write(dir + "/in.xml", "<!DOCTYPE r SYSTEM \"yard.dtd\"><r v=\"&lt;&amp;\">&gt;&quot;&apos;&#65;</r>");
    XML_document_t doc = nullptr;
    ASSERT_EQ(XML_parse_file((dir + "/in.xml").c_str(), "utf-8", &doc), 0) << XML_ask_last_error_text();
    EXPECT_EQ(XML_ask_attribute(XML_ask_root(doc), "v"), "<&");
    EXPECT_EQ(Children(XML_ask_root(doc)), std::vector<std::string>{"#text=>\"'A"});
    XML_free_document(doc);
}

// A schema is read as any document is: one that declares an entity is not
// a schema the service reads.
TEST(Xml, ASchemaWithEntitiesIsRefused) {
    std::string dir = Dir();
    Write(dir + "/s.xsd",
          "<!DOCTYPE xs:schema [<!ENTITY t \"xs:string\">]>\n"
          "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><xs:element name=\"r\" type=\"&t;\"/></xs:schema>");
    XML_document_t doc = XML_create_document("r", nullptr);
    EXPECT_EQ(XML_validate_document(doc, (dir + "/s.xsd").c_str()), XML_ERR_SCHEMA);
    EXPECT_NE(std::string(XML_ask_last_error_text()).find("it declares the entity \"t\""), std::string::npos)
        << XML_ask_last_error_text();
    // The same schema without the entity validates the document.
    Write(dir + "/s.xsd",
          "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><xs:element name=\"r\" type=\"xs:string\"/>"
          "</xs:schema>");
    EXPECT_EQ(XML_validate_document(doc, (dir + "/s.xsd").c_str()), 0) << XML_ask_last_error_text();
    XML_free_document(doc);
}

TEST(Xml, BadFilesAndBadNamesGiveTheirCodes) {
    std::string dir = Dir();
    Write(dir + "/broken.xml", "<r><a></r>");
    XML_document_t doc = reinterpret_cast<XML_document_t>(1);
    EXPECT_EQ(XML_parse_file((dir + "/missing.xml").c_str(), nullptr, &doc), XML_ERR_NO_FILE);
    EXPECT_EQ(doc, nullptr);
    EXPECT_EQ(XML_parse_file((dir + "/broken.xml").c_str(), nullptr, &doc), XML_ERR_PARSE);
    EXPECT_EQ(doc, nullptr);
    EXPECT_NE(std::string(XML_ask_last_error_text()).find("broken.xml"), std::string::npos);

    XML_document_t built = XML_create_document("root", nullptr);
    for (const char* bad : {"#comment", "1st", "a b", ""}) {
        SCOPED_TRACE(bad);
        try {
            XML_create_element(built, bad);
            ADD_FAILURE() << "no error";
        } catch (Vemo::Error::Exception& e) {
            EXPECT_EQ(e.askCode(), XML_ERR_BAD_NAME);
        }
    }
    XML_free_document(built);
}

TEST(Xml, AFailingWriteLeavesTheTargetAsItWas) {
    std::string dir = Dir();
    Write(dir + "/out.xml", "<root/>");
    XML_document_t doc = XML_create_document("root", nullptr);
    // The folder of the target does not exist: nothing is written anywhere.
    EXPECT_EQ(XML_write_document(doc, (dir + "/no/out.xml").c_str()), XML_ERR_WRITE);
    // A folder cannot be replaced by a file.
    EXPECT_EQ(XML_write_document(doc, dir.c_str()), XML_ERR_WRITE);
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"out.xml"});
    EXPECT_EQ(Read(dir + "/out.xml"), "<root/>");
    // A successful write replaces an earlier document.
    ASSERT_EQ(XML_write_document(doc, (dir + "/out.xml").c_str()), 0);
    EXPECT_EQ(Read(dir + "/out.xml"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root/>\n");
    XML_free_document(doc);
}

// A document replaces an earlier document of its own root, an empty file or
// nothing; any other file, and a file the commit at work has read, stays as
// it is, and the refusal names the path and why.
TEST(Xml, AWriteReplacesOnlyAnEarlierDocumentOfItsKind) {
    std::string dir = Dir();
    XML_document_t doc = XML_create_document("NewDataSet", nullptr);
    struct Case {
        const char* what;
        std::string before;
        const char* reason;  // null: replaced
    };
    const Case cases[] = {
        {"an earlier document", "<?xml version=\"1.0\"?>\n<NewDataSet><GRIDID>G</GRIDID></NewDataSet>\n", nullptr},
        {"an earlier document after a mark and notes",
         "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- <Other/> -->\n<?pi x?>\n<NewDataSet/>", nullptr},
        {"an empty file", "", nullptr},
        {"blanks", " \n", nullptr},
        {"a configuration", "<?xml version=\"1.0\"?>\n<CONFIGURATION><TIC_RECORD/></CONFIGURATION>\n",
         "it is an XML document of another kind (its root element is CONFIGURATION, not NewDataSet)"},
        {"a root that only starts alike", "<NewDataSetOld/>",
         "it is an XML document of another kind (its root element is NewDataSetOld, not NewDataSet)"},
        {"a document with a document type", "<!DOCTYPE NewDataSet SYSTEM \"t.dtd\"><NewDataSet/>",
         "it is not an earlier NewDataSet document"},
        {"notes", "GRIDID = G\n", "it is not an XML document"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir + "/out.xml";
        std::ofstream(path, std::ios::binary) << c.before;
        int code = XML_write_document(doc, path.c_str());
        if (!c.reason) {
            EXPECT_EQ(code, 0) << XML_ask_last_error_text();
            EXPECT_EQ(Read(path), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<NewDataSet/>\n");
            continue;
        }
        EXPECT_EQ(code, XML_ERR_WRITE);
        EXPECT_EQ(std::string(XML_ask_last_error_text()),
                  "Cannot write " + path + ": " + c.reason + ", and it is left as it is");
        EXPECT_EQ(Read(path), c.before);
    }
    // An earlier document of the same root, read by the commit at work (as
    // the configuration of a table written over itself), stays; once the
    // commit is over, the file is an earlier output like any other.
    const std::string read = dir + "/read.xml";
    Write(read, "<NewDataSet><TIC_RECORD/></NewDataSet>");
    {
        Vemo::OutputFile::CommitReads commit;
        XML_document_t input = nullptr;
        ASSERT_EQ(XML_parse_file(read.c_str(), nullptr, &input), 0);
        XML_free_document(input);
        for (const std::string& name : {read, dir + "/./read.xml"}) {
            EXPECT_EQ(XML_write_document(doc, name.c_str()), XML_ERR_WRITE);
            EXPECT_EQ(std::string(XML_ask_last_error_text()),
                      "Cannot write " + name + ": it is read by this commit, and it is left as it is");
        }
        EXPECT_EQ(Read(read), "<NewDataSet><TIC_RECORD/></NewDataSet>");
    }
    EXPECT_EQ(XML_write_document(doc, read.c_str()), 0) << XML_ask_last_error_text();
    XML_free_document(doc);
    EXPECT_EQ(Entries(dir).size(), 2u) << "no temporary file is left";
}

// Every text the writer puts in a file is a text XML holds: bytes that are
// not UTF-8 and control characters are refused, naming the text and where it
// stands, and nothing is written; what is written reads back as written.
TEST(Xml, TextsXmlCannotHoldAreRefusedByTheWriter) {
    std::string dir = Dir();
    struct Case {
        const char* what;
        std::string text;       // the text of an element
        std::string attribute;  // the value of an attribute
        const char* reason;     // null: written
    };
    const Case cases[] = {
        {"Latin-1 bytes", "GR\xC5", "", "the text \"GR\\xC5\" of <GRIDID> holds the byte 0xC5"},
        {"a cut sequence", "A\xE2\x82", "", "the byte 0xE2"},
        {"an overlong form", "\xC0\xAF", "", "the byte 0xC0"},
        {"a surrogate", "\xED\xA0\x80", "", "the byte 0xED"},
        {"beyond Unicode", "\xF4\x90\x80\x80", "", "the byte 0xF4"},
        {"a non-character", "\xEF\xBF\xBE", "", "the byte 0xEF"},
        {"a control character", std::string("GRID\x01", 5), "", "holds the control character 0x01"},
        {"an escape", "GRID\x1B[0m", "", "the text \"GRID\\x1B[0m\" of <GRIDID> holds the control character 0x1B"},
        {"in an attribute", "G", "v\x7F\x08", "the attribute unit \"v\x7F\\x08\" of <GRIDID> holds the control character 0x08"},
        {"tabs, line ends and every plane", "\tGR\xC3\x85\xE2\x82\xAC\xF0\x9F\x9A\xA2\r\n", "\xE2\x80\x8B", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir + "/out.xml";
        std::remove(path.c_str());
        XML_document_t doc = XML_create_document("NewDataSet", nullptr);
        XML_node_t header = XML_create_element(doc, "QPLDATAFILE");
        XML_node_t id = XML_create_element(doc, "GRIDID");
        XML_append_child(id, XML_create_text(doc, c.text.c_str()));
        if (!c.attribute.empty()) XML_set_attribute(id, "unit", c.attribute.c_str());
        XML_append_child(header, id);
        XML_append_child(XML_ask_root(doc), header);
        int code = XML_write_document(doc, path.c_str());
        XML_free_document(doc);
        if (c.reason) {
            EXPECT_EQ(code, XML_ERR_BAD_TEXT);
            const std::string why = XML_ask_last_error_text();
            EXPECT_NE(why.find("Cannot write " + path + ": "), std::string::npos) << why;
            EXPECT_NE(why.find(c.reason), std::string::npos) << why;
            EXPECT_TRUE(Entries(dir).empty()) << "nothing is written";
            continue;
        }
        // Read back by the XML parser, which accepts only well-formed files.
        ASSERT_EQ(code, 0) << XML_ask_last_error_text();
        XML_document_t back = nullptr;
        ASSERT_EQ(XML_parse_file(path.c_str(), nullptr, &back), 0) << XML_ask_last_error_text();
        std::vector<XML_node_t> ids = XML_find_elements_by_tag_name(XML_ask_root(back), "GRIDID");
        ASSERT_EQ(ids.size(), 1u);
        EXPECT_EQ(XML_ask_text(ids[0]), c.text);
        EXPECT_EQ(XML_ask_attribute(ids[0], "unit"), c.attribute);
        XML_free_document(back);
    }
}

// The outcome of a write to a full disk, made in a child process on a small
// file system of its own: the code, the text and what the child printed.
struct FullDiskWrite {
    bool ran = false;
    int code = 0;
    std::string text, printed;
    std::vector<std::string> left;  // the folder's entries after the write
};

FullDiskWrite WriteToAFullDisk(const std::string& dir) {
    FullDiskWrite out;
    int report[2], printed[2];
    if (pipe(report) != 0 || pipe(printed) != 0) return out;
    pid_t child = fork();
    if (child == 0) {
        close(report[0]);
        close(printed[0]);
        dup2(printed[1], 2);
        auto done = [&](const std::string& text) {
            ssize_t n = write(report[1], text.data(), text.size());
            (void)n;
            _exit(0);
        };
        // A mount of its own needs a namespace of its own, and an
        // unprivileged user a user namespace that maps it to root.
        uid_t uid = getuid();
        gid_t gid = getgid();
        if (unshare(CLONE_NEWNS) != 0) {
            if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) done("");
            std::ofstream("/proc/self/setgroups") << "deny";
            std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
            std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
        }
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k") != 0)
            done("");
        // Filled to the last block.
        {
            std::ofstream fill(dir + "/fill", std::ios::binary);
            std::string block(4096, 'x');
            for (int i = 0; i < 64 && fill; ++i) fill << block << std::flush;
        }
        XML_document_t doc = XML_create_document("NewDataSet", nullptr);
        for (int i = 0; i < 200; ++i) {
            XML_node_t e = XML_create_element(doc, "FRAME_RECORD");
            XML_append_child(e, XML_create_text(doc, "a frame of the grid that fills more than a block"));
            XML_append_child(XML_ask_root(doc), e);
        }
        const int code = XML_write_document(doc, (dir + "/out.xml").c_str());
        std::string result = std::to_string(code) + "\n" + XML_ask_last_error_text() + "\n";
        for (const std::string& e : Entries(dir)) result += e + "\n";
        done(result);
    }
    close(report[1]);
    close(printed[1]);
    auto drain = [](int fd) {
        std::string text;
        char buffer[4096];
        for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, n);
        close(fd);
        return text;
    };
    std::string result = drain(report[0]);
    out.printed = drain(printed[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (result.empty()) return out;
    std::istringstream lines(result);
    std::string line;
    std::getline(lines, line);
    out.code = std::stoi(line);
    std::getline(lines, out.text);
    while (std::getline(lines, line)) out.left.push_back(line);
    out.ran = true;
    return out;
}

// A disk that fills up while a document is written says so in the system's
// words, with the path, and nothing of the document is left.
TEST(Xml, AFullDiskIsToldInTheSystemsWords) {
    std::string dir = Dir();
    FullDiskWrite w = WriteToAFullDisk(dir);
    if (!w.ran) GTEST_SKIP() << "no small file system can be mounted here";
    EXPECT_EQ(w.code, XML_ERR_WRITE);
    EXPECT_EQ(w.text, "Cannot write " + dir + "/out.xml: No space left on device");
    EXPECT_EQ(w.printed, "") << "the writer's own messages are not printed";
    EXPECT_EQ(w.left, std::vector<std::string>{"fill"});
}

}  // namespace

TEST(Xml, TheDomReaderGivesAttributesInOrderParentsAndNodeLists) {
    const std::string path = Dir() + "/dom.xml";
    Write(path, "<r><a z=\"1\" b=\"\" m=\"3\"><c/></a><c/><!-- note --></r>");
    EXPECT_EQ(pvtbl_zanxml->create_context("latin-1"), nullptr);
    ZANXML_context_t context = pvtbl_zanxml->create_context("utf-8");
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(pvtbl_zanxml->ask_document_element(context), nullptr) << "nothing parsed yet";
    ASSERT_EQ(pvtbl_zanxml->parse_file(context, path.c_str()), 0);
    XERCES_DOM_node* root = pvtbl_zanxml->ask_document_element(context);
    ASSERT_NE(root, nullptr);
    XERCES_DOM_node* document = pvtbl_zanxml->ask_document(context);
    EXPECT_EQ(pvtbl_zanxml->ask_node_type(document), ZANXML_DOCUMENT_NODE);
    EXPECT_EQ(pvtbl_zanxml->ask_parent(root), document);
    EXPECT_EQ(pvtbl_zanxml->ask_parent(document), nullptr);
    XERCES_DOM_node* a = pvtbl_zanxml->ask_first_child(root);
    ASSERT_EQ(pvtbl_zanxml->ask_attribute_count(a), 3);
    std::string names;
    for (int i = 0; i < 3; ++i) names += pvtbl_zanxml->ask_attribute_name(a, i);
    EXPECT_EQ(names, "zbm") << "document order";
    EXPECT_EQ(pvtbl_zanxml->ask_attribute_name(a, 3), "");
    EXPECT_TRUE(pvtbl_zanxml->has_attribute(a, "b")) << "an empty value is there";
    EXPECT_FALSE(pvtbl_zanxml->has_attribute(a, "q"));
    EXPECT_EQ(pvtbl_zanxml->ask_attribute(a, "m"), "3");
    ZANXML_node_list_t list = pvtbl_zanxml->get_elements_by_tag_name(document, "c");
    ASSERT_EQ(pvtbl_zanxml->ask_list_length(list), 2);
    EXPECT_EQ(pvtbl_zanxml->ask_parent(pvtbl_zanxml->ask_list_item(list, 0)), a);
    EXPECT_EQ(pvtbl_zanxml->ask_list_item(list, 2), nullptr);
    pvtbl_zanxml->free_node_list(list);
    Write(path, "<r><unclosed></r>");
    EXPECT_EQ(pvtbl_zanxml->parse_file(context, path.c_str()), XML_ERR_PARSE);
    EXPECT_NE(std::string(pvtbl_zanxml->ask_error_text(context)), "");
    EXPECT_EQ(pvtbl_zanxml->ask_document_element(context), nullptr) << "the earlier document is gone";
    pvtbl_zanxml->free_context(context);
}
