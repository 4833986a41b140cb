// Parameter values and the configuration attribute a standard part takes
// from what the designer selected and from its template part: the
// selections' "spreadsheet" and "registration" usages read attributes of the
// selected objects, the template usages read the template's linked geometry
// and expressions.
#include <strings.h>

#include <string>
#include <vector>

#include "ship/no/ind/stdparts/Ship_StandardPartXMLConfigParser.h"
#include "ship/no/ind/stdparts/Ship_StdPartUtils.h"
#include "vemo/attr.h"
#include "vemo/body_topology.h"
#include "vemo/cformat.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/link.h"
#include "vemo/object.h"
#include "vemo/om.h"
#include "vemo/part.h"

namespace Vemo {
namespace Ship {
namespace {

using Parser = StandardPartXMLConfigParser;

bool InputSameNoCase(const UString& a, const char* b) { return !strcasecmp(a.utf8_str(), b); }

// The entity whose attributes stand for a selected object: the body a
// feature builds, the body of a face or edge, else the object itself.
tag_t InputAttributeEntity(tag_t object) {
    int type = OBJ_TYPE_NONE, subtype = 0;
    OBJ_ask_type_and_subtype(object, &type, &subtype);
    if (type == OBJ_TYPE_FEATURE) {
        FEATURE_RECORD* record = FREC_ask_frec_of_object(object);
        return record ? FREC_ask_body(record) : NULL_TAG;
    }
    if (type == OBJ_TYPE_SOLID_BODY && subtype != OBJ_SUBTYPE_BODY) return TOPOL_ask_body(object);
    return object;
}

// The entity's attribute of the title, of any type, as a text: an integer
// as "%d", a real as "%lf", a text as itself, other kinds empty. False when
// the entity has no attribute of that title.
bool InputAttributeText(tag_t entity, const UString& title, UString& text) {
    if (!entity) return false;
    for (const Attr::UserAttribute& a : Attr::GetUserAttributes(entity)) {
        if (a.title.str() != title.str()) continue;
        switch (a.value.GetType()) {
            case Attr::TYPE_INTEGER: text = UString(FormatC("%d", a.value.GetInteger())); break;
            case Attr::TYPE_REAL: text = UString(FormatC("%lf", a.value.GetReal())); break;
            case Attr::TYPE_STRING: text = a.value.GetString(); break;
            default: text = UString(); break;
        }
        return true;
    }
    return false;
}

// The value text of an expression: a string expression's text, a number
// written as the host writes values.
UString InputExpressionText(const EXP_expression* exp) {
    if (EXP_ask_type(exp) == EXP_TYPE_STRING) return EXP_ask_string_of_exp(exp);
    return EXP_format_value(EXP_ask_value_of_exp(exp));
}

// The template part's live link features, in feature order, with the
// geometry each keeps (its datum plane, or its body, a sheet of a face link
// by its first face) and the name a usage finds it by.
struct InputTemplateLink {
    tag_t geometry = NULL_TAG;
    UString searchName;
};

std::vector<InputTemplateLink> InputTemplateLinks(tag_t part) {
    std::vector<InputTemplateLink> links;
    PART_part* p = part ? dynamic_cast<PART_part*>(OM::TAG_ask_pointer_of_tag(part)) : nullptr;
    if (!p) return links;
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(p))) {
        if (!FERREL_is_extraction(r) || FREC_is_suppressed(r)) continue;
        InputTemplateLink link;
        if (FERREL_ask_linking_kind(r) == FERREL_LINK_PLANE) {
            link.geometry = FERREL_ask_linked_datum_plane(r);
        } else {
            link.geometry = FREC_ask_body(r);
            if (link.geometry && FERREL_ask_linking_kind(r) == FERREL_LINK_FACE) {
                const std::vector<tag_t> faces = BODY_ask_faces(link.geometry);
                link.geometry = faces.empty() ? NULL_TAG : faces.front();
            }
        }
        if (!link.geometry || !OBJ_is_alive(link.geometry)) continue;
        link.searchName = RELINKER_ask_search_name(r);
        links.push_back(link);
    }
    return links;
}

}  // namespace

bool SHIP_STDPART_UTILS_check_spreadsheet_input(const StandardPartXMLConfigParser::_StdConfigRecord* record,
                                                tag_t object, std::vector<UString>* names,
                                                std::vector<UString>* values, std::vector<UString>* descriptions) {
    if (!record || !object) return false;
    bool complete = true;
    for (int u = 0; u < record->nUsage; ++u) {
        const Parser::_StdSelUsageInfo& usage = record->pUsage[u];
        if (!InputSameNoCase(usage.strDestination, "SPREADSHEET")) continue;
        // Only the selected object as a whole can give a spreadsheet value.
        if (!usage.strFromName.empty() && !InputSameNoCase(usage.strFromName, "ANY")) {
            complete = false;
            continue;
        }
        UString text;
        if (!InputAttributeText(InputAttributeEntity(object), usage.strAttrName, text)) {
            complete = false;
            continue;
        }
        if (names) names->push_back(usage.strToName);
        if (values) values->push_back(text);
        if (descriptions) descriptions->push_back(UString());
    }
    return complete;
}

void SHIP_STDPART_UTILS_check_spreadsheet_attr_input(const StandardPartXMLConfigParser::_StdConfigInfo* config,
                                                     tag_t part, std::vector<UString>* names,
                                                     std::vector<UString>* values, std::vector<UString>* descriptions) {
    if (!config || !names || !values) return;
    const std::vector<InputTemplateLink> links = InputTemplateLinks(part);
    SHIP_STDPART_UTILS_set_smart_rule_feature(part);
    for (int u = 0; u < config->nTemplateUsage; ++u) {
        const Parser::_StdSelUsageInfo& usage = config->pTemplateUsage[u];
        if (!InputSameNoCase(usage.strDestination, "SPREADSHEET")) continue;
        if (InputSameNoCase(usage.strValueType, "Attribute")) {
            for (const InputTemplateLink& link : links) {
                if (strcasecmp(link.searchName.utf8_str(), usage.strFromName.utf8_str())) continue;
                // Only the first geometry of that name is asked.
                Attr::UserAttribute a;
                if (Attr::GetUserAttribute(link.geometry, usage.strAttrName.utf8_str(), Attr::TYPE_STRING, &a)) {
                    names->push_back(usage.strToName);
                    values->push_back(a.value.GetString());
                    if (descriptions) descriptions->push_back(UString());
                }
                break;
            }
        } else if (InputSameNoCase(usage.strValueType, "EXP")) {
            const EXP_expression* exp = part ? EXP_generic_ask_exp_of_var(part, usage.strAttrName.utf8_str()) : nullptr;
            if (!exp) continue;
            UString text = InputExpressionText(exp);
            StandardPartXMLConfigParser::RemoveQuote(text);
            names->push_back(usage.strToName);
            values->push_back(text);
            if (descriptions) descriptions->push_back(UString());
        }
    }
}

bool SHIP_STDPART_UTILS_lookup_registration(const StandardPartXMLConfigParser::_StdConfigInfo* config,
                                            const tag_t* objects, UString& attribute) {
    if (!config || !objects) return false;
    int k = 0;
    for (int s = 0; s < config->nSelConfig; ++s) {
        const Parser::_StdConfigRecord& record = config->pSelConfig[s];
        if (record.nSelType != 0) continue;
        const tag_t object = objects[k++];
        if (!object) continue;
        for (int u = 0; u < record.nUsage; ++u) {
            const Parser::_StdSelUsageInfo& usage = record.pUsage[u];
            if (!InputSameNoCase(usage.strDestination, "Registration")) continue;
            UString text;
            if (InputAttributeText(InputAttributeEntity(object), usage.strAttrName, text)) {
                attribute = text;
                return true;
            }
        }
    }
    return false;
}

bool SHIP_STDPART_UTILS_lookup_registration(const StandardPartXMLConfigParser::_StdConfigInfo* config, tag_t part,
                                            UString& attribute) {
    if (!config) return false;
    SHIP_STDPART_UTILS_set_smart_rule_feature(part);
    for (int u = 0; u < config->nTemplateUsage; ++u) {
        const Parser::_StdSelUsageInfo& usage = config->pTemplateUsage[u];
        if (!InputSameNoCase(usage.strDestination, "Registration")) continue;
        const EXP_expression* exp = part ? EXP_generic_ask_exp_of_var(part, usage.strAttrName.utf8_str()) : nullptr;
        if (!exp) continue;
        UString text = InputExpressionText(exp);
        StandardPartXMLConfigParser::RemoveQuote(text);
        attribute = text;
        return true;
    }
    return false;
}

}  // namespace Ship
}  // namespace Vemo
