// The DOM reader table over the XML service.
#include "vemo/xml_dom.h"

#include <strings.h>

#include <string>
#include <vector>

// Wraps an XML service in a table of plain functions, so callers work through opaque handles. A
// context owns at most one document plus the text of its last failure; parsing or creating a
// document replaces the one it held. Node lookups, element creation and writing then work on that
// document, so one of those two calls comes first.
struct ZANXML_context_s {
    XML_document_t doc = nullptr;
    std::string error;
};

struct ZANXML_node_list_s {
    std::vector<XML_node_t> nodes;
};

namespace {

ZANXML_context_t zx_createContext(const char* encoding) {
    // The match ignores case but not spelling: "utf-8" passes, while "UTF8" or null yields no
    // context.
    if (!encoding || strcasecmp(encoding, "UTF-8") != 0) return nullptr;
    XML_initialize();
    return new ZANXML_context_s;
}

int zx_parseFile(ZANXML_context_t context, const char* path) {
    if (!context) return XML_ERR_NULL;
    XML_free_document(context->doc);
    // Cleared at once, so a parse that fails without setting a document can't leave a freed
    // pointer for zx_freeContext to free again. The old document is gone even when the parse
    // fails.
    context->doc = nullptr;
    context->error.clear();
    int code = XML_parse_file(path, "UTF-8", &context->doc);
    if (code != 0) context->error = XML_ask_last_error_text();
    return code;
}

// The pointer is into the context's own string: copy it before the next parse, create, write or
// free.
const char* zx_errorText(ZANXML_context_t context) { return context ? context->error.c_str() : ""; }

XERCES_DOM_node* zx_document(ZANXML_context_t context) {
    return context ? XML_ask_document_node(context->doc) : nullptr;
}

XERCES_DOM_node* zx_documentElement(ZANXML_context_t context) { return context ? XML_ask_root(context->doc) : nullptr; }

// The caller owns the list and releases it with zx_freeList.
ZANXML_node_list_t zx_elementsByTagName(XERCES_DOM_node* node, const char* name) {
    ZANXML_node_list_t list = new ZANXML_node_list_s;
    list->nodes = XML_find_elements_by_tag_name(node, name);
    return list;
}

int zx_listLength(ZANXML_node_list_t list) { return list ? static_cast<int>(list->nodes.size()) : 0; }

XERCES_DOM_node* zx_listItem(ZANXML_node_list_t list, int index) {
    // With three nodes, 0 to 2 are valid; -1 and 3 give null.
    if (!list || index < 0 || index >= static_cast<int>(list->nodes.size())) return nullptr;
    return list->nodes[index];
}

void zx_freeList(ZANXML_node_list_t list) { delete list; }

int zx_nodeType(XERCES_DOM_node* node) { return XML_ask_node_type(node); }

void zx_freeContext(ZANXML_context_t context) {
    if (!context) return;
    XML_free_document(context->doc);
    delete context;
}

int zx_createDocument(ZANXML_context_t context, const char* rootName) {
    if (!context || !rootName) return XML_ERR_NULL;
    // Made before the old one goes: a root name the service refuses raises
    // with the context as it was.
    XML_document_t made = XML_create_document(rootName, "UTF-8");
    XML_free_document(context->doc);
    context->error.clear();
    context->doc = made;
    return 0;
}

// The context keeps ownership, so the handle dies with the next parse, create or free.
XML_document_t zx_xmlDocument(ZANXML_context_t context) { return context ? context->doc : nullptr; }

XERCES_DOM_node* zx_createElement(ZANXML_context_t context, const char* name) {
    return context && context->doc ? XML_create_element(context->doc, name) : nullptr;
}

XERCES_DOM_node* zx_createText(ZANXML_context_t context, const char* text) {
    return context && context->doc ? XML_create_text(context->doc, text) : nullptr;
}

int zx_writeFile(ZANXML_context_t context, const char* path) {
    // This early return leaves the earlier error text in place.
    if (!context || !context->doc) return XML_ERR_NULL;
    context->error.clear();
    int code = XML_write_document(context->doc, path);
    if (code != 0) context->error = XML_ask_last_error_text();
    return code;
}

// Entries are matched by position, so their order must follow ZANXML_vtbl_s. Swapping two of the
// same signature, such as zx_document and zx_documentElement, would still compile.
const ZANXML_vtbl_s kZanXml = {
    zx_createContext,          zx_parseFile,          zx_errorText,          zx_document,
    zx_documentElement,        zx_elementsByTagName,  zx_listLength,         zx_listItem,
    zx_freeList,               XML_ask_attribute,  XML_has_attribute,  XML_ask_attribute_count,
    XML_ask_attribute_name, XML_ask_parent,     XML_ask_first_child, XML_ask_next_sibling,
    zx_nodeType,               XML_ask_node_name,  zx_freeContext,
    zx_createDocument,         zx_xmlDocument,     zx_createElement,    zx_createText,
    XML_append_child,          XML_ask_node_value, zx_writeFile,
};

}  // namespace

const ZANXML_vtbl_s* const pvtbl_zanxml = &kZanXml;

// zx_createContext makes the same call itself, so it doesn't depend on this one having run.
void ZANXML_init() { XML_initialize(); }
