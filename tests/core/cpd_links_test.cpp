// What builders take from other parts through the collaborative-design
// utilities: every kind of object linked into the work part (an earlier link
// reused), a linked copy resolved to its source and a source to its copy,
// before and after both parts are saved and loaded again; a dead object or a
// part that is not loaded raises the module's code and writes nothing; and
// the design element of a kind made, made current, and found again from its
// file in a later session.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <cmath>
#include <functional>
#include <cstdio>
#include <string>
#include <vector>

#include "ship/no/ind/Ship_Context_SchemaRegistrant.h"
#include "ship/no/ind/Ship_ModuleRoot_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_cpd_utils.h"
#include "ship/no/ind/core/ship_init.h"
#include "vemo/body_features.h"
#include "vemo/body_topology.h"
#include "vemo/commit_services.h"
#include "vemo/curve_eval.h"
#include "vemo/datum.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/link.h"
#include "vemo/link_objects.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/sm.h"
#include "vemo/update.h"

using namespace Vemo;

namespace {

int CodeOf(const std::function<void()>& call) {
    try {
        call();
    } catch (Error::Exception& e) {
        return e.askCode();
    }
    return 0;
}

std::string TempPath(const std::string& name) { return ::testing::TempDir() + "cpd_links_" + name; }

// Where an object of any linked kind is, as six numbers: a point, a
// direction and its origin, the ends of a curve or edge, a plane's origin and
// normal, the box of a face or body.
std::array<double, 6> Where(tag_t object) {
    std::array<double, 6> v{};
    if (POINT_ask(object, v.data())) return v;
    if (DIRR_ask_direction(object, v.data())) {
        DIRR_ask_origin(object, v.data() + 3);
        return v;
    }
    if (DPLANE_ask(object, v.data(), v.data() + 3)) return v;
    int type = 0, subtype = 0;
    OBJ_ask_type_and_subtype(object, &type, &subtype);
    if (CURVE_is_curve(object) || (type == OBJ_TYPE_SOLID_BODY && subtype == OBJ_SUBTYPE_EDGE)) {
        EVC_p_t evc = nullptr;
        if (EVC_initialize(object, &evc)) return v;
        double limits[2];
        EVC_ask_curve_limits(evc, limits);
        EVC_evaluate(evc, 0, limits[0], v.data(), nullptr);
        EVC_evaluate(evc, 0, limits[1], v.data() + 3, nullptr);
        EVC_free(evc);
        // The same curve either way round.
        if (v[0] + v[1] + v[2] > v[3] + v[4] + v[5]) v = {v[3], v[4], v[5], v[0], v[1], v[2]};
        return v;
    }
    if (tag_t kernel = TOPOL_ask_kernel_entity(object)) {
        QG_BOX_t box{};
        QG_TOPOL_find_box(kernel, &box);
        // Kernel metres as millimetres.
        for (int i = 0; i < 6; ++i) v[static_cast<std::size_t>(i)] = box.coord[i] * 1000;
    }
    return v;
}

void ExpectSame(const std::array<double, 6>& a, const std::array<double, 6>& b, const std::string& what) {
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(a[i], b[i], 1e-6 * (1 + std::abs(b[i]))) << what << " [" << i << "]";
}

class CpdLinks : public ::testing::Test {
protected:
    void SetUp() override {
        KEELFORM_init_zanqkun();
        PART_close_all();
        CPD::ClearDesignElements();
        context = static_cast<Ship::ModuleRoot*>(Part::AskShipModuleRoot())->GetShipContext();
        context->SetContainerPart(nullptr);
        context->SetSystemName(UString("Hull"));
        for (const char* name : {"source.prt", "work.prt", "work_Hull_Pillar_1.prt", "work_Hull_Steel Insulation_1.prt"})
            std::remove(TempPath(name).c_str());
        // The source part: a block 0..100 x 0..50 x 0..20, a datum plane of
        // the history at z = 300, a point, a direction and a line.
        source = PART_create_part(TempPath("source.prt"), PART_UNITS_METRIC);
        const double lo[3] = {0, 0, 0}, hi[3] = {100, 50, 20};
        block = BLOCK_create(PART_ask_cm_part_of_part_p(source), BLOCK_KIND_TWO_POINTS, lo, hi);
        const double origin[3] = {0, 0, 300}, identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        plane = DPLANE_create_fixed(origin, identity);
        FEATURE_RECORD* datum = nullptr;
        EXPECT_EQ(CM_create_datum_plane_feature(plane, &datum), 0);
        EXPECT_EQ(CM_include_frec(datum, true), 0);
        const double at[3] = {4, 5, 6}, up[3] = {0, 0, 1}, s[3] = {0, 0, 0}, e[3] = {100, 0, 0};
        point = POINT_create(at);
        direction = DIRR_create_doubles(at, up);
        line = CURVE_create_line(s, e);
        body = FREC_ask_body(block);
        for (tag_t f : BODY_ask_faces(body))
            if (Where(f)[2] > 19 && Where(f)[5] > 19) top = f;
        for (tag_t edge : FACE_ask_edges(top))
            if (Where(edge)[0] > 99 && Where(edge)[3] > 99) edge_ = edge;
        work = PART_create_part(TempPath("work.prt"), PART_UNITS_METRIC);
    }
    void TearDown() override {
        CPD::SetCollaborativeMode(false);
        CPD::ClearDesignElements();
        PART_close_all();
    }
    std::size_t WorkRecords(PART_part* part) const {
        return FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part)).size();
    }

    Ship::Context* context = nullptr;
    PART_part *source = nullptr, *work = nullptr;
    FEATURE_RECORD* block = nullptr;
    tag_t body = NULL_TAG, top = NULL_TAG, edge_ = NULL_TAG, plane = NULL_TAG, point = NULL_TAG,
          direction = NULL_TAG, line = NULL_TAG;
};

TEST_F(CpdLinks, EveryKindIsLinkedOnceAndResolvesBothWaysAcrossReloads) {
    ASSERT_NE(top, NULL_TAG);
    ASSERT_NE(edge_, NULL_TAG);
    struct Case {
        const char* what;
        tag_t source;
    } cases[] = {{"body", body},   {"face", top},           {"edge", edge_}, {"datum plane", plane},
                 {"point", point}, {"direction", direction}, {"line", line}};
    std::vector<tag_t> copies;
    for (const Case& c : cases) {
        const tag_t copy = Ship::LinkIntoWorkPart(c.source);
        ASSERT_NE(copy, NULL_TAG) << c.what;
        EXPECT_NE(copy, c.source) << c.what;
        EXPECT_EQ(PART_ask_part_of_object(copy), work) << c.what;
        ExpectSame(Where(copy), Where(c.source), c.what);
        const std::size_t records = WorkRecords(work);
        EXPECT_EQ(Ship::LinkIntoWorkPart(c.source), copy) << c.what << ": the link is reused";
        EXPECT_EQ(WorkRecords(work), records) << c.what;
        EXPECT_EQ(Ship::ResolveLinkedEntity(copy), c.source) << c.what;
        EXPECT_EQ(Ship::AskLinkedCopyInWorkPart(c.source), copy) << c.what;
        // What is no linked copy stands for itself; the work part's own
        // objects are taken as they are.
        EXPECT_EQ(Ship::ResolveLinkedEntity(c.source), c.source) << c.what;
        EXPECT_EQ(Ship::LinkIntoWorkPart(copy), copy) << c.what;
        copies.push_back(copy);
    }
    // A face of a linked body stands for the face it copies.
    for (tag_t f : BODY_ask_faces(copies[0])) {
        const tag_t from = Ship::ResolveLinkedEntity(f);
        ASSERT_NE(from, NULL_TAG);
        EXPECT_EQ(TOPOL_ask_body(from), body);
        ExpectSame(Where(f), Where(from), "face of the linked body");
    }

    // Saved and loaded again, with new tags: each copy still resolves to its
    // source and back, measured where they are.
    std::vector<std::array<double, 6>> where;
    for (tag_t c : copies) where.push_back(Where(c));
    PART_save(source);
    PART_save(work);
    PART_close_all();
    PART_part* source2 = PART_open(TempPath("source.prt"));
    PART_part* work2 = PART_open(TempPath("work.prt"));
    ASSERT_EQ(CONTEXT_ask_work_part(), work2);
    std::vector<tag_t> loaded;
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(work2))) {
        tag_t copy = NULL_TAG;
        if (FERREL_ask_object_link_kind(r))
            copy = FERREL_ask_linked_object(r);
        else if (FERREL_ask_linking_kind(r) == FERREL_LINK_BODY)
            copy = FREC_ask_body(r);
        else if (FERREL_ask_linking_kind(r) == FERREL_LINK_FACE)
            copy = BODY_ask_faces(FREC_ask_body(r)).at(0);
        else if (FERREL_ask_linking_kind(r) == FERREL_LINK_PLANE)
            copy = FERREL_ask_linked_datum_plane(r);
        if (copy) loaded.push_back(copy);
    }
    ASSERT_EQ(loaded.size(), copies.size());
    for (std::size_t i = 0; i < loaded.size(); ++i) {
        const tag_t from = Ship::ResolveLinkedEntity(loaded[i]);
        ASSERT_NE(from, NULL_TAG) << cases[i].what;
        EXPECT_EQ(PART_ask_part_of_object(from), source2) << cases[i].what;
        ExpectSame(Where(from), where[i], cases[i].what);
        ExpectSame(Where(loaded[i]), where[i], cases[i].what);
        EXPECT_EQ(Ship::AskLinkedCopyInWorkPart(from), loaded[i]) << cases[i].what;
        EXPECT_EQ(Ship::LinkIntoWorkPart(from), loaded[i]) << cases[i].what;
    }

    // Without the source part a copy stands for nothing that is loaded.
    PART_close(source2);
    for (std::size_t i = 0; i < loaded.size(); ++i)
        EXPECT_EQ(Ship::ResolveLinkedEntity(loaded[i]), NULL_TAG) << cases[i].what;
}

TEST_F(CpdLinks, ADeadObjectOrAnUnloadedPartRaisesTheCpdCodeAndWritesNothing) {
    const tag_t copy = Ship::LinkIntoWorkPart(point);
    CONTEXT_set_work_part_quiet(source);
    const double at[3] = {1, 1, 1};
    tag_t gone = POINT_create(at);
    OM_delete_object(OM::TAG_ask_pointer_of_tag(gone));
    CONTEXT_set_work_part_quiet(work);
    PART_close(source);  // the block, plane and curves go with it
    const std::size_t records = WorkRecords(work);
    const std::size_t objects = OM::OM_ask_partition_objects(PART_ask_partition(work)).size();
    for (tag_t dead : {gone, body, line, plane}) {
        EXPECT_EQ(CodeOf([&] { Ship::LinkIntoWorkPart(dead); }), 3685109) << dead;
        EXPECT_EQ(Ship::ResolveLinkedEntity(dead), NULL_TAG);
        EXPECT_EQ(Ship::AskLinkedCopyInWorkPart(dead), NULL_TAG);
    }
    EXPECT_EQ(WorkRecords(work), records);
    EXPECT_EQ(OM::OM_ask_partition_objects(PART_ask_partition(work)).size(), objects);
    EXPECT_STREQ(ERROR_decode(3685109), "An error occurred in the Ship CPD module.");
    ExpectSame(Where(copy), {4, 5, 6, 0, 0, 0}, "the copy keeps where its source was");
    EXPECT_EQ(Ship::LinkIntoWorkPart(NULL_TAG), NULL_TAG);
}

TEST_F(CpdLinks, ADesignElementIsMadeCurrentAndFoundAgainFromItsFile) {
    // Without collaborative design the work part is every element.
    EXPECT_EQ(Ship::EnterDesignElement("Pillar"), OM_ask_object_tag(work));
    EXPECT_EQ(CONTEXT_ask_work_part(), work);

    CPD::SetCollaborativeMode(true);
    const tag_t pillar = Ship::EnterDesignElement("Pillar");
    PART_part* element = dynamic_cast<PART_part*>(OM::TAG_ask_pointer_of_tag(pillar));
    ASSERT_NE(element, nullptr);
    EXPECT_NE(element, work);
    EXPECT_EQ(CONTEXT_ask_work_part(), element) << "the element is current";
    EXPECT_EQ(std::string(PART_ask_filename_of_part(element)), TempPath("work_Hull_Pillar_1.prt"));
    // Asked again it is the same part; another kind is another part.
    CONTEXT_set_work_part_quiet(work);
    EXPECT_EQ(Ship::EnterDesignElement("Pillar"), pillar);
    CONTEXT_set_work_part_quiet(work);
    const tag_t insulation = Ship::EnterDesignElement("Steel Insulation");
    EXPECT_NE(insulation, pillar);
    EXPECT_NE(insulation, NULL_TAG);
    // Only found, never made, when not asked to make it.
    CONTEXT_set_work_part_quiet(work);
    CPD::ICPDUtils* cpd = System::LibraryCallbackRegistrant::GetInterface<CPD::ICPDUtils>();
    EXPECT_EQ(cpd->FindDesignElement("Hull", "Deck", OM_ask_object_tag(work), false), NULL_TAG);
    EXPECT_EQ(PART_ask_part_of_filename(TempPath("work_Hull_Deck_1.prt").c_str()), nullptr);

    // The element gets a feature and is saved; in a later session the
    // element list of a commit loads it from its file, the feature kept,
    // rather than making an empty part over it.
    CONTEXT_set_work_part_quiet(element);
    const double lo[3] = {0, 0, 0}, hi[3] = {10, 20, 30};
    BLOCK_create(PART_ask_cm_part_of_part_p(element), BLOCK_KIND_TWO_POINTS, lo, hi);
    PART_save(element);
    PART_save(work);
    PART_close_all();
    CPD::ClearDesignElements();
    PART_part* work2 = PART_open(TempPath("work.prt"));
    tag_t* parts = cpd->PrepareDesignElements("Hull", "Pillar", 1, OM_ask_object_tag(work2));
    ASSERT_NE(parts, nullptr);
    const tag_t listed = parts[0];
    SM_free(parts);
    EXPECT_EQ(CONTEXT_ask_work_part(), work2) << "preparing leaves the work part";
    PART_part* reloaded = dynamic_cast<PART_part*>(OM::TAG_ask_pointer_of_tag(listed));
    ASSERT_NE(reloaded, nullptr);
    std::vector<FEATURE_RECORD*> records = FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(reloaded));
    ASSERT_EQ(records.size(), 1u);
    ExpectSame(Where(FREC_ask_body(records[0])), {0, 0, 0, 10, 20, 30}, "the element's block");
    // Found and entered it is the same part.
    EXPECT_EQ(cpd->FindDesignElement("Hull", "Pillar", OM_ask_object_tag(work2), false), listed);
    EXPECT_EQ(Ship::EnterDesignElement("Pillar"), listed);
    EXPECT_EQ(CONTEXT_ask_work_part(), reloaded);

    // Closed again, finding without making loads it from its file.
    PART_close(reloaded);
    CONTEXT_set_work_part_quiet(work2);
    const tag_t found = cpd->FindDesignElement("Hull", "Pillar", OM_ask_object_tag(work2), false);
    PART_part* foundPart = dynamic_cast<PART_part*>(OM::TAG_ask_pointer_of_tag(found));
    ASSERT_NE(foundPart, nullptr);
    EXPECT_EQ(std::string(PART_ask_filename_of_part(foundPart)), TempPath("work_Hull_Pillar_1.prt"));
    EXPECT_EQ(FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(foundPart)).size(), 1u);
    EXPECT_EQ(CONTEXT_ask_work_part(), work2) << "finding leaves the work part";

    // Without a system name there is no element: the code, and the work
    // part stays.
    context->SetSystemName(UString(""));
    EXPECT_EQ(CodeOf([] { Ship::EnterDesignElement("Pillar"); }), 3685109);
    EXPECT_EQ(CONTEXT_ask_work_part(), work2);
}

}  // namespace
