// The standard-part XML configuration: the input is a configuration file.
// It is read, every record is looked up by its own classification and by
// wildcards, and its usages, checking partners and entity filters are
// asked for.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "ship/no/ind/stdparts/Ship_StandardPartXMLConfigParser.h"
#include "vemo/sm.h"

using namespace Vemo;
using namespace Vemo::Ship;

// Each input becomes configuration.xml and is read by a parser that lives only inside the outer
// Tolerate, so it is gone before Reset empties the folder. The loop feeds each record's own fields
// back as query keys. The two selection lookups have a Tolerate each, so a host error there leaves
// the rest of the record to run, while one from the usage, checking or filter calls ends the walk
// over all records.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::Start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = FuzzSupport::WriteInput("configuration.xml", data, size);
    FuzzSupport::Tolerate([&] {
        StandardPartXMLConfigParser parser;
        parser.Init(path.c_str());
        for (int i = 0; i < parser.GetConfigCount(); ++i) {
            const auto* info = parser.GetConfigInfo(i);
            // The type fields may be null; a null one is looked up as an empty text.
            auto text = [](const std::unique_ptr<char[]>& t) { return UString(t ? t.get() : ""); };
            FuzzSupport::Tolerate([&] {
                parser.GetStdPartSelInfo(text(info->pStdType), text(info->pStdSubType), text(info->pStdSubSubType));
            });
            FuzzSupport::Tolerate([&] { parser.GetStdPartSelInfo(text(info->pStdType), "Any", "B"); });
            StandardPartSelectionUsage usage;
            usage.Init(info);
            for (int u = 0; u < usage.GetSize(); ++u) StandardPartXMLConfigParser::GetUsageInfo(info, u);
            for (int s = 0; s < info->nSelConfig; ++s) {
                // Each selection's name is tried with kinds 2, 3 and 4, so a record with two
                // selections makes six calls.
                for (int kind = 2; kind <= 4; ++kind)
                    StandardPartXMLConfigParser::GetCheckingIndex(info, info->pSelConfig[s].strName, kind);
                for (const UString& entity : info->pSelConfig[s].strEntityType) {
                    // Count and pointer start afresh for each entity, so an array freed for one is
                    // never freed again for the next.
                    int count = 0;
                    SEL_filter_triple_s* triples = nullptr;
                    StandardPartXMLConfigParser::AskFilterTriples(entity, count, &triples);
                    SM_free(triples);
                }
            }
        }
    });
    FuzzSupport::Reset();
    return 0;
}
