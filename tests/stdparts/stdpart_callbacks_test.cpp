// The standard parts' callbacks as the host's update calls them: a placed
// part whose selections were rebuilt is queued once with every changed
// selection; a part being ignored is not queued.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "../core/ship_fixture.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/stdparts/Ship_StdPartAPOCallbacks.h"
#include "stdpart_fixture.h"
#include "vemo/feature.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/tooling.h"
#include "vemo/update.h"

using namespace Vemo;
using namespace Vemo::Ship;

namespace {

const StdPartAPOCallbacks::DirtyAssoParamObj* QueuedFor(tag_t apo) {
    for (const auto* entry : StdPartAPOCallbacks::GetInstance()->GetQueue())
        if (entry->GetApo() == apo) return entry;
    return nullptr;
}

TEST(StdPartCallbacks, TheUpdateQueuesAPlacedPartOnceWithEveryChangedSelection) {
    KEELFORM_init_zanqkun();
    ASSERT_EQ(Tooling::APO_ask_class_callbacks("Ship Std Part"), StdPartAPOCallbacks::GetInstance());
    const std::string folder = StdPartFx::ScratchFolder("callbacks");
    PART_part* plates = PART_create_part(folder + "/plates.prt", PART_UNITS_METRIC);
    FEATURE_RECORD* a = ShipFx::MakeBox(plates, 100, 10, 100);
    FEATURE_RECORD* b = ShipFx::MakeBox(plates, 100, 12, 100, 0, 50, 0);
    FEATURE_RECORD* c = ShipFx::MakeBox(plates, 100, 14, 100, 0, 100, 0);
    UPDATE_do_update();

    PART_part* valve = PART_create_part(folder + "/valve.prt", PART_UNITS_METRIC);
    tag_t apo = Tooling::APO_CreateShipStdPartObj(valve);
    Tooling::APO_AddSelectionObject(apo, 0, OM_ask_object_tag(a));
    Tooling::APO_AddSelectionObject(apo, 1, OM_ask_object_tag(b));
    Tooling::APO_AddSelectionPlane(apo, 0, OM_ask_object_tag(c));
    PART_part* clip = PART_create_part(folder + "/clip.prt", PART_UNITS_METRIC);
    tag_t ignored = Tooling::APO_CreateShipStdPartObj(clip);
    Tooling::APO_AddSelectionObject(ignored, 0, OM_ask_object_tag(a));
    StdPartAPOCallbacks::GetInstance()->AddIgnoredObject(ignored);

    FREC_mark_out_of_date(a);
    FREC_mark_out_of_date(b);
    EXPECT_EQ(UPDATE_do_update(), 0);
    const auto* entry = QueuedFor(apo);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetChangedObjects(), (std::set<tag_t>{OM_ask_object_tag(a), OM_ask_object_tag(b)}));
    EXPECT_EQ(std::count_if(StdPartAPOCallbacks::GetInstance()->GetQueue().begin(),
                            StdPartAPOCallbacks::GetInstance()->GetQueue().end(),
                            [&](const auto* e) { return e->GetApo() == apo; }),
              1);
    EXPECT_EQ(QueuedFor(ignored), nullptr);
    StdPartAPOCallbacks::GetInstance()->RemoveIgnoredObject(ignored);
    PART_close_all();
}

}  // namespace
