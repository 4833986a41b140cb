// A failing builder commit leaves the part as it was: the objects it changed
// and every kernel body it changed in place, made or deleted, with the tags
// and attributes of their faces.
#include <gtest/gtest.h>

#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "../part/error_code.h"
#include "block_feature.h"
#include "vemo/builder.h"
#include "vemo/error.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/kernel_attrib.h"
#include "vemo/kernel_ops.h"
#include "vemo/om.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/sm.h"
#include "vemo/update.h"

using namespace Vemo;
using Fx::BlockOf;
using Fx::MakeBlock;

namespace {

const int kRefused = 3685999;

std::vector<tag_t> Take(int n, tag_t* array) {
    std::vector<tag_t> v(array, array + n);
    SM_free(array);
    return v;
}

tag_t MarkDefinition() {
    tag_t d = NULL_TAG;
    QG_ATTDEF_find("TEST_COMMIT_MARK", &d);
    if (d) return d;
    const int owners[2] = {QG_CLASS_face, QG_CLASS_edge};
    const int field = QG_ATTRIB_field_integer;
    QG_ATTDEF_sf_t sf = {"TEST_COMMIT_MARK", QG_ATTDEF_class_06, 2, owners, 1, &field, nullptr};
    QG_ATTDEF_create(&sf, &d);
    return d;
}

void MarkFaces(tag_t body, int base) {
    int n = 0;
    tag_t* faces = nullptr;
    QG_BODY_ask_faces(body, &n, &faces);
    for (tag_t f : Take(n, faces)) {
        tag_t a = NULL_TAG;
        QG_ATTRIB_create_empty(f, MarkDefinition(), &a);
        int value = ++base;
        QG_ATTRIB_set_ints(a, 0, 1, &value);
    }
}

bool Alive(tag_t entity) {
    logical is = false;
    QG_ENTITY_is(entity, &is);
    return is;
}

// Volume, then each face in kernel order with its tag and its marks.
std::string StateOf(tag_t body) {
    if (!Alive(body)) return "dead";
    std::ostringstream s;
    s.precision(12);
    double volume = 0;
    QG_TOPOL_eval_mass_props(1, &body, 0.1, nullptr, &volume, nullptr, nullptr, nullptr, nullptr);
    s << "volume " << volume;
    int n = 0;
    tag_t* faces = nullptr;
    QG_BODY_ask_faces(body, &n, &faces);
    for (tag_t f : Take(n, faces)) {
        s << " face " << f;
        int k = 0;
        tag_t* attribs = nullptr;
        QG_ENTITY_ask_attribs(f, MarkDefinition(), &k, &attribs);
        for (tag_t a : Take(k, attribs)) {
            int m = 0;
            int* values = nullptr;
            QG_ATTRIB_ask_ints(a, 0, &m, &values);
            s << " [" << a << ":" << (m ? values[0] : -1) << "]";
            SM_free(values);
        }
    }
    return s.str();
}

// A builder of the tests' own whose commit changes the kernel through
// several operations and a rebuild, then fails.
class KernelEditBuilder : public JAX_BUILDER {
public:
    tag_t m_target = NULL_TAG, m_tool = NULL_TAG;
    FEATURE_RECORD* m_edited = nullptr;
    // What the commit made before it failed.
    tag_t m_swept = NULL_TAG, m_rebuilt = NULL_TAG;

    static int ClassId;
    static OM::Object* Create(void* memory, int classId, void* context) {
        return memory ? new (memory) KernelEditBuilder(classId, context) : nullptr;
    }
    static KernelEditBuilder* Make(PART_part* part) {
        static bool registered = false;
        if (!registered) {
            registered = true;
            static OM::HostClassRegistration registration1("Fx::KernelEditBuilder", "Vemo::JAX_BUILDER", &ClassId, 0, nullptr, 0,
                                          &Create, [](void*) -> unsigned int { return sizeof(KernelEditBuilder); });
        }
        auto* b = static_cast<KernelEditBuilder*>(OM_create_object(ClassId));
        b->init_builder(part);
        return b;
    }

    tag_t commit() override {
        // The target cut in place by the tool, which the boolean deletes.
        QG_BODY_boolean_o_t subtract = {1, QG_boolean_subtract, 0};
        int n = 0;
        tag_t* bodies = nullptr;
        QG_BODY_boolean(m_target, 1, &m_tool, &subtract, &n, &bodies, nullptr, nullptr);
        SM_free(bodies);
        // A bar swept along the target's bottom edge and united with it.
        const double corners[4][3] = {{-0.05, -0.06, 0}, {-0.05, -0.04, 0}, {-0.05, -0.04, 0.02}, {-0.05, -0.06, 0.02}};
        tag_t profile = NULL_TAG;
        QG_BODY_create_sheet_planar(4, corners, &profile);
        const double start[3] = {-0.05, -0.05, 0}, along[3] = {1, 0, 0};
        tag_t line = NULL_TAG, path = NULL_TAG;
        QG_LINE_create(start, along, &line);
        QG_INTERVAL_t interval = {{0, 0.1}};
        QG_CURVE_make_wire_body(1, &line, &interval, nullptr, &path, nullptr, nullptr, nullptr);
        QG_BODY_make_swept_body(1, &profile, path, nullptr, nullptr, &m_swept, nullptr, nullptr);
        tag_t swept = m_swept;
        QG_BODY_boolean_o_t unite = {1, QG_boolean_unite, 0};
        QG_BODY_boolean(m_target, 1, &swept, &unite, &n, &bodies, nullptr, nullptr);
        SM_free(bodies);
        // A face mark changed, and the edited feature rebuilt into a new body.
        int count = 0;
        tag_t* faces = nullptr;
        QG_BODY_ask_faces(m_target, &count, &faces);
        tag_t attrib = NULL_TAG;
        QG_ENTITY_ask_first_attrib(faces[0], MarkDefinition(), &attrib);
        SM_free(faces);
        const int changed = -7;
        QG_ATTRIB_set_ints(attrib, 0, 1, &changed);
        EXP_edit_exp(OM_ask_object_tag(ask_owning_part()), BlockOf(m_edited)->m_size, "30");
        if (int code = UPDATE_do_update()) ERROR_raise(__FILE__, __LINE__, code, nullptr);
        m_rebuilt = FREC_ask_kernel_body(m_edited);
        ERROR_raise(__FILE__, __LINE__, kRefused, "the commit refuses after its changes");
    }

protected:
    KernelEditBuilder(int classId, void* context) : JAX_BUILDER(classId, context) {}
};

int KernelEditBuilder::ClassId = 0;

class CommitUndo : public ::testing::Test {
protected:
    void SetUp() override {
        Fx::RegisterBlock();
        part = PART_create_part((::testing::TempDir() + "commit_undo.prt").c_str(), PART_UNITS_METRIC);
        cm = PART_ask_cm_part_of_part_p(part);
    }
    void TearDown() override { PART_close_all(); }
    PART_part* part = nullptr;
    CM_part* cm = nullptr;
};

TEST_F(CommitUndo, AFailedCommitLeavesEveryBodyItsVolumeTagsAndFaceAttributes) {
    FEATURE_RECORD* keel = MakeBlock(cm, "100");
    FEATURE_RECORD* cutter = MakeBlock(cm, "50");
    FEATURE_RECORD* edited = MakeBlock(cm, "20", keel);
    tag_t keelBody = FREC_ask_kernel_body(keel), cutterBody = FREC_ask_kernel_body(cutter),
          editedBody = FREC_ask_kernel_body(edited);
    MarkFaces(keelBody, 100);
    MarkFaces(cutterBody, 200);
    MarkFaces(editedBody, 300);
    const std::string before[3] = {StateOf(keelBody), StateOf(cutterBody), StateOf(editedBody)};

    KernelEditBuilder* builder = KernelEditBuilder::Make(part);
    builder->m_target = keelBody;
    builder->m_tool = cutterBody;
    builder->m_edited = edited;
    EXPECT_EQ(kRefused, CodeOf([&] { JAX_commit_builder(builder); }));
    EXPECT_EQ(0, UNDO_ZAN_ask_mark_count());
    // The commit did reach every change before it failed.
    EXPECT_NE(NULL_TAG, builder->m_swept);
    ASSERT_NE(NULL_TAG, builder->m_rebuilt);
    EXPECT_NE(editedBody, builder->m_rebuilt);

    EXPECT_EQ(before[0], StateOf(keelBody));
    EXPECT_EQ(before[1], StateOf(cutterBody));
    EXPECT_EQ(before[2], StateOf(editedBody));
    EXPECT_FALSE(Alive(builder->m_swept));
    EXPECT_FALSE(Alive(builder->m_rebuilt));
    // The records hold their bodies again, with the edited size.
    EXPECT_EQ(keelBody, FREC_ask_kernel_body(keel));
    EXPECT_EQ(cutterBody, FREC_ask_kernel_body(cutter));
    EXPECT_EQ(editedBody, FREC_ask_kernel_body(edited));
    EXPECT_EQ(20.0, EXP_ask_value_of_exp(BlockOf(edited)->m_size));
    EXPECT_NEAR(0.02, Fx::KernelEdge(edited), 1e-12);
    // And the part goes on: an edit after the failure rebuilds from there.
    EXP_edit_exp(OM_ask_object_tag(part), BlockOf(edited)->m_size, "40");
    EXPECT_EQ(0, UPDATE_do_update());
    EXPECT_NEAR(0.04, Fx::KernelEdge(edited), 1e-12);
    JAX_destroy_builder(builder);
}

}  // namespace
