/*
 * Shared steps for the grid tests: opening a part, filling and committing builders, building rule
 * instances, and reading back what the planes carry. Nearly everything acts on the current work
 * part, so a part has to be created or opened first. A builder goes through `Commit`, which hands
 * back an error code and destroys it, so a test never touches a builder after that call. The
 * rule-language helpers also need the rule files loaded beforehand, which `OpenCopyOfWrittenPart`
 * does itself.
 */
#include "grid_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "vemo/builder.h"
#include "vemo/cformat.h"
#include "vemo/datum.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/klink.h"
#include "vemo/modeling.h"
#include "vemo/om_host.h"
#include "vemo/rule.h"
#include "vemo/sm.h"

using namespace Vemo;

namespace GridFx {

PART_part* NewPart(const std::string& name, int units) {
    // The module is started before the part is made, so a test needs no start-up step of its own.
    KEELFORM_init_zanqkun();
    return PART_create_part((::testing::TempDir() + name + ".prt").c_str(), units);
}

void SetValue(EXP_expression* e, double value) {
    // The value travels as text with six decimals, so anything finer is rounded away: 0.0000004
    // arrives as 0.000000.
    EXP_edit_exp(OM_ask_object_tag(CONTEXT_ask_work_part()), e, FormatC("%.6f", value).c_str());
}

int Commit(JAX_BASE_BUILDER* b) {
    int code = 0;
    try {
        JAX_commit_builder(b);
    } catch (Error::Exception& e) {
        code = e.askCode();
    }
    // Reached after success and after a caught host error alike, so the builder is gone either way
    // and the caller's pointer is dead.
    JAX_destroy_builder(b);
    return code;
}

int MakeMainDimensions(const std::function<void(ShipJA::MainDimensionsBuilder*)>& edit) {
    PART_part* work = CONTEXT_ask_work_part();
    auto* b = ShipJA::MainDimensionsBuilderFactory::Create(PART_ask_cm_part_of_part_p(work), nullptr);
    // Calling an empty std::function throws, so the default `{}` has to be skipped here.
    if (edit) edit(b);
    return Commit(b);
}

void AddRows(ShipJA::TransFrameBuilder* b, bool positive, const std::vector<Row>& rows) {
    for (const Row& r : rows) {
        ShipJA::TransFrameListItemBuilder* row = b->CreateTransFrameListItem();
        row->SetEndFrame(r.endFrame);
        // The spacing is an expression owned by the row's builder, so it is edited in place rather
        // than set like the end frame.
        SetValue(row->GetFrameSpacing(), r.spacing);
        (positive ? b->GetTransFramePosList() : b->GetTransFrameNegList())->Append(row->ask_tag());
    }
}

template <typename Factory>
int CommitFrames(FEATURE_RECORD* record, const std::function<void(ShipJA::TransFrameBuilder*)>& edit) {
    auto* b = Factory::Create(PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part()), record);
    if (edit) edit(b);
    return Commit(b);
}
// The template body lives in this source file, so the test files can link only against the
// factories instantiated here; a further frame builder needs its own line.
template int CommitFrames<ShipJA::TransFrameBuilderFactory>(FEATURE_RECORD*,
                                                            const std::function<void(ShipJA::TransFrameBuilder*)>&);
template int CommitFrames<ShipJA::YFrameBuilderFactory>(FEATURE_RECORD*,
                                                        const std::function<void(ShipJA::TransFrameBuilder*)>&);
template int CommitFrames<ShipJA::ZFrameBuilderFactory>(FEATURE_RECORD*,
                                                        const std::function<void(ShipJA::TransFrameBuilder*)>&);
template int CommitFrames<ShipJA::InsertFramesBuilderFactory>(FEATURE_RECORD*,
                                                              const std::function<void(ShipJA::TransFrameBuilder*)>&);

std::vector<FEATURE_RECORD*> Features(const char* conceptName) {
    FEATURE_RECORD** records = nullptr;
    int count = 0;
    std::vector<FEATURE_RECORD*> out;
    // The records are copied out before the array is released below; a non-zero return leaves the
    // result empty.
    if (Ship::ConceptParms::GetFeatureRecord(conceptName, &records, &count) == 0) out.assign(records, records + count);
    SM_free(records);
    return out;
}

std::string Attr(tag_t object, const char* title) {
    UString v;
    Ship::SHIP_UTILS_GetAttributeValue(object, title, &v);
    return v.str();
}

void Plane(tag_t feature, double origin[3], double normal[3]) {
    // ASSERT_TRUE works only in a function returning void, which is why origin and normal come
    // back through arrays.
    ASSERT_TRUE(DPLANE_ask(DATUM_ask_plane_of_feature(feature), origin, normal)) << feature;
}

std::vector<std::string> Identifiers(FEATURE_RECORD* record) {
    std::vector<tag_t> frames;
    static_cast<Ship::ConceptParms*>(record->GetParms())->GetAllFrames(frames);
    std::vector<std::string> out;
    for (tag_t f : frames) out.push_back(Attr(f, "GSDNUMBER"));
    return out;
}

IM::Instance* RuleInstance(const char* name, const char* ruleClass,
                           const std::vector<std::pair<std::string, std::string>>& params) {
    tag_t part = OM_ask_object_tag(CONTEXT_ask_work_part());
    std::vector<TEXT_p_t> names, values;
    for (const auto& p : params) {
        names.push_back(TEXT_create(p.first.c_str()));
        values.push_back(TEXT_create(p.second.c_str()));
    }
    TEXT_p_t parent = TEXT_create("root:"), n = TEXT_create(name), c = TEXT_create(ruleClass);
    // EXPECT rather than ASSERT: the function returns a value, and the texts below must be freed
    // even when the rule is refused.
    EXPECT_EQ(KBL_create_child_rule(part, parent, n, c, static_cast<int>(params.size()), names.data(), values.data(),
                                    nullptr),
              0);
    for (TEXT_p_t t : names) TEXT_free(t);
    for (TEXT_p_t t : values) TEXT_free(t);
    TEXT_free(parent);
    TEXT_free(n);
    TEXT_free(c);
    return KBL_ask_part_from_name_chain(IM_ask_instance_manager(part), (std::string("root:") + name + ":").c_str());
}

FEATURE_RECORD* RuleFeature(IM::Instance* instance) {
    // A link counts only if it is of the feature kind and its tag still resolves to a record; the
    // first such record wins.
    for (KLINK* link : KLINK_ask_links_of_instance(instance))
        if (KLINK_ask_kind(link) == KLINK_KIND_FEATURE)
            if (auto* record = static_cast<FEATURE_RECORD*>(TAG_ask_pointer_of_tag(KLINK_ask_object(link))))
                return record;
    return ZR_create_feature(PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part()), instance);
}

tag_t LoosePlane(int axis, double at) {
    // Each matrix holds three direction rows, the last being the plane's normal: for axis 0 that
    // row is 1, 0, 0, so the plane faces along x.
    static const double kMatrices[3][9] = {
        {0, 1, 0, 0, 0, 1, 1, 0, 0}, {0, 0, 1, 1, 0, 0, 0, 1, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1}};
    double o[3] = {0, 0, 0};
    o[axis] = at;
    FEATURE_RECORD* record = nullptr;
    EXPECT_EQ(CM_create_datum_plane_feature(DPLANE_create_fixed(o, kMatrices[axis]), &record), 0);
    return record ? record->ask_tag() : NULL_TAG;
}

Vemo::PART_part* OpenCopyOfWrittenPart(const char* written, const std::string& copyName, const char* rulePath) {
    const std::string copy = ::testing::TempDir() + copyName;
    {
        std::ifstream in(written, std::ios::binary);
        if (!in.good()) return nullptr;
        // The unnamed output stream closes at the end of this statement, so the copy is fully
        // written before it is opened below.
        std::ofstream(copy, std::ios::binary) << in.rdbuf();
    }
    PART_close_all();
    // The path is set before the reload, and the reload comes before the open, so the part meets
    // the new rules. The variable outlives this call; the caller unsets it and reloads again.
    setenv("KEELFORM_RULE_PATH", rulePath, 1);
    KBL_reload_rule_files();
    Vemo::PART_part* part = PART_open(copy.c_str());
    if (part) CONTEXT_set_work_part(part);
    return part;
}

}  // namespace GridFx
