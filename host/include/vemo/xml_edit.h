// Editing documents of the host's XML service (vemo/xml.h): a root bound to
// a namespace, namespace declarations and prefixed attributes, deep copies
// of nodes of another document, removing attributes, replacing an
// element's text, and validation against a W3C XML Schema.
#pragma once
#include <string>

#include "vemo/xml.h"

// Further host codes of the XML service.
enum {
    XML_ERR_INVALID = 760006,  // a document that its schema does not accept
    XML_ERR_SCHEMA = 760007    // a schema file that cannot be read as a schema
};

// A new document whose root element `prefix:localName` is bound to the
// namespace `uri` (declared on the root as xmlns:prefix). Raises as
// XML_create_document.
XML_document_t XML_create_document_ns(const char* prefix, const char* localName, const char* uri,
                                      const char* encoding);
// Declares xmlns:prefix = uri on the element (after its earlier
// declarations); a prefix already declared there keeps its namespace.
void XML_declare_namespace(XML_node_t element, const char* prefix, const char* uri);
// Sets `prefix:name` = value on the element, the prefix resolved through the
// declarations in scope; raises XML_ERR_BAD_NAME when the prefix is not
// declared.
void XML_set_attribute_ns(XML_node_t element, const char* prefix, const char* name, const char* value);
// A deep copy of a node of any document, owned by `doc` and not yet in its
// tree (append it). Raises XML_ERR_NULL for null arguments.
XML_node_t XML_import_node(XML_document_t doc, XML_node_t node);
// Removes the attribute (a prefixed one by its written name); false when
// the element had none of that name.
bool XML_remove_attribute(XML_node_t element, const char* name);
// The element's text: its text and CDATA children joined, in order.
std::string XML_ask_text(XML_node_t element);
// Replaces the element's text children by one text node holding `text`
// (null or "" leaves the element without text); element children stay.
void XML_set_text(XML_node_t element, const char* text);
// Validates the document against the W3C XML Schema in the file: 0, or
// XML_ERR_SCHEMA (the schema cannot be read) or XML_ERR_INVALID, the first
// reason (with its line) in XML_ask_last_error_text().
int XML_validate_document(XML_document_t doc, const char* schemaPath);
