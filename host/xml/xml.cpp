// The XML service on libxml2. Documents and nodes handed out are libxml2's
// own objects behind opaque handles, so a walk costs no copies.
#include "vemo/xml.h"
#include "vemo/xml_edit.h"

#include <fcntl.h>
#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>
#include <libxml/xmlschemas.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "vemo/error.h"
#include "vemo/output_file.h"

namespace {

const char kXmlSource[] = "host/xml/xml";

std::string& lastXmlError() {
    static std::string text;
    return text;
}

// The system's reason when the last parse could not open its file, 0 else.
int& lastXmlErrno() {
    static int error = 0;
    return error;
}

int fail(int code, const std::string& text) {
    lastXmlError() = text;
    return code;
}

xmlDocPtr docOf(XML_document_t doc) { return reinterpret_cast<xmlDocPtr>(doc); }
xmlNodePtr nodeOf(XML_node_t node) { return reinterpret_cast<xmlNodePtr>(node); }
XML_node_t handleOf(xmlNodePtr node) { return reinterpret_cast<XML_node_t>(node); }
const xmlChar* xc(const char* s) { return reinterpret_cast<const xmlChar*>(s); }
const char* cc(const xmlChar* s) { return reinterpret_cast<const char*>(s); }

void requireName(const char* name) {
    // xmlValidateName answers 0 for a valid name.
    if (!name || xmlValidateName(xc(name), 0) != 0)
        ERROR_raisef(kXmlSource, __LINE__, XML_ERR_BAD_NAME, "\"%s\" is not an XML element name", name ? name : "");
}

void requireDoc(XML_document_t doc, int line) {
    if (!doc) ERROR_raise(kXmlSource, line, XML_ERR_NULL, "No XML document");
}

// The parser's own messages would go to stderr; the service keeps the last
// one for XML_ask_last_error_text instead.
void quietErrors(void*, xmlErrorPtr) {}

// Entities are refused where the parser meets them: a declaration, or a
// reference to an entity the document does not declare (one of an external
// document type, which is never read). Expanding them would let a small
// file grow without bound on every read of a value, and a reference kept
// unexpanded would be copied into outputs that declare nothing.
struct EntityRefusal {
    std::string why;
};

void refuseEntity(xmlParserCtxtPtr ctxt, const std::string& why) {
    auto* refusal = static_cast<EntityRefusal*>(ctxt->_private);
    if (refusal->why.empty())
        refusal->why = "line " + std::to_string(xmlSAX2GetLineNumber(ctxt)) + ": " + why;
    xmlStopParser(ctxt);
}

void refuseEntityDecl(void* context, const xmlChar* name, int, const xmlChar*, const xmlChar*, xmlChar*) {
    refuseEntity(static_cast<xmlParserCtxtPtr>(context),
                 std::string("it declares the entity \"") + cc(name) + "\", and documents that declare entities are not read");
}

void refuseUnparsedEntityDecl(void* context, const xmlChar* name, const xmlChar*, const xmlChar*, const xmlChar*) {
    refuseEntityDecl(context, name, 0, nullptr, nullptr, nullptr);
}

void refuseReference(void* context, const xmlChar* name) {
    refuseEntity(static_cast<xmlParserCtxtPtr>(context),
                 std::string("it refers to the entity \"") + cc(name) +
                     "\", which it does not declare, and entities are not read");
}

// What an existing file at an output's path is, against an earlier document
// of the root `root`: "" when it is one, else what it is instead. Only its
// head is read: up to the root element's name, past the declaration,
// comments and processing instructions that may stand before it.
std::string earlierDocumentProblem(int fd, const std::string& root) {
    std::string head(64 * 1024, '\0');
    ssize_t n = pread(fd, &head[0], head.size(), 0);
    if (n < 0) return std::strerror(errno);
    head.resize(static_cast<std::size_t>(n));
    const std::string other = "it is not an earlier " + root + " document";
    std::size_t at = head.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    auto blanks = [&]() {
        while (at < head.size() && (head[at] == ' ' || head[at] == '\t' || head[at] == '\r' || head[at] == '\n')) ++at;
    };
    blanks();
    if (at == head.size()) return std::string();  // blanks only: nothing to lose
    if (head[at] != '<') return "it is not an XML document";
    for (;;) {
        blanks();
        if (head.compare(at, 4, "<!--") == 0) {
            std::size_t end = head.find("-->", at + 4);
            if (end == std::string::npos) return other;
            at = end + 3;
        } else if (head.compare(at, 2, "<?") == 0) {
            std::size_t end = head.find("?>", at + 2);
            if (end == std::string::npos) return other;
            at = end + 2;
        } else {
            break;
        }
    }
    // The writer's documents have no document type declaration.
    if (at >= head.size() || head[at] != '<' || head.compare(at, 2, "<!") == 0) return other;
    std::size_t end = head.find_first_of(" \t\r\n/>", at + 1);
    if (end == std::string::npos) return other;
    const std::string name = head.substr(at + 1, end - at - 1);
    if (name != root)
        return "it is an XML document of another kind (its root element is " + name + ", not " + root + ")";
    return std::string();
}

// Whether the bytes at `at` start a character XML may hold, UTF-8 encoded;
// its length in *length.
bool xmlCharAt(const std::string& text, std::size_t at, std::size_t* length) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    unsigned int code = 0;
    std::size_t n = 0;
    if (c < 0x80) {
        *length = 1;
        return c >= 0x20 || c == '\t' || c == '\n' || c == '\r';
    }
    if (c >= 0xC2 && c <= 0xDF) n = 2, code = c & 0x1F;
    else if (c >= 0xE0 && c <= 0xEF) n = 3, code = c & 0x0F;
    else if (c >= 0xF0 && c <= 0xF4) n = 4, code = c & 0x07;
    else return false;
    if (at + n > text.size()) return false;
    for (std::size_t i = 1; i < n; ++i) {
        const unsigned char k = static_cast<unsigned char>(text[at + i]);
        if ((k & 0xC0) != 0x80) return false;
        code = (code << 6) | (k & 0x3F);
    }
    // Overlong forms, surrogates, the two non-characters XML excludes and
    // code points beyond Unicode are not characters of a document.
    static const unsigned int least[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[n] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) || code == 0xFFFE || code == 0xFFFF)
        return false;
    *length = n;
    return true;
}

// The text as a message shows it: bytes that are no character as \xNN.
std::string shownText(const std::string& text) {
    std::string shown;
    std::size_t at = 0, length = 0;
    while (at < text.size() && shown.size() < 120) {
        if (xmlCharAt(text, at, &length) && text[at] != '\t' && text[at] != '\n' && text[at] != '\r') {
            shown.append(text, at, length);
            at += length;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(text[at]));
            shown += hex;
            ++at;
        }
    }
    if (at < text.size()) shown += "...";
    return shown;
}

// "" when every character of the text may stand in a document, else why not.
std::string textProblem(const std::string& text) {
    std::size_t length = 0;
    for (std::size_t at = 0; at < text.size(); at += length)
        if (!xmlCharAt(text, at, &length)) {
            char what[64];
            const unsigned char c = static_cast<unsigned char>(text[at]);
            std::snprintf(what, sizeof what, c < 0x20 ? "the control character 0x%02X" : "the byte 0x%02X", c);
            return std::string(what) + (c < 0x20 ? "" : ", which is not part of a UTF-8 character XML can hold");
        }
    return std::string();
}

// An element's name as written, with its namespace prefix.
std::string qualifiedName(xmlNodePtr e) {
    if (!e->name) return std::string();
    return e->ns && e->ns->prefix ? std::string(cc(e->ns->prefix)) + ":" + cc(e->name) : cc(e->name);
}

std::string elementNameOf(xmlNodePtr e) {
    if (!e || e->type != XML_ELEMENT_NODE || !e->name) return "the document";
    return "<" + qualifiedName(e) + ">";
}

// Why the document cannot be written as well-formed XML, "" when it can:
// every text, attribute value, comment and instruction must be characters
// XML holds, and no entity may be referred to (a written document declares
// none). Walked without recursion, in document order.
std::string documentProblem(xmlDocPtr doc) {
    xmlNodePtr top = xmlDocGetRootElement(doc);
    for (xmlNodePtr n = top; n;) {
        std::string problem, what;
        if (n->type == XML_ENTITY_REF_NODE) {
            return std::string("the text of ") + elementNameOf(n->parent) + " refers to the entity \"" +
                   (n->name ? cc(n->name) : "") + "\", which no written document declares";
        }
        if (n->type == XML_ELEMENT_NODE) {
            for (xmlAttrPtr a = n->properties; a && problem.empty(); a = a->next) {
                for (xmlNodePtr v = a->children; v && problem.empty(); v = v->next) {
                    if (v->type == XML_ENTITY_REF_NODE)
                        return "the attribute " + std::string(cc(a->name)) + " of " + elementNameOf(n) +
                               " refers to the entity \"" + (v->name ? cc(v->name) : "") +
                               "\", which no written document declares";
                    std::string value = v->content ? cc(v->content) : "";
                    if (!(problem = textProblem(value)).empty())
                        what = "the attribute " + std::string(cc(a->name)) + " \"" + shownText(value) + "\" of " +
                               elementNameOf(n);
                }
            }
        } else if (n->content) {
            std::string value = cc(n->content);
            if (!(problem = textProblem(value)).empty())
                what = "the text \"" + shownText(value) + "\" of " + elementNameOf(n->parent);
        }
        if (!problem.empty()) return what + " holds " + problem;
        if (n->type == XML_ELEMENT_NODE && n->children) {
            n = n->children;
            continue;
        }
        while (n && n != top && !n->next) n = n->parent;
        n = n && n != top ? n->next : nullptr;
    }
    return std::string();
}

// The document's bytes go to the file through this, so that a failure keeps
// the system's own reason (a full disk is "No space left on device").
struct SaveSink {
    int fd = -1;
    int error = 0;
};

int saveWrite(void* context, const char* buffer, int length) {
    auto* sink = static_cast<SaveSink*>(context);
    for (int done = 0; done < length;) {
        ssize_t n = write(sink->fd, buffer + done, static_cast<std::size_t>(length - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            sink->error = n < 0 ? errno : EIO;
            return -1;
        }
        done += static_cast<int>(n);
    }
    return length;
}

int saveClose(void*) { return 0; }

const ERROR_table_entry_s kXmlErrors[] = {
    {XML_ERR_NO_FILE, "The XML file cannot be opened"},
    {XML_ERR_PARSE, "The file is not well-formed XML"},
    {XML_ERR_WRITE, "The XML document cannot be written"},
    {XML_ERR_BAD_NAME, "Not a valid XML element name"},
    {XML_ERR_NULL, "No XML document or node"},
    {XML_ERR_INVALID, "The XML document does not follow its schema"},
    {XML_ERR_SCHEMA, "The XML schema cannot be read"},
    {XML_ERR_BAD_TEXT, "A text XML cannot hold (bytes that are not UTF-8, a control character)"},
    {0, nullptr},
};
struct XmlRegistrar {
    XmlRegistrar() { ERROR_register_decoder_fn(XML_ERR_BASE, 1000, ERROR_decode_in_table, kXmlErrors); }
} g_xmlRegistrar;

}  // namespace

void XML_initialize() {
    static bool ready = false;
    if (ready) return;
    xmlInitParser();
    ready = true;
}

XML_document_t XML_create_document(const char* rootName, const char* encoding) {
    XML_initialize();
    requireName(rootName);
    xmlDocPtr doc = xmlNewDoc(xc("1.0"));
    doc->encoding = xmlStrdup(xc(encoding ? encoding : "UTF-8"));
    xmlDocSetRootElement(doc, xmlNewDocNode(doc, nullptr, xc(rootName), nullptr));
    return reinterpret_cast<XML_document_t>(doc);
}

void XML_free_document(XML_document_t doc) {
    if (doc) xmlFreeDoc(docOf(doc));
}

XML_node_t XML_ask_root(XML_document_t doc) { return doc ? handleOf(xmlDocGetRootElement(docOf(doc))) : nullptr; }

XML_node_t XML_create_element(XML_document_t doc, const char* name) {
    requireDoc(doc, __LINE__);
    requireName(name);
    return handleOf(xmlNewDocNode(docOf(doc), nullptr, xc(name), nullptr));
}

XML_node_t XML_create_text(XML_document_t doc, const char* text) {
    requireDoc(doc, __LINE__);
    return handleOf(xmlNewDocText(docOf(doc), xc(text ? text : "")));
}

void XML_append_child(XML_node_t parent, XML_node_t child) {
    if (!parent || !child) ERROR_raise(kXmlSource, __LINE__, XML_ERR_NULL, "No XML node to append to or to append");
    // Text appended after text would be merged into it and freed.
    xmlNodePtr p = nodeOf(parent), c = nodeOf(child);
    if (c->type == XML_TEXT_NODE && p->last && p->last->type == XML_TEXT_NODE) {
        xmlNodeAddContent(p->last, c->content);
        xmlFreeNode(c);
        return;
    }
    xmlAddChild(p, c);
}

void XML_set_attribute(XML_node_t element, const char* name, const char* value) {
    if (!element) ERROR_raise(kXmlSource, __LINE__, XML_ERR_NULL, "No XML element to set an attribute on");
    requireName(name);
    xmlNodePtr e = nodeOf(element);
    if (e->type != XML_ELEMENT_NODE)
        ERROR_raise(kXmlSource, __LINE__, XML_ERR_NULL, "Attributes belong to elements only");
    xmlSetProp(e, xc(name), xc(value ? value : ""));
}

std::string XML_ask_attribute(XML_node_t element, const char* name) {
    if (!element || !name) return std::string();
    xmlNodePtr e = nodeOf(element);
    if (e->type != XML_ELEMENT_NODE) return std::string();
    xmlChar* value = xmlGetProp(e, xc(name));
    std::string out = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    if (value) return out;
    // An attribute in a namespace, asked for by its written name
    // ("xsi:schemaLocation"), as the DOM's getAttribute finds it.
    for (xmlAttrPtr a = e->properties; a; a = a->next) {
        if (!a->ns || !a->ns->prefix) continue;
        if (std::string(cc(a->ns->prefix)) + ":" + cc(a->name) != name) continue;
        xmlChar* v = xmlNodeListGetString(e->doc, a->children, 1);
        out = v ? cc(v) : "";
        xmlFree(v);
        return out;
    }
    return out;
}

int XML_ask_attribute_count(XML_node_t element) {
    if (!element || nodeOf(element)->type != XML_ELEMENT_NODE) return 0;
    int count = 0;
    for (xmlAttrPtr a = nodeOf(element)->properties; a; a = a->next) ++count;
    return count;
}

std::string XML_ask_attribute_name(XML_node_t element, int index) {
    if (!element || index < 0 || nodeOf(element)->type != XML_ELEMENT_NODE) return std::string();
    xmlAttrPtr a = nodeOf(element)->properties;
    for (int i = 0; a && i < index; ++i) a = a->next;
    return a && a->name ? cc(a->name) : std::string();
}

bool XML_has_attribute(XML_node_t element, const char* name) {
    if (!element || !name || nodeOf(element)->type != XML_ELEMENT_NODE) return false;
    return xmlHasProp(nodeOf(element), xc(name)) != nullptr;
}

int XML_parse_file(const char* path, const char* encoding, XML_document_t* doc) {
    XML_initialize();
    *doc = nullptr;
    if (!path || !*path) return fail(XML_ERR_NO_FILE, "Cannot open the XML file (none)");
    // Only a regular file is read: opened without waiting (a FIFO would hold
    // the reader until someone writes to it) and checked through its
    // descriptor, which the parser then reads.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        int error = errno;
        lastXmlErrno() = error;
        return fail(XML_ERR_NO_FILE, std::string("Cannot open the XML file ") + path + ": " + std::strerror(error));
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        bool folder = S_ISDIR(st.st_mode);
        close(fd);
        lastXmlErrno() = 0;
        return fail(XML_ERR_NO_FILE, std::string("Cannot open the XML file ") + path + ": it is " +
                                         (folder ? "a folder" : "not a regular file"));
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    lastXmlErrno() = 0;
    // The commit's outputs may not take this input's place.
    OUTPUT_FILE_note_read_fd(fd);
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt) {
        close(fd);
        return fail(XML_ERR_PARSE, std::string("No parser for ") + path);
    }
    EntityRefusal refusal;
    ctxt->_private = &refusal;
    ctxt->sax->entityDecl = refuseEntityDecl;
    ctxt->sax->unparsedEntityDecl = refuseUnparsedEntityDecl;
    ctxt->sax->reference = refuseReference;
    xmlSetStructuredErrorFunc(nullptr, quietErrors);
    // No network, no external DTD, no entities: a file cannot make the
    // parser fetch anything or grow beyond what it holds.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    xmlDocPtr parsed = xmlCtxtReadFd(ctxt, fd, path, encoding, options);
    close(fd);
    std::string why = refusal.why;
    if (!why.empty()) {
        xmlFreeDoc(parsed);
        parsed = nullptr;
    } else if (!parsed) {
        xmlErrorPtr e = xmlCtxtGetLastError(ctxt);
        why = e && e->message ? e->message : "unknown error";
        while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
        if (e) why = "line " + std::to_string(e->line) + ": " + why;
    }
    xmlFreeParserCtxt(ctxt);
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    if (!parsed) return fail(XML_ERR_PARSE, std::string(path) + ": " + why);
    *doc = reinterpret_cast<XML_document_t>(parsed);
    return 0;
}

int XML_write_document(XML_document_t doc, const char* path) {
    XML_initialize();
    if (!doc || !path || !*path) return fail(XML_ERR_WRITE, "No document or no path to write it to");
    const std::string target = path;
    xmlNodePtr root = xmlDocGetRootElement(docOf(doc));
    if (!root) return fail(XML_ERR_WRITE, "Cannot write " + target + ": the document has no root element");
    // An output never takes the place of a user's file, a part, a journal or
    // the commit's own input; what it replaces is an earlier document of the
    // same root (or an empty file): a user's notes, defaults, configuration
    // or workbook under that name stay.
    const std::string rootName = qualifiedName(root);
    std::string problem =
        OUTPUT_FILE_ask_problem(path, [&rootName](int fd) { return earlierDocumentProblem(fd, rootName); });
    if (!problem.empty())
        return fail(XML_ERR_WRITE, "Cannot write " + target + ": " + problem + ", and it is left as it is");
    // A text XML cannot hold would make a file no reader accepts.
    if (!(problem = documentProblem(docOf(doc))).empty())
        return fail(XML_ERR_BAD_TEXT, "Cannot write " + target + ": " + problem + ", and it is left as it is");
    std::string temp;
    int fd = OUTPUT_FILE_create_temporary(path, &temp);
    if (fd < 0) return fail(XML_ERR_WRITE, "Cannot write " + target + ": " + std::strerror(errno));
    SaveSink sink;
    sink.fd = fd;
    bool ok = false;
    // The writer's own messages would go to stderr; the reason is the
    // system's, kept by the sink.
    xmlSetStructuredErrorFunc(nullptr, quietErrors);
    if (xmlSaveCtxtPtr save = xmlSaveToIO(saveWrite, saveClose, &sink, "UTF-8", XML_SAVE_FORMAT)) {
        long written = xmlSaveDoc(save, docOf(doc));
        // xmlSaveClose flushes; it answers -1 when the flush fails.
        int closed = xmlSaveClose(save);
        ok = written >= 0 && closed >= 0 && sink.error == 0;
    }
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    int err = ok ? 0 : (sink.error ? sink.error : EIO);
    if (ok && fsync(fd) != 0) ok = false, err = errno;
    if (close(fd) != 0 && ok) ok = false, err = errno;
    if (ok && std::rename(temp.c_str(), target.c_str()) != 0) ok = false, err = errno;
    if (!ok) {
        unlink(temp.c_str());
        return fail(XML_ERR_WRITE, "Cannot write " + target + ": " + std::strerror(err));
    }
    return 0;
}

const char* XML_ask_last_error_text() { return lastXmlError().c_str(); }
int XML_ask_last_error_errno() { return lastXmlErrno(); }

std::vector<XML_node_t> XML_find_elements_by_tag_name(XML_node_t node, const char* name) {
    std::vector<XML_node_t> found;
    if (!node || !name) return found;
    // Document order without recursion: down first, then along, then up.
    xmlNodePtr top = nodeOf(node);
    xmlNodePtr n = top->children;
    while (n) {
        if (n->type == XML_ELEMENT_NODE && xmlStrEqual(n->name, xc(name))) found.push_back(handleOf(n));
        if (n->type == XML_ELEMENT_NODE && n->children) {
            n = n->children;
            continue;
        }
        while (n && n != top && !n->next) n = n->parent;
        n = n && n != top ? n->next : nullptr;
    }
    return found;
}

XML_node_t XML_ask_first_child(XML_node_t node) {
    if (!node) return nullptr;
    xmlNodePtr n = nodeOf(node);
    // An entity reference's children are the entity's own declaration:
    // walking into it would be expanding the entity.
    if (n->type == XML_ENTITY_REF_NODE) return nullptr;
    return handleOf(n->children);
}

XML_node_t XML_ask_next_sibling(XML_node_t node) { return node ? handleOf(nodeOf(node)->next) : nullptr; }

XML_node_t XML_ask_parent(XML_node_t node) {
    if (!node || nodeOf(node)->type == XML_DOCUMENT_NODE) return nullptr;
    return handleOf(nodeOf(node)->parent);
}

// libxml2's document starts as its nodes do (type, name, children...), so
// it serves as the node above the root.
XML_node_t XML_ask_document_node(XML_document_t doc) {
    return doc ? reinterpret_cast<XML_node_t>(docOf(doc)) : nullptr;
}

XML_node_type_e XML_ask_node_type(XML_node_t node) {
    if (!node) return XML_NODE_OTHER;
    switch (nodeOf(node)->type) {
        case XML_ELEMENT_NODE: return XML_NODE_ELEMENT;
        case XML_TEXT_NODE: return XML_NODE_TEXT;
        case XML_CDATA_SECTION_NODE: return XML_NODE_CDATA;
        case XML_ENTITY_REF_NODE: return XML_NODE_ENTITY_REF;
        case XML_PI_NODE: return XML_NODE_PI;
        case XML_COMMENT_NODE: return XML_NODE_COMMENT;
        case XML_DOCUMENT_NODE: return XML_NODE_DOCUMENT;
        default: return XML_NODE_OTHER;
    }
}

std::string XML_ask_node_name(XML_node_t node) {
    if (!node) return "";
    xmlNodePtr n = nodeOf(node);
    switch (n->type) {
        case XML_TEXT_NODE: return "#text";
        case XML_CDATA_SECTION_NODE: return "#cdata-section";
        case XML_COMMENT_NODE: return "#comment";
        case XML_DOCUMENT_NODE: return "#document";
        case XML_ELEMENT_NODE:
            // The tag name as written: with its namespace prefix.
            if (n->ns && n->ns->prefix && n->name) return std::string(cc(n->ns->prefix)) + ":" + cc(n->name);
            return n->name ? cc(n->name) : "";
        default: return n->name ? cc(n->name) : "";
    }
}

std::string XML_ask_node_value(XML_node_t node) {
    if (!node) return "";
    xmlNodePtr n = nodeOf(node);
    switch (n->type) {
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
        case XML_COMMENT_NODE:
        case XML_PI_NODE: return n->content ? cc(n->content) : "";
        default: return "";
    }
}

// --- Namespaces, copies, edits, validation --------------------------------------------

XML_document_t XML_create_document_ns(const char* prefix, const char* localName, const char* uri,
                                      const char* encoding) {
    XML_initialize();
    requireName(localName);
    if (!prefix || !*prefix || !uri) ERROR_raise(kXmlSource, __LINE__, XML_ERR_NULL, "No namespace prefix or name");
    requireName(prefix);
    xmlDocPtr doc = xmlNewDoc(xc("1.0"));
    doc->encoding = xmlStrdup(xc(encoding ? encoding : "UTF-8"));
    xmlNodePtr root = xmlNewDocNode(doc, nullptr, xc(localName), nullptr);
    xmlDocSetRootElement(doc, root);
    xmlSetNs(root, xmlNewNs(root, xc(uri), xc(prefix)));
    return reinterpret_cast<XML_document_t>(doc);
}

void XML_declare_namespace(XML_node_t element, const char* prefix, const char* uri) {
    if (!element || !prefix || !uri) ERROR_raise(kXmlSource, __LINE__, XML_ERR_NULL, "No element or namespace");
    requireName(prefix);
    // xmlNewNs refuses (null) a prefix the element declares already.
    xmlNewNs(nodeOf(element), xc(uri), xc(prefix));
}

void XML_set_attribute_ns(XML_node_t element, const char* prefix, const char* name, const char* value) {
    if (!element || !prefix || !name) ERROR_raise(kXmlSource, __LINE__, XML_ERR_NULL, "No element or attribute");
    requireName(name);
    xmlNodePtr e = nodeOf(element);
    xmlNsPtr ns = xmlSearchNs(e->doc, e, xc(prefix));
    if (!ns) ERROR_raisef(kXmlSource, __LINE__, XML_ERR_BAD_NAME, "The prefix \"%s\" is not declared", prefix);
    xmlSetNsProp(e, ns, xc(name), xc(value ? value : ""));
}

XML_node_t XML_import_node(XML_document_t doc, XML_node_t node) {
    requireDoc(doc, __LINE__);
    if (!node) ERROR_raise(kXmlSource, __LINE__, XML_ERR_NULL, "No node to copy");
    // 1: recursive, with attributes and namespaces.
    return handleOf(xmlDocCopyNode(nodeOf(node), docOf(doc), 1));
}

bool XML_remove_attribute(XML_node_t element, const char* name) {
    if (!element || !name) return false;
    xmlNodePtr e = nodeOf(element);
    if (e->type != XML_ELEMENT_NODE) return false;
    // An attribute written with a prefix is kept under its local name.
    if (xmlHasProp(e, xc(name))) return xmlUnsetProp(e, xc(name)) == 0;
    for (xmlAttrPtr a = e->properties; a; a = a->next) {
        std::string qualified = a->ns && a->ns->prefix ? std::string(cc(a->ns->prefix)) + ":" + cc(a->name) : cc(a->name);
        if (qualified == name) {
            xmlRemoveProp(a);
            return true;
        }
    }
    return false;
}

std::string XML_ask_text(XML_node_t element) {
    std::string text;
    if (!element) return text;
    for (xmlNodePtr c = nodeOf(element)->children; c; c = c->next)
        if ((c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) && c->content) text += cc(c->content);
    return text;
}

void XML_set_text(XML_node_t element, const char* text) {
    if (!element) ERROR_raise(kXmlSource, __LINE__, XML_ERR_NULL, "No element");
    xmlNodePtr e = nodeOf(element);
    for (xmlNodePtr c = e->children; c;) {
        xmlNodePtr next = c->next;
        if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) {
            xmlUnlinkNode(c);
            xmlFreeNode(c);
        }
        c = next;
    }
    if (text && *text) xmlAddChild(e, xmlNewDocText(e->doc, xc(text)));
}

namespace {
xmlParserInputPtr refuseLoad(const char*, const char*, xmlParserCtxtPtr) { return nullptr; }

// The first message of a schema run, kept with its line.
void keepSchemaError(void* context, xmlErrorPtr error) {
    auto* first = static_cast<std::string*>(context);
    if (!first->empty() || !error || !error->message) return;
    *first = std::string("line ") + std::to_string(error->line) + ": " + error->message;
    while (!first->empty() && (first->back() == '\n' || first->back() == ' ')) first->pop_back();
}
}  // namespace

int XML_validate_document(XML_document_t doc, const char* schemaPath) {
    XML_initialize();
    if (!doc || !schemaPath) return fail(XML_ERR_NULL, "No document or no schema");
    std::string first;
    // The schema is read as every document is (no entities, no network),
    // and from its own file only: what it includes or imports is not
    // fetched.
    XML_document_t schemaDoc = nullptr;
    if (XML_parse_file(schemaPath, nullptr, &schemaDoc) != 0)
        return fail(XML_ERR_SCHEMA, std::string("Cannot read the schema ") + XML_ask_last_error_text());
    xmlSchemaParserCtxtPtr parser = xmlSchemaNewDocParserCtxt(docOf(schemaDoc));
    if (!parser) {
        XML_free_document(schemaDoc);
        return fail(XML_ERR_SCHEMA, std::string("Cannot read the schema ") + schemaPath);
    }
    xmlSchemaSetParserStructuredErrors(parser, keepSchemaError, &first);
    xmlExternalEntityLoader loader = xmlGetExternalEntityLoader();
    xmlSetExternalEntityLoader(refuseLoad);
    xmlSchemaPtr schema = xmlSchemaParse(parser);
    xmlSetExternalEntityLoader(loader);
    xmlSchemaFreeParserCtxt(parser);
    // The schema keeps pointers into its document: both go together.
    struct SchemaDoc {
        XML_document_t doc;
        ~SchemaDoc() { XML_free_document(doc); }
    } keep{schemaDoc};
    if (!schema) return fail(XML_ERR_SCHEMA, std::string("Cannot read the schema ") + schemaPath + ": " + first);
    int rc = -1;
    if (xmlSchemaValidCtxtPtr valid = xmlSchemaNewValidCtxt(schema)) {
        xmlSchemaSetValidStructuredErrors(valid, keepSchemaError, &first);
        rc = xmlSchemaValidateDoc(valid, docOf(doc));
        xmlSchemaFreeValidCtxt(valid);
    }
    xmlSchemaFree(schema);
    if (rc != 0) return fail(XML_ERR_INVALID, first.empty() ? "The document is not valid" : first);
    return 0;
}
