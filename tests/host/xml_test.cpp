// The host's XML service: a document built and written reads back the same;
// a parsed file is walked as the DOM names its nodes; parsing fetches
// nothing and expands no entity; a write replaces the target whole or not
// at all.
#include <gtest/gtest.h>
#include <dirent.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "vemo/error.h"
#include "vemo/xml.h"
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

TEST(Xml, ParsingFetchesNothingAndExpandsNoEntity) {
    std::string dir = Dir();
    Write(dir + "/secret.txt", "SECRET");
    Write(dir + "/in.xml",
          "<!DOCTYPE r [\n"
          "<!ENTITY inner \"INNER\">\n"
          "<!ENTITY outside SYSTEM \"file://" + dir + "/secret.txt\">\n"
          "<!ENTITY remote SYSTEM \"http://127.0.0.1:9/x\">\n"
          "]>\n<r><a>&inner;</a><b>&outside;</b><c>&remote;</c></r>");
    XML_document_t doc = nullptr;
    ASSERT_EQ(XML_parse_file((dir + "/in.xml").c_str(), "utf-8", &doc), 0) << XML_ask_last_error_text();
    for (const char* name : {"a", "b", "c"}) {
        SCOPED_TRACE(name);
        std::vector<XML_node_t> e = XML_find_elements_by_tag_name(XML_ask_root(doc), name);
        ASSERT_EQ(e.size(), 1u);
        XML_node_t ref = XML_ask_first_child(e[0]);
        ASSERT_NE(ref, nullptr);
        EXPECT_EQ(XML_ask_node_type(ref), XML_NODE_ENTITY_REF);
        EXPECT_EQ(XML_ask_node_value(ref), "");
        EXPECT_EQ(XML_ask_first_child(ref), nullptr);
        EXPECT_EQ(XML_ask_next_sibling(ref), nullptr);
    }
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
    Write(dir + "/out.xml", "<old/>");
    XML_document_t doc = XML_create_document("root", nullptr);
    // The folder of the target does not exist: nothing is written anywhere.
    EXPECT_EQ(XML_write_document(doc, (dir + "/no/out.xml").c_str()), XML_ERR_WRITE);
    // A folder cannot be replaced by a file.
    EXPECT_EQ(XML_write_document(doc, dir.c_str()), XML_ERR_WRITE);
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"out.xml"});
    EXPECT_EQ(Read(dir + "/out.xml"), "<old/>");
    // A file that is no XML document is not replaced either.
    Write(dir + "/notes.txt", "old notes");
    EXPECT_EQ(XML_write_document(doc, (dir + "/notes.txt").c_str()), XML_ERR_WRITE);
    EXPECT_NE(std::string(XML_ask_last_error_text()).find("it is not an XML document"), std::string::npos);
    EXPECT_EQ(Read(dir + "/notes.txt"), "old notes");
    std::remove((dir + "/notes.txt").c_str());
    // A successful write replaces an earlier document.
    ASSERT_EQ(XML_write_document(doc, (dir + "/out.xml").c_str()), 0);
    EXPECT_EQ(Read(dir + "/out.xml"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root/>\n");
    XML_free_document(doc);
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
