// Writes the part-file target's seeds into a folder: parts with several
// classes of objects, kernel bodies made by features, expressions, user
// attributes, colours, components, the ship context's marks and a placed
// standard part's parameter object, in both unit systems.
//
//   build/bin/make_part_seeds tests/fuzz/corpus/part_file
#include <cstdio>
#include <string>

#include "../core/ship_test_feature.h"
#include "ship/no/ind/Ship_Context_SchemaRegistrant.h"
#include "ship/no/ind/Ship_ModuleRoot_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "vemo/attr.h"
#include "vemo/display_state.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/part.h"
#include "vemo/tooling.h"
#include "vemo/update.h"

using namespace Vemo;

namespace {

std::string g_folder;

PART_part* newPart(const char* name, int units) {
    PART_part* part = PART_create_part((g_folder + "/" + name + ".prt").c_str(), units);
    CONTEXT_set_work_part(part);
    return part;
}

void save(PART_part* part) {
    PART_save(part);
    std::printf("%s\n", PART_ask_filename_of_part(part));
}

void text(tag_t object, const char* title, const char* value) {
    Attr::SetUserAttribute(object, "Seeds", title, Attr::Value(UString(value)));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_part_seeds FOLDER\n");
        return 2;
    }
    g_folder = argv[1];
    try {
        KEELFORM_init_zanqkun();
        ShipTest::RegisterTestFeatures();

        // No objects but the part's own.
        save(newPart("empty", PART_UNITS_METRIC));

        // Expressions that name each other, and attributes of every type.
        PART_part* exps = newPart("expressions", PART_UNITS_METRIC);
        tag_t expsTag = OM_ask_object_tag(exps);
        EXP_create_exp(expsTag, "length", "120", "mm");
        EXP_create_exp(expsTag, "half", "length / 2 // the middle", "mm");
        EXP_create_exp(expsTag, "angle", "atan2(half, length)", "deg");
        EXP_create_exp(expsTag, "count", "max(3, floor(length / half))", "");
        text(expsTag, "OWNER", "hull group");
        Attr::SetUserAttribute(expsTag, "Seeds", "FRAME", Attr::Value(42));
        Attr::SetUserAttribute(expsTag, "Seeds", "SPACING", Attr::Value(700.5));
        save(exps);

        // Features whose bodies the kernel made, one on the other, with
        // attributes and colours on the bodies.
        PART_part* blocks = newPart("blocks", PART_UNITS_METRIC);
        tag_t blocksTag = OM_ask_object_tag(blocks);
        EXP_create_exp(blocksTag, "edge", "25", "mm");
        FEATURE_RECORD* base = ShipTest::MakeTestFeature(PART_ask_cm_part_of_part_p(blocks), "edge * 2");
        FEATURE_RECORD* top = ShipTest::MakeTestFeature(PART_ask_cm_part_of_part_p(blocks), "edge", base);
        text(FREC_ask_body(base), "MATERIAL", "S355");
        Attr::SetUserAttribute(FREC_ask_body(top), "Seeds", "THICKNESS", Attr::Value(12.0));
        DISPLAY_set_color(FREC_ask_body(top), 186);
        UPDATE_do_update();
        save(blocks);

        // An assembly in inches whose component is marked as the ship's
        // container and holds a body and a component of its own.
        PART_close_all();  // the assembly becomes the root part
        PART_part* ship = newPart("ship", PART_UNITS_ENGLISH);
        PART_part* hull = PART_create_part((g_folder + "/hull.prt").c_str(), PART_UNITS_ENGLISH);
        ASSY_add_component(ship, "hull");
        FEATURE_RECORD* hullBody = ShipTest::MakeTestFeature(PART_ask_cm_part_of_part_p(hull), "2");
        ASSY_add_component(hull, "blocks");
        auto* root = static_cast<Ship::ModuleRoot*>(Part::AskShipModuleRoot());
        root->GetShipContext()->MarkAsContainerPart(hull, UString("Bulker"));
        save(hull);
        save(ship);

        // A placed standard part's parameter object: selections in the
        // assembly and in its own part, link references, the four parameter
        // arrays, and the assembly's group of placed parts.
        PART_part* valve = PART_create_part((g_folder + "/stdpart.prt").c_str(), PART_UNITS_ENGLISH);
        tag_t valveTag = OM_ask_object_tag(valve);
        EXP_expression* height = EXP_create_exp(valveTag, "H", "4", "in");
        FEATURE_RECORD* link = ShipTest::MakeTestFeature(PART_ask_cm_part_of_part_p(valve), "H");
        UPDATE_do_update();
        tag_t apo = Tooling::APO_CreateShipStdPartObj(valve);
        Tooling::APO_AddPartTypeParam(apo, "Valve");
        Tooling::APO_AddSubPartTypeParam(apo, "Gate");
        Tooling::APO_AddSubSubPartTypeParam(apo, "DN100");
        Tooling::APO_AddConfigAttribute1(apo, "S100");
        Tooling::APO_AddPartItemEnumParam(apo, 1, "Left");
        Tooling::APO_AddSelectionObject(apo, 0, OM_ask_object_tag(hullBody));
        Tooling::APO_AddSelectionObject(apo, 2, OM_ask_object_tag(link));
        Tooling::APO_AddSelectionPlane(apo, 1, FREC_ask_body(link));
        Tooling::APO_AddLinkRef(apo, 0, OM_ask_object_tag(link));
        Tooling::APO_UpdateStringParam(apo, "PARAMNAME", {UString("H"), UString("Material")});
        Tooling::APO_UpdateStringParam(apo, "PARAMVALUE", {UString("4"), UString("AH36")});
        Tooling::APO_UpdateObjectParam(apo, "PARAMTAG", {OM_ask_object_tag(height), NULL_TAG});
        Tooling::APO_UpdateIntegerParam(apo, "PARAMSTATUS", {1, 0x20});
        Tooling::APO_AddAssocParamObjToGroup(Tooling::APO_CreateGroupInPart(hull), apo);
        save(valve);
        save(hull);
    } catch (const Error::Exception& e) {
        std::fprintf(stderr, "make_part_seeds: error %d: %s\n", e.askCode(), e.askText().c_str());
        return 1;
    }
    return 0;
}
