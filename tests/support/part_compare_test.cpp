// The comparison of saved parts: a check that calls any two parts the same
// would pass every replay it is asked about, so each kind of difference must
// fail it, named, and a difference within a millionth must not.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "part_compare.h"

namespace {

using keelform_test::SameParts;
using keelform_test::SavedPart;

// Builds the reference part anew on each call, so a case can change its copy while the expected
// side stays as it was. It holds one body and one plane, which gives each case something to alter,
// and the fields not set here keep their defaults.
SavedPart APart() {
    SavedPart p;
    p.units = "millimetres";
    p.features = {"Block: built", "Datum Plane: built"};
    SavedPart::Body b;
    b.feature = "Block";
    b.kind = 5601;
    b.amount = 5.0e6;
    b.centre[0] = 500;
    b.centre[1] = 250;
    b.centre[2] = 5;
    b.valid = true;
    p.bodies = {b};
    SavedPart::Plane plane;
    plane.name = "FR2";
    plane.origin[0] = 1400;
    plane.normal[0] = 1;
    p.planes = {plane};
    return p;
}

TEST(PartCompare, EachDifferenceFailsAndIsNamedAndAMillionthIsTheSame) {
    struct Case {
        const char* what;
        std::function<void(SavedPart&)> change;
        const char* named;  // in the failure; null when the parts are the same
    };
    // The allowance scales with the larger value but never falls below a millionth. For the volume
    // of 5.0e6 it is 5, so a change of 2.5 passes and one of 10 fails; for the plane at 1400 it is
    // 0.0014, so a shift of 0.01 fails.
    const Case cases[] = {
        {"nothing", [](SavedPart&) {}, nullptr},
        {"a volume within a millionth", [](SavedPart& p) { p.bodies[0].amount *= 1 + 0.5e-6; }, nullptr},
        {"a coordinate of 0 within a millionth", [](SavedPart& p) { p.planes[0].origin[1] = 0.5e-6; }, nullptr},
        {"the units", [](SavedPart& p) { p.units = "inches"; }, "units"},
        {"a feature's state", [](SavedPart& p) { p.features[1] = "Datum Plane: failed"; }, "Datum Plane: failed"},
        {"a feature more", [](SavedPart& p) { p.features.push_back("Block: built"); }, "features"},
        {"a volume beyond a millionth", [](SavedPart& p) { p.bodies[0].amount *= 1 + 2e-6; }, "body 1"},
        {"a body moved", [](SavedPart& p) { p.bodies[0].centre[2] = 6; }, "body 1"},
        {"a body no longer valid", [](SavedPart& p) { p.bodies[0].valid = false; }, "NOT VALID"},
        {"a body of another feature", [](SavedPart& p) { p.bodies[0].feature = "Extrude"; }, "Extrude"},
        {"a body fewer", [](SavedPart& p) { p.bodies.clear(); }, "1 bodies against 0"},
        {"a plane moved", [](SavedPart& p) { p.planes[0].origin[0] = 1400.01; }, "FR2"},
        {"a plane turned", [](SavedPart& p) { p.planes[0].normal[0] = -1; }, "FR2"},
        {"a plane renamed", [](SavedPart& p) { p.planes[0].name = "FR3"; }, "FR3"},
        {"a plane more", [](SavedPart& p) { p.planes.push_back(p.planes[0]); }, "1 datum planes against 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SavedPart other = APart();
        c.change(other);
        // The unchanged part goes first, because messages such as "1 bodies against 0" give the
        // expected side before the actual one.
        const ::testing::AssertionResult same = SameParts(APart(), other);
        if (!c.named) {
            EXPECT_TRUE(same);
        } else {
            EXPECT_FALSE(same);
            // Looking for the name in the message shows that the comparison failed for the
            // difference the case made, and not for some other one.
            EXPECT_NE(std::string(same.message()).find(c.named), std::string::npos) << same.message();
        }
    }
}

}  // namespace
