// Journals as the app replays them: the lines run against a new work part,
// then the part is updated and saved, as a run of the app would. A host
// error is the journal's answer; a crash, a sanitizer report, a leak or an
// allocation beyond the fuzzer's limit is a finding.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "vemo/journal.h"
#include "vemo/part.h"
#include "vemo/update.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::Start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    // Journals name files (opening, saving, recording): a name with a folder
    // could reach files outside the target's own folder, so such inputs are
    // left out. Texts have no escape that makes a slash.
    if (text.find('/') != std::string::npos) return -1;
    FuzzSupport::InFolder([&] {
        FuzzSupport::Tolerate([&] {
            PART_part* work = PART_create_part("work.prt", PART_UNITS_METRIC);
            CONTEXT_set_work_part(work);
            Vemo::Journal::ReplayResult result = Vemo::Journal::ReplayText(text, "fuzz.jou");
            if (result.code == 0 && UPDATE_do_update() == 0)
                if (PART_part* last = CONTEXT_ask_work_part()) PART_save(last);
        });
    });
    FuzzSupport::Reset();
    return 0;
}
