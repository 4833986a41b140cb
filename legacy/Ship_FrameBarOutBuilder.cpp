// The frame-bar output of the earlier build: the ship's reference grid as
// the rule-language ship-data instance collects it (its frame, the extra
// main planes and the planes of the four frame families), with the records
// of a configuration file, written as an XML data set.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ship/no/ind/Ship_FrameBarOutBuilder_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_frame_table_xml.h"
#include "ship/no/ind/rules/shipzr_utils.h"
#include "ship_legacy_rules.h"
#include "vemo/cformat.h"
#include "vemo/entity_search.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/kernel_types.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/part.h"
#include "vemo/property.h"
#include "vemo/rule.h"
#include "vemo/rule_value.h"
#include "vemo/sm.h"
#include "vemo/text.h"
#include "vemo/update.h"
#include "vemo/xml_dom.h"

namespace Vemo {
namespace Ship {

namespace {

const char kFrameBarOutSource[] = "src/ship/no/ind/Ship_FrameBarOutBuilder";
const char kShipDataChain[] = "root:getshipdata:";
const char kSectionDataChain[] = "root:getsectiondata:";
enum { kNoMainDimensionError = 3685001 };

// A host text for one call.
struct FrameBarText {
    explicit FrameBarText(const std::string& s) : text(TEXT_create(s.c_str())) {}
    ~FrameBarText() { TEXT_free(text); }
    FrameBarText(const FrameBarText&) = delete;
    FrameBarText& operator=(const FrameBarText&) = delete;
    TEXT_p_t text;
};

// Host memory released however the scope is left.
template <class T>
struct FrameBarHostArray {
    T* items = nullptr;
    int count = 0;
    ~FrameBarHostArray() { SM_free(items); }
};

// The document context of the data set, released however the commit ends.
struct FrameBarContext {
    ZANXML_context_t context = pvtbl_zanxml->create_context("UTF-8");
    ~FrameBarContext() { pvtbl_zanxml->free_context(context); }
};

bool FrameBarInstanceExists(const char* chain) {
    if (SHIPZR_ask_part_from_name_chain(chain)) return true;
    KBL_clear_error();
    return false;
}

[[noreturn]] void FrameBarRaiseNoMainDimension(const char* plane) {
    ERROR_raisef(kFrameBarOutSource, __LINE__, kNoMainDimensionError, "%s (%s)",
                 "A Main Dimension feature must be created before this feature.", plane);
}

// The main plane of the name, as step 3 of the ship data's creation needs
// it: a datum plane of the work part, not an occurrence.
tag_t FrameBarMainPlane(PART_part* work, const char* name) {
    tag_t plane = NULL_TAG;
    ES_find_entity_from_name(work, name, OBJ_TYPE_DATUM_PLANE, &plane);
    if (!plane || OCC_is_occurrence(plane)) FrameBarRaiseNoMainDimension(name);
    return plane;
}

// The reference set that holds the top plane besides the part's "SPC" set.
tag_t FrameBarLinkedRefSet(PART_part* work, tag_t topPlane) {
    FrameBarHostArray<tag_t> sets;
    ES_ask_ref_sets(topPlane, &sets.count, &sets.items);
    tag_t spc = OCC_find_ref_set_by_name(work, "SPC");
    for (int i = 0; i < sets.count; ++i)
        if (sets.items[i] != spc) return sets.items[i];
    FrameBarRaiseNoMainDimension("Z_MAX");
}

// The body named "SHIPBODY", else the part's only solid kernel body.
tag_t FrameBarShipBody(PART_part* work) {
    tag_t named = NULL_TAG;
    ES_find_entity_from_name(work, "SHIPBODY", OBJ_TYPE_SOLID_BODY, &named);
    if (named) return named;
    std::vector<tag_t> found;
    for (tag_t body : OBJ_ask_objects_of_type(work, OBJ_TYPE_SOLID_BODY)) {
        int type = 0, subtype = 0;
        OBJ_ask_type_and_subtype(body, &type, &subtype);
        if (subtype != OBJ_SUBTYPE_BODY) continue;
        logical isEntity = false;
        if (QG_ENTITY_is(ES_solid_ask_lithon_tag(body), &isEntity) != 0 || !isEntity) continue;
        int bodyType = 0;
        if (PX_body_ask_type(body, &bodyType) == 0 && bodyType == QG_BODY_type_solid) found.push_back(body);
    }
    if (found.size() != 1)
        ERROR_raisef(kFrameBarOutSource, __LINE__, MODL_ERR_ONE_SOLID_BODY, "%s (%zu found)",
                     ERROR_decode(MODL_ERR_ONE_SOLID_BODY), found.size());
    return found.front();
}

std::string FrameBarPointerList(tag_t object) {
    char* text = ZR_get_hostpointer_rule_text(object, false);
    std::string literal = std::string("{") + (text ? text : "") + "}";
    SM_free(text);
    return literal;
}

// The text attribute of the title, "" when the plane has none.
std::string FrameBarAttribute(tag_t plane, const char* title, bool* found = nullptr) {
    char* value = nullptr;
    bool has = ES_read_att_by_title(plane, title, &value) == 0;
    std::string text = has && value ? value : "";
    SM_free(value);
    if (found) *found = has;
    return text;
}

// One section of planes; the main items always, with the centre line last.
void FrameBarWriteRecords(XML_document_t doc, const char* sectionName, const tag_t* planes, int count) {
    XML_node_t section = FrameTable::AppendSection(doc, sectionName);
    for (int i = 0; i < count; ++i) {
        tag_t plane = planes[i];
        if (!plane) continue;
        bool hasDirection = false;
        std::string direction = FrameBarAttribute(plane, "GSDDIR", &hasDirection);
        if (!hasDirection) direction = FrameBarAttribute(plane, "GSDSCHLAG");
        FrameTable::AppendFrameRecord(doc, section, FrameBarAttribute(plane, "GSDNUMBER"),
                                      FrameBarAttribute(plane, "GSDDIMENSION"), FrameBarAttribute(plane, "GSDNAME"),
                                      &direction);
    }
    if (STR_compare_i(sectionName, "MAINSHIPITEMS") == 0) {
        const std::string y = "Y";
        FrameTable::AppendFrameRecord(doc, section, "CENTERLINE", "0", "MS", &y);
    }
}

std::string FrameBarTriple(const double m[16], int first) {
    return FormatC("%5.3f,%5.3f,%5.3f", m[first], m[first + 1], m[first + 2]);
}

}  // namespace

char* FrameBarOutBuilder::ask_journal_class_name() const { return SM_string_copy("Features.FrameBarOutBuilder"); }

void FrameBarOutBuilder::InitCreate(CM_part* part, FEATURE_RECORD* record) { init_feat_builder(part, record); }

void FrameBarOutBuilder::CreateShipData() {
    auto setDataObject = [this](const char* chain) {
        FrameBarText text(chain);
        SetZrDataObject(text.text);
    };
    if (FrameBarInstanceExists(kShipDataChain)) {
        setDataObject(kShipDataChain);
        return;
    }
    bool sectionFound = FrameBarInstanceExists(kSectionDataChain);
    Legacy::RequireWorkPart(kFrameBarOutSource, __LINE__);
    PART_part* work = CONTEXT_ask_work_part();
    tag_t topPlane = NULL_TAG;
    for (const char* name : {"X", "Y", "Z", "X_MIN", "X_MAX", "Y_MIN", "Y_MAX", "Z_MIN", "Z_MAX"})
        topPlane = FrameBarMainPlane(work, name);
    tag_t linkedSet = FrameBarLinkedRefSet(work, topPlane);
    tag_t shipBody = FrameBarShipBody(work);

    bool section = linkedSet != OCC_find_ref_set_by_name(work, "GSD_GRID");
    const char* chain = section ? kSectionDataChain : kShipDataChain;
    // A section instance found before is the one to read; another of the
    // same name cannot be made beside it.
    if (!(section && sectionFound)) {
        Legacy::RuleParameters parameters;
        parameters.Add("LinkedRefSet", FrameBarPointerList(linkedSet));
        parameters.Add("ShipBodyFromUI", FrameBarPointerList(shipBody));
        Legacy::CreateInstanceOrRaise(kFrameBarOutSource, section ? "getsectiondata" : "getshipdata",
                                      section ? "orvo_ship_getsectiondata_01" : "orvo_ship_getshipdata_01",
                                      parameters);
        UPDATE_do_update();
    }
    setDataObject(chain);
}

void FrameBarOutBuilder::WriteShipData(XERCES_DOM_ctx* document, XERCES_DOM_node* root) {
    XML_document_t doc = pvtbl_zanxml->ask_xml_document(document);
    // A frame that cannot be read would be written as zeros that look like
    // a grid at the origin: the commit fails with the engine's code instead.
    double m[16];
    std::fill(m, m + 16, std::numeric_limits<double>::quiet_NaN());
    std::string chain = GetZrDataObject().str() + "gsdRefFrame:";
    FrameBarText rule(chain);
    int code = SHIPZR_ask_zr_frame(rule.text, m);
    if (code < 0 || std::isnan(m[15])) code = KBL_ERR_WRONG_KIND;
    if (code) {
        std::string message;
        KBL_ask_error(&message);
        KBL_clear_error();
        if (message.empty()) message = FormatC("The ship-data frame %s could not be read.", chain.c_str());
        ERROR_raise(kFrameBarOutSource, __LINE__, code, message.c_str());
    }
    XML_node_t header = pvtbl_zanxml->create_element(document, "QPLDATAFILE");
    pvtbl_zanxml->append_child(root, header);
    PART_part* work = CONTEXT_ask_work_part();
    FrameTable::AppendTextElement(doc, header, "GRIDID", GetGridId().str());
    FrameTable::AppendTextElement(doc, header, "UNITFACTOR", FormatC("%f", GetUniFactor()));
    FrameTable::AppendTextElement(doc, header, "PRECISIONFACTOR", FormatC("%d", GetPrecision()));
    FrameTable::AppendTextElement(doc, header, "MAPPING_FILE_UNITS",
                                  work && PART_ask_units(work) == PART_UNITS_METRIC ? "MM" : "INCHES");
    FrameTable::AppendTextElement(doc, header, "ORIGIN", FrameBarTriple(m, 12));
    FrameTable::AppendTextElement(doc, header, "X_DIRECTION", FrameBarTriple(m, 0));
    FrameTable::AppendTextElement(doc, header, "Y_DIRECTION", FrameBarTriple(m, 4));
    FrameTable::AppendTextElement(doc, header, "Z_DIRECTION", FrameBarTriple(m, 8));
}

int FrameBarOutBuilder::commit_feature(FEATURE_RECORD**) {
    Legacy::RequireWorkPart(kFrameBarOutSource, __LINE__);
    Legacy::CommitMark mark("Ship_FrameBarOutBuilder::commit_feature");
    try {
        CreateShipData();
        ZANXML_init();
        FrameBarContext out;
        pvtbl_zanxml->create_document(out.context, "NewDataSet");
        XML_document_t doc = pvtbl_zanxml->ask_xml_document(out.context);
        WriteShipData(out.context, pvtbl_zanxml->ask_document_element(out.context));
        FrameTable::CopyConfigurationRecords(doc, GetConfigFile(), kFrameBarOutSource);

        const std::string data = GetZrDataObject().str();
        FrameBarHostArray<tag_t> items;
        FrameBarText additional(data + "additionalDatums:");
        if (SHIPZR_ask_zr_objs_list(additional.text, &items.count, &items.items) != 0) KBL_clear_error();
        FrameBarWriteRecords(doc, "MAINSHIPITEMS", items.items, items.count);
        FrameBarText families(data + "gsdFrameBarOut:");
        const char* const kSections[] = {"TRANSVERSALFRAMES", "LONGITUDINALFRAMES", "DECKS", "BULKHEADS"};
        for (int k = 1; k <= 4; ++k) {
            FrameBarHostArray<tag_t> planes;
            if (SHIPZR_ask_zr_objs_list_in_list(families.text, k, &planes.count, &planes.items) != 0) KBL_clear_error();
            if (planes.count > 0) FrameBarWriteRecords(doc, kSections[k - 1], planes.items, planes.count);
        }
        // The file is replaced only once the whole data set is written.
        if (int code = pvtbl_zanxml->write_file(out.context, GetOutputFile().utf8_str()))
            ERROR_raise(kFrameBarOutSource, __LINE__, code, pvtbl_zanxml->ask_error_text(out.context));
    } catch (...) {
        Error::Exception e = Legacy::StampedCurrent(kFrameBarOutSource, __LINE__);
        mark.Fail();
        throw e;
    }
    return 0;
}

}  // namespace Ship
}  // namespace Vemo
