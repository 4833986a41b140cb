/*
 * Builds solids for tests as records of two feature classes, Box and Notch, which are registered
 * with the host when first needed. A maker function creates the record, stores the sizes as
 * attributes, includes the record and applies it; the host then reaches the geometry through the
 * callbacks set at registration. Box creates its own body, while Notch cuts the body of an
 * existing box record, so the box has to be applied first. Sizes are millimetres in the records
 * and metres in the kernel. The remaining helpers find faces, turn raised errors into codes and
 * prepare files, folders and settings under a name unique to the process.
 */
#include "ship_fixture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstddef>
#include <fstream>
#include <new>

#include "vemo/body_topology.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/feature_body.h"
#include "vemo/feature_bulletin.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/om.h"
#include "vemo/om_host.h"
#include "vemo/om_set.h"
#include "vemo/sm.h"

using namespace Vemo;

namespace ShipFx {
namespace {

// Parameters of a box record. The host creates it through Create in memory it supplies, and the
// static ids name the members in attribute calls.
class Box : public FEATURE_PARMS {
public:
    // Edge lengths m_x, m_y, m_z and the lowest corner m_cx, m_cy, m_cz, in millimetres.
    double m_x = 0, m_y = 0, m_z = 0, m_cx = 0, m_cy = 0, m_cz = 0;
    // The slot range is measured along x from the box's lowest corner, and the depth down from its
    // top. A depth of 0 means no slot.
    double m_slotFrom = 0, m_slotTo = 0, m_slotDepth = 0;
    static OM::AttributeId m_xAttId, m_yAttId, m_zAttId, m_cxAttId, m_cyAttId, m_czAttId, m_slotFromAttId,
        m_slotToAttId, m_slotDepthAttId;
    static OM::Object* Create(void* memory, int classId, void* context) {
        return memory ? new (memory) Box(classId, context) : nullptr;
    }

protected:
    Box(int classId, void* context) : FEATURE_PARMS(classId, context) {}
};
OM::AttributeId Box::m_xAttId, Box::m_yAttId, Box::m_zAttId, Box::m_cxAttId, Box::m_cyAttId, Box::m_czAttId,
    Box::m_slotFromAttId, Box::m_slotToAttId, Box::m_slotDepthAttId;
int BoxClassId = 0;

// Builds the body from nothing but the record's current parameters, so a rebuild after ResizeBox
// needs no trace of the earlier body.
int createBody(FEATURE_RECORD* record, int, int* body) {
    auto* b = static_cast<Box*>(record->GetParms());
    const double k = 0.001;  // millimetres to kernel metres
    // The block's frame sits at the centre of its bottom face, hence half the size is added in x
    // and y but not in z. A box 100 wide with m_cx = 0 gets x = 0.05 m.
    QG_AXIS2_sf_t frame = {{(b->m_cx + b->m_x / 2) * k, (b->m_cy + b->m_y / 2) * k, b->m_cz * k}, {0, 0, 1}, {1, 0, 0}};
    tag_t kernel = 0;
    QG_BODY_create_solid_block(b->m_x * k, b->m_y * k, b->m_z * k, &frame, &kernel);
    if (b->m_slotDepth > 0) {
        // A slot across the whole top splits the top face in two on one plane.
        double w = b->m_slotTo - b->m_slotFrom;
        // The tool's frame is again the centre of its bottom, here the slot's floor. For a slot
        // from 20 to 40, 5 deep in a box 50 high at the origin, that is x = 30 and z = 45.
        QG_AXIS2_sf_t at = {{(b->m_cx + b->m_slotFrom + w / 2) * k, (b->m_cy + b->m_y / 2) * k,
                             (b->m_cz + b->m_z - b->m_slotDepth) * k},
                            {0, 0, 1},
                            {1, 0, 0}};
        tag_t tool = 0;
        // The tool is larger than the slot: 1 mm beyond the box on both y sides and 1 mm above the
        // top. Its faces then don't coincide with the box's outer faces, which would make the
        // subtraction delicate.
        QG_BODY_create_solid_block(w * k, (b->m_y + 2) * k, (b->m_slotDepth + 1) * k, &at, &tool);
        QG_BODY_boolean_o_t options = {1, QG_boolean_subtract, 0};
        int n = 0;
        tag_t* pieces = nullptr;
        QG_BODY_boolean(kernel, 1, &tool, &options, &n, &pieces, nullptr, nullptr);
        // Just the returned array is released here. The target was cut in place, and its tag is
        // still the result.
        SM_free(pieces);
    }
    *body = static_cast<int>(kernel);
    return 0;
}

// The box's model child is its body.
int askChildren(FEATURE_RECORD* record, OM::Set** children) {
    // A set passed in by the caller is added to; one is created just when there is none.
    if (!*children) *children = OM::OM_create_set();
    (*children)->Insert(FREC_ask_body(record));
    return 0;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Runs its body once per process; MakeSlottedBox calls it before each record it creates.
void registerBox() {
    static bool done = false;
    if (done) return;
    done = true;
    using OM::HostAttribute;
    // Each entry ties an attribute id to the member's offset, which is how OM_set_double reaches
    // the member. A new member needs an entry here and a higher count in the registration below.
    static OM::ClassAttributeStruct attrs[] = {
        HostAttribute(&BoxClassId, &Box::m_xAttId, "m_x", offsetof(Box, m_x), 6, 1),
        HostAttribute(&BoxClassId, &Box::m_yAttId, "m_y", offsetof(Box, m_y), 6, 2),
        HostAttribute(&BoxClassId, &Box::m_zAttId, "m_z", offsetof(Box, m_z), 6, 3),
        HostAttribute(&BoxClassId, &Box::m_cxAttId, "m_cx", offsetof(Box, m_cx), 6, 4),
        HostAttribute(&BoxClassId, &Box::m_cyAttId, "m_cy", offsetof(Box, m_cy), 6, 5),
        HostAttribute(&BoxClassId, &Box::m_czAttId, "m_cz", offsetof(Box, m_cz), 6, 6),
        HostAttribute(&BoxClassId, &Box::m_slotFromAttId, "m_slotFrom", offsetof(Box, m_slotFrom), 6, 7),
        HostAttribute(&BoxClassId, &Box::m_slotToAttId, "m_slotTo", offsetof(Box, m_slotTo), 6, 8),
        HostAttribute(&BoxClassId, &Box::m_slotDepthAttId, "m_slotDepth", offsetof(Box, m_slotDepth), 6, 9),
    };
    static OM::HostClassRegistration registration1("ShipFx::Box", "Vemo::FEATURE_PARMS", &BoxClassId, OM::OM_CLASS_SUB_OBJECT, attrs, 9,
                                  &Box::Create, [](void*) -> unsigned int { return sizeof(Box); });
    // The class id is passed by value, so these calls have to follow the registration, which is
    // given the id's address.
    FMI_set_create_body(BoxClassId, &createBody);
    FMI_set_ask_rm_children(BoxClassId, &askChildren);
}
#pragma GCC diagnostic pop

// Parameters of a notch record: just the edge of the cube to cut, in millimetres. The body it cuts
// is attached to the record by NotchBox.
class Notch : public FEATURE_PARMS {
public:
    double m_edge = 0;
    static OM::AttributeId m_edgeAttId;
    static OM::Object* Create(void* memory, int classId, void* context) {
        return memory ? new (memory) Notch(classId, context) : nullptr;
    }

protected:
    Notch(int classId, void* context) : FEATURE_PARMS(classId, context) {}
};
OM::AttributeId Notch::m_edgeAttId;
int NotchClassId = 0;

// Reports success with no body, since the notch changes an existing body in applyNotch.
int notchBuildsNoBody(FEATURE_RECORD*, int, int* body) {
    *body = 0;
    return 0;
}

// Cuts the corner while the record is applied and hands the kernel's record
// of the cut to the host, so that the new faces and edges are the notch's.
int applyNotch(FEATURE_RECORD* record, int, int, int, OM::Set*) {
    const double k = 0.001, edge = static_cast<Notch*>(record->GetParms())->m_edge;
    // Takes the first body attached to the record, so a record without one must not be applied.
    tag_t target = SOLID_ask_kernel_body(FREC_ask_body_eids(record).front());
    QG_BOX_t box;
    // The box comes back in metres, with the lowest corner in coord 0 to 2 and the highest in 3 to
    // 5.
    QG_TOPOL_find_box(target, &box);
    // Centres the tool on the vertical edge at the largest x and y, starting one edge length below
    // the top. For a 100 x 60 x 40 box at the origin and an edge of 10, the tool spans x 90 to
    // 110, y 50 to 70 and z 30 to 50, so it removes exactly a 10 mm cube.
    QG_AXIS2_sf_t frame = {{box.coord[3], box.coord[4], box.coord[5] - edge * k}, {0, 0, 1}, {1, 0, 0}};
    tag_t tool = NULL_TAG;
    QG_BODY_create_solid_block(2 * edge * k, 2 * edge * k, 2 * edge * k, &frame, &tool);
    QG_BODY_boolean_o_t options = {1, QG_boolean_subtract, 0};
    int n = 0;
    tag_t* pieces = nullptr;
    QG_BODY_boolean(target, 1, &tool, &options, &n, &pieces, nullptr, nullptr);
    SM_free(pieces);
    FREC_mark_as_added(record);
    // The lists are filled by the next call and belong to this function, which releases them
    // without reading them.
    FREC_bulletin_lists_s lists;
    FREC_process_kernel_bulletin_board(record, &lists);
    FREC_delete_bulletin_lists(&lists);
    return 0;
}

// The notch cuts the body it was made over without building it: that body
// is its body parent, so that the body's builder builds it again (and the
// notch cuts it once more) on update, and gives it its material back once
// the notch is deleted.
int notchBodyParents(FEATURE_RECORD* record, OM::Set* parents) {
    // Skips the record's own body and bodies that have no reference object.
    for (tag_t body : FREC_ask_body_eids(record))
        if (body != FREC_ask_body(record))
            if (tag_t ref = BREF_ask_bref_of_eidbody(body)) parents->Insert(ref);
    return 0;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Registers once, like registerBox, but with callbacks for applying and for body parents, and none
// for model children.
void registerNotch() {
    static bool done = false;
    if (done) return;
    done = true;
    static OM::ClassAttributeStruct attrs[] = {
        OM::HostAttribute(&NotchClassId, &Notch::m_edgeAttId, "m_edge", offsetof(Notch, m_edge), 6, 1),
    };
    static OM::HostClassRegistration registration("ShipFx::Notch", "Vemo::FEATURE_PARMS", &NotchClassId,
                                                  OM::OM_CLASS_SUB_OBJECT, attrs, 1, &Notch::Create,
                                                  [](void*) -> unsigned int { return sizeof(Notch); });
    FMI_set_create_body(NotchClassId, &notchBuildsNoBody);
    FMI_set_apply_feature(NotchClassId, &applyNotch);
    FMI_set_ask_body_parents(NotchClassId, &notchBodyParents);
}
#pragma GCC diagnostic pop

}  // namespace

// Needs a box record that already has a body, because the notch refers to that body and not to the
// record.
FEATURE_RECORD* NotchBox(PART_part* part, FEATURE_RECORD* box, double edge) {
    registerNotch();
    FEATURE_RECORD* r = nullptr;
    if (int code = CM_create_frec(PART_ask_cm_part_of_part_p(part), NotchClassId, &r))
        ERROR_raise(__FILE__, __LINE__, code, nullptr);
    OM::OM_set_double(static_cast<Notch*>(r->GetParms()), Notch::m_edgeAttId, edge);
    tag_t ref = BREF_ask_bref_of_eidbody(FREC_ask_body(box));
    // Attaches the box's body before the record is included and applied; applyNotch finds its
    // target through it.
    CM_create_frec_mbf(r, 1, &ref, false);
    CM_include_frec(r, true);
    // A failure is raised as a host error with the same code, so a test can read it with CodeOf.
    if (int code = CM_apply_frec(r, true)) ERROR_raise(__FILE__, __LINE__, code, nullptr);
    return r;
}

// A slot depth of 0 makes createBody skip the cut, so plain and slotted boxes share one path.
FEATURE_RECORD* MakeBox(PART_part* part, double x, double y, double z, double cx, double cy, double cz) {
    return MakeSlottedBox(part, x, y, z, 0, 0, 0, cx, cy, cz);
}

FEATURE_RECORD* MakeSlottedBox(PART_part* part, double x, double y, double z, double slotFrom, double slotTo,
                               double slotDepth, double cx, double cy, double cz) {
    registerBox();
    FEATURE_RECORD* r = nullptr;
    if (int code = CM_create_frec(PART_ask_cm_part_of_part_p(part), BoxClassId, &r))
        ERROR_raise(__FILE__, __LINE__, code, nullptr);
    auto* b = static_cast<Box*>(r->GetParms());
    OM::OM_set_double(b, Box::m_xAttId, x);
    OM::OM_set_double(b, Box::m_yAttId, y);
    OM::OM_set_double(b, Box::m_zAttId, z);
    OM::OM_set_double(b, Box::m_cxAttId, cx);
    OM::OM_set_double(b, Box::m_cyAttId, cy);
    OM::OM_set_double(b, Box::m_czAttId, cz);
    OM::OM_set_double(b, Box::m_slotFromAttId, slotFrom);
    OM::OM_set_double(b, Box::m_slotToAttId, slotTo);
    OM::OM_set_double(b, Box::m_slotDepthAttId, slotDepth);
    // The attributes are complete by now: applying the record builds the body from them.
    CM_include_frec(r, true);
    if (int code = CM_apply_frec(r, true)) ERROR_raise(__FILE__, __LINE__, code, nullptr);
    return r;
}

// The record must be one made by MakeBox or MakeSlottedBox, as the cast is not checked. The corner
// and the slot keep their values and are not scaled with the box.
void ResizeBox(FEATURE_RECORD* box, double x, double y, double z) {
    auto* b = static_cast<Box*>(box->GetParms());
    OM::OM_set_double(b, Box::m_xAttId, x);
    OM::OM_set_double(b, Box::m_yAttId, y);
    OM::OM_set_double(b, Box::m_zAttId, z);
    FREC_mark_out_of_date(box);
}

tag_t BodyOf(FEATURE_RECORD* record) { return FREC_ask_body(record); }
tag_t KernelBodyOf(FEATURE_RECORD* record) { return FREC_ask_kernel_body(record); }

// Compares the centres of the faces' bounding boxes, converted from metres to millimetres. A 100 x
// 60 top face with a notched corner therefore still counts as centred at 50, 30. On equal
// distances the first face wins, and a body without faces gives NULL_TAG.
tag_t FaceNear(tag_t body, double x, double y, double z) {
    tag_t best = NULL_TAG;
    double bestDistance = 1e300;
    for (tag_t face : BODY_ask_faces(body)) {
        QG_BOX_t box;
        QG_TOPOL_find_box(TOPOL_ask_kernel_entity(face), &box);
        double c[3] = {(box.coord[0] + box.coord[3]) / 2 * 1000, (box.coord[1] + box.coord[4]) / 2 * 1000,
                       (box.coord[2] + box.coord[5]) / 2 * 1000};
        double d = std::hypot(c[0] - x, c[1] - y, c[2] - z);
        if (d < bestDistance) {
            bestDistance = d;
            best = face;
        }
    }
    return best;
}

// The process id keeps test processes that run at the same time out of each other's files.
std::string TempPath(const std::string& name) {
    return ::testing::TempDir() + "keelform_ship_" + std::to_string(getpid()) + "_" + name;
}

PART_part* NewPart(const std::string& name) { return PART_create_part(TempPath(name + ".prt").c_str(), PART_UNITS_METRIC); }

// Catches host errors alone; an exception of another type passes through to the test.
int CodeOf(const std::function<void()>& call) {
    try {
        call();
    } catch (Error::Exception& e) {
        return e.askCode();
    }
    return 0;
}

void WriteFile(const std::string& path, const std::string& content) {
    std::size_t slash = path.find_last_of('/');
    if (slash != std::string::npos) {
        std::string dir = path.substr(0, slash);
        // Creates the folders from the outermost in: for "/tmp/a/f.txt" first "/tmp", then
        // "/tmp/a". Starting at 1 skips the empty name before a leading slash, and mkdir leaves a
        // folder that exists as it is.
        for (std::size_t i = 1; i <= dir.size(); ++i)
            if (i == dir.size() || dir[i] == '/') mkdir(dir.substr(0, i).c_str(), 0755);
    }
    // Replaces earlier content. The temporary stream closes at the end of the statement, so the
    // file can be read as soon as the function returns.
    std::ofstream(path) << content;
}

const std::string& ConfigFolder() {
    // The folder is made once and its path kept, while the variable below is set again on each
    // call.
    static const std::string folder = [] {
        std::string f = TempPath("config");
        mkdir(f.c_str(), 0755);
        return f;
    }();
    // Another test may have pointed the variable elsewhere (or nowhere) since.
    setenv("RAREVIRE_CONFIG_DIR", folder.c_str(), 1);
    return folder;
}

void SetShipDefaults() {
    PMAN_set_builtin("PMAN_Ship_Feature_Identifier_Sheet", "ShipPlate");
    PMAN_set_builtin("PMAN_Ship_Feature_Identifier_Profile", "Stiffener");
    PMAN_set_builtin("PMAN_Ship_Manufacturing_Cutting_Face_Name", "CuttingSide");
    PMAN_set_builtin("PMAN_Ship_Project_Settings_Custom_Attributes_Display_Attr_Dlog_Create", "true");
    PMAN_set_builtin("PMAN_Ship_Project_Settings_Custom_Attributes_Display_Attr_Dlog_Edit", "false");
}

void WriteManufacturingConfig(const std::string& content) {
    // Going through ConfigFolder also creates the folder and points the variable at it before the
    // file is written.
    WriteFile(ConfigFolder() + "/rarevire_manufacturing_config.dat", content);
}

}  // namespace ShipFx
