// The collar plate and its builder on a flat bar passing through a plate:
// the sizes offered for the bar, the plate made as long as its library size
// (measured on the reopened part) and stamped with its part identifier, the
// internal plate, an edit that keeps the size, a profile type without a
// plate, what deleting takes the plate along, and a placement that cannot be
// found.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "collar_plate_fixture.h"
#include "vemo/diagnostic.h"
#include "vemo/sm.h"
#include "vemo/update.h"

namespace {

using namespace CollarFx;

tag_t CollarBodyOf(FEATURE_RECORD* record) { return static_cast<SteelCollarPlate*>(record->GetParms())->AskOwningBody(); }

double CollarVolume(FEATURE_RECORD* record) {
    const tag_t body = CollarBodyOf(record);
    return body ? PlateFx::VolumeMm3(SOLID_ask_kernel_body(body)) : 0.0;
}

std::vector<std::string> CollarSizes(SteelCollarPlateBuilder& b) {
    char** sizes = nullptr;
    const int n = b.GetAvailablePlateSizes(&sizes);
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) {
        out.emplace_back(sizes[i]);
        SM_free(sizes[i]);
    }
    SM_free(sizes);
    return out;
}

using CollarPlateTest = CollarPlateFixture;

TEST_F(CollarPlateTest, SizesOfferedAreTheLibraryEntriesOfTheProfileName) {
    auto b = NewBuilder();
    // No profile body: nothing offered, no array.
    char** none = reinterpret_cast<char**>(1);
    EXPECT_EQ(b->GetAvailablePlateSizes(&none), 0);
    EXPECT_EQ(none, nullptr);
    b->GetSelectProfileBody()->SetValue(m_bar);
    // "<name>__<size>" in library order with the repeat; the name alone and
    // a longer name beginning with it are not offered.
    EXPECT_EQ(CollarSizes(*b), (std::vector<std::string>{"10", "12", "10"}));
    EXPECT_EQ(std::string(b->GetAvailablePlateSize(1)), "12");
    EXPECT_EQ(std::string(b->GetAvailablePlateSize(7)), "") << "outside the list";
}

TEST_F(CollarPlateTest, PlateIsTheLibrarySketchAsLongAsItsSizeAndCarriesItsIdentifier) {
    struct Case {
        const char* name;
        int size;
        double volume;
        const char* partId;
        const char* prefix;
    } cases[] = {{"size 10 with identifier", 0, kCollar10Volume, "CP-01", "CP-01"},
                 {"size 12 without", 1, kCollar12Volume, "<none>", "Collar Plate"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        auto b = Placed(c.size);
        FEATURE_RECORD* made = Commit(*b);
        ASSERT_NE(made, nullptr);
        b.reset();
        const std::vector<FEATURE_RECORD*> plates = SaveAndReopen();
        ASSERT_EQ(plates.size(), 1u);
        ASSERT_EQ(UPDATE_do_update(), 0);
        EXPECT_NEAR(CollarVolume(plates[0]), c.volume, 1e-6);
        EXPECT_EQ(PlateFx::HostString(CollarBodyOf(plates[0]), "VUZ_TYPE_PART_ID"), c.partId);
        char* prefix = Parms(plates[0])->ask_name_prefix();
        EXPECT_EQ(std::string(prefix), c.prefix);
        SM_free(prefix);
        TearDown();
    }
}

TEST_F(CollarPlateTest, InternalPlateRunsIntoThePlate) {
    // The face at y = 510 faces +y: outside the plate the collar plate lies
    // over 510..520, internal within 500..510.
    const std::pair<bool, std::array<double, 2>> cases[] = {{false, {510, 520}}, {true, {500, 510}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first ? "internal" : "external");
        SetUp();
        auto b = Placed(0, c.first);
        FEATURE_RECORD* made = Commit(*b);
        ASSERT_NE(made, nullptr);
        const std::array<double, 6> box = PlateFx::BoxMm(SOLID_ask_kernel_body(CollarBodyOf(made)));
        EXPECT_NEAR(box[1], c.second[0], 1e-6);
        EXPECT_NEAR(box[4], c.second[1], 1e-6);
        b.reset();
        TearDown();
    }
}

TEST_F(CollarPlateTest, EditWithoutChoosingASizeKeepsThePlatesSize) {
    auto b = Placed(1);
    FEATURE_RECORD* made = Commit(*b);
    ASSERT_NE(made, nullptr);
    b.reset();
    auto edit = NewBuilder(made);
    EXPECT_EQ(edit->GetPlateSize(), 1) << "the edited plate's size is loaded";
    Commit(*edit);
    ASSERT_EQ(UPDATE_do_update(), 0);
    EXPECT_STREQ(Parms(made)->GetPlateSize(), "12");
    EXPECT_NEAR(CollarVolume(made), kCollar12Volume, 1e-6);
    // Choosing another size takes it.
    edit->SetPlateSize(0);
    Commit(*edit);
    ASSERT_EQ(UPDATE_do_update(), 0);
    EXPECT_STREQ(Parms(made)->GetPlateSize(), "10");
    EXPECT_NEAR(CollarVolume(made), kCollar10Volume, 1e-6);
}

TEST_F(CollarPlateTest, ProfileTypeWithoutAPlateIsReportedAtEveryUpdateAndTheSlaveStays) {
    auto b = Placed(0);
    FEATURE_RECORD* made = Commit(*b);
    ASSERT_NE(made, nullptr);
    const std::array<double, 6> before = PlateFx::BoxMm(SOLID_ask_kernel_body(CollarBodyOf(made)));
    Vemo::Ship::SHIP_UTILS_SetAttributeValue(m_bar, "VUZ_SIZE", Vemo::UString("FB999x9"));
    for (int update = 0; update < 2; ++update) {
        SCOPED_TRACE(update);
        Vemo::Diagnostic::ClearDiagnostics(OM_ask_object_tag(made));
        FREC_mark_out_of_date(made);
        UPDATE_do_update();
        const std::vector<Vemo::Diagnostic::Entry> d = Vemo::Diagnostic::AskDiagnostics(OM_ask_object_tag(made));
        EXPECT_TRUE(std::any_of(d.begin(), d.end(), [](const Vemo::Diagnostic::Entry& e) { return e.code == 103; }));
        EXPECT_EQ(PlateFx::BoxMm(SOLID_ask_kernel_body(CollarBodyOf(made))), before);
    }
    EXPECT_STREQ(Parms(made)->GetProfileType(), "FB999x9");
}

TEST_F(CollarPlateTest, GoesWithTheProfilesOlderFeatureOrThePlateFaceNotWithANewerOne) {
    struct Case {
        const char* name;
        int which;  // 0 the bar's own feature, 1 the plate's, 2 a cut made after the collar plate
        bool goes;
    } cases[] = {{"profile's own feature", 0, true}, {"plate face's feature", 1, true}, {"newer cut", 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        auto b = Placed(0);
        FEATURE_RECORD* made = Commit(*b);
        ASSERT_NE(made, nullptr);
        b.reset();
        const tag_t plateTag = OM_ask_object_tag(made);
        FEATURE_RECORD* victim = c.which == 0   ? PlateFx::RecordOfBody(m_bar)
                                 : c.which == 1 ? PlateFx::RecordOfBody(m_plate)
                                                : PlateFx::ExtrudedCut(m_bar, {{{2, 900}}, {{10, 900}}, {{10, 950}}, {{2, 950}}}, "-1", "50");
        ASSERT_NE(victim, nullptr);
        FREC_delete_features({victim});
        const bool alive = TAG_ask_pointer_of_tag(plateTag) != nullptr;
        EXPECT_EQ(!alive, c.goes);
        TearDown();
    }
}

TEST_F(CollarPlateTest, NoPlacementMakesNothing) {
    // The plate's top face is parallel to the bar's base face.
    auto b = NewBuilder();
    b->GetSelectProfileBody()->SetValue(m_bar);
    b->GetSelectFace()->SetValue(PlateFx::FaceFacing(m_plate, 0, 0, 1));
    EXPECT_EQ(b->validate_nothrow(), 3685097);
    EXPECT_STREQ(ERROR_decode(3685097),
                 "There is no placement solution for the given collar plate, please choose a different profile body or "
                 "placement face.");
    Commit(*b, 3685097);
    EXPECT_TRUE(SteelFx::RecordsOfClass(Vemo::Ship::SteelCollarPlateClassId).empty());
}

// A new plate whose size index points at no offered size is refused with a
// text that names the size as the fault, not the library, and makes nothing.
TEST_F(CollarPlateTest, ASizeTheLibraryDoesNotOfferIsRefused) {
    for (const int size : {99, 3, -1}) {
        SCOPED_TRACE(size);
        auto b = Placed(size);
        EXPECT_EQ(b->validate_nothrow(), 3686742);
        Commit(*b, 3686742);
        EXPECT_TRUE(SteelFx::RecordsOfClass(Vemo::Ship::SteelCollarPlateClassId).empty());
    }
    EXPECT_STREQ(ERROR_decode(3686742),
                 "The chosen collar plate size is not one of the sizes the ship library offers for the profile.");
}

}  // namespace
