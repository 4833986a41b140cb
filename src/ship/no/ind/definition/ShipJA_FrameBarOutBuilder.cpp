// The frame-table output: the grid's coordinate system and units, the
// records of a configuration file, the main ship items and every frame plane
// of the transverse, longitudinal, deck and bulkhead families, as XML.
#include <strings.h>

#include <cstring>

#include "ship/no/ind/ShipJA_FrameBarOutBuilder_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_frame_table_xml.h"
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

std::string triple(const double v[3]) { return FormatC("%5.3f,%5.3f,%5.3f", v[0], v[1], v[2]); }

void WriteFrameRecord(XML_document_t doc, XML_node_t section, const SHIP_frame_s& frame) {
    UString direction;
    bool known = Ship::ConceptParms::GetFrameDirStrByEnum(frame.direction, direction) == 0;
    std::string directionText = known ? direction.utf8_str() : std::string();
    Ship::FrameTable::AppendFrameRecord(doc, section, frame.identifier, FormatC("%5.3f", frame.position), frame.name,
                                        known ? &directionText : nullptr);
}

void WriteFrames(XML_document_t doc, XML_node_t section, const Frames& frames) {
    for (int i = 0; i < frames.count; ++i) WriteFrameRecord(doc, section, frames.records[i]);
}

// The header; also fixes the grid id for the later sources. Without a grid
// the source gives no coordinate system, and its values are left empty.
void WriteQplDataFile(XML_document_t doc, UString& gridId, Frames& mainFrames) {
    SHIP_CSYS_s csys{};
    bool known = Ship::SHIP_UTILS_GetMainDimensionsInformation(gridId, csys, &mainFrames.records, &mainFrames.count) == 0;
    XML_node_t header = Ship::FrameTable::AppendSection(doc, "QPLDATAFILE");
    Ship::FrameTable::AppendTextElement(doc, header, "GRIDID", gridId.utf8_str());
    PART_part* work = CONTEXT_ask_work_part();
    Ship::FrameTable::AppendTextElement(doc, header, "MAPPING_FILE_UNITS",
               work && PART_ask_units(work) == PART_UNITS_METRIC ? "MM" : "INCHES");
    Ship::FrameTable::AppendTextElement(doc, header, "ORIGIN", known ? triple(csys.origin) : "");
    Ship::FrameTable::AppendTextElement(doc, header, "X_DIRECTION", known ? triple(csys.xAxis) : "");
    Ship::FrameTable::AppendTextElement(doc, header, "Y_DIRECTION", known ? triple(csys.yAxis) : "");
    Ship::FrameTable::AppendTextElement(doc, header, "Z_DIRECTION", known ? triple(csys.zAxis) : "");
}

// The main ship items of the main dimensions, then the centre line.
void WriteMainShipItems(XML_document_t doc, const Frames& mainFrames) {
    XML_node_t section = Ship::FrameTable::AppendSection(doc, "MAINSHIPITEMS");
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
    XML_node_t section = Ship::FrameTable::AppendSection(doc, "LONGITUDINALFRAMES");
    Frames y, z;
    Ship::SHIP_UTILS_GetLongitudinalYFramesInformation(gridId, &y.records, &y.count);
    WriteFrames(doc, section, y);
    Ship::SHIP_UTILS_GetLongitudinalZFramesInformation(gridId, &z.records, &z.count);
    WriteFrames(doc, section, z);
}

// A section of one grid source; a source without records leaves it empty.
void WriteSection(XML_document_t doc, const char* name, UString& gridId,
                  int (*source)(UString&, SHIP_frame_s**, int*)) {
    XML_node_t section = Ship::FrameTable::AppendSection(doc, name);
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
        Ship::FrameTable::CopyConfigurationRecords(out.doc, GetConfigFile(), kFrameBarOutBuilderSource);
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
