// The frame table's configuration file: the input is the XML file the
// frame-table output copies its annotation and tic-mark records from. The
// output is written for a part without a grid (header, configuration records
// and empty frame sections) and read back, since whatever the copy lets
// through must still make a table another program can parse.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "ship/no/ind/ShipJA_FrameBarOutBuilder_SchemaRegistrant.h"
#include "vemo/builder.h"
#include "vemo/feature.h"
#include "vemo/part.h"
#include "vemo/xml.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::Start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string config = FuzzSupport::WriteInput("config.xml", data, size);
    std::string output = FuzzSupport::Folder() + "/frame_table.xml";
    FuzzSupport::Tolerate([&] {
        PART_part* part = PART_create_part(FuzzSupport::Folder() + "/grid.prt", PART_UNITS_METRIC);
        auto* builder = Vemo::ShipJA::FrameBarOutBuilderFactory::Create(PART_ask_cm_part_of_part_p(part), nullptr);
        builder->SetConfigFile(Vemo::UString(config.c_str()));
        builder->SetOutputFile(Vemo::UString(output.c_str()));
        try {
            JAX_commit_builder(builder);
        } catch (...) {
            JAX_destroy_builder(builder);
            throw;
        }
        JAX_destroy_builder(builder);
        XML_document_t table = nullptr;
        if (XML_parse_file(output.c_str(), nullptr, &table) != 0) __builtin_trap();
        XML_free_document(table);
    });
    FuzzSupport::Reset();
    return 0;
}
