// Interaction hints: an object selection whose object was replaced finds
// the object that took its place by the attributes the old one carried;
// objects asleep in the host keep those attributes readable while undo can
// bring them back. And the record the standard-part dialog is opened with.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../core/ship_fixture.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/stdparts/Ship_StdPartDialogInput.h"
#include "ship/no/ind/stdparts/Ship_StdPartInteractionHint.h"
#include "stdpart_fixture.h"
#include "vemo/attr.h"
#include "vemo/body_topology.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/object.h"
#include "vemo/object_asleep.h"
#include "vemo/om.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/update.h"

using namespace Vemo;
using namespace Vemo::Ship;

namespace {

const SEL_filter_triple_s kFaces{OBJ_TYPE_SOLID_BODY, OBJ_SUBTYPE_FACE, 0};
const SEL_filter_triple_s kEdges{OBJ_TYPE_SOLID_BODY, OBJ_SUBTYPE_EDGE, 0};
const SEL_filter_triple_s kBodies{OBJ_TYPE_SOLID_BODY, OBJ_SUBTYPE_BODY, 0};

void Mark(tag_t object, const char* value, const char* title = "FACE_NAME") {
    Attr::SetUserAttribute(object, "Ship", title, Attr::Value(UString(value)));
}

std::vector<UString> Texts(std::initializer_list<const char*> texts) {
    std::vector<UString> out;
    for (const char* t : texts) out.push_back(UString(t));
    return out;
}

class StdPartHints : public ::testing::Test {
protected:
    void SetUp() override {
        KEELFORM_init_zanqkun();
        folder = StdPartFx::ScratchFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        part = PART_create_part(folder + "/plates.prt", PART_UNITS_METRIC);
        plate = ShipFx::MakeBox(part, 100, 100, 10);
        stiffener = ShipFx::MakeBox(part, 10, 100, 150, 0, 0, 10);
        UPDATE_do_update();
    }
    void TearDown() override {
        PART_close_all();
        std::filesystem::remove_all(folder);
    }
    // A face, carrying the value, of a box whose record is deleted: the
    // face object stays, lost, its body gone.
    tag_t LostFace(const char* value) {
        FEATURE_RECORD* gone = ShipFx::MakeBox(part, 10, 10, 10, 500, 0, 0);
        UPDATE_do_update();
        const tag_t face = BODY_ask_faces(ShipFx::BodyOf(gone)).front();
        Mark(face, value);
        FREC_delete_features({gone});
        UPDATE_do_update();
        return face;
    }
    std::string folder;
    PART_part* part = nullptr;
    FEATURE_RECORD* plate = nullptr;
    FEATURE_RECORD* stiffener = nullptr;
};

// A deleted body sleeps while the undo mark keeps it, carrying what it had;
// undo wakes it; once the log lets it go it is gone for good. A face lost
// in a rebuild sleeps too, keeping its attributes.
TEST_F(StdPartHints, ObjectsAsleepKeepTheirAttributes) {
    const tag_t body = ShipFx::BodyOf(stiffener);
    Mark(body, "WEB");
    const int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, nullptr);
    EXPECT_FALSE(OBJ_is_asleep(body));
    EXPECT_FALSE(OBJ_is_asleep(NULL_TAG));
    OM_delete_object(TAG_ask_pointer_of_tag(body));
    EXPECT_TRUE(OBJ_is_asleep(body));
    EXPECT_EQ(OBJ_ask_part_of_asleep(body), part);
    std::vector<Attr::UserAttribute> carried = Attr::GetUserAttributesOfAsleep(body);
    ASSERT_EQ(carried.size(), 1u);
    EXPECT_EQ(carried[0].value.GetString().str(), "WEB");
    EXPECT_TRUE(Attr::GetUserAttributes(body).empty());

    ASSERT_EQ(UNDO_ZAN_undo_to_mark(mark, nullptr), 0);
    EXPECT_FALSE(OBJ_is_asleep(body));
    ASSERT_EQ(Attr::GetUserAttributes(body).size(), 1u);

    OM_delete_object(TAG_ask_pointer_of_tag(body));
    UNDO_ZAN_delete_mark(mark, nullptr);
    EXPECT_FALSE(OBJ_is_asleep(body));
    EXPECT_EQ(OBJ_ask_part_of_asleep(body), nullptr);
    EXPECT_TRUE(Attr::GetUserAttributesOfAsleep(body).empty());

    const tag_t lost = LostFace("V");
    EXPECT_TRUE(OBJ_is_asleep(lost));
    EXPECT_EQ(OBJ_ask_part_of_asleep(lost), part);
    ASSERT_EQ(Attr::GetUserAttributesOfAsleep(lost).size(), 1u);
    EXPECT_FALSE(OBJ_is_asleep(ShipFx::FaceNear(ShipFx::BodyOf(plate), 50, 50, 10)));
}

TEST_F(StdPartHints, AReplacedSelectionIsFoundByItsAttributes) {
    const tag_t plateBody = ShipFx::BodyOf(plate), stiffenerBody = ShipFx::BodyOf(stiffener);
    const tag_t plateTop = ShipFx::FaceNear(plateBody, 50, 50, 10);
    const tag_t plateBottom = ShipFx::FaceNear(plateBody, 50, 50, 0);
    const tag_t webSide = ShipFx::FaceNear(stiffenerBody, 10, 50, 85);
    Mark(plateBottom, "other");
    Mark(plateTop, " v ");  // any case, blanks trimmed
    Mark(webSide, "V");
    Mark(stiffenerBody, "W", "KIND");
    const tag_t lost = LostFace("V");
    // The plate's faces come first; the first carrying neither "other" nor V.
    tag_t firstUnmarked = NULL_TAG;
    for (tag_t f : BODY_ask_faces(plateBody))
        if (!firstUnmarked && f != plateTop && f != plateBottom) firstUnmarked = f;

    struct Case {
        const char* what;
        std::vector<UString> filters;
        tag_t old;
        SEL_filter_triple_s triple;
        tag_t expected;
    };
    const Case cases[] = {
        {"a live selection stays", Texts({"V"}), plateTop, kFaces, plateTop},
        {"V: the first face carrying V", Texts({"V"}), lost, kFaces, plateTop},
        {"V::W: a face carrying V of a body carrying W", Texts({"V::W"}), lost, kFaces, webSide},
        {"V::W with edges: none carries V", Texts({"V::W"}), lost, kEdges, lost},
        {"the old face carried no first part", Texts({"X", "Y::W"}), lost, kFaces, lost},
        {"three pieces name nothing", Texts({"V::W::Z"}), lost, kFaces, lost},
        {"no filters", {}, lost, kFaces, lost},
        {"!{A,B}: the first face carrying neither", Texts({"!{other", " V"}), lost, kFaces, firstUnmarked},
        {"bodies by their own attributes", Texts({"V::W"}), lost, kBodies, lost},
    };
    for (const Case& c : cases) {
        std::unique_ptr<StdPartInteractionHint> hint(CreateStdPartInteractionHint());
        hint->SetFilters(2, c.filters);
        EXPECT_EQ(hint->FindObject(2, c.old, c.triple), c.expected) << c.what;
        EXPECT_EQ(hint->FindObject(1, c.old, c.triple), c.old) << c.what << ": another selection has no filters";
    }
    // A deleted body kept for undo is replaced in the part it lay in by
    // the first body carrying what it carried.
    FEATURE_RECORD* spare = ShipFx::MakeBox(part, 10, 10, 10, 700, 0, 0);
    UPDATE_do_update();
    const tag_t spareBody = ShipFx::BodyOf(spare);
    Mark(spareBody, "w", "KIND");
    const int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, nullptr);
    OM_delete_object(TAG_ask_pointer_of_tag(spareBody));
    std::unique_ptr<StdPartInteractionHint> hint(CreateStdPartInteractionHint());
    hint->SetFilters(0, Texts({"W"}));
    EXPECT_EQ(hint->FindObject(0, spareBody, kBodies), stiffenerBody);
    UNDO_ZAN_undo_to_mark(mark, nullptr);
    EXPECT_EQ(hint->FindObject(0, spareBody, kBodies), spareBody) << "awake again";
    UNDO_ZAN_delete_mark(mark, nullptr);

    hint->SetFilters(5, Texts({"V"}));
    EXPECT_EQ(hint->FindObject(5, lost, kFaces), NULL_TAG);
    EXPECT_EQ(hint->FindObject(4, NULL_TAG, kFaces), NULL_TAG);
    EXPECT_EQ(hint->FindObject(4, lost, kFaces), lost);
}

TEST(StdPartDialogInput, CarriesThePartAndItsStage) {
    const StdPartDialogInput input(42, static_cast<_SHIP_STDPART_DesignStage>(2));
    StdPartDialogInput copy = input;
    EXPECT_EQ(copy.GetStdPart(), 42u);
    EXPECT_EQ(copy.GetDesignStage(), 2);
    copy = StdPartDialogInput(7, SHIP_STDPART_DESIGN_STAGE_DEFAULT);
    EXPECT_EQ(copy.GetStdPart(), 7u);
    EXPECT_EQ(copy.GetDesignStage(), 1);
}

}  // namespace
