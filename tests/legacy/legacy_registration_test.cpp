// The earlier build's class registrations as the host holds them (the
// records of its marking-line and insert-sheet-body classes, a registration
// run again), the objects its two further builders hand out, and what their
// commits do to a part.
#include <functional>
#include <string>
#include <vector>

#include "legacy_fixture.h"
#include "ship/no/ind/Legacy_SchemaRegistration.h"
#include "ship/no/ind/ShipJA_MarkingLineBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_InsertSheetBodyBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_MarkingLine_SchemaRegistrant.h"
#include "vemo/attr.h"
#include "vemo/builder.h"
#include "vemo/datum.h"
#include "vemo/error.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/om.h"
#include "vemo/om_class_records.h"
#include "vemo/om_host.h"
#include "vemo/om_undo.h"
#include "vemo/sc.h"
#include "vemo/selection.h"

using namespace Vemo;
using LegacyFx::LegacyRules;

namespace {

// One expected attribute record of a class. `refs` names the classes the attribute refers to, in
// order, and is empty for one that refers to none.
struct RecordRow {
    const char* name;
    unsigned int typeCode;
    unsigned int version;
    unsigned int typeFlags;
    std::vector<std::string> refs;
};

// The expected registration of one class. Name and declaring class are kept apart because they can
// differ: MarkingLineData is declared by MarkingLine.
struct ClassRow {
    const char* name;
    const char* superclass;
    const char* declaringClass;
    unsigned int version;
    unsigned int flags;
    unsigned int revision;
    std::vector<RecordRow> records;
};

// A string attribute's value; "(none)" when the object has no such attribute.
std::string RegistrationAttr(tag_t object, const char* title) {
    // The lookup's false return is turned into "(none)", so a missing attribute cannot be taken
    // for one that holds an empty string.
    Attr::UserAttribute a;
    if (!Attr::GetUserAttribute(object, title, Attr::TYPE_STRING, &a)) return "(none)";
    return a.value.GetString().str();
}

// The code a call raised; 0 when it returned.
int RaisedBy(const std::function<void()>& call, std::string* text = nullptr) {
    // The 0 means only that the call did not throw; a result code the call returned is dropped by
    // the lambda. `text` is filled only on an exception and otherwise keeps what it held.
    // Exceptions of other types pass through.
    try {
        call();
        return 0;
    } catch (Error::Exception& e) {
        if (text) *text = e.askText();
        return e.askCode();
    }
}

}  // namespace

class LegacyRegistration : public LegacyRules {
protected:
    // A grid plane with its identity, and a body to stand for it.
    tag_t GridPlane() {
        // The third row is X, in keeping with the direction "+X" given to the plane below.
        static const double kAxes[9] = {0, 1, 0, 0, 0, 1, 1, 0, 0};
        const double origin[3] = {2100, 0, 0};
        tag_t plane = DPLANE_create_fixed(origin, kAxes);
        // Number TF3 and name FR3 differ on purpose of comparison: a commit that copied one into
        // the other would fail the checks.
        Attr::SetUserAttribute(plane, "GSD", "GSDNUMBER", Attr::Value(UString("TF3")));
        Attr::SetUserAttribute(plane, "GSD", "GSDNAME", Attr::Value(UString("FR3")));
        Attr::SetUserAttribute(plane, "GSD", "GSDDIR", Attr::Value(UString("+X")));
        OBJ_set_name(plane, "FR3");
        return plane;
    }
    tag_t Sheet() {
        QG_AXIS2_sf_t frame = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
        tag_t block = NULL_TAG;
        // EXPECT and not ASSERT, since an ASSERT returns without a value and does not compile in a
        // function that returns a tag.
        EXPECT_EQ(QG_BODY_create_solid_block(1, 1, 1, &frame, &block), 0);
        return SOLID_create_free_body(m_part, block);
    }
    // A NULL_TAG leaves that selection untouched, which is how the failing cases leave out the
    // plane or the sheet. The caller destroys the builder.
    Ship::InsertSheetBodyBuilder* InsertBuilder(tag_t plane, tag_t sheet) {
        auto* b = Ship::InsertSheetBodyBuilderFactory::Create(Cm(), nullptr);
        if (plane) b->GetFramePlane()->SetValue(plane);
        if (sheet) b->GetFrameSheet()->SetValue(sheet);
        return b;
    }
    // Counts the objects in the part's partition. Taken before and after a commit, it shows
    // whether anything was left behind.
    std::size_t PartObjects() { return OM::OM_ask_partition_objects(PART_ask_partition(m_part)).size(); }
};

// Compares what the host holds for four classes with the expected table: first the class itself,
// then its attribute records one by one and in order.
TEST_F(LegacyRegistration, TheMarkingLineAndInsertSheetBodyClassesRegisterTheirRecords) {
    const std::vector<ClassRow> rows = {
        {"Vemo::ShipJA::MarkingLineBuilder", "Vemo::JAX_FEAT_BUILDER", "Vemo::ShipJA::MarkingLineBuilder", 0x80000002,
         4096, 0,
         {{"m_cuttingSideFaces", 4, 0x80000000, 0xc04001, {"Vemo::SC_collector"}},
          {"m_hideOriginal", 0, 0x80000001, 0x1, {}}}},
        {"Vemo::Ship::InsertSheetBodyBuilder", "Vemo::JAX_FEAT_BUILDER", "Vemo::Ship::InsertSheetBodyBuilder",
         0x80000002, 4096, 0,
         {{"m_framePlane", 4, 0x80000000, 0x804001, {"Vemo::SELECT_OBJECT"}},
          {"m_frameSheet", 4, 0x80000001, 0x804001, {"Vemo::SELECT_OBJECT"}}}},
        {"Vemo::Ship::MarkingLineData", "Vemo::OM::SubObject", "Vemo::Ship::MarkingLine", 0x64, 512, 1,
         {{"m_cuttingSideFaces", 0xffff0004, 0x66, 0x40624200, {"Vemo::FACE_REFERENCE"}},
          {"m_markingCurves", 0xffff0009, 0x67, 0x3804200, {"Vemo::WireFrame::Curve"}},
          {"m_profileBody", 9, 0x65, 0x40624000, {}}}},
        // The earlier revision: the newer feature's records without its two
        // tolerances.
        {"Vemo::Ship::MarkingLine", "Vemo::FEATURE_CURVE_PARMS", "Vemo::Ship::MarkingLine", 0xc8, 512, 1,
         {{"m_cuttingSideFaces", 4, 0xc9, 0x40404000, {"Vemo::SC_collector"}},
          {"m_markingLineData", 0xffff0004, 0xca, 0x10200, {"Vemo::Ship::MarkingLineData"}},
          {"m_hideOriginal", 0, 0xcb, 0x0, {}}}},
    };
    for (const ClassRow& row : rows) {
        SCOPED_TRACE(row.name);
        const int id = OM::OM_ask_class_id(row.name);
        // An id of 0 means the class is not registered, and the descriptions below need a real
        // one.
        ASSERT_NE(id, 0);
        const OM::ClassDescription d = OM::OM_describe_class(id);
        EXPECT_EQ(d.superclassName, row.superclass);
        EXPECT_EQ(d.declaringClassName, row.declaringClass);
        EXPECT_EQ(d.version, row.version);
        // Less the host's own mark of a class whose objects are never saved.
        EXPECT_EQ(d.flags & ~OM::OM_CLASS_TRANSIENT, row.flags);
        EXPECT_EQ(d.revision, row.revision);
        EXPECT_TRUE(d.complete) << "its superclass chain is registered";
        const std::vector<OM::AttributeRecordDescription> records = OM::OM_describe_attribute_records(id);
        // Has to stop the test on a mismatch, because the loop uses one index for both lists.
        ASSERT_EQ(records.size(), row.records.size());
        for (std::size_t i = 0; i < records.size(); ++i) {
            SCOPED_TRACE(row.records[i].name);
            EXPECT_EQ(records[i].name, row.records[i].name);
            EXPECT_EQ(records[i].typeCode, row.records[i].typeCode);
            EXPECT_EQ(records[i].version, row.records[i].version);
            EXPECT_EQ(records[i].typeFlags, row.records[i].typeFlags);
            EXPECT_EQ(records[i].referencedClasses, row.records[i].refs);
        }
    }
    // The record counts above already leave no room for a further attribute; these two lookups say
    // by name which ones must be absent.
    EXPECT_EQ(OM::OM_find_attribute(OM::OM_ask_class_id("Vemo::ShipJA::MarkingLineBuilder"), "m_tolerance"), nullptr);
    EXPECT_EQ(OM::OM_find_attribute(Ship::MarkingLineClassId, "m_angleTolerance"), nullptr);
}

// Takes a picture of the host's classes, runs the registration a second time and expects the same
// picture, the same record addresses and no reported error.
TEST_F(LegacyRegistration, ARegistrationRunAgainRegistersNothingAgain) {
    const std::vector<OM::ClassDescription> before = OM::OM_ask_classes();
    // The addresses are kept, not the contents, so a second run that filled a new but equal record
    // would still be noticed.
    const OM::AttributeInfo* hide = ShipJA::MarkingLineBuilder::m_hideOriginalAttId.GetInfo();
    const OM::AttributeInfo* data = Ship::MarkingLine::m_markingLineDataAttId.GetInfo();
    ASSERT_NE(hide, nullptr);
    ASSERT_NE(data, nullptr);
    // Emptied first, so that an error found below can only come from the second run.
    Error::ClearReportedErrors();

    Legacy_SchemaRegistration::RegisterClasses();

    EXPECT_TRUE(Error::AskReportedErrors().empty()) << "no second registrant was offered to the host";
    const std::vector<OM::ClassDescription> after = OM::OM_ask_classes();
    ASSERT_EQ(after.size(), before.size());
    // Compared position by position, so the second run may not reorder the classes either.
    for (std::size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].id, before[i].id);
        EXPECT_EQ(after[i].name, before[i].name);
        EXPECT_EQ(after[i].attributes, before[i].attributes);
    }
    // The identifiers still name the records the first run filled.
    EXPECT_EQ(ShipJA::MarkingLineBuilder::m_hideOriginalAttId.GetInfo(), hide);
    EXPECT_EQ(Ship::MarkingLine::m_markingLineDataAttId.GetInfo(), data);
    EXPECT_EQ(OM::OM_ask_class_id("Vemo::Ship::MarkingLine"), Ship::MarkingLineClassId);
    // And the classes still make objects.
    auto* b = ShipJA::MarkingLineBuilderFactory::Create(Cm(), nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetClassId(), ShipJA::MarkingLineBuilderClassId);
    JAX_destroy_builder(b);
}

// Each getter has to hand out the object stored in the builder's own attribute. If it gave a copy,
// what a caller selects would not reach the commit.
TEST_F(LegacyRegistration, TheBuildersHandOutTheirOwnObjects) {
    auto* marking = ShipJA::MarkingLineBuilderFactory::Create(Cm(), nullptr);
    SC_collector* faces = marking->GetCuttingSideFaces();
    ASSERT_NE(faces, nullptr);
    EXPECT_EQ(marking->GetCuttingSideFaces(), faces) << "the same collector on every call";
    // Reads the attribute through its registered id, past the getter, and expects the same object.
    EXPECT_EQ(OM::OM_ask_object(marking, ShipJA::MarkingLineBuilder::m_cuttingSideFacesAttId),
              reinterpret_cast<OM::Object*>(faces));
    EXPECT_TRUE(OM::IsSubClass(reinterpret_cast<OM::Object*>(faces)->GetClassId(), SC_collectorClassId));
    EXPECT_FALSE(marking->GetHideOriginal());

    auto* insert = Ship::InsertSheetBodyBuilderFactory::Create(Cm(), nullptr);
    SELECT_OBJECT* plane = insert->GetFramePlane();
    SELECT_OBJECT* sheet = insert->GetFrameSheet();
    ASSERT_NE(plane, nullptr);
    ASSERT_NE(sheet, nullptr);
    EXPECT_NE(plane, sheet);
    EXPECT_EQ(OM::OM_ask_object(insert, Ship::InsertSheetBodyBuilder::m_framePlaneAttId), plane);
    EXPECT_EQ(OM::OM_ask_object(insert, Ship::InsertSheetBodyBuilder::m_frameSheetAttId), sheet);
    // What a caller sets through them is what the builder holds.
    const tag_t body = Sheet();
    insert->GetFrameSheet()->SetValue(body);
    // The value was set through the getter's object and is read back through the attribute id, so
    // both ways lead to one selection.
    EXPECT_EQ(static_cast<SELECT_OBJECT*>(OM::OM_ask_object(insert, Ship::InsertSheetBodyBuilder::m_frameSheetAttId))
                  ->GetValue(),
              body);
    JAX_destroy_builder(marking);
    JAX_destroy_builder(insert);
}

TEST_F(LegacyRegistration, SettingTheHideFlagIsLoggedForUndo) {
    auto* b = ShipJA::MarkingLineBuilderFactory::Create(Cm(), nullptr);
    // The mark is set after the builder is made, so the undo takes back the flag but not the
    // builder, which is still read and destroyed below.
    const int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, "hide original");
    b->SetHideOriginal(true);
    EXPECT_TRUE(b->GetHideOriginal());
    ASSERT_EQ(UNDO_ZAN_undo_to_mark(mark, "hide original"), 0);
    EXPECT_FALSE(b->GetHideOriginal()) << "undo takes the flag back";
    UNDO_ZAN_delete_mark(mark, "hide original");
    JAX_destroy_builder(b);
}

// The commit raises and returns no code. Besides the message, the test checks that the part has
// gained no object and holds no marking line.
TEST_F(LegacyRegistration, TheMarkingLineCommitRefusesAndLeavesThePartAsItWas) {
    auto* b = ShipJA::MarkingLineBuilderFactory::Create(Cm(), nullptr);
    b->SetHideOriginal(true);
    // Counted after the builder is made and its flag set, so the comparison covers the commit
    // alone.
    const std::size_t objects = PartObjects();
    std::string text;
    EXPECT_EQ(RaisedBy([&] { b->commit_feature(nullptr); }, &text), 3685052);
    EXPECT_EQ(text, "Failed to create Marking Line feature.");
    EXPECT_EQ(PartObjects(), objects);
    EXPECT_TRUE(OM::OM_ask_partition_objects_of_class(PART_ask_partition(m_part), Ship::MarkingLineClassId).empty());
    JAX_destroy_builder(b);
}

// The plane's number, name and direction and its object name have to arrive on the sheet, and the
// sheet has to join the GSD_GRID set.
TEST_F(LegacyRegistration, TheInsertSheetBodyCommitGivesTheSheetThePlanesIdentity) {
    const tag_t plane = GridPlane();
    const tag_t sheet = Sheet();
    // The set has to be there before the commit; the next test shows the commit raising when there
    // is none.
    tag_t grid = PART_create_ref_set(m_part, "GSD_GRID", nullptr, nullptr);
    // Two commits with new builders on the same plane and sheet. The second finds the sheet
    // already in the set and must not add it again.
    for (int round = 0; round < 2; ++round) {
        auto* b = InsertBuilder(plane, sheet);
        EXPECT_EQ(b->commit_feature(nullptr), 0);
        JAX_destroy_builder(b);
    }
    EXPECT_EQ(REFSET_ask_members(grid), std::vector<tag_t>{sheet}) << "the sheet joins the grid set once";

    Reopen();
    // The set is looked up again by name after Reopen(), and the sheet is reached through its
    // members, so no tag from before is used.
    grid = OCC_find_ref_set_by_name(m_part, "GSD_GRID");
    ASSERT_NE(grid, NULL_TAG);
    const std::vector<tag_t> members = REFSET_ask_members(grid);
    // Stops the test if the set is not exactly one sheet, since the checks below read members[0].
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(RegistrationAttr(members[0], "GSDNUMBER"), "TF3");
    EXPECT_EQ(RegistrationAttr(members[0], "GSDNAME"), "FR3");
    EXPECT_EQ(RegistrationAttr(members[0], "GSDDIR"), "+X");
    EXPECT_EQ(OBJ_ask_name(members[0]).str(), "FR3");
}

// Three commits lack something. A missing sheet or plane passes without an exception; only the
// missing grid set raises one. In all three the sheet keeps no attribute, no name and no place in
// a set.
TEST_F(LegacyRegistration, AnInsertSheetBodyCommitThatCannotPlaceTheSheetChangesNothing) {
    struct Case {
        const char* what;
        bool plane, sheet, gridSet;
        int code;
    };
    const Case cases[] = {
        // Nothing to place: the module's tool only updates.
        {"no sheet selected", true, false, true, 0},
        {"no plane selected", false, true, true, 0},
        {"no grid set nor one named after the part", true, true, false, 3685064},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new part for each case, so a set or sheet made for the case before cannot help the
        // next one.
        NewPart();
        // Plane and sheet are made in each case, even when one is not selected, so there is always
        // a sheet to find unchanged.
        const tag_t plane = GridPlane();
        const tag_t sheet = Sheet();
        const tag_t grid = c.gridSet ? PART_create_ref_set(m_part, "GSD_GRID", nullptr, nullptr) : NULL_TAG;
        auto* b = InsertBuilder(c.plane ? plane : NULL_TAG, c.sheet ? sheet : NULL_TAG);
        std::string text;
        EXPECT_EQ(RaisedBy([&] { b->commit_feature(nullptr); }, &text), c.code);
        // `text` stays empty when nothing was raised, so the message is compared only where a code
        // is expected.
        if (c.code) {
            EXPECT_EQ(text, "The current work part does not contain a valid reference set.");
        }
        // This also covers the case that raises: the sheet must not be marked before the search
        // for the set has failed.
        EXPECT_EQ(RegistrationAttr(sheet, "GSDNUMBER"), "(none)");
        EXPECT_EQ(RegistrationAttr(sheet, "GSDNAME"), "(none)");
        EXPECT_EQ(OBJ_ask_name(sheet).str(), "");
        // Without a set there is nothing to ask, as in the last case. In the other two the set
        // exists and has to stay empty.
        if (grid) {
            EXPECT_TRUE(REFSET_ask_members(grid).empty());
        }
        JAX_destroy_builder(b);
    }
}
