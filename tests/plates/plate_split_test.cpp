// The split of plates and profiles into two parts and its removal: the names
// of split copies, the copy beside its source with the trimmed halves, the
// cut-end attributes of a profile, the split sets and their numbering, a
// failed group taken back whole, and removing splits with their slave parts.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "plate_fixtures.h"
#include "plate_sheets.h"
#include "ship/no/ind/ShipJA_RemoveSplitBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_SplitProfilePlateBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_Profile_SchemaRegistrant.h"
#include "ship/no/ind/Ship_SplitFeatureSetParms_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_body_classification.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/plates/ShipJA_SplitProfilePlateUtils.h"
#include "vemo/attr.h"
#include "vemo/body_topology.h"
#include "vemo/builder.h"
#include "vemo/datum.h"
#include "vemo/diagnostic.h"
#include "vemo/display_state.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/feature_slaves.h"
#include "vemo/kernel.h"
#include "vemo/link.h"
#include "vemo/listwin.h"
#include "vemo/modeling.h"
#include "vemo/occurrence.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/part_copies.h"
#include "vemo/pdm.h"
#include "vemo/sc.h"
#include "vemo/sm.h"
#include "vemo/update.h"

using Vemo::FEATURE_RECORD;
using Vemo::PART_part;
using Vemo::ShipJA::RemoveSplitBuilder;
using Vemo::ShipJA::SplitProfilePlateBuilder;
using Vemo::ShipJA::SPLIT_ERR_FAILED;

namespace {

struct BuilderDeleter {
    void operator()(Vemo::JAX_BASE_BUILDER* b) const {
        if (b) Vemo::JAX_destroy_builder(b);
    }
};
using SplitPtr = std::unique_ptr<SplitProfilePlateBuilder, BuilderDeleter>;
using RemovePtr = std::unique_ptr<RemoveSplitBuilder, BuilderDeleter>;

bool Exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

void Touch(const std::string& path) { std::ofstream(path) << "x"; }

// The names of the files in a folder, sorted.
std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(d))
            if (e->d_name[0] != '.') names.push_back(e->d_name);
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

double VolumeMm3(tag_t body) {
    tag_t kernel = SOLID_ask_kernel_body(body);
    double amount = 0, mass = 0, centre[3];
    QG_TOPOL_eval_mass_props(1, &kernel, 1.0, nullptr, &amount, &mass, centre, nullptr, nullptr);
    return amount * 1e9;
}

// The volume of the plates of a part.
double PlateVolumeMm3(PART_part* part) {
    double volume = 0;
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part)))
        if (tag_t body = FREC_ask_body(r))
            if (Vemo::ShipJA::IsPlateSolidBody(body)) volume += VolumeMm3(body);
    return volume;
}

std::string Attr(tag_t object, const char* title) {
    Vemo::UString value;
    return Vemo::Ship::SHIP_UTILS_GetAttributeValue(object, title, &value) ? value.str() : "";
}

// The split sets of a part with their names and slave identifiers.
std::vector<FEATURE_RECORD*> Sets(PART_part* part) { return Vemo::ShipJA::AskSplitFeatureSets(part); }
std::string SlaveOf(FEATURE_RECORD* set) {
    return static_cast<Vemo::Ship::SplitFeatureSetParms*>(set->GetParms())->GetSlaveSplitPartUID();
}

// A datum plane feature of the work part through (x, y, z) facing (nx, ny, nz).
tag_t Datum(double x, double y, double z, double nx, double ny, double nz) {
    tag_t plane = PlateFx::DatumPlane(x, y, z, nx, ny, nz);
    FEATURE_RECORD* record = nullptr;
    EXPECT_EQ(CM_create_datum_plane_feature(plane, &record), 0);
    CM_include_frec(record, true);
    return plane;
}

class PlateSplitTest : public ::testing::Test {
protected:
    void SetUp() override {
        KEELFORM_init_zanqkun();
        static int n = 0;
        folder = ::testing::TempDir() + "split_" + std::to_string(++n);
        ::mkdir(folder.c_str(), 0755);
        part = PlateFx::NewPart(folder + "/plate17.prt");
        PART_save(part);
        Vemo::Diagnostic::ClearAllDiagnostics();
    }
    void TearDown() override {
        PART_close_all();
        Vemo::Diagnostic::ClearAllDiagnostics();
    }

    // A plate x 0..200, y 0..100, z 0..10 of the work part.
    tag_t Plate() {
        tag_t body = PlateFx::MakeBody([] { return PlateFx::FlatPlate(); }, true);
        Vemo::Ship::SHIP_UTILS_SetAttributeValue(body, "VUZ_TYPE", "PLATE");
        return body;
    }
    // An angle profile along y 0..500 of the work part, typed as stiffener
    // features type their bodies.
    tag_t Profile() {
        tag_t body = PlateFx::MakeBody([] { return PlateFx::LProfile(); }, true);
        Vemo::Ship::SHIP_UTILS_SetAttributeValue(body, "VUZ_TYPE", "Profile");
        return body;
    }
    SplitPtr Splitter(const std::vector<tag_t>& targets, const std::vector<tag_t>& tools) {
        SplitPtr b(Vemo::ShipJA::SplitProfilePlateBuilderFactory::Create(part));
        for (tag_t t : targets) b->GetTargetProfileOrPlates()->Add(t);
        for (tag_t t : tools) b->GetToolFaces()->Add(t);
        b->SetToolOption(JA_SHIP_SPLIT_PROFILE_PLATE_BUILDER_ToolOptionType_Plane);
        b->SetSplitDirectionOption(JA_SHIP_SPLIT_PROFILE_PLATE_BUILDER_SplitDirectionOptionType_AlongPlaneOrFace);
        return b;
    }
    std::string Copy(int n) const { return folder + "/plate17_split_" + std::to_string(n) + ".prt"; }
    // Every part closed, and a new saved plate17.prt in a folder of its own
    // holding a plate with its molding face; the plate.
    tag_t FreshPlatePart(const std::string& in) {
        PART_close_all();
        folder = in;
        ::mkdir(folder.c_str(), 0755);
        part = PlateFx::NewPart(folder + "/plate17.prt");
        tag_t plate = Plate();
        Vemo::Ship::SHIP_UTILS_SetAttributeValue(PlateFx::FaceFacing(plate, 0, 0, -1), "MK_TYPE", "MOLDINGLINE");
        PART_save(part);
        return plate;
    }

    std::string folder;
    PART_part* part = nullptr;
};

TEST_F(PlateSplitTest, SplitPartNamesTakeTheFirstNumberTheHostAcceptsAndNeverCut) {
    char out[257];
    EXPECT_EQ(Vemo::ShipJA::AskNewSplitPartName((folder + "/plate17.prt").c_str(), sizeof out, out), 0);
    EXPECT_EQ(std::string(out), Copy(1));
    Touch(Copy(1));
    EXPECT_EQ(Vemo::ShipJA::AskNewSplitPartName((folder + "/plate17.prt").c_str(), sizeof out, out), 0);
    EXPECT_EQ(std::string(out), Copy(2));

    struct Case {
        const char* what;
        std::string source;
        std::size_t capacity;
    };
    const std::string longName = folder + "/" + std::string(240, 'p') + ".prt";
    const Case refused[] = {
        {"no extension", folder + "/plate17", sizeof out},
        {"a dot only in a folder", folder + "/a.b/plate17", sizeof out},
        {"a backslash folder with a dot", "c:\\a.b\\plate17", sizeof out},
        {"empty name", "", sizeof out},
        {"no room at all", folder + "/plate17.prt", 0},
        {"too long for the buffer", longName, sizeof out},
    };
    for (const Case& c : refused) {
        out[0] = 'x';
        EXPECT_EQ(Vemo::ShipJA::AskNewSplitPartName(c.source.c_str(), c.capacity, out), SPLIT_ERR_FAILED) << c.what;
        if (c.capacity) {
            EXPECT_EQ(out[0], '\0') << c.what;
        }
    }
}

TEST_F(PlateSplitTest, AllNineHundredNinetyNineNamesRefusedFailTheName) {
    for (int n = 1; n <= 999; ++n) Touch(Copy(n));
    char out[257];
    EXPECT_EQ(Vemo::ShipJA::AskNewSplitPartName((folder + "/plate17.prt").c_str(), sizeof out, out), SPLIT_ERR_FAILED);
    EXPECT_STREQ(out, "");
}

TEST_F(PlateSplitTest, APlateSplitByADatumPlaneGivesTwoHalvesInTwoParts) {
    tag_t plate = Plate();
    const double whole = VolumeMm3(plate);
    tag_t plane = Datum(60, 0, 0, 1, 0, 0);
    SplitPtr b = Splitter({plate}, {plane});
    Vemo::JAX_commit_builder(b.get());

    // The copy is a new part of the session, written when it is saved.
    PART_part* copy = PART_ask_part_of_filename(Copy(1).c_str());
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(Exists(Copy(1)));
    EXPECT_EQ(PART_ask_unwritten_copies(), std::vector<PART_part*>{copy});
    EXPECT_NE(PART_ask_uid(copy).str(), PART_ask_uid(part).str());
    std::vector<tag_t> copied;
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(copy)))
        if (tag_t body = FREC_ask_body(r)) copied.push_back(body);
    ASSERT_EQ(copied.size(), 1u);
    // The source keeps x 0..60 and the copy x 60..200, or the other way.
    const double a = VolumeMm3(plate), c = VolumeMm3(copied[0]);
    EXPECT_NEAR(a + c, whole, 1e-3);
    EXPECT_NEAR(std::min(a, c), 60 * 100 * 10, 1e-3);
    // The marker is gone from both.
    EXPECT_FALSE(SHIP_UTILS_zantag_has_attribute_value(plate, Vemo::ShipJA::kSplitMarkerTitle,
                                                                  Vemo::ShipJA::kSplitMarkerValue));
    EXPECT_FALSE(SHIP_UTILS_zantag_has_attribute_value(copied[0], Vemo::ShipJA::kSplitMarkerTitle,
                                                                  Vemo::ShipJA::kSplitMarkerValue));

    // The source's set records the copy; the copy's set records nothing.
    ASSERT_EQ(Sets(part).size(), 1u);
    EXPECT_EQ(FREC_ask_name(Sets(part)[0]).str(), "Split 1");
    EXPECT_EQ(SlaveOf(Sets(part)[0]), PART_ask_uid(copy).str());
    ASSERT_EQ(Sets(copy).size(), 1u);
    EXPECT_EQ(SlaveOf(Sets(copy)[0]), "");
    // A plate's cut faces carry no end-cut attributes.
    for (tag_t body : {plate, copied[0]})
        for (tag_t face : PlateFx::KernelFaces(SOLID_ask_kernel_body(body)))
            EXPECT_EQ(Attr(TOPOL_ask_object_of_kernel(face), "VUZ_TYPE"), "");
}

// A datum plane no feature makes (a program's or journal's fixed plane) is
// linked into the copy as a datum plane of a feature is: both halves are
// cut, each on its side, and the copy's cut follows the link on updates.
TEST_F(PlateSplitTest, AFixedDatumPlaneOfNoFeatureSplitsAsAFeaturesPlaneDoes) {
    tag_t plate = Plate();
    tag_t plane = PlateFx::DatumPlane(60, 0, 0, 1, 0, 0);
    ASSERT_EQ(DATUM_ask_feature_of_entity(plane), NULL_TAG);
    SplitPtr b = Splitter({plate}, {plane});
    EXPECT_EQ(PlateFx::CodeOf([&] { Vemo::JAX_commit_builder(b.get()); }), 0);
    EXPECT_TRUE(Vemo::Diagnostic::AskDiagnostics(NULL_TAG).empty());
    PART_part* copy = PART_ask_part_of_filename(Copy(1).c_str());
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(Sets(part).size(), 1u);
    ASSERT_EQ(Sets(copy).size(), 1u);
    std::vector<tag_t> copied;
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(copy)))
        if (tag_t body = FREC_ask_body(r)) copied.push_back(body);
    ASSERT_EQ(copied.size(), 1u);
    auto expectHalves = [&](const char* when) {
        const double a = VolumeMm3(plate), c = VolumeMm3(copied[0]);
        EXPECT_NEAR(std::min(a, c), 60.0 * 100 * 10, 1e-6 * 60 * 100 * 10) << when;
        EXPECT_NEAR(std::max(a, c), 140.0 * 100 * 10, 1e-6 * 140 * 100 * 10) << when;
    };
    expectHalves("split");
    // Rebuilt in the copy: the link finds the plane again.
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(copy))) FREC_mark_out_of_date(r);
    CONTEXT_set_work_part(copy);
    EXPECT_EQ(UPDATE_do_update(), 0);
    CONTEXT_set_work_part(part);
    expectHalves("rebuilt");
}

TEST_F(PlateSplitTest, AProfileSplitMarksItsCutEndsAsPerpendicularEndCuts) {
    tag_t profile = Profile();
    tag_t plane = Datum(0, 200, 0, 0, 1, 0);
    SplitPtr b = Splitter({profile}, {plane});
    Vemo::JAX_commit_builder(b.get());
    PART_part* copy = PART_ask_part_of_filename(Copy(1).c_str());
    ASSERT_NE(copy, nullptr);
    std::vector<tag_t> bodies = {profile};
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(copy)))
        if (tag_t body = FREC_ask_body(r)) bodies.push_back(body);
    ASSERT_EQ(bodies.size(), 2u);
    for (tag_t body : bodies) {
        int cut = 0;
        for (tag_t face : PlateFx::KernelFaces(SOLID_ask_kernel_body(body))) {
            tag_t host = TOPOL_ask_object_of_kernel(face);
            if (Attr(host, "VUZ_TYPE").empty()) continue;
            ++cut;
            EXPECT_EQ(Attr(host, "VUZ_TYPE"), "ENDCUT");
            EXPECT_EQ(Attr(host, "VUZ_SIZE"), "SQUARE");
            EXPECT_EQ(Attr(host, "VUZ_PARAMETER"), "PERPENDICULAR");
        }
        EXPECT_EQ(cut, 1);
    }
}

TEST_F(PlateSplitTest, NothingPickedFailsWithoutDiagnosticOrCopy) {
    SplitPtr b = Splitter({}, {Datum(60, 0, 0, 1, 0, 0)});
    EXPECT_EQ(PlateFx::CodeOf([&] { Vemo::JAX_commit_builder(b.get()); }), SPLIT_ERR_FAILED);
    EXPECT_TRUE(Vemo::Diagnostic::AskDiagnostics(NULL_TAG).empty());
    EXPECT_FALSE(Exists(Copy(1)));
}

TEST_F(PlateSplitTest, AFailedGroupIsTakenBackWholeAndHighlighted) {
    tag_t plate = Plate();
    const double whole = VolumeMm3(plate);
    struct Case {
        const char* what;
        int direction;
        bool withTool;
    };
    const Case cases[] = {
        {"no tool", JA_SHIP_SPLIT_PROFILE_PLATE_BUILDER_SplitDirectionOptionType_AlongPlaneOrFace, false},
        {"a tool beside the plate",
         JA_SHIP_SPLIT_PROFILE_PLATE_BUILDER_SplitDirectionOptionType_AlongPlaneOrFace, true},
        // Square to the molding face needs one: the tool meets the plate but
        // nothing is cut.
        {"the default mode on a plate without a molding face",
         JA_SHIP_SPLIT_PROFILE_PLATE_BUILDER_SplitDirectionOptionType_PerpendicularToMoldingFace, true},
    };
    for (const Case& c : cases) {
        Vemo::Diagnostic::ClearAllDiagnostics();
        // Beside the plate a datum plane trims all or nothing of it.
        const double x = c.direction == JA_SHIP_SPLIT_PROFILE_PLATE_BUILDER_SplitDirectionOptionType_AlongPlaneOrFace ? 500 : 60;
        SplitPtr b = Splitter({plate}, c.withTool ? std::vector<tag_t>{Datum(x, 0, 0, 1, 0, 0)}
                                                 : std::vector<tag_t>{});
        b->SetSplitDirectionOption(static_cast<JA_SHIP_SPLIT_PROFILE_PLATE_BUILDER_SplitDirectionOptionType>(c.direction));
        EXPECT_EQ(PlateFx::CodeOf([&] { Vemo::JAX_commit_builder(b.get()); }), SPLIT_ERR_FAILED) << c.what;
        std::vector<Vemo::Diagnostic::Entry> d = Vemo::Diagnostic::AskDiagnostics(NULL_TAG);
        ASSERT_EQ(d.size(), 1u) << c.what;
        EXPECT_EQ(d[0].code, SPLIT_ERR_FAILED);
        EXPECT_EQ(d[0].text, "Unable to perform split on the highlighted solid bodies.");
        EXPECT_EQ(d[0].highlighted, std::vector<tag_t>{plate}) << c.what;
        // No copy on disk or in the session, the plate whole and unmarked.
        EXPECT_FALSE(Exists(Copy(1))) << c.what;
        EXPECT_EQ(PART_ask_part_of_filename(Copy(1).c_str()), nullptr) << c.what;
        EXPECT_NEAR(VolumeMm3(plate), whole, 1e-6) << c.what;
        EXPECT_TRUE(Sets(part).empty()) << c.what;
        EXPECT_FALSE(SHIP_UTILS_zantag_has_attribute_value(plate, Vemo::ShipJA::kSplitMarkerTitle,
                                                                      Vemo::ShipJA::kSplitMarkerValue));
    }
}

TEST_F(PlateSplitTest, SplitSetsAreNumberedAfterTheLastSetMet) {
    tag_t plate = Plate();
    auto split = [&](double x) {
        SplitPtr b = Splitter({plate}, {Datum(x, 0, 0, 1, 0, 0)});
        Vemo::JAX_commit_builder(b.get());
    };
    split(150);
    ASSERT_EQ(Sets(part).size(), 1u);
    EXPECT_EQ(FREC_ask_name(Sets(part)[0]).str(), "Split 1");
    split(100);
    // A set renamed without a number: two sets give Split 3.
    FREC_set_name(Sets(part)[1], "Cut");
    split(80);
    ASSERT_EQ(Sets(part).size(), 3u);
    EXPECT_EQ(FREC_ask_name(Sets(part)[2]).str(), "Split 3");
    // After "Split 4" met last comes Split 5.
    FREC_set_name(Sets(part)[2], "Split 4");
    split(60);
    ASSERT_EQ(Sets(part).size(), 4u);
    EXPECT_EQ(FREC_ask_name(Sets(part)[3]).str(), "Split 5");
}

TEST_F(PlateSplitTest, RemovingTheFirstSplitRemovesEveryLaterSplitAndItsSlavePart) {
    tag_t plate = Plate();
    for (double x : {150.0, 100.0, 60.0}) {
        SplitPtr b = Splitter({plate}, {Datum(x, 0, 0, 1, 0, 0)});
        Vemo::JAX_commit_builder(b.get());
    }
    ASSERT_EQ(Sets(part).size(), 3u);
    for (int n = 1; n <= 3; ++n) {
        ASSERT_NE(PART_ask_part_of_filename(Copy(n).c_str()), nullptr);
        PART_save(PART_ask_part_of_filename(Copy(n).c_str()));
    }
    // Every split set a copy holds, its own and those copied with the part,
    // claims no slave part.
    for (int n = 2; n <= 3; ++n) {
        std::vector<FEATURE_RECORD*> copied = Sets(PART_ask_part_of_filename(Copy(n).c_str()));
        EXPECT_EQ(copied.size(), static_cast<std::size_t>(n)) << n;
        for (FEATURE_RECORD* set : copied) EXPECT_EQ(SlaveOf(set), "") << n;
    }

    RemovePtr r(Vemo::ShipJA::RemoveSplitBuilderFactory::Create(part));
    r->SetSplitFeatureGroup(OM_ask_object_tag(Sets(part)[0]));
    Vemo::JAX_commit_builder(r.get());
    EXPECT_TRUE(Sets(part).empty());
    EXPECT_EQ(r->GetSplitFeatureGroup(), NULL_TAG);
    for (int n = 1; n <= 3; ++n) {
        EXPECT_EQ(PART_ask_part_of_filename(Copy(n).c_str()), nullptr) << n;
        // Removal never deletes a part file.
        EXPECT_TRUE(Exists(Copy(n))) << n;
    }
    // The trims went with their sets: the plate is whole again.
    UPDATE_do_update();
    EXPECT_NEAR(VolumeMm3(plate), 200 * 100 * 10, 1e-3);
    // A second commit has nothing to remove.
    const std::size_t features = FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part)).size();
    Vemo::JAX_commit_builder(r.get());
    EXPECT_EQ(FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part)).size(), features);
}

// The sets go last first: the slave parts that are gone are listed in that
// order, and the one still loaded between them is unloaded.
TEST_F(PlateSplitTest, SlavePartsThatAreGoneAreListedLastFirstAndTheirSetsStillRemoved) {
    tag_t plate = Plate();
    std::vector<std::string> uids;
    for (double x : {150.0, 100.0, 60.0}) {
        SplitPtr b = Splitter({plate}, {Datum(x, 0, 0, 1, 0, 0)});
        Vemo::JAX_commit_builder(b.get());
        PART_part* copy = PART_ask_part_of_filename(Copy(static_cast<int>(uids.size()) + 1).c_str());
        ASSERT_NE(copy, nullptr);
        uids.push_back(PART_ask_uid(copy).str());
    }
    PART_close(PART_ask_part_of_filename(Copy(1).c_str()));
    PART_close(PART_ask_part_of_filename(Copy(3).c_str()));
    Vemo::ListWin::Clear();
    RemovePtr r(Vemo::ShipJA::RemoveSplitBuilderFactory::Create(part));
    r->SetSplitFeatureGroup(OM_ask_object_tag(Sets(part)[0]));
    Vemo::JAX_commit_builder(r.get());
    EXPECT_TRUE(Sets(part).empty());
    EXPECT_EQ(PART_ask_part_of_uid(uids[1].c_str()), nullptr);
    std::vector<std::string> listed;
    for (const std::string& line : Vemo::ListWin::AskLines())
        for (const std::string& uid : uids)
            if (line.find(uid) != std::string::npos) listed.push_back(uid);
    EXPECT_EQ(listed, (std::vector<std::string>{uids[2], uids[0]}));
}

// Splits recorded round in a circle (the copy's set naming the part the
// removal started in) stop there: the removal does not enter the part it
// is removing from, which stays loaded with its sets gone, and takes the
// copy away once.
TEST_F(PlateSplitTest, ARemovalStopsAtThePartItIsRemovingFrom) {
    tag_t plate = Plate();
    SplitPtr b = Splitter({plate}, {Datum(60, 0, 0, 1, 0, 0)});
    Vemo::JAX_commit_builder(b.get());
    PART_part* copy = PART_ask_part_of_filename(Copy(1).c_str());
    ASSERT_NE(copy, nullptr);
    PART_save(copy);
    ASSERT_EQ(Sets(copy).size(), 1u);
    const std::string uid = PART_ask_uid(part).str(), copyUid = PART_ask_uid(copy).str();
    static_cast<Vemo::Ship::SplitFeatureSetParms*>(Sets(copy)[0]->GetParms())->SetSlaveSplitPartUID(uid.c_str());

    RemovePtr r(Vemo::ShipJA::RemoveSplitBuilderFactory::Create(part));
    r->SetSplitFeatureGroup(OM_ask_object_tag(Sets(part)[0]));
    EXPECT_EQ(PlateFx::CodeOf([&] { Vemo::JAX_commit_builder(r.get()); }), 0);
    EXPECT_EQ(PART_ask_part_of_uid(uid.c_str()), part);
    EXPECT_EQ(CONTEXT_ask_work_part(), part);
    EXPECT_TRUE(Sets(part).empty());
    EXPECT_EQ(PART_ask_part_of_uid(copyUid.c_str()), nullptr);
    EXPECT_TRUE(Exists(Copy(1)));
    UPDATE_do_update();
    EXPECT_NEAR(VolumeMm3(plate), 200 * 100 * 10, 1e-3);
}

// Two bodies cut square to their molding faces give a set each, both
// recording the one copy: removing the first takes the copy away once and
// lists nothing as missing.
TEST_F(PlateSplitTest, TheSetsOfTwoBodiesSplitTogetherGoWithTheirOneCopy) {
    tag_t lower = FreshPlatePart(folder + "/two");
    tag_t upper = PlateFx::MakeBody([] { return PlateFx::FlatPlate(200, 100, 10, 20); }, true);
    Vemo::Ship::SHIP_UTILS_SetAttributeValue(upper, "VUZ_TYPE", "PLATE");
    Vemo::Ship::SHIP_UTILS_SetAttributeValue(PlateFx::FaceFacing(upper, 0, 0, -1), "MK_TYPE", "MOLDINGLINE");
    SplitPtr b = Splitter({lower, upper}, {Datum(60, 0, 0, 1, 0, 0)});
    b->SetSplitDirectionOption(JA_SHIP_SPLIT_PROFILE_PLATE_BUILDER_SplitDirectionOptionType_PerpendicularToMoldingFace);
    ASSERT_EQ(PlateFx::CodeOf([&] { Vemo::JAX_commit_builder(b.get()); }), 0);
    PART_part* copy = PART_ask_part_of_filename(Copy(1).c_str());
    ASSERT_NE(copy, nullptr);
    const std::string uid = PART_ask_uid(copy).str();
    ASSERT_EQ(Sets(part).size(), 2u);
    for (FEATURE_RECORD* set : Sets(part)) EXPECT_EQ(SlaveOf(set), uid);

    Vemo::ListWin::Clear();
    RemovePtr r(Vemo::ShipJA::RemoveSplitBuilderFactory::Create(part));
    r->SetSplitFeatureGroup(OM_ask_object_tag(Sets(part)[0]));
    Vemo::JAX_commit_builder(r.get());
    EXPECT_TRUE(Sets(part).empty());
    EXPECT_EQ(PART_ask_part_of_uid(uid.c_str()), nullptr);
    for (const std::string& line : Vemo::ListWin::AskLines()) EXPECT_EQ(line.find(uid), std::string::npos) << line;
}

TEST_F(PlateSplitTest, APlateOfAComponentIsSplitIntoANewComponentBesideIt) {
    tag_t plate = Plate();
    PART_save(part);
    PART_part* assy = PlateFx::NewPart(folder + "/assy.prt");
    CONTEXT_set_user_root_part(assy);
    tag_t component = NULL_TAG;
    const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    ASSERT_EQ(ASSY_add_part_to_assembly(assy, part, "", "", -1, identity, &component), 0);
    tag_t plane = Datum(60, 0, 0, 1, 0, 0);
    tag_t plateOcc = OCC_find_occurrence(ASSY_ask_part_occ_children(ASSY_ask_root_part_occ(assy)).at(0), plate);
    ASSERT_NE(plateOcc, NULL_TAG);

    SplitPtr b(Vemo::ShipJA::SplitProfilePlateBuilderFactory::Create(assy));
    b->GetTargetProfileOrPlates()->Add(plateOcc);
    b->GetToolFaces()->Add(plane);
    b->SetSplitDirectionOption(JA_SHIP_SPLIT_PROFILE_PLATE_BUILDER_SplitDirectionOptionType_AlongPlaneOrFace);
    Vemo::JAX_commit_builder(b.get());

    PART_part* copy = PART_ask_part_of_filename(Copy(1).c_str());
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(Exists(Copy(1)));
    PART_save(copy);
    // The copy sits where its source sits, holding only the plate's half.
    ASSERT_EQ(ASSY_ask_components(assy).size(), 2u);
    EXPECT_EQ(ASSY_ask_child_parts(assy), (std::vector<PART_part*>{part, copy}));
    std::vector<tag_t> copied;
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(copy)))
        if (tag_t body = FREC_ask_body(r)) copied.push_back(body);
    ASSERT_EQ(copied.size(), 1u);
    EXPECT_NEAR(VolumeMm3(plate) + VolumeMm3(copied[0]), 200 * 100 * 10, 1e-3);
    ASSERT_EQ(Sets(part).size(), 1u);
    EXPECT_EQ(SlaveOf(Sets(part)[0]), PART_ask_uid(copy).str());

    // Taking the split back removes the copy's component and unloads it.
    RemovePtr r(Vemo::ShipJA::RemoveSplitBuilderFactory::Create(assy));
    r->SetSplitFeatureGroup(OM_ask_object_tag(Sets(part)[0]));
    Vemo::JAX_commit_builder(r.get());
    EXPECT_EQ(ASSY_ask_components(assy).size(), 1u);
    EXPECT_EQ(PART_ask_part_of_filename(Copy(1).c_str()), nullptr);
    EXPECT_TRUE(Exists(Copy(1)));
    EXPECT_TRUE(Sets(part).empty());
}

// The default mode cuts a profile square to its molding edge where the tool
// meets it, and a plate along its molding-face normal where the tool crosses
// its molding face, whatever the tool's slant; which side the source keeps
// follows the tool's normal as in the mode along the tool.
TEST_F(PlateSplitTest, TheDefaultModeCutsSquareToTheMoldingEdgeOrAlongTheMoldingNormal) {
    const std::string base = folder;
    int run = 0;
    // The volume the source keeps after splitting a fresh profile or plate.
    auto sourceVolumeAfter = [&](bool profile, int option, int direction, const std::array<double, 3>& origin,
                                 const std::array<double, 3>& normal,
                                 const std::array<double, 3>& vector = std::array<double, 3>{0, 0, 0}) {
        PART_close_all();
        folder = base + "/" + std::to_string(++run);
        ::mkdir(folder.c_str(), 0755);
        part = PlateFx::NewPart(folder + "/plate17.prt");
        PART_save(part);
        tag_t body = profile ? Profile() : Plate();
        Vemo::Ship::SHIP_UTILS_SetAttributeValue(PlateFx::FaceFacing(body, 0, 0, -1), "MK_TYPE", "MOLDINGLINE");
        if (profile) Vemo::Ship::SHIP_UTILS_SetAttributeValue(PlateFx::FaceFacing(body, -1, 0, 0), "MK_TYPE", "BASELINE");
        const double whole = VolumeMm3(body);
        SplitPtr b = Splitter({body}, {});
        b->SetSplitDirectionOption(static_cast<JA_SHIP_SPLIT_PROFILE_PLATE_BUILDER_SplitDirectionOptionType>(direction));
        b->SetToolOption(static_cast<JA_SHIP_SPLIT_PROFILE_PLATE_BUILDER_ToolOptionType>(option));
        if (option == JA_SHIP_SPLIT_PROFILE_PLATE_BUILDER_ToolOptionType_NewPlane) {
            b->SetToolNewPlane(PLANE_create(origin.data(), normal.data()));
        } else if (option == JA_SHIP_SPLIT_PROFILE_PLATE_BUILDER_ToolOptionType_Extrude) {
            // A line from the origin to the "normal" point, extruded or
            // projected along the vector.
            b->GetToolCurves()->Add(CURVE_create_line(origin.data(), normal.data()));
            b->SetToolVector(DIRR_create(vector.data()));
        } else {
            b->GetToolFaces()->Add(Datum(origin[0], origin[1], origin[2], normal[0], normal[1], normal[2]));
        }
        EXPECT_EQ(PlateFx::CodeOf([&] { Vemo::JAX_commit_builder(b.get()); }), 0);
        PART_part* copy = PART_ask_part_of_filename(Copy(1).c_str());
        EXPECT_NE(copy, nullptr);
        double copied = 0;
        for (FEATURE_RECORD* r : copy ? FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(copy))
                                      : std::vector<FEATURE_RECORD*>())
            if (tag_t c = FREC_ask_body(r))
                if (Vemo::ShipJA::IsProfileSolidBody(c) || Vemo::ShipJA::IsPlateSolidBody(c)) copied += VolumeMm3(c);
        const double kept = VolumeMm3(body);
        EXPECT_NEAR(kept + copied, whole, 1e-2);
        // Rebuilt from its first feature on, the source follows the same
        // tools to the same cut.
        FREC_mark_out_of_date(FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part)).front());
        EXPECT_EQ(UPDATE_do_update(), 0);
        EXPECT_NEAR(VolumeMm3(body), kept, 1e-2);
        return kept;
    };
    const int along = JA_SHIP_SPLIT_PROFILE_PLATE_BUILDER_SplitDirectionOptionType_AlongPlaneOrFace;
    const int square = JA_SHIP_SPLIT_PROFILE_PLATE_BUILDER_SplitDirectionOptionType_PerpendicularToMoldingFace;
    const int plane = JA_SHIP_SPLIT_PROFILE_PLATE_BUILDER_ToolOptionType_Plane;
    const int newPlane = JA_SHIP_SPLIT_PROFILE_PLATE_BUILDER_ToolOptionType_NewPlane;
    // What a square tool keeps: a profile cut at y = 200, a plate at x = 60.
    const double profileWhole = (100 * 10 + 10 * 70) * 500.0, plateWhole = 200 * 100 * 10;
    const double profileSide = sourceVolumeAfter(true, plane, along, {0, 200, 0}, {0, 1, 0});
    const double plateSide = sourceVolumeAfter(false, plane, along, {60, 0, 0}, {1, 0, 0});
    EXPECT_TRUE(std::fabs(profileSide - 1700 * 200) < 1e-2 || std::fabs(profileSide - 1700 * 300) < 1e-2);
    EXPECT_TRUE(std::fabs(plateSide - 60 * 1000) < 1e-2 || std::fabs(plateSide - 140 * 1000) < 1e-2);

    struct Case {
        const char* what;
        bool profile;
        int option;
        std::array<double, 3> origin, normal;
        bool sameSide;  // as the square tool's
    };
    const Case cases[] = {
        {"a slanted datum plane through the profile's molding edge", true, plane, {0, 200, 0}, {0.4, 1, 0.3}, true},
        {"that plane facing the other way", true, plane, {0, 200, 0}, {-0.4, -1, -0.3}, false},
        {"a slanted new plane", true, newPlane, {0, 200, 0}, {0.4, 1, 0.3}, true},
        {"a slanted datum plane crossing the plate's molding face at x = 60", false, plane, {60, 0, 0}, {1, 0, 1},
         true},
        {"that plane facing the other way", false, plane, {60, 0, 0}, {-1, 0, -1}, false},
        {"a slanted new plane across the plate", false, newPlane, {60, 0, 0}, {1, 0, 1}, true},
    };
    for (const Case& c : cases) {
        const double side = c.profile ? profileSide : plateSide, whole = c.profile ? profileWhole : plateWhole;
        EXPECT_NEAR(sourceVolumeAfter(c.profile, c.option, square, c.origin, c.normal),
                    c.sameSide ? side : whole - side, 1e-2)
            << c.what;
    }

    // Curves as the tool, linked into the copy: no face tells the side, so
    // either half may stay.
    const int extrude = JA_SHIP_SPLIT_PROFILE_PLATE_BUILDER_ToolOptionType_Extrude;
    struct CurveCase {
        const char* what;
        bool profile;
        int direction;
        std::array<double, 3> start, end, vector;
        double cut;  // the volume on one side
    };
    const CurveCase curveCases[] = {
        {"a slanted line projected across onto the profile's base line, meeting the molding edge at y = 150", true,
         square, {-50, 150, 0}, {-50, 250, 80}, {1, 0, 0}, 1700 * 150},
        {"a line slanted in plan projected down onto the plate's molding face, cut along its normal", false, square,
         {60, -50, 50}, {80, 150, 50}, {0, 0, -1}, 70 * 100 * 10},
        {"a line below the plate extruded up through it", false, along, {60, -50, -20}, {60, 150, -20}, {0, 0, 1},
         60 * 100 * 10},
    };
    for (const CurveCase& c : curveCases) {
        const double whole = c.profile ? profileWhole : plateWhole;
        const double kept = sourceVolumeAfter(c.profile, extrude, c.direction, c.start, c.end, c.vector);
        EXPECT_NEAR(std::min(kept, whole - kept), std::min(c.cut, whole - c.cut), 1e-2) << c.what;
    }
}

// The pieces of a tool sheet's limit formulas keep a user formula's own
// precedence, and follow later edits of the parameters they stand on.
TEST_F(PlateSplitTest, ExtrudeLimitFormulasKeepTheirPrecedenceAndFollowEdits) {
    const tag_t tag = part->ask_tag();
    Vemo::EXP_expression* t0 = EXP_create_exp(tag, "t0", "4", nullptr);
    struct Case {
        const char* name;
        const char* rhs;
        // Once t0 is 6 and plain 13: "name/denominator" (1 now) and
        // "+name-(formula)" (0 now).
        double ratioAfter, offsetAfter;
    };
    const Case cases[] = {
        {"plain", "10", 1.3, 3},
        {"sum", "t0+6", 1.2, 0},
        {"scaled", "2*t0", 1.5, 0},
        {"quotient", "40/t0", 40.0 / 6 / 10, 0},
    };
    std::vector<Vemo::EXP_expression*> exps;
    std::vector<std::pair<std::string, std::string>> texts;
    for (const Case& c : cases) {
        Vemo::EXP_expression* exp = EXP_create_exp(tag, c.name, c.rhs, nullptr);
        exps.push_back(exp);
        texts.emplace_back(Vemo::ShipJA::ExtrudeDistanceRatio(exp), Vemo::ShipJA::ExtrudeDistanceOffset(exp));
    }
    auto valueOf = [&](const std::string& text) {
        double value = 0;
        EXP_ask_value_of_exp_str(tag, text.c_str(), &value);
        return value;
    };
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_NEAR(valueOf("2*(1+" + texts[i].first + ")"), 4, 1e-9) << texts[i].first;
        EXPECT_NEAR(valueOf("5" + texts[i].second), 5, 1e-9) << texts[i].second;
    }
    ASSERT_EQ(EXP_edit_exp(tag, t0, "6"), 0);
    ASSERT_EQ(EXP_edit_exp(tag, exps[0], "13"), 0);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_NEAR(valueOf("2*(1+" + texts[i].first + ")"), 2 * (1 + cases[i].ratioAfter), 1e-6) << texts[i].first;
        EXPECT_NEAR(valueOf("5" + texts[i].second), 5 + cases[i].offsetAfter, 1e-9) << texts[i].second;
    }
}

}  // namespace

namespace {

// A plate whose molding face has a hole is cut in the default mode where the
// tool crosses that face: through a copy of the face without its hole, so
// that the curve it starts from runs across the hole and one sheet cuts the
// plate through. The copy stays hidden and follows the plate.
TEST_F(PlateSplitTest, APlateWithAHoleAtTheToolIsCutAcrossTheHole) {
    // x 0..30, y 0..40, z 0..10 with a hole x 10..20, y 15..25.
    tag_t plate = PlateFx::MakeBody([] { return PlateFx::HolePlate(1); }, true);
    Vemo::Ship::SHIP_UTILS_SetAttributeValue(plate, "VUZ_TYPE", "PLATE");
    Vemo::Ship::SHIP_UTILS_SetAttributeValue(PlateFx::FaceFacing(plate, 0, 0, -1), "MK_TYPE", "MOLDINGLINE");
    SplitPtr b = Splitter({plate}, {Datum(12, 0, 0, 1, 0, 0)});
    b->SetSplitDirectionOption(JA_SHIP_SPLIT_PROFILE_PLATE_BUILDER_SplitDirectionOptionType_PerpendicularToMoldingFace);
    ASSERT_EQ(PlateFx::CodeOf([&] { Vemo::JAX_commit_builder(b.get()); }), 0);
    EXPECT_TRUE(Vemo::Diagnostic::AskDiagnostics(NULL_TAG).empty());
    PART_part* copy = PART_ask_part_of_filename(Copy(1).c_str());
    ASSERT_NE(copy, nullptr);
    double copied = 0;
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(copy)))
        if (tag_t c = FREC_ask_body(r))
            if (Vemo::ShipJA::IsPlateSolidBody(c)) copied += VolumeMm3(c);
    // x 0..12 with 2 mm of the hole on one side, the rest on the other.
    const double small = 12 * 40 * 10 - 2 * 10 * 10, whole = 30 * 40 * 10 - 10 * 10 * 10;
    const double kept = VolumeMm3(plate);
    EXPECT_NEAR(kept + copied, whole, 1e-2);
    EXPECT_NEAR(std::min(kept, copied), small, 1e-2);

    // The hole-free copy of the molding face is a hidden member of the
    // split set; it copies the face as it stands before the trim (the whole
    // face), also after updates and a rebuild from the first feature, which
    // comes to the same cut.
    auto expectWholeFaceCopy = [&](const char* when) {
        ASSERT_EQ(Sets(part).size(), 1u);
        int filled = 0;
        for (FEATURE_RECORD* member : FSET_ask_group_members(Sets(part)[0])) {
            if (!FERREL_ask_link_fills_holes(member)) continue;
            ++filled;
            tag_t sheet = FREC_ask_body(member);
            EXPECT_TRUE(DISP_is_blanked(sheet)) << when;
            QG_BOX_t box;
            ASSERT_EQ(QG_TOPOL_find_box(SOLID_ask_kernel_body(sheet), &box), 0);
            EXPECT_NEAR(box.coord[0] * 1000, 0, 1e-6) << when;
            EXPECT_NEAR(box.coord[3] * 1000, 30, 1e-6) << when;
            std::vector<tag_t> faces = PlateFx::KernelFaces(SOLID_ask_kernel_body(sheet));
            ASSERT_EQ(faces.size(), 1u) << when;
            int loops = 0;
            tag_t* list = nullptr;
            QG_FACE_ask_loops(faces[0], &loops, &list);
            SM_free(list);
            EXPECT_EQ(loops, 1) << when;
        }
        EXPECT_EQ(filled, 1) << when;
    };
    expectWholeFaceCopy("after the split");
    EXPECT_EQ(UPDATE_do_update(), 0);
    expectWholeFaceCopy("after an update");
    FREC_mark_out_of_date(FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part)).front());
    EXPECT_EQ(UPDATE_do_update(), 0);
    EXPECT_EQ(UPDATE_do_update(), 0);
    EXPECT_NEAR(VolumeMm3(plate), kept, 1e-2);
    expectWholeFaceCopy("after a rebuild");
}

}  // namespace

namespace {

// A profile's tool sheet reaches over the range the section spans along the
// direction, and grows with the profile's height and width when those are
// set; outside the default mode it also moves with the face and guide
// offsets. The profile is found as the master of the slave that built the
// body.
TEST_F(PlateSplitTest, AProfileToolSheetFollowsTheProfilesHeightWidthAndOffsets) {
    const tag_t tag = part->ask_tag();
    tag_t body = Profile();
    FEATURE_RECORD* record = nullptr;
    ASSERT_EQ(CM_create_frec(PART_ask_cm_part_of_part_p(part), Vemo::Ship::ProfileClassId, &record), 0);
    FREC_add_slave_feature(record, PlateFx::RecordOfBody(body), true);
    ASSERT_EQ(Vemo::ShipJA::AskShipFeatureOfBody(body), record);
    auto* profile = static_cast<Vemo::Ship::Profile*>(record->GetParms());
    Vemo::EXP_expression* height = EXP_create_exp(tag, "ph", "100", nullptr);
    Vemo::EXP_expression* width = EXP_create_exp(tag, "pw", "2*5", nullptr);
    Vemo::EXP_expression* face = EXP_create_exp(tag, "pf", "0", nullptr);
    Vemo::EXP_expression* guide = EXP_create_exp(tag, "pg", "0", nullptr);
    profile->SetFaceOffsetExpression(face);
    profile->SetGuideOffsetExpression(guide);

    const double from[3] = {-50, 200, 0}, to[3] = {150, 200, 0}, up[3] = {0, 0, 1};
    tag_t section = SC_create_section();
    SC_section_add_curves_rule(section, {CURVE_create_line(from, to)}, 0.01, 0.01, 0.5, nullptr);
    double min = 0, max = 0;
    ASSERT_EQ(Vemo::ShipJA::AskExtrudeDistanceRange({body}, section, up, &min, &max), 0);
    const double mid = (min + max) / 2, range = max - min;
    auto valueOf = [&](const std::string& text) {
        double value = 0;
        EXPECT_EQ(EXP_ask_value_of_exp_str(tag, text.c_str(), &value), 0) << text;
        return value;
    };
    auto limits = [&](bool noOffsets) {
        std::string start, end;
        EXPECT_EQ(Vemo::ShipJA::CreateExtrudeDistanceExpressions({body}, section, up, noOffsets, &start, &end), 0);
        return std::make_pair(start, end);
    };

    // Without a width the limits are the range as numbers.
    std::pair<std::string, std::string> plain = limits(false);
    EXPECT_NEAR(valueOf(plain.first), min, 1e-5);
    EXPECT_NEAR(valueOf(plain.second), max, 1e-5);

    profile->SetPlateHeight(height);
    profile->SetPlateWidth(width);
    std::pair<std::string, std::string> square = limits(true), along = limits(false);
    for (const auto& texts : {square, along}) {
        EXPECT_NEAR(valueOf(texts.first), mid - 2 * range, 1e-5) << texts.first;
        EXPECT_NEAR(valueOf(texts.second), mid + 2 * range, 1e-5) << texts.second;
    }
    // A taller profile and moved offsets: the height ratio is 2 now; only the
    // limits made outside the default mode move by the offsets (3 + 4).
    ASSERT_EQ(EXP_edit_exp(tag, height, "200"), 0);
    ASSERT_EQ(EXP_edit_exp(tag, face, "3"), 0);
    ASSERT_EQ(EXP_edit_exp(tag, guide, "4"), 0);
    EXPECT_NEAR(valueOf(square.first), mid - 3 * range, 1e-5);
    EXPECT_NEAR(valueOf(square.second), mid + 3 * range, 1e-5);
    EXPECT_NEAR(valueOf(along.first), mid - 3 * range + 7, 1e-5);
    EXPECT_NEAR(valueOf(along.second), mid + 3 * range + 7, 1e-5);
}

}  // namespace

namespace {

// A new plane is given in the work occurrence (here the assembly): a plate
// of a component placed elsewhere in the assembly is cut where the plane
// crosses it there, in both modes, and its copy sits where it sits.
TEST_F(PlateSplitTest, ANewPlaneCutsAPlacedComponentWhereItCrossesItInTheAssembly) {
    struct Case {
        const char* what;
        double placement[16];
        double origin[3], normal[3];
        int direction;
    };
    const int along = JA_SHIP_SPLIT_PROFILE_PLATE_BUILDER_SplitDirectionOptionType_AlongPlaneOrFace;
    const int square = JA_SHIP_SPLIT_PROFILE_PLATE_BUILDER_SplitDirectionOptionType_PerpendicularToMoldingFace;
    const Case cases[] = {
        {"moved 1000 along x, cut along the plane",
         {1, 0, 0, 1000, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, {1060, 0, 0}, {1, 0, 0}, along},
        {"moved 1000 along x, cut square to the molding face",
         {1, 0, 0, 1000, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, {1060, 0, 0}, {1, 0, 0}, square},
        {"turned a quarter about z and moved 500 along y",
         {0, -1, 0, 0, 1, 0, 0, 500, 0, 0, 1, 0, 0, 0, 0, 1}, {0, 560, 0}, {0, 1, 0}, along},
    };
    const std::string base = folder;
    int run = 0;
    for (const Case& c : cases) {
        tag_t plate = FreshPlatePart(base + "/placed" + std::to_string(++run));
        PART_part* assy = PlateFx::NewPart(folder + "/assy.prt");
        CONTEXT_set_user_root_part(assy);
        tag_t component = NULL_TAG;
        ASSERT_EQ(ASSY_add_part_to_assembly(assy, part, "", "", -1, c.placement, &component), 0) << c.what;
        tag_t plateOcc = OCC_find_occurrence(ASSY_ask_part_occ_children(ASSY_ask_root_part_occ(assy)).at(0), plate);
        ASSERT_NE(plateOcc, NULL_TAG) << c.what;

        SplitPtr b(Vemo::ShipJA::SplitProfilePlateBuilderFactory::Create(assy));
        b->GetTargetProfileOrPlates()->Add(plateOcc);
        b->SetToolOption(JA_SHIP_SPLIT_PROFILE_PLATE_BUILDER_ToolOptionType_NewPlane);
        b->SetToolNewPlane(PLANE_create(c.origin, c.normal));
        b->SetSplitDirectionOption(static_cast<JA_SHIP_SPLIT_PROFILE_PLATE_BUILDER_SplitDirectionOptionType>(c.direction));
        ASSERT_EQ(PlateFx::CodeOf([&] { Vemo::JAX_commit_builder(b.get()); }), 0) << c.what;

        PART_part* copy = PART_ask_part_of_filename(Copy(1).c_str());
        ASSERT_NE(copy, nullptr) << c.what;
        const double copied = PlateVolumeMm3(copy);
        const double kept = VolumeMm3(plate);
        EXPECT_NEAR(kept + copied, 200 * 100 * 10, 1e-2) << c.what;
        EXPECT_NEAR(std::min(kept, copied), 60 * 100 * 10, 1e-2) << c.what;
        // The copy's component is placed as its source's.
        std::vector<tag_t> components = ASSY_ask_components(assy);
        ASSERT_EQ(components.size(), 2u) << c.what;
        double placement[16];
        ASSY_ask_component_placement(components[1], placement);
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(placement[i], c.placement[i], 1e-9) << c.what << " " << i;
    }
}

}  // namespace

namespace {

// Taking a split back under an open undo mark can itself be taken back: the
// slave parts come back loaded with their sets, components and trims, and
// the rest of the undo log stays. Once no undo can reach the removal, its
// slave parts go for good and their files can be loaded again.
// A datum plane picked in the assembly, or in another component placed
// otherwise, comes into the plate's component through a link that puts it
// where it lies in the assembly: the plate is cut there, however its
// component is moved and turned, and its halves make the whole plate.
TEST_F(PlateSplitTest, APickedPlaneOfAnotherPartCutsAPlacedComponentWhereItLiesInTheAssembly) {
    struct Case {
        const char* what;
        double placement[16];      // the plate's component
        bool inToolComponent;      // the plane in a component of its own, else in the assembly
        double toolPlacement[16];  // that component's
        double origin[3], normal[3];  // the plane in its own part
        int direction;
    };
    const int along = JA_SHIP_SPLIT_PROFILE_PLATE_BUILDER_SplitDirectionOptionType_AlongPlaneOrFace;
    const int square = JA_SHIP_SPLIT_PROFILE_PLATE_BUILDER_SplitDirectionOptionType_PerpendicularToMoldingFace;
    const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const Case cases[] = {
        {"assembly plane, component moved 1000 along x",
         {1, 0, 0, 1000, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, false, {}, {1060, 0, 0}, {1, 0, 0}, along},
        {"assembly plane, component turned a quarter about z and moved 500 along y",
         {0, -1, 0, 0, 1, 0, 0, 500, 0, 0, 1, 0, 0, 0, 0, 1}, false, {}, {0, 560, 0}, {0, 1, 0}, along},
        {"assembly plane, turned component cut square to its molding face",
         {0, -1, 0, 0, 1, 0, 0, 500, 0, 0, 1, 0, 0, 0, 0, 1}, false, {}, {0, 560, 0}, {0, 1, 0}, square},
        {"plane of a component moved 500 along y, plate component turned and moved",
         {0, -1, 0, 0, 1, 0, 0, 500, 0, 0, 1, 0, 0, 0, 0, 1}, true,
         {1, 0, 0, 0, 0, 1, 0, 500, 0, 0, 1, 0, 0, 0, 0, 1}, {0, 60, 0}, {0, 1, 0}, along},
        {"plane of a component turned about x, plate component moved and turned about z",
         {0, -1, 0, -300, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, true,
         {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1}, {0, 0, -60}, {0, 0, -1}, along},
    };
    const std::string base = folder;
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tag_t plate = FreshPlatePart(base + "/picked" + std::to_string(++run));
        PART_part* tools = nullptr;
        tag_t plane = NULL_TAG;
        if (c.inToolComponent) {
            tools = PlateFx::NewPart(folder + "/tools.prt");
            plane = Datum(c.origin[0], c.origin[1], c.origin[2], c.normal[0], c.normal[1], c.normal[2]);
            PART_save(tools);
        }
        PART_part* assy = PlateFx::NewPart(folder + "/assy.prt");
        CONTEXT_set_user_root_part(assy);
        if (!c.inToolComponent)
            plane = Datum(c.origin[0], c.origin[1], c.origin[2], c.normal[0], c.normal[1], c.normal[2]);
        tag_t component = NULL_TAG;
        ASSERT_EQ(ASSY_add_part_to_assembly(assy, part, "", "", -1, c.placement, &component), 0);
        tag_t picked = plane;
        if (c.inToolComponent) {
            ASSERT_EQ(ASSY_add_part_to_assembly(assy, tools, "", "", -1, c.toolPlacement, &component), 0);
            picked = OCC_find_occurrence(ASSY_ask_part_occ_children(ASSY_ask_root_part_occ(assy)).at(1), plane);
            ASSERT_NE(picked, NULL_TAG);
        }
        tag_t plateOcc = OCC_find_occurrence(ASSY_ask_part_occ_children(ASSY_ask_root_part_occ(assy)).at(0), plate);
        ASSERT_NE(plateOcc, NULL_TAG);

        SplitPtr b(Vemo::ShipJA::SplitProfilePlateBuilderFactory::Create(assy));
        b->GetTargetProfileOrPlates()->Add(plateOcc);
        b->GetToolFaces()->Add(picked);
        b->SetSplitDirectionOption(static_cast<JA_SHIP_SPLIT_PROFILE_PLATE_BUILDER_SplitDirectionOptionType>(c.direction));
        ASSERT_EQ(PlateFx::CodeOf([&] { Vemo::JAX_commit_builder(b.get()); }), 0);
        UPDATE_do_update();

        PART_part* copy = PART_ask_part_of_filename(Copy(1).c_str());
        ASSERT_NE(copy, nullptr);
        const double copied = PlateVolumeMm3(copy);
        const double kept = VolumeMm3(plate);
        EXPECT_NEAR(kept + copied, 200 * 100 * 10, 1e-2);
        EXPECT_NEAR(std::min(kept, copied), 60 * 100 * 10, 1e-2);

        // The tool plane in the assembly, and the linked plane of the
        // plate's part placed by its component.
        double toolOrigin[3], toolNormal[3];
        const double* toolPlacement = c.inToolComponent ? c.toolPlacement : identity;
        for (int r = 0; r < 3; ++r) {
            toolOrigin[r] = toolPlacement[4 * r + 3];
            toolNormal[r] = 0;
            for (int k = 0; k < 3; ++k) {
                toolOrigin[r] += toolPlacement[4 * r + k] * c.origin[k];
                toolNormal[r] += toolPlacement[4 * r + k] * c.normal[k];
            }
        }
        int links = 0;
        for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part))) {
            tag_t linked = FERREL_ask_linked_datum_plane(r);
            double o[3], n[3];
            if (!linked || !DPLANE_ask(linked, o, n)) continue;
            ++links;
            double at[3], along[3];
            for (int k = 0; k < 3; ++k) {
                at[k] = c.placement[4 * k + 3] + c.placement[4 * k] * o[0] + c.placement[4 * k + 1] * o[1] +
                        c.placement[4 * k + 2] * o[2];
                along[k] = c.placement[4 * k] * n[0] + c.placement[4 * k + 1] * n[1] + c.placement[4 * k + 2] * n[2];
            }
            double offset = 0, facing = 0;
            for (int k = 0; k < 3; ++k) {
                offset += (at[k] - toolOrigin[k]) * toolNormal[k];
                facing += along[k] * toolNormal[k];
            }
            EXPECT_NEAR(offset, 0, 1e-9);
            EXPECT_NEAR(facing, 1, 1e-12);
        }
        EXPECT_GE(links, 1);
    }
}

TEST_F(PlateSplitTest, ARemovalUnderAnUndoMarkIsUndoneWithItsSlaveParts) {
    tag_t plate = Plate();
    for (double x : {150.0, 100.0}) {
        SplitPtr b = Splitter({plate}, {Datum(x, 0, 0, 1, 0, 0)});
        Vemo::JAX_commit_builder(b.get());
    }
    ASSERT_EQ(Sets(part).size(), 2u);
    const double split = VolumeMm3(plate);
    std::vector<std::string> uids;
    for (int n = 1; n <= 2; ++n) {
        PART_part* copy = PART_ask_part_of_filename(Copy(n).c_str());
        ASSERT_NE(copy, nullptr) << n;
        uids.push_back(PART_ask_uid(copy).str());
        PART_save(copy);
    }

    // The builder outlives the undo.
    RemovePtr r(Vemo::ShipJA::RemoveSplitBuilderFactory::Create(part));
    const int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, "Remove Split");
    r->SetSplitFeatureGroup(OM_ask_object_tag(Sets(part)[0]));
    Vemo::JAX_commit_builder(r.get());
    UPDATE_do_update();
    EXPECT_TRUE(Sets(part).empty());
    EXPECT_NEAR(VolumeMm3(plate), 200 * 100 * 10, 1e-3);
    for (int n = 1; n <= 2; ++n) {
        EXPECT_EQ(PART_ask_part_of_filename(Copy(n).c_str()), nullptr) << n;
        EXPECT_EQ(PART_ask_part_of_uid(uids[n - 1].c_str()), nullptr) << n;
    }

    ASSERT_EQ(UNDO_ZAN_undo_to_mark(mark, "Remove Split"), 0);
    UPDATE_do_update();
    ASSERT_EQ(Sets(part).size(), 2u);
    EXPECT_NEAR(VolumeMm3(plate), split, 1e-3);
    for (int n = 1; n <= 2; ++n) {
        PART_part* copy = PART_ask_part_of_filename(Copy(n).c_str());
        ASSERT_NE(copy, nullptr) << n;
        EXPECT_EQ(PART_ask_part_of_uid(uids[n - 1].c_str()), copy) << n;
        EXPECT_EQ(SlaveOf(Sets(part)[n - 1]), uids[n - 1]) << n;
        EXPECT_EQ(Sets(copy).size(), static_cast<std::size_t>(n)) << n;
    }

    // Again, and this time the mark goes: the slave parts leave for good.
    r->SetSplitFeatureGroup(OM_ask_object_tag(Sets(part)[0]));
    Vemo::JAX_commit_builder(r.get());
    ASSERT_EQ(UNDO_ZAN_delete_mark(mark, "Remove Split"), 0);
    EXPECT_TRUE(Sets(part).empty());
    for (int n = 1; n <= 2; ++n) {
        EXPECT_EQ(PART_ask_part_of_filename(Copy(n).c_str()), nullptr) << n;
        PART_part* reloaded = PART_open(Copy(n).c_str());
        ASSERT_NE(reloaded, nullptr) << n;
    }
}

}  // namespace

namespace {

// Under product-data management a split copy is a new item of its source
// item's type, numbered through the collaborative-design utilities, with a
// revision of its own, kept in the store and answering to its managed name.
// A store of product-data management for one test, with the fixture's part
// replaced by the part of a new "Plate" item.
class ManagedSplitTest : public PlateSplitTest {
protected:
    void SetUp() override {
        PlateSplitTest::SetUp();
        const std::string store = folder + "/store";
        ::mkdir(store.c_str(), 0755);
        setenv("KEELFORM_PDM_DIR", store.c_str(), 1);
        std::string item;
        ASSERT_EQ(ZANMGR_assign_part_number("Plate", &item), 0);
        ASSERT_EQ(ZANMGR_create_item(item.c_str(), "Plate", "A"), 0);
        managed = "@DB/" + item + "/A";
        file = FileOf(managed);
        PART_close_all();
        part = PlateFx::NewPart(file);
        Vemo::Ship::SHIP_UTILS_SetAttributeValue(OM_ask_object_tag(part), "DB_PART_NAME", managed.c_str());
        PART_save(part);
    }
    void TearDown() override {
        PlateSplitTest::TearDown();
        unsetenv("KEELFORM_PDM_DIR");
    }
    static std::string FileOf(const std::string& managedName) {
        char* spec = nullptr;
        EXPECT_EQ(ZANMGR_decode_part_file_spec(managedName.c_str(), &spec), 0);
        const std::string out = spec ? spec : "";
        SM_free(spec);
        return out;
    }
    std::string managed, file;
};

TEST_F(ManagedSplitTest, AManagedPartIsSplitIntoANewItemOfItsType) {
    tag_t plate = Plate();
    SplitPtr b = Splitter({plate}, {Datum(60, 0, 0, 1, 0, 0)});
    ASSERT_EQ(PlateFx::CodeOf([&] { Vemo::JAX_commit_builder(b.get()); }), 0);

    const std::string newItem = "Plate000002";
    const std::string copyFile = FileOf("@DB/" + newItem + "/A");
    PART_part* copy = PART_ask_part_of_filename(copyFile.c_str());
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(Exists(copyFile));
    PART_save(copy);
    EXPECT_TRUE(Exists(copyFile));
    EXPECT_EQ(Attr(OM_ask_object_tag(copy), "DB_PART_NAME"), "@DB/" + newItem + "/A");
    std::string itemType;
    ASSERT_EQ(ZANMGR_ask_part_tag(newItem.c_str(), &itemType), 0);
    EXPECT_EQ(itemType, "Plate");
    ASSERT_EQ(Sets(part).size(), 1u);
    EXPECT_EQ(SlaveOf(Sets(part)[0]), PART_ask_uid(copy).str());

    // The names themselves: a new number each time, never cut, and only
    // for managed names.
    char out[257];
    EXPECT_EQ(Vemo::ShipJA::AskNewSplitPartName(managed.c_str(), sizeof out, out), 0);
    EXPECT_STREQ(out, "@DB/Plate000003/A");
    EXPECT_EQ(Vemo::ShipJA::AskNewSplitPartName(managed.c_str(), 10, out), SPLIT_ERR_FAILED);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(Vemo::ShipJA::AskNewSplitPartName(file.c_str(), sizeof out, out), SPLIT_ERR_FAILED);
    EXPECT_EQ(Vemo::ShipJA::AskNewSplitPartName("@DB/NoSuchItem/A", sizeof out, out), SPLIT_ERR_FAILED);
}

// The item made for the copy of a group that fails goes with the group:
// the store holds no item without a part; its number is not used again.
TEST_F(ManagedSplitTest, AFailedGroupTakesItsNewItemBack) {
    tag_t plate = Plate();
    // A tool beside the plate cuts nothing.
    SplitPtr b = Splitter({plate}, {Datum(500, 0, 0, 1, 0, 0)});
    EXPECT_EQ(PlateFx::CodeOf([&] { Vemo::JAX_commit_builder(b.get()); }), SPLIT_ERR_FAILED);
    ASSERT_EQ(Vemo::Diagnostic::AskDiagnostics(NULL_TAG).size(), 1u);
    EXPECT_EQ(ZANMGR_ask_part_tag("Plate000002", nullptr), PDM_ERR_NO_ITEM);
    EXPECT_FALSE(Exists(FileOf("@DB/Plate000002/A")));
    EXPECT_EQ(PART_ask_loaded_parts().size(), 1u);

    // The next split that works makes the next number.
    SplitPtr again = Splitter({plate}, {Datum(60, 0, 0, 1, 0, 0)});
    ASSERT_EQ(PlateFx::CodeOf([&] { Vemo::JAX_commit_builder(again.get()); }), 0);
    EXPECT_EQ(ZANMGR_ask_part_tag("Plate000003", nullptr), 0);
    EXPECT_EQ(ZANMGR_ask_part_tag("Plate000002", nullptr), PDM_ERR_NO_ITEM);
    EXPECT_NE(PART_ask_part_of_filename(FileOf("@DB/Plate000003/A").c_str()), nullptr);
}

}  // namespace

namespace {

// A group whose copy cannot be named (every name from _split_1 to
// _split_999 taken, or a part file without an extension to put the number
// before) fails with the diagnostic that highlights its bodies: no split
// set, the plate whole, no copy in the session or on disk.
TEST_F(PlateSplitTest, AGroupWhoseCopyCannotBeNamedFailsWithItsDiagnostic) {
    struct Case {
        const char* what;
        const char* file;  // the part's file in a folder of its own
        bool everyNameTaken;
    };
    const Case cases[] = {
        {"every copy name taken", "plate17.prt", true},
        {"a part file without an extension", "plate17", false},
    };
    const std::string base = folder;
    for (const Case& c : cases) {
        PART_close_all();
        Vemo::Diagnostic::ClearAllDiagnostics();
        folder = base + "/" + c.what;
        ::mkdir(folder.c_str(), 0755);
        part = PlateFx::NewPart(folder + "/" + c.file);
        PART_save(part);
        tag_t plate = Plate();
        if (c.everyNameTaken)
            for (int n = 1; n <= 999; ++n) Touch(Copy(n));
        const std::vector<std::string> files = FilesIn(folder);
        SplitPtr b = Splitter({plate}, {Datum(60, 0, 0, 1, 0, 0)});
        EXPECT_EQ(PlateFx::CodeOf([&] { Vemo::JAX_commit_builder(b.get()); }), SPLIT_ERR_FAILED) << c.what;
        std::vector<Vemo::Diagnostic::Entry> d = Vemo::Diagnostic::AskDiagnostics(NULL_TAG);
        ASSERT_EQ(d.size(), 1u) << c.what;
        EXPECT_EQ(d[0].code, SPLIT_ERR_FAILED) << c.what;
        EXPECT_EQ(d[0].highlighted, std::vector<tag_t>{plate}) << c.what;
        EXPECT_TRUE(Sets(part).empty()) << c.what;
        EXPECT_NEAR(VolumeMm3(plate), 200 * 100 * 10, 1e-6) << c.what;
        EXPECT_FALSE(SHIP_UTILS_zantag_has_attribute_value(plate, Vemo::ShipJA::kSplitMarkerTitle,
                                                           Vemo::ShipJA::kSplitMarkerValue))
            << c.what;
        EXPECT_EQ(PART_ask_loaded_parts().size(), 1u) << c.what;
        EXPECT_EQ(FilesIn(folder), files) << c.what;
    }
}

}  // namespace
