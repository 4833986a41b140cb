// Part files as PART_open reads them: the input is the file. A refused file
// is the loader's answer; a part it accepts is also updated and saved again,
// since whatever a load lets in must survive the part's next steps.
#include <cstdint>

#include "../core/ship_test_feature.h"
#include "fuzz_support.h"
#include "vemo/part.h"
#include "vemo/update.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::Start();
    // The seeds hold bodies made by the tests' own feature.
    ShipTest::RegisterTestFeatures();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string path = FuzzSupport::WriteInput("input.prt", data, size);
    FuzzSupport::Tolerate([&] {
        PART_part* part = PART_open(path.c_str());
        if (UPDATE_do_update() == 0) PART_save_as(part, FuzzSupport::Folder() + "/saved.prt");
    });
    FuzzSupport::Reset();
    ShipTest::TestFeature::s_built.clear();
    ShipTest::TestFeature::s_told.clear();
    return 0;
}
