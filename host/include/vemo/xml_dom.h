// The DOM reader interface the module's XML readers are written against: a
// node of a parsed document (`XERCES_DOM_node`) and the reader's table of
// functions (`pvtbl_zanxml`). It is the host's XML service (vemo/xml.h)
// seen through that table: parsing never reaches the network, never loads
// an external DTD and never expands entities.
#pragma once
#include <string>

#include "vemo/xml.h"

// A node of a document the reader parsed; valid while its context lives.
typedef struct XML_node_s XERCES_DOM_node;

typedef struct ZANXML_context_s* ZANXML_context_t;
// A context seen as the document it holds, read or being written.
typedef struct ZANXML_context_s XERCES_DOM_ctx;
typedef struct ZANXML_node_list_s* ZANXML_node_list_t;

// Node kinds, as the DOM numbers them.
enum { ZANXML_ELEMENT_NODE = 1, ZANXML_TEXT_NODE = 3, ZANXML_COMMENT_NODE = 8, ZANXML_DOCUMENT_NODE = 9 };

struct ZANXML_vtbl_s {
    // A reading context for documents of the encoding ("UTF-8", any case);
    // null for any other encoding.
    ZANXML_context_t (*create_context)(const char* encoding);
    // Parses the file into the context (replacing a document read before):
    // 0, or the XML service's code, with the reason in ask_error_text.
    int (*parse_file)(ZANXML_context_t context, const char* path);
    const char* (*ask_error_text)(ZANXML_context_t context);
    // The document node of the parsed document, and its root element; null
    // before a successful parse.
    XERCES_DOM_node* (*ask_document)(ZANXML_context_t context);
    XERCES_DOM_node* (*ask_document_element)(ZANXML_context_t context);
    // The elements of the name below the node, in document order.
    ZANXML_node_list_t (*get_elements_by_tag_name)(XERCES_DOM_node* node, const char* name);
    int (*ask_list_length)(ZANXML_node_list_t list);
    // The n-th node from 0; null past the end.
    XERCES_DOM_node* (*ask_list_item)(ZANXML_node_list_t list, int index);
    void (*free_node_list)(ZANXML_node_list_t list);
    // Attributes: a value ("" when missing), whether it is there, and the
    // element's attributes in document order.
    std::string (*ask_attribute)(XERCES_DOM_node* element, const char* name);
    bool (*has_attribute)(XERCES_DOM_node* element, const char* name);
    int (*ask_attribute_count)(XERCES_DOM_node* element);
    std::string (*ask_attribute_name)(XERCES_DOM_node* element, int index);
    // The tree: parent, first child, next sibling, kind and name.
    XERCES_DOM_node* (*ask_parent)(XERCES_DOM_node* node);
    XERCES_DOM_node* (*ask_first_child)(XERCES_DOM_node* node);
    XERCES_DOM_node* (*ask_next_sibling)(XERCES_DOM_node* node);
    int (*ask_node_type)(XERCES_DOM_node* node);
    std::string (*ask_node_name)(XERCES_DOM_node* node);
    // Frees the context with its document (null does nothing).
    void (*free_context)(ZANXML_context_t context);

    // Writing. A new document in the context with its root element
    // (replacing a document read or made before): 0, or the XML service's
    // code.
    int (*create_document)(ZANXML_context_t context, const char* rootName);
    // The context's document as the XML service holds it; null before one
    // is parsed or made.
    XML_document_t (*ask_xml_document)(ZANXML_context_t context);
    // New nodes of the context's document, put in the tree by append_child.
    XERCES_DOM_node* (*create_element)(ZANXML_context_t context, const char* name);
    XERCES_DOM_node* (*create_text_node)(ZANXML_context_t context, const char* text);
    void (*append_child)(XERCES_DOM_node* parent, XERCES_DOM_node* child);
    // The text of a text node ("" for an element, whose text is in its
    // children).
    std::string (*ask_node_value)(XERCES_DOM_node* node);
    // Writes the document to the file (XML_write_document: checked first,
    // then replaced whole): 0, or the XML service's code, with the reason
    // in ask_error_text.
    int (*write_file)(ZANXML_context_t context, const char* path);
};

// Makes the XML service ready; called before the first context of a
// session (again does nothing).
void ZANXML_init();

extern const ZANXML_vtbl_s* const pvtbl_zanxml;
