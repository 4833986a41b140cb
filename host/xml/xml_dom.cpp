// The DOM reader table over the XML service.
#include "vemo/xml_dom.h"

#include <strings.h>

#include <string>
#include <vector>

struct ZANXML_context_s {
    XML_document_t doc = nullptr;
    std::string error;
};

struct ZANXML_node_list_s {
    std::vector<XML_node_t> nodes;
};

namespace {

ZANXML_context_t zx_createContext(const char* encoding) {
    if (!encoding || strcasecmp(encoding, "UTF-8") != 0) return nullptr;
    XML_initialize();
    return new ZANXML_context_s;
}

int zx_parseFile(ZANXML_context_t context, const char* path) {
    if (!context) return XML_ERR_NULL;
    XML_free_document(context->doc);
    context->doc = nullptr;
    context->error.clear();
    int code = XML_parse_file(path, "UTF-8", &context->doc);
    if (code != 0) context->error = XML_ask_last_error_text();
    return code;
}

const char* zx_errorText(ZANXML_context_t context) { return context ? context->error.c_str() : ""; }

XERCES_DOM_node* zx_document(ZANXML_context_t context) {
    return context ? XML_ask_document_node(context->doc) : nullptr;
}

XERCES_DOM_node* zx_documentElement(ZANXML_context_t context) { return context ? XML_ask_root(context->doc) : nullptr; }

ZANXML_node_list_t zx_elementsByTagName(XERCES_DOM_node* node, const char* name) {
    ZANXML_node_list_t list = new ZANXML_node_list_s;
    list->nodes = XML_find_elements_by_tag_name(node, name);
    return list;
}

int zx_listLength(ZANXML_node_list_t list) { return list ? static_cast<int>(list->nodes.size()) : 0; }

XERCES_DOM_node* zx_listItem(ZANXML_node_list_t list, int index) {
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

const ZANXML_vtbl_s kZanXml = {
    zx_createContext,          zx_parseFile,          zx_errorText,          zx_document,
    zx_documentElement,        zx_elementsByTagName,  zx_listLength,         zx_listItem,
    zx_freeList,               XML_ask_attribute,  XML_has_attribute,  XML_ask_attribute_count,
    XML_ask_attribute_name, XML_ask_parent,     XML_ask_first_child, XML_ask_next_sibling,
    zx_nodeType,               XML_ask_node_name,  zx_freeContext,
};

}  // namespace

const ZANXML_vtbl_s* const pvtbl_zanxml = &kZanXml;
