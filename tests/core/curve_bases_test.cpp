// The curve and solid feature bases: output curves kept across
// recomputations, label tables, and the error helpers.
#include <gtest/gtest.h>

#include <algorithm>
#include <new>

#include "ship/no/ind/Ship_BaseCurveParms_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BaseSolidParms_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "vemo/attr.h"
#include "vemo/datum.h"
#include "vemo/diagnostic.h"
#include "vemo/error.h"
#include "vemo/feature_curves.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/sm.h"
#include "vemo/update.h"

using namespace Vemo;

namespace {

// The constructor is protected, so instances come from Create alone, which builds in storage that
// the host supplies. SetUp registers Create together with a callback returning
// sizeof(CurveFeature). The two must name the same class, or the object would not fit its storage.
class CurveFeature : public Ship::BaseCurveParms {
public:
    // Placement new allocates nothing, so the memory stays the caller's. A null block gives a null
    // object instead of a construction at address zero.
    static OM::Object* Create(void* m, int id, void* c) { return m ? new (m) CurveFeature(id, c) : nullptr; }

protected:
    CurveFeature(int id, void* c) : BaseCurveParms(id, c) {}
};

class SolidFeature : public Ship::BaseSolidParms {
public:
    static OM::Object* Create(void* m, int id, void* c) { return m ? new (m) SolidFeature(id, c) : nullptr; }

protected:
    SolidFeature(int id, void* c) : BaseSolidParms(id, c) {}
};

// Both ids are passed by address to the registrations in SetUp and mean nothing before that has
// run. Later code uses them to create records and to recognise their parameters.
int CurveFeatureClassId = 0, SolidFeatureClassId = 0;

// Expressions stand in for curves: replacing the data of one by another
// copies the formula.
void replaceExpression(tag_t oldCurve, tag_t newCurve) {
    // Only the right-hand side moves across: the old expression keeps its tag and name, which is
    // what lets the tests tell identity from data.
    auto* n = static_cast<EXP_expression*>(TAG_ask_pointer_of_tag(newCurve));
    EXP_edit_exp_no_update(NULL_TAG, static_cast<EXP_expression*>(TAG_ask_pointer_of_tag(oldCurve)), n->AskRhs());
}

class CurveBases : public ::testing::Test {
protected:
    void SetUp() override {
        KEELFORM_init_zanqkun();
        // SetUp runs again for each test, but class registration belongs to the whole process. The
        // flag and the static registration objects keep it to a single time.
        static bool registered = false;
        if (!registered) {
            registered = true;
            static OM::HostClassRegistration registration1("ShipTest::CurveFeature", "Vemo::Ship::BaseCurveParms", &CurveFeatureClassId,
                                          OM::OM_CLASS_SUB_OBJECT, nullptr, 0, &CurveFeature::Create,
                                          [](void*) -> unsigned int { return sizeof(CurveFeature); });
            static OM::HostClassRegistration registration2("ShipTest::SolidFeature", "Vemo::Ship::BaseSolidParms", &SolidFeatureClassId,
                                          OM::OM_CLASS_SUB_OBJECT, nullptr, 0, &SolidFeature::Create,
                                          [](void*) -> unsigned int { return sizeof(SolidFeature); });
            // Without this hook ReplaceOutputCurves would have no rule from this test for moving
            // data between expressions, the cheap substitutes for real curves here.
            RM_set_replace_data_fn(EXP_expressionClassId, &replaceExpression);
        }
        part = PART_create_part((::testing::TempDir() + "curves.prt").c_str(), PART_UNITS_METRIC);
        cm = PART_ask_cm_part_of_part_p(part);
        // A failed ASSERT in SetUp makes gtest skip the test body, so tests may use record and
        // parms without checking them.
        ASSERT_EQ(CM_create_frec(cm, CurveFeatureClassId, &record), 0);
        CM_include_frec(record, false);
        parms = static_cast<CurveFeature*>(record->GetParms());
    }
    void TearDown() override { PART_close_all(); }
    tag_t curve(const char* name, const char* rhs) {
        return OM_ask_object_tag(EXP_create_exp(OM_ask_object_tag(part), name, rhs, "mm"));
    }
    // The order of the list is kept, since the tests compare positions as well as contents.
    std::vector<tag_t> stored() {
        std::vector<tag_t> v;
        parms->GetOutputCurves(v);
        return v;
    }
    PART_part* part = nullptr;
    CM_part* cm = nullptr;
    FEATURE_RECORD* record = nullptr;
    CurveFeature* parms = nullptr;
};

// Curves found in both lists stay as they are, and each remaining new curve is paired with an old
// one left over. From {a, b, c} to {b, d}, b stays, d's data goes into a, and c has no partner and
// is dropped, which gives {b, a}.
TEST_F(CurveBases, RecomputedCurvesKeepTheIdentitiesOfOldOnes) {
    tag_t a = curve("a", "1"), b = curve("b", "2"), c = curve("c", "3"), d = curve("d", "4");
    // The attribute is put on d alone, so finding it on a later proves that attributes travel with
    // the data.
    Attr::SetUserAttribute(d, "", "MK_TYPE", Attr::Value(UString("BASELINE")));
    parms->SetOutputCurves({a, b, c});
    EXPECT_EQ(es_dcurve_ask_feature(a), OM_ask_object_tag(record));
    parms->ReplaceOutputCurves({b, d});
    EXPECT_EQ(stored(), (std::vector<tag_t>{b, a}));
    EXPECT_STREQ(EXP_ask_rhs(static_cast<EXP_expression*>(TAG_ask_pointer_of_tag(a))), "4");  // d's data
    EXPECT_TRUE(Attr::HasUserAttribute(a, "MK_TYPE", Attr::TYPE_STRING));                    // and attributes
    EXPECT_EQ(Attr_AskUserAttributeSource(a, "MK_TYPE", Attr::TYPE_STRING), d);  // copied from d
    EXPECT_EQ(es_dcurve_ask_num_links(c), 0);
    // Erasing and deleting are two steps: c is erased at once, but its tag stops resolving only
    // when the update has run.
    EXPECT_TRUE(DS_is_erased(c));
    UPDATE_do_update();
    EXPECT_EQ(TAG_ask_pointer_of_tag(c), nullptr);  // logged for deletion at the end of the update

    tag_t e = curve("e", "5"), f = curve("f", "6");
    // This is the opposite case, with more new curves than old. The data of e goes into a, while f
    // finds no old curve to fill and is stored under its own tag.
    parms->SetOutputCurves({a});
    parms->ReplaceOutputCurves({e, f});
    EXPECT_EQ(stored(), (std::vector<tag_t>{a, f}));
    EXPECT_EQ(es_dcurve_ask_feature(f), OM_ask_object_tag(record));
}

// A feature made again keeps its old curves, which take the new ones' data;
// the new ones must go, or each update leaves copies in the part.
TEST_F(CurveBases, CurvesMadeAgainLeaveNoCopiesInTheSavedPart) {
    // Lines run 1000 along x at the given y and z. The tests use y to tell the lines apart and z
    // to tell which update their geometry came from.
    auto line = [](double y, double z) {
        const double s[3] = {0, y, z}, e[3] = {1000, y, z};
        return CURVE_create_line(s, e);
    };
    // Sorting makes the comparison independent of the order in which the part lists its lines.
    // Every line in the part counts, so a copy left behind shows up as an extra tag.
    auto sortedLines = [](const PART_part* p) {
        std::vector<tag_t> v = OBJ_ask_objects_of_type(p, OBJ_TYPE_LINE);
        std::sort(v.begin(), v.end());
        return v;
    };
    const tag_t a = line(0, 0), b = line(100, 0);
    parms->SetOutputCurves({a, b});
    // Two updates: the same two lines higher up, then a third line as well.
    parms->ReplaceOutputCurves({line(0, 10), line(100, 10)});
    EXPECT_EQ(stored(), (std::vector<tag_t>{a, b}));
    // Four lines have been created by now. Only the two old tags may remain, because the two
    // raised lines have handed over their geometry.
    EXPECT_EQ(sortedLines(part), (std::vector<tag_t>{a, b}));
    const tag_t third = line(200, 20);
    // The first two lines again fill a and b, while the third has no old counterpart and must
    // survive as itself.
    parms->ReplaceOutputCurves({line(0, 20), line(100, 20), third});
    EXPECT_EQ(stored(), (std::vector<tag_t>{a, b, third}));
    std::vector<tag_t> kept{a, b, third};
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(sortedLines(part), kept);

    const std::string path = ::testing::TempDir() + "curves.prt";
    PART_save(part);
    PART_close_all();
    // Closing the part ends the use of the record and parms set in SetUp. The feature has to be
    // found again in the reopened part through its class id.
    part = PART_open(path);
    ASSERT_NE(part, nullptr);
    CurveFeature* reopened = nullptr;
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part)))
        if (r->GetParms() && r->GetParms()->GetClassId() == CurveFeatureClassId)
            reopened = static_cast<CurveFeature*>(r->GetParms());
    ASSERT_NE(reopened, nullptr);
    std::vector<tag_t> out;
    reopened->GetOutputCurves(out);
    // This has to be an ASSERT, since the loop below relies on three curves in their stored order.
    ASSERT_EQ(out.size(), 3u);
    std::vector<tag_t> sortedOut = out;
    std::sort(sortedOut.begin(), sortedOut.end());
    EXPECT_EQ(sortedLines(part), sortedOut);
    // Each kept curve holds the last update's geometry.
    for (std::size_t i = 0; i < out.size(); ++i) {
        double s[3], e[3];
        ASSERT_TRUE(CURVE_ask_line_ends(out[i], s, e)) << i;
        // The y value follows the position in the list: for i = 2 it is 200, matching the third
        // line. A z of 20 shows that the second replacement won over the heights 0 and 10.
        const double want[2][3] = {{0, 100.0 * i, 20}, {1000, 100.0 * i, 20}};
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(s[k], want[0][k], 1e-6 * 1000) << i << " " << k;
            EXPECT_NEAR(e[k], want[1][k], 1e-6 * 1000) << i << " " << k;
        }
    }
}

TEST_F(CurveBases, ListsChangeOnlyWhereTheyShould) {
    tag_t a = curve("a", "1");
    // The result is false whether the curve is new, already listed or null, so it does not tell if
    // anything was added. The list afterwards does: a appears once and the null tag is absent.
    EXPECT_FALSE(parms->AddOutputCurve(a));
    EXPECT_FALSE(parms->AddOutputCurve(a));
    EXPECT_FALSE(parms->AddOutputCurve(NULL_TAG));
    EXPECT_EQ(stored(), std::vector<tag_t>{a});
    // Both states are set beforehand so that the zeros checked below can only come from releasing
    // the curve. Emptying the list wakes it, lifts the condemned state and removes its link to the
    // feature.
    RM_set_sleep_state(a, 1);
    RM_condemn_entity(a);
    parms->SetOutputCurves({});
    EXPECT_EQ(parms->GetOutputCurvesLength(), 0);
    EXPECT_EQ(RM_ask_sleep_state(a), 0);
    EXPECT_EQ(RM_ask_condemned_state(a), 0);
    EXPECT_EQ(es_dcurve_ask_num_links(a), 0);
    int code = 0;
    try {
        // Index 0 is already out of range for an empty list. As code starts at 0, a call that
        // fails to raise is caught by the check after the handler.
        parms->GetOutputCurve(0);
    } catch (Error::Exception& x) {
        code = x.askCode();
    }
    EXPECT_EQ(code, OM_ERR_INDEX_OUT_OF_RANGE);
    const bool* attrs = parms->ask_frec_attributes();
    EXPECT_TRUE(attrs[FREC_ATTR_NO_BODY]);
    EXPECT_TRUE(attrs[FREC_ATTR_APPLY_WHEN_SUPPRESSED]);
    EXPECT_FALSE(attrs[FREC_ATTR_CAN_BE_MOVED]);
    EXPECT_TRUE(parms->is_curve_frec());
}

TEST_F(CurveBases, DeletingACurveFeatureDropsItsReferencesUnlessAConstraintHoldsThem) {
    tag_t a = curve("a", "1");
    // Each round makes its own record, with and without a parameter constraint, and calls
    // DeleteParms directly. The record itself survives, so what is left on it can be counted.
    for (bool constrained : {true, false}) {
        FEATURE_RECORD* r = nullptr;
        ASSERT_EQ(CM_create_frec(cm, CurveFeatureClassId, &r), 0);
        FREF_create_face_ref(r, 1, a);
        if (constrained) FREC_set_parm_constraint(r, curve(constrained ? "k1" : "k2", "0"));
        static_cast<CurveFeature*>(r->GetParms())->AddOutputCurve(a);
        static_cast<CurveFeature*>(r->GetParms())->DeleteParms(r);
        int refs = FREC_traverse_frefs_of_frec(r, [](FREF_reference*, void*) { return true; }, nullptr);
        // The face reference stays in the constrained round and goes in the other. The output
        // curves and the constraint are cleared in both.
        EXPECT_EQ(refs, constrained ? 1 : 0) << constrained;
        EXPECT_EQ(static_cast<CurveFeature*>(r->GetParms())->GetOutputCurvesLength(), 0);
        EXPECT_EQ(FREC_ask_parm_constraint(r), NULL_TAG);
    }
}

TEST_F(CurveBases, ErrorHelpersReportOnTheRecordBeingBuilt) {
    Diagnostic::ClearAllDiagnostics();
    // Code 0 means no error: neither raising nor warning leaves a diagnostic. No record is being
    // built in this test, so diagnostics are looked up under the null tag.
    Ship::BaseCurveParms::DoErrorRaiseWithDiagnostic(0);
    Ship::BaseSolidParms::AddDiagnosticWarning(0, "nothing");
    EXPECT_TRUE(Diagnostic::AskDiagnostics(NULL_TAG).empty());
    int code = 0;
    try {
        Ship::BaseSolidParms::DoErrorRaiseWithDiagnostic(3685028);
    } catch (Error::Exception& e) {
        code = e.askCode();
        // The exception names the source of the solid base, which shows that each base reports its
        // own helper as the origin.
        EXPECT_EQ(e.askFile(), "src/ship/no/ind/Ship_BaseSolidParms");
    }
    EXPECT_EQ(code, 3685028);
    ASSERT_EQ(Diagnostic::AskDiagnostics(NULL_TAG).size(), 1u);
    Ship::BaseCurveParms::AddDiagnosticWarning(3685028, "careful");
    EXPECT_EQ(Diagnostic::AskDiagnostics(NULL_TAG).back().type, Diagnostic::TYPE_WARNING);
    // The abort request is static state that outlives the test, so it is withdrawn right after the
    // handler and before the next check.
    SurfaceLineUtils::SetAbortRequest(true);
    code = 0;
    try {
        Ship::BaseCurveParms::ErrorRaiseIfAbort();
    } catch (Error::Exception& e) {
        code = e.askCode();
        EXPECT_EQ(e.askText(), "User aborted.");
    }
    SurfaceLineUtils::SetAbortRequest(false);
    EXPECT_EQ(code, ERROR_USER_ABORTED);
    std::vector<tag_t> faces;
    EXPECT_THROW(parms->GetUnderlyingFacesOfCurve(NULL_TAG, faces), Error::Exception);
}

TEST_F(CurveBases, LabelTablesOfSolidFeaturesAnswerLivingEntitiesOnly) {
    FEATURE_RECORD* r = nullptr;
    ASSERT_EQ(CM_create_frec(cm, SolidFeatureClassId, &r), 0);
    auto* solid = static_cast<SolidFeature*>(r->GetParms());
    tag_t gone = curve("gone", "1"), kept = curve("kept", "2");
    // Label 4 names an entity that is about to be deleted and label 2 one that lives on, so the
    // two outcomes can be told apart on one record.
    solid->SetOneLabel(FREF_label_create(r, 4, 1, &gone));
    solid->SetOneLabel(FREF_label_create(r, 2, 1, &kept));
    EXPECT_EQ(solid->GetLabelTableLength(), 2);
    FREF_create_face_ref(r, 4, NULL_TAG);
    int count = 0;
    tag_t* tags = nullptr;
    OM::TagSet** sets = nullptr;
    EXP_delete_exp(static_cast<EXP_expression*>(TAG_ask_pointer_of_tag(gone)));
    // The only reference so far is the face reference 4, whose label holds nothing but the deleted
    // entity. With no living entity to report, the answer is 690000 rather than an empty success.
    EXPECT_EQ(FMI_invoke_ask_labeling_entites(r, &count, &tags, &sets), 690000);  // only deleted entities
    FREF_reference* edge = FREF_create_edge_ref(r, -2, NULL_TAG);
    ASSERT_EQ(FMI_invoke_ask_labeling_entites(r, &count, &tags, &sets), 0);
    ASSERT_EQ(count, 1);
    // Edge reference -2 is matched with label 2, so the one answer pairs that reference with the
    // set {kept}. Face reference 4 still adds nothing.
    EXPECT_EQ(tags[0], OM_ask_object_tag(edge));
    EXPECT_EQ(sets[0]->Members(), std::vector<tag_t>{kept});
    // The caller owns the results: the set object goes first, because it is reached through the
    // array freed after it.
    OM_delete_object(sets[0]);
    SM_free(tags);
    SM_free(sets);
    // An entity that goes is forgotten by the labels of a record that stays.
    OM::Set* doomed = OM::OM_create_set();
    doomed->Insert(kept);
    bool goOn = true;
    // Here kept itself is not deleted, only listed as doomed. The label must drop it on the
    // strength of that set alone.
    solid->ProcessDeleteLinks(r, true, doomed, &goOn);
    EXPECT_TRUE(FREF_label_find_refd_of_index(2, r).empty());
    OM_delete_object(doomed);
}

}  // namespace
