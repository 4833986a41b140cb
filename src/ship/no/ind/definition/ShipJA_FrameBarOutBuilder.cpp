// The frame-table output: the grid's coordinate system and units, the
// records of a configuration file, the main ship items and every frame plane
// of the transverse, longitudinal, deck and bulkhead families, as XML.
#include <strings.h>

#include <cerrno>
#include <cstring>

#include "ship/no/ind/ShipJA_FrameBarOutBuilder_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_grid_frames.h"
#include "ship/no/ind/Ship_ConceptParms_SchemaRegistrant.h"
#include "vemo/cformat.h"
#include "vemo/error.h"
#include "vemo/part.h"
#include "vemo/sm.h"
#include "vemo/xml.h"

namespace Vemo {
namespace ShipJA {

namespace {

const char kFrameBarOutBuilderSource[] = "src/ship/no/ind/ShipJA_FrameBarOutBuilder";

using Ship::SHIP_CSYS_s;
using Ship::SHIP_frame_s;

// A document released however its scope is left.
struct Document {
    XML_document_t doc = nullptr;
    ~Document() { XML_free_document(doc); }
};

// The frame records of one grid source, freed with the host's memory.
struct Frames {
    SHIP_frame_s* records = nullptr;
    int count = 0;
    ~Frames() { SM_free(records); }
};

void appendText(XML_document_t doc, XML_node_t parent, const char* name, const std::string& text) {
    XML_node_t element = XML_create_element(doc, name);
    XML_append_child(element, XML_create_text(doc, text.c_str()));
    XML_append_child(parent, element);
}

std::string triple(const double v[3]) { return FormatC("%5.3f,%5.3f,%5.3f", v[0], v[1], v[2]); }

void WriteFrameRecord(XML_document_t doc, XML_node_t section, const SHIP_frame_s& frame) {
    XML_node_t record = XML_create_element(doc, "FRAME_RECORD");
    appendText(doc, record, "IDENTIFIER", frame.identifier);
    appendText(doc, record, "ABS_POSITION", FormatC("%5.3f", frame.position));
    appendText(doc, record, "FRAME_NAME", frame.name);
    UString direction;
    if (Ship::ConceptParms::GetFrameDirStrByEnum(frame.direction, direction) == 0)
        appendText(doc, record, "FRAME_DIRECTION", direction.utf8_str());
    XML_append_child(section, record);
}

void WriteFrames(XML_document_t doc, XML_node_t section, const Frames& frames) {
    for (int i = 0; i < frames.count; ++i) WriteFrameRecord(doc, section, frames.records[i]);
}

XML_node_t appendSection(XML_document_t doc, const char* name) {
    XML_node_t section = XML_create_element(doc, name);
    XML_append_child(XML_ask_root(doc), section);
    return section;
}

// The header; also fixes the grid id for the later sources. Without a grid
// the source gives no coordinate system, and its values are left empty.
void WriteQplDataFile(XML_document_t doc, UString& gridId, Frames& mainFrames) {
    SHIP_CSYS_s csys{};
    bool known = Ship::SHIP_UTILS_GetMainDimensionsInformation(gridId, csys, &mainFrames.records, &mainFrames.count) == 0;
    XML_node_t header = appendSection(doc, "QPLDATAFILE");
    appendText(doc, header, "GRIDID", gridId.utf8_str());
    PART_part* work = CONTEXT_ask_work_part();
    appendText(doc, header, "MAPPING_FILE_UNITS",
               work && PART_ask_units(work) == PART_UNITS_METRIC ? "MM" : "INCHES");
    appendText(doc, header, "ORIGIN", known ? triple(csys.origin) : "");
    appendText(doc, header, "X_DIRECTION", known ? triple(csys.xAxis) : "");
    appendText(doc, header, "Y_DIRECTION", known ? triple(csys.yAxis) : "");
    appendText(doc, header, "Z_DIRECTION", known ? triple(csys.zAxis) : "");
}

// Copies the records of the configuration file as they are: each child
// becomes an element of its name holding its text. Text between the
// children is layout, and comments are no data (their DOM name is no
// element name either): both stay behind. The file is read in the encoding
// it declares. A configuration named but not read would give a table
// without its records that looks whole: a missing file raises 3685078, one
// that cannot be read as XML (a folder, a FIFO, an empty file, no XML)
// 3685077, each naming the file and the reason.
void CopyConfigurationRecords(XML_document_t doc, const UString& configFile) {
    if (configFile.empty()) return;
    Document config;
    if (XML_parse_file(configFile.utf8_str(), nullptr, &config.doc) != 0) {
        bool missing = XML_ask_last_error_errno() == ENOENT;
        ERROR_raisef(kFrameBarOutBuilderSource, __LINE__, missing ? 3685078 : 3685077, "%s (%s)",
                     missing ? "The configuration file does not exist." : "The configuration file could not be parsed.",
                     XML_ask_last_error_text());
    }
    XML_node_t configRoot = XML_ask_root(config.doc);
    for (const char* name : {"ANN_RECORD", "TIC_RECORD", "EXT_TIC_RECORD"})
        for (XML_node_t source : XML_find_elements_by_tag_name(configRoot, name)) {
            XML_node_t copy = appendSection(doc, name);
            for (XML_node_t child = XML_ask_first_child(source); child; child = XML_ask_next_sibling(child)) {
                std::string childName = XML_ask_node_name(child);
                if (!strcasecmp(childName.c_str(), "#text")) continue;
                XML_node_type_e type = XML_ask_node_type(child);
                if (type == XML_NODE_COMMENT) continue;
                std::string text = type == XML_NODE_ELEMENT ? XML_ask_node_value(XML_ask_first_child(child))
                                                            : XML_ask_node_value(child);
                appendText(doc, copy, childName.c_str(), text);
            }
        }
}

// The main ship items of the main dimensions, then the centre line.
void WriteMainShipItems(XML_document_t doc, const Frames& mainFrames) {
    XML_node_t section = appendSection(doc, "MAINSHIPITEMS");
    for (int i = 0; i < mainFrames.count; ++i) {
        const SHIP_frame_s& frame = mainFrames.records[i];
        for (const char* item : {"APP", "FPP", "BASE", "CWL", "MID"})
            if (!strcasecmp(frame.identifier, item)) {
                WriteFrameRecord(doc, section, frame);
                break;
            }
    }
    SHIP_frame_s centreLine{};
    std::strcpy(centreLine.identifier, "CENTERLINE");
    std::strcpy(centreLine.name, "MS");
    centreLine.direction = Ship::SHIP_FRAME_DIR_Y;
    centreLine.position = 0.0;
    WriteFrameRecord(doc, section, centreLine);
}

void WriteLongitudinalFrames(XML_document_t doc, UString& gridId) {
    XML_node_t section = appendSection(doc, "LONGITUDINALFRAMES");
    Frames y, z;
    Ship::SHIP_UTILS_GetLongitudinalYFramesInformation(gridId, &y.records, &y.count);
    WriteFrames(doc, section, y);
    Ship::SHIP_UTILS_GetLongitudinalZFramesInformation(gridId, &z.records, &z.count);
    WriteFrames(doc, section, z);
}

// A section of one grid source; a source without records leaves it empty.
void WriteSection(XML_document_t doc, const char* name, UString& gridId,
                  int (*source)(UString&, SHIP_frame_s**, int*)) {
    XML_node_t section = appendSection(doc, name);
    Frames frames;
    source(gridId, &frames.records, &frames.count);
    WriteFrames(doc, section, frames);
}

}  // namespace

char* FrameBarOutBuilder::ask_journal_class_name() const {
    return SM_string_copy("Features.ShipDesign.FrameBarOutBuilder");
}

void FrameBarOutBuilder::InitCreate(CM_part* part, FEATURE_RECORD* record) { init_feat_builder(part, record); }

int FrameBarOutBuilder::commit_feature(FEATURE_RECORD**) {
    Document out;
    try {
        XML_initialize();
        out.doc = XML_create_document("NewDataSet", "UTF-8");
        UString gridId;
        Frames mainFrames;
        WriteQplDataFile(out.doc, gridId, mainFrames);
        CopyConfigurationRecords(out.doc, GetConfigFile());
        WriteMainShipItems(out.doc, mainFrames);
        WriteSection(out.doc, "TRANSVERSALFRAMES", gridId, &Ship::SHIP_UTILS_GetTransverseFramesInformation);
        WriteLongitudinalFrames(out.doc, gridId);
        WriteSection(out.doc, "DECKS", gridId, &Ship::SHIP_UTILS_GetDecksInformation);
        WriteSection(out.doc, "BULKHEADS", gridId, &Ship::SHIP_UTILS_GetBulkheadsInformation);
        // The writer replaces the file only once the whole table is written.
        if (int code = XML_write_document(out.doc, GetOutputFile().utf8_str()))
            ERROR_raise(kFrameBarOutBuilderSource, __LINE__, code, XML_ask_last_error_text());
    } catch (Error::Exception& e) {
        // The failure is the caller's to know, not only the log's, with its
        // text: which file, and why.
        e.SetLocation(kFrameBarOutBuilderSource, __LINE__);
        throw;
    }
    return 0;
}

}  // namespace ShipJA
}  // namespace Vemo
