// Block, boolean and trim features: bodies built from corners, from other
// bodies, and by cutting bodies with a sheet, rebuilt on every update.
#include "vemo/body_features.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>
#include <vector>

#include "feature_record_create.h"
#include "vemo/body_topology.h"
#include "vemo/display_state.h"
#include "vemo/error.h"
#include "vemo/extrude_sheet.h"
#include "vemo/face_label.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/modeling.h"
#include "vemo/modeling_measure.h"
#include "vemo/om_host.h"
#include "vemo/om_undo.h"
#include "vemo/om_vla.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/sm.h"
#include "vemo/update.h"

namespace Vemo {

// Defines three kinds of feature that can be rebuilt from stored parameters: a box between two
// corners, a boolean of bodies, and a trim that cuts bodies in place with sheets or datum planes.
// Creating or editing checks the input first and stores it in a parameter object. An update then
// reaches the functions that registerClasses ties to each class id, and they read the stored
// values anew. Blocks and booleans hand out a new kernel body, while a trim replaces the bodies of
// its targets.
int BLOCK_parmsClassId = 0;
int BOOLEAN_parmsClassId = 0;
int TRIM_parmsClassId = 0;

// The attributes are registered by their offsets, so a stored member added here needs a line in
// registerClasses as well. Two opposite corners, in any order, fix the box; they are kept in the
// part's units.
class BLOCK_parms : public FEATURE_PARMS {
public:
    static OM::Object* Create(void* memory, int classId, void* context) {
        return memory ? new (memory) BLOCK_parms(classId, context) : nullptr;
    }
    int m_kind = BLOCK_KIND_TWO_POINTS;
    double m_origin[3] = {0, 0, 0};
    double m_corner[3] = {0, 0, 0};

protected:
    BLOCK_parms(int classId, void* context) : FEATURE_PARMS(classId, context) {}
    ~BLOCK_parms() override = default;
};

// Target and tools are tags of body objects, not kernel bodies, since each build asks for the
// kernel bodies afresh. The two keep flags decide in booleanApply whether the originals are
// blanked.
class BOOLEAN_parms : public FEATURE_PARMS {
public:
    static OM::Object* Create(void* memory, int classId, void* context) {
        return memory ? new (memory) BOOLEAN_parms(classId, context) : nullptr;
    }
    tag_t m_target = NULL_TAG;
    OM::TagVla* m_tools = nullptr;
    int m_operation = BOOLEAN_UNITE;
    bool m_keepTarget = true;
    bool m_keepTools = false;
    double m_tolerance = 0.0;

protected:
    BOOLEAN_parms(int classId, void* context) : FEATURE_PARMS(classId, context) {}
    ~BOOLEAN_parms() override = default;
};

// The tool is a collector of faces and datum planes, asked again at each build, so the sheets
// found may change while the stored tag stays the same.
class TRIM_parms : public FEATURE_PARMS {
public:
    static OM::Object* Create(void* memory, int classId, void* context) {
        return memory ? new (memory) TRIM_parms(classId, context) : nullptr;
    }
    OM::TagVla* m_targets = nullptr;
    tag_t m_tool = NULL_TAG;
    bool m_reverse = false;
    double m_tolerance = 0.0;

protected:
    TRIM_parms(int classId, void* context) : FEATURE_PARMS(classId, context) {}
    ~TRIM_parms() override = default;
};

namespace {

// The setters name a member by these ids, which registerClasses passes on by address together with
// the member's offset.
OM::AttributeId g_blockKind, g_blockOrigin, g_blockCorner;
OM::AttributeId g_boolTarget, g_boolTools, g_boolOperation, g_boolKeepTarget, g_boolKeepTools, g_boolTolerance;
OM::AttributeId g_trimTargets, g_trimTool, g_trimReverse, g_trimTolerance;

// The class id is compared before the cast, and that check is what makes static_cast valid. A null
// record, a record without parameters or one of another class raises code.
template <typename P>
P* bodyParmsOf(const FEATURE_RECORD* record, int classId, int code, const char* what) {
    FEATURE_PARMS* p = record ? record->GetParms() : nullptr;
    if (!p || p->GetClassId() != classId) ERROR_raisef(__FILE__, __LINE__, code, "The feature is no %s.", what);
    return static_cast<P*>(p);
}

BLOCK_parms* blockOf(const FEATURE_RECORD* r) {
    return bodyParmsOf<BLOCK_parms>(r, BLOCK_parmsClassId, BODYF_ERR_NOT_BLOCK, "block");
}
BOOLEAN_parms* booleanOf(const FEATURE_RECORD* r) {
    return bodyParmsOf<BOOLEAN_parms>(r, BOOLEAN_parmsClassId, BODYF_ERR_NOT_BOOLEAN, "boolean");
}
TRIM_parms* trimOf(const FEATURE_RECORD* r) {
    return bodyParmsOf<TRIM_parms>(r, TRIM_parmsClassId, BODYF_ERR_NOT_TRIM, "trim");
}

// A null list gives an empty result, and null tags are skipped, so an index here need not match
// the index in the list.
std::vector<tag_t> tagsOf(const OM::TagVla* list) {
    std::vector<tag_t> out;
    for (int i = 0; list && i < list->GetCount(); ++i)
        if (tag_t t = list->GetValue(i)) out.push_back(t);
    return out;
}

// The length is set first, because the values can only go into slots that exist. list refers to
// the member itself, so it is read after the array has been sized.
void setTags(OM::Object* o, const OM::AttributeId& id, OM::TagVla*& list, const std::vector<tag_t>& tags) {
    OM_set_array_length(o, id, static_cast<int>(tags.size()));
    for (std::size_t i = 0; i < tags.size(); ++i) list->SetOneWayTagValue(id, static_cast<int>(i), tags[i]);
}

// Factor from the part's lengths to the kernel's; tolerances need it as much as coordinates.
double bodyScaleOf(const FEATURE_RECORD* record) { return PART_ask_kernel_scale(CM_ask_part(record->GetPart())); }

// The kernel body of a body object; raises `code` for anything else.
tag_t kernelOfBody(tag_t body, int code, const char* role) {
    // A body object may still name a kernel body that is gone, so the tag is tested for being
    // live. A null body ends in the same error.
    tag_t kernel = body ? SOLID_ask_kernel_body(body) : NULL_TAG;
    logical live = false;
    if (kernel) QG_ENTITY_is(kernel, &live);
    if (!live) ERROR_raisef(__FILE__, __LINE__, code, "The %s %u is no body with geometry.", role, body);
    return kernel;
}


// --- Blocks --------------------------------------------------------------------

void checkBlock(int kind, const double origin[3], const double corner[3]) {
    if (kind != BLOCK_KIND_TWO_POINTS)
        ERROR_raisef(__FILE__, __LINE__, BODYF_ERR_BAD_BLOCK, "Block kind %d is not made by this host.", kind);
    // Each axis must span more than the distance tolerance: the corners (0, 0, 0) and (10, 20, 0)
    // are refused for their z. Which corner is the lower one does not matter.
    const double tol = MODL_ask_distance_tolerance();
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(origin[i]) || !std::isfinite(corner[i]) || std::fabs(corner[i] - origin[i]) <= tol)
            ERROR_raise(__FILE__, __LINE__, BODYF_ERR_BAD_BLOCK, "The block's corners span no box.");
}

// Labels each face of the block by the axis it faces along, so that a
// rebuilt block's faces are the faces features and journals named before.
void labelBlockFaces(tag_t block, const FEATURE_RECORD* record) {
    int n = 0;
    tag_t* faces = nullptr;
    QG_BODY_ask_faces(block, &n, &faces);
    // The kernel's array is copied and freed at once, so an error raised further down cannot leave
    // it behind.
    std::vector<tag_t> all(faces, faces + n);
    SM_free(faces);
    for (tag_t f : all) {
        double point[3], normal[3];
        if (!MODL_ask_face_point_and_normal(f, point, normal)) continue;
        int axis = 0;
        for (int i = 1; i < 3; ++i)
            if (std::fabs(normal[i]) > std::fabs(normal[axis])) axis = i;
        // The labels run in the order -x, +x, -y, +y, -z, +z: a face with the normal (0, -1, 0)
        // has axis 1 and gets BLOCK_FACE_MINUS_X + 2. They rest on direction alone, so the order
        // in which the kernel lists the faces has no influence.
        FREF_set_face_label_of_face(f, record, BLOCK_FACE_MINUS_X + 2 * axis + (normal[axis] > 0 ? 1 : 0));
    }
}

int blockBody(FEATURE_RECORD* record, int, int* body) {
    BLOCK_parms* p = blockOf(record);
    checkBlock(p->m_kind, p->m_origin, p->m_corner);
    const double s = bodyScaleOf(record);
    double lo[3], size[3];
    // With scale 1, the origin (10, 0, 5) and the corner (0, 20, 0) give lo = (0, 0, 0) and size =
    // (10, 20, 5), so the block's location is (5, 10, 0): half the size is added in x and y, none
    // in z.
    for (int i = 0; i < 3; ++i) {
        lo[i] = std::min(p->m_origin[i], p->m_corner[i]) * s;
        size[i] = std::fabs(p->m_corner[i] - p->m_origin[i]) * s;
    }
    // The kernel's block is centred in x and y on its location.
    QG_AXIS2_sf_t basis = {{lo[0] + size[0] / 2, lo[1] + size[1] / 2, lo[2]}, {0, 0, 1}, {1, 0, 0}};
    tag_t made = NULL_TAG;
    QG_BODY_create_solid_block(size[0], size[1], size[2], &basis, &made);
    labelBlockFaces(made, record);
    *body = static_cast<int>(made);
    return 0;
}

int blockName(FEATURE_RECORD*, TEXT_p_t* name) {
    *name = TEXT_create("Block");
    return 0;
}

// --- Booleans ------------------------------------------------------------------

int booleanFunction(int operation) {
    // An unknown operation raises, and checkBoolean calls this function for that effect alone.
    switch (operation) {
        case BOOLEAN_UNITE: return QG_boolean_unite;
        case BOOLEAN_SUBTRACT: return QG_boolean_subtract;
        case BOOLEAN_INTERSECT: return QG_boolean_intersect;
        default:
            ERROR_raisef(__FILE__, __LINE__, BODYF_ERR_BAD_BOOLEAN, "Boolean operation %d is unknown.", operation);
    }
}

// Raises on the first thing wrong and changes nothing, so it can run before a record is made or
// altered.
void checkBoolean(const BOOLEAN_data_s& d) {
    booleanFunction(d.operation);
    if (!d.target || d.tools.empty())
        ERROR_raise(__FILE__, __LINE__, BODYF_ERR_BAD_BOOLEAN, "A boolean needs a target and a tool.");
    kernelOfBody(d.target, BODYF_ERR_BAD_BOOLEAN, "target");
    for (tag_t t : d.tools) kernelOfBody(t, BODYF_ERR_BAD_BOOLEAN, "tool");
    if (!std::isfinite(d.tolerance) || d.tolerance < 0)
        ERROR_raise(__FILE__, __LINE__, BODYF_ERR_BAD_BOOLEAN, "The boolean's tolerance is no length.");
}

BOOLEAN_data_s booleanData(const BOOLEAN_parms* p) {
    BOOLEAN_data_s d;
    d.target = p->m_target;
    d.tools = tagsOf(p->m_tools);
    d.operation = p->m_operation;
    d.keepTarget = p->m_keepTarget;
    d.keepTools = p->m_keepTools;
    d.tolerance = p->m_tolerance;
    return d;
}

// Only stores the values; logging the record for update is left to BOOLEAN_edit.
void setBoolean(BOOLEAN_parms* p, const BOOLEAN_data_s& d) {
    OM::OM_set_tag(p, g_boolTarget, d.target);
    setTags(p, g_boolTools, p->m_tools, d.tools);
    OM::OM_set_int(p, g_boolOperation, d.operation);
    OM::OM_set_logical(p, g_boolKeepTarget, d.keepTarget);
    OM::OM_set_logical(p, g_boolKeepTools, d.keepTools);
    OM::OM_set_double(p, g_boolTolerance, d.tolerance);
}

// Copies of the kernel bodies, deleted again unless released.
struct Copies {
    // To keep a body, take its tag out of this list; whatever is still listed is deleted on
    // leaving the scope, also when an error is raised.
    std::vector<tag_t> tags;
    tag_t add(tag_t kernel) {
        tag_t copy = NULL_TAG;
        QG_ENTITY_copy(kernel, &copy);
        tags.push_back(copy);
        return copy;
    }
    ~Copies() {
        for (tag_t t : tags) {
            logical live = false;
            // The kernel operation may have used up a listed body, so only live ones are deleted.
            if (t && QG_ENTITY_is(t, &live) == 0 && live) QG_ENTITY_delete(1, &t);
        }
    }
};

// Works on copies throughout, so the target's and the tools' own bodies stay whole for the next
// build. Success takes exactly one resulting body.
int booleanBody(FEATURE_RECORD* record, int, int* body) {
    BOOLEAN_data_s d = booleanData(booleanOf(record));
    checkBoolean(d);
    Copies copies;
    tag_t target = copies.add(kernelOfBody(d.target, BODYF_ERR_BAD_BOOLEAN, "target"));
    std::vector<tag_t> tools;
    for (tag_t t : d.tools) tools.push_back(copies.add(kernelOfBody(t, BODYF_ERR_BAD_BOOLEAN, "tool")));
    QG_BODY_boolean_o_t options = {1, booleanFunction(d.operation), d.tolerance * bodyScaleOf(record)};
    int n = 0;
    tag_t* bodies = nullptr;
    QG_BODY_boolean(target, static_cast<int>(tools.size()), tools.data(), &options, &n, &bodies, nullptr, nullptr);
    std::vector<tag_t> result(bodies, bodies + n);
    SM_free(bodies);
    if (result.empty())
        ERROR_raise(__FILE__, __LINE__, BODYF_ERR_BOOLEAN_NOT_MADE, "The boolean leaves no body.");
    if (result.size() > 1) {
        // The pieces join the copies before the raise, which then frees them all.
        copies.tags.insert(copies.tags.end(), result.begin(), result.end());
        ERROR_raisef(__FILE__, __LINE__, BODYF_ERR_BOOLEAN_PIECES, "The boolean falls apart into %d bodies.", n);
    }
    // The result may be the target's copy itself, so its tag is taken off the list; otherwise the
    // destructor would delete the body just handed out.
    copies.tags.erase(std::remove(copies.tags.begin(), copies.tags.end(), result[0]), copies.tags.end());
    *body = static_cast<int>(result[0]);
    return 0;
}

// The bodies the boolean does not keep are blanked once it is built.
int booleanApply(FEATURE_RECORD* record, int, int, int, OM::Set*) {
    // The originals are blanked, not deleted, because the next build copies their kernel bodies
    // again.
    BOOLEAN_data_s d = booleanData(booleanOf(record));
    if (!d.keepTarget && d.target) DISP_blank(d.target);
    if (!d.keepTools)
        for (tag_t t : d.tools) DISP_blank(t);
    return 0;
}

// Names the bodies this feature depends on. tagsOf has left out null tools, but the target can be
// null and is tested.
int booleanParents(FEATURE_RECORD* record, int, OM::Set* parents) {
    BOOLEAN_data_s d = booleanData(booleanOf(record));
    if (d.target) parents->Insert(d.target);
    for (tag_t t : d.tools) parents->Insert(t);
    return 0;
}

// The name follows the stored operation, so an edit can change it; an unknown operation falls back
// to "Boolean" instead of raising.
int booleanName(FEATURE_RECORD* record, TEXT_p_t* name) {
    const char* text = "Boolean";
    switch (booleanOf(record)->m_operation) {
        case BOOLEAN_UNITE: text = "Unite"; break;
        case BOOLEAN_SUBTRACT: text = "Subtract"; break;
        case BOOLEAN_INTERSECT: text = "Intersect"; break;
        default: break;
    }
    *name = TEXT_create(text);
    return 0;
}

// --- Trims ---------------------------------------------------------------------

TRIM_data_s trimData(const TRIM_parms* p) {
    TRIM_data_s d;
    d.targets = tagsOf(p->m_targets);
    d.tool = p->m_tool;
    d.reverse = p->m_reverse;
    d.tolerance = p->m_tolerance;
    return d;
}

void setTrim(TRIM_parms* p, const TRIM_data_s& d) {
    setTags(p, g_trimTargets, p->m_targets, d.targets);
    OM::OM_set_tag(p, g_trimTool, d.tool);
    OM::OM_set_logical(p, g_trimReverse, d.reverse);
    OM::OM_set_double(p, g_trimTolerance, d.tolerance);
}

// The sheet bodies (body objects) whose faces the tool collector holds, in
// the order of their first face.
std::vector<tag_t> toolSheets(tag_t collector) {
    std::vector<tag_t> sheets;
    if (!collector) return sheets;
    // Each sheet is listed once however many of its faces were chosen; faces without a body are
    // passed over.
    for (tag_t face : SC_ask_faces(collector)) {
        tag_t body = TOPOL_ask_body(face);
        if (body && std::find(sheets.begin(), sheets.end(), body) == sheets.end()) sheets.push_back(body);
    }
    return sheets;
}

// Raises for data that make no trim; the tool's sheets.
std::vector<tag_t> checkTrim(const TRIM_data_s& d) {
    if (d.targets.empty()) ERROR_raise(__FILE__, __LINE__, BODYF_ERR_BAD_TRIM, "A trim needs a target body.");
    for (tag_t t : d.targets) {
        kernelOfBody(t, BODYF_ERR_BAD_TRIM, "target");
        // A trim replaces the target's kernel body, and the uncut body comes back only when the
        // feature that built it is built again; hence a target without one is refused.
        if (!FREC_ask_frec_of_object(t))
            ERROR_raisef(__FILE__, __LINE__, BODYF_ERR_BAD_TRIM, "The target %u is built by no feature.", t);
    }
    std::vector<tag_t> sheets = toolSheets(d.tool);
    // Sheets or datum planes will do; either gives trimBody at least one cutter.
    if (sheets.empty() && (!d.tool || SC_ask_datum_planes(d.tool).empty()))
        ERROR_raise(__FILE__, __LINE__, BODYF_ERR_BAD_TRIM, "The trim's tool holds no faces or datum planes.");
    for (tag_t s : sheets) {
        int type = 0;
        QG_BODY_ask_type(kernelOfBody(s, BODYF_ERR_BAD_TRIM, "tool"), &type);
        if (type != QG_BODY_type_sheet)
            ERROR_raisef(__FILE__, __LINE__, BODYF_ERR_BAD_TRIM, "The tool body %u is no sheet.", s);
    }
    if (!std::isfinite(d.tolerance) || d.tolerance < 0)
        ERROR_raise(__FILE__, __LINE__, BODYF_ERR_BAD_TRIM, "The trim's tolerance is no length.");
    return sheets;
}

// A datum plane cuts as a square sheet on it, centred where the target's box
// centre falls on the plane and wider than the box by far, facing the
// plane's direction (kernel units).
tag_t planeSheet(tag_t plane, tag_t target, double scale) {
    double origin[3], normal[3];
    if (!DPLANE_ask(plane, origin, normal))
        ERROR_raisef(__FILE__, __LINE__, BODYF_ERR_BAD_TRIM, "The tool plane %u is no datum plane.", plane);
    QG_BOX_t box{};
    QG_TOPOL_find_box(target, &box);
    double centre[3], diagonal = 0, along = 0;
    for (int i = 0; i < 3; ++i) {
        centre[i] = 0.5 * (box.coord[i] + box.coord[i + 3]);
        diagonal += (box.coord[i + 3] - box.coord[i]) * (box.coord[i + 3] - box.coord[i]);
        // The plane comes in part units and the box in kernel units, so the origin is scaled
        // before the two are combined; the normal is a direction and is not.
        origin[i] *= scale;
    }
    // Signed distance of the box centre from the plane, taken off again along the normal below.
    // For a box from (0, 0, 0) to (10, 10, 10) and the plane z = 2 facing up, along is 3 and the
    // sheet is centred at (5, 5, 2).
    for (int i = 0; i < 3; ++i) along += (centre[i] - origin[i]) * normal[i];
    QG_AXIS2_sf_t basis{};
    for (int i = 0; i < 3; ++i) {
        basis.location[i] = centre[i] - along * normal[i];
        basis.axis[i] = normal[i];
    }
    // Any direction square to the normal serves as the sheet's x direction.
    double helper[3] = {std::fabs(normal[0]) < 0.9 ? 1.0 : 0.0, std::fabs(normal[0]) < 0.9 ? 0.0 : 1.0, 0.0};
    double x[3] = {normal[1] * helper[2] - normal[2] * helper[1], normal[2] * helper[0] - normal[0] * helper[2],
                   normal[0] * helper[1] - normal[1] * helper[0]};
    double lx = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
    for (int i = 0; i < 3; ++i) basis.ref_direction[i] = x[i] / lx;
    // diagonal holds the square of the box's diagonal until here. For a cube of side 10 that is
    // 300, so at scale 1 the side is 4 * 17.3 + 1, about 70.3; the added part unit keeps the sheet
    // from shrinking to nothing for a tiny body.
    double side = 4 * std::sqrt(diagonal) + 1.0 * scale;
    tag_t sheet = NULL_TAG;
    QG_BODY_create_sheet_rectangle(side, side, &basis, &sheet);
    return sheet;
}

// The trim cuts each target as the records before it leave it (a chamfer,
// an earlier trim). It never cuts what an earlier build of it already cut:
// its targets are its body parents, so an update builds a target's feature
// again, and what changes the body after it, before it builds the trim.
int trimBody(FEATURE_RECORD* record, int, int* body) {
    *body = 0;
    // *body stays 0, since the trim makes no body of its own but changes those of its targets.
    TRIM_data_s d = trimData(trimOf(record));
    const std::vector<tag_t> sheets = checkTrim(d);
    QG_section_o_t options = {1, d.tolerance * bodyScaleOf(record)};
    for (tag_t target : d.targets) {
        // One scope for each target, so the leftovers of one cut are freed before the next target
        // is begun.
        Copies copies;
        tag_t work = copies.add(kernelOfBody(target, BODYF_ERR_BAD_TRIM, "target"));
        std::vector<tag_t> cutters;
        // Sheets are copied for each target, because the loop below may reverse them and hands
        // them to the section; the tool bodies stay as they are.
        for (tag_t sheet : sheets) {
            tag_t cutter = NULL_TAG;
            QG_ENTITY_copy(kernelOfBody(sheet, BODYF_ERR_BAD_TRIM, "tool"), &cutter);
            cutters.push_back(cutter);
        }
        for (tag_t plane : SC_ask_datum_planes(d.tool)) cutters.push_back(planeSheet(plane, work, bodyScaleOf(record)));
        // A cutter the section does not take is freed with the copies.
        copies.tags.insert(copies.tags.end(), cutters.begin(), cutters.end());
        // Each cutter works on what the one before it left, so a target must remain in one piece
        // after every single cut, not only after the last.
        for (tag_t cutter : cutters) {
            // The section keeps what lies in front of the sheet; the trim
            // removes the side the normal points to unless reversed.
            if (!d.reverse) QG_BODY_reverse_orientation(cutter);
            int n = 0;
            tag_t* pieces = nullptr;
            QG_BODY_section_with_sheet(work, cutter, &options, &n, &pieces, nullptr);
            std::vector<tag_t> kept(pieces, pieces + n);
            SM_free(pieces);
            if (kept.empty()) ERROR_raise(__FILE__, __LINE__, BODYF_ERR_TRIM_EMPTY, "The trim leaves nothing of the body.");
            copies.tags.insert(copies.tags.end(), kept.begin() + 1, kept.end());
            if (kept.size() > 1)
                ERROR_raise(__FILE__, __LINE__, BODYF_ERR_TRIM_EMPTY, "The trim cuts the body into several pieces.");
            work = kept[0];
        }
        // The finished body leaves the list before it becomes the target's; the destructor would
        // otherwise delete it.
        copies.tags.erase(std::remove(copies.tags.begin(), copies.tags.end(), work), copies.tags.end());
        SOLID_replace_kernel_body(target, work);
    }
    return 0;
}

int trimParents(FEATURE_RECORD* record, int, OM::Set* parents) {
    // Names the same sheets and planes that trimBody cuts with, so that the recorded dependencies
    // match what a build reads.
    TRIM_data_s d = trimData(trimOf(record));
    for (tag_t t : d.targets) parents->Insert(t);
    for (tag_t s : toolSheets(d.tool)) parents->Insert(s);
    if (d.tool)
        for (tag_t p : SC_ask_datum_planes(d.tool)) parents->Insert(p);
    return 0;
}

// The bodies a trim cuts without building them.
int trimBodyParents(FEATURE_RECORD* record, OM::Set* parents) {
    // Body references stand in for the bodies here; a target without one is passed over.
    for (tag_t t : trimData(trimOf(record)).targets)
        if (tag_t ref = BREF_ask_bref_of_eidbody(t)) parents->Insert(ref);
    return 0;
}

// A trim works on bodies other features build: once it goes, they are built
// again without it.
int trimDelete(FEATURE_RECORD* record) {
    // The trim changed the targets in place, so marking their makers out of date is what brings
    // the uncut bodies back.
    for (tag_t t : trimData(trimOf(record)).targets)
        if (FEATURE_RECORD* maker = FREC_ask_frec_of_object(t)) FREC_mark_out_of_date(maker);
    return 0;
}

int trimName(FEATURE_RECORD*, TEXT_p_t* name) {
    *name = TEXT_create("Trim Body");
    return 0;
}

}  // namespace

struct BodyFeatureAccess {
    static void registerClasses();
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void BodyFeatureAccess::registerClasses() {
    using OM::HostAttribute;
    // Three reals in one attribute: the count sits in the upper sixteen bits of point, above the
    // type.
    const unsigned int point = (3u << 16) | OM::OM_TYPE_REAL, tags = 0xffff0009;
    static OM::ClassAttributeStruct block[] = {
        HostAttribute(&BLOCK_parmsClassId, &g_blockKind, "m_kind", offsetof(BLOCK_parms, m_kind), OM::OM_TYPE_INTEGER,
                      1),
        HostAttribute(&BLOCK_parmsClassId, &g_blockOrigin, "m_origin", offsetof(BLOCK_parms, m_origin), point, 1),
        HostAttribute(&BLOCK_parmsClassId, &g_blockCorner, "m_corner", offsetof(BLOCK_parms, m_corner), point, 1),
    };
    static OM::ClassAttributeStruct boolean[] = {
        HostAttribute(&BOOLEAN_parmsClassId, &g_boolTarget, "m_target", offsetof(BOOLEAN_parms, m_target),
                      OM::OM_TYPE_TAG, 1),
        HostAttribute(&BOOLEAN_parmsClassId, &g_boolTools, "m_tools", offsetof(BOOLEAN_parms, m_tools), tags, 1, 0x200),
        HostAttribute(&BOOLEAN_parmsClassId, &g_boolOperation, "m_operation", offsetof(BOOLEAN_parms, m_operation),
                      OM::OM_TYPE_INTEGER, 1),
        HostAttribute(&BOOLEAN_parmsClassId, &g_boolKeepTarget, "m_keepTarget", offsetof(BOOLEAN_parms, m_keepTarget),
                      OM::OM_TYPE_LOGICAL, 1),
        HostAttribute(&BOOLEAN_parmsClassId, &g_boolKeepTools, "m_keepTools", offsetof(BOOLEAN_parms, m_keepTools),
                      OM::OM_TYPE_LOGICAL, 1),
        HostAttribute(&BOOLEAN_parmsClassId, &g_boolTolerance, "m_tolerance", offsetof(BOOLEAN_parms, m_tolerance),
                      OM::OM_TYPE_REAL, 1),
    };
    static OM::ClassAttributeStruct trim[] = {
        HostAttribute(&TRIM_parmsClassId, &g_trimTargets, "m_targets", offsetof(TRIM_parms, m_targets), tags, 1, 0x200),
        HostAttribute(&TRIM_parmsClassId, &g_trimTool, "m_tool", offsetof(TRIM_parms, m_tool), OM::OM_TYPE_TAG, 1),
        HostAttribute(&TRIM_parmsClassId, &g_trimReverse, "m_reverse", offsetof(TRIM_parms, m_reverse),
                      OM::OM_TYPE_LOGICAL, 1),
        HostAttribute(&TRIM_parmsClassId, &g_trimTolerance, "m_tolerance", offsetof(TRIM_parms, m_tolerance),
                      OM::OM_TYPE_REAL, 1),
    };
    // The numbers 3, 6 and 4 repeat the lengths of the tables above and must change with them.
    static OM::HostClassRegistration r1("Vemo::BLOCK_parms", "Vemo::FEATURE_PARMS", &BLOCK_parmsClassId,
                                        OM::OM_CLASS_SUB_OBJECT, block, 3, &BLOCK_parms::Create,
                                        [](void*) -> unsigned int { return sizeof(BLOCK_parms); });
    static OM::HostClassRegistration r2("Vemo::BOOLEAN_parms", "Vemo::FEATURE_PARMS", &BOOLEAN_parmsClassId,
                                        OM::OM_CLASS_SUB_OBJECT, boolean, 6, &BOOLEAN_parms::Create,
                                        [](void*) -> unsigned int { return sizeof(BOOLEAN_parms); });
    static OM::HostClassRegistration r3("Vemo::TRIM_parms", "Vemo::FEATURE_PARMS", &TRIM_parmsClassId,
                                        OM::OM_CLASS_SUB_OBJECT, trim, 4, &TRIM_parms::Create,
                                        [](void*) -> unsigned int { return sizeof(TRIM_parms); });
    // A block is made from its own numbers alone, so it names no parents. Of the three, only the
    // boolean has an apply step and only the trim a delete step.
    FMI_set_create_body(BLOCK_parmsClassId, &blockBody);
    FMI_set_ask_name(BLOCK_parmsClassId, &blockName);
    FMI_set_create_body(BOOLEAN_parmsClassId, &booleanBody);
    FMI_set_apply_feature(BOOLEAN_parmsClassId, &booleanApply);
    FMI_set_ask_parents(BOOLEAN_parmsClassId, &booleanParents);
    FMI_set_ask_name(BOOLEAN_parmsClassId, &booleanName);
    FMI_set_create_body(TRIM_parmsClassId, &trimBody);
    FMI_set_ask_parents(TRIM_parmsClassId, &trimParents);
    FMI_set_ask_body_parents(TRIM_parmsClassId, &trimBodyParents);
    FMI_set_ask_name(TRIM_parmsClassId, &trimName);
    FMI_set_delete(TRIM_parmsClassId, &trimDelete);
}
#pragma GCC diagnostic pop

namespace {
// Its static instance does the registering at start-up. It stands below the attribute ids, because
// objects in one source file are constructed in the order of their definition.
struct BodyFeaturesRegistrar {
    BodyFeaturesRegistrar() { BodyFeatureAccess::registerClasses(); }
} g_bodyFeaturesRegistrar;
}  // namespace
}  // namespace Vemo

using namespace Vemo;

// The input is checked before CreateBuiltRecord, so a refusal leaves no record behind. BLOCK_edit
// then fills in the new record and logs it for update.
FEATURE_RECORD* BLOCK_create(CM_part* part, int kind, const double origin[3], const double corner[3]) {
    if (!origin || !corner) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, nullptr);
    checkBlock(kind, origin, corner);
    return Modeling::CreateBuiltRecord(part, BLOCK_parmsClassId, "Body feature",
                                       [&](FEATURE_RECORD* r) { BLOCK_edit(r, kind, origin, corner); });
}

// All checks come before the first store, so bad input leaves the old values untouched.
void BLOCK_edit(FEATURE_RECORD* record, int kind, const double origin[3], const double corner[3]) {
    BLOCK_parms* p = blockOf(record);
    if (!origin || !corner) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, nullptr);
    checkBlock(kind, origin, corner);
    OM::OM_set_int(p, g_blockKind, kind);
    OM::OM_set_reals(p, g_blockOrigin, 3, origin);
    OM::OM_set_reals(p, g_blockCorner, 3, corner);
    UPDATE_log_object_to_update(OM_ask_object_tag(record));
}

// Each output may be null and is then skipped; the corners come back as stored, unsorted and in
// part units.
void BLOCK_ask(const FEATURE_RECORD* record, int* kind, double origin[3], double corner[3]) {
    BLOCK_parms* p = blockOf(record);
    if (kind) *kind = p->m_kind;
    for (int i = 0; i < 3; ++i) {
        if (origin) origin[i] = p->m_origin[i];
        if (corner) corner[i] = p->m_corner[i];
    }
}

// Answers false for a null record, where blockOf would raise.
bool BLOCK_is_block(const FEATURE_RECORD* record) {
    FEATURE_PARMS* p = record ? record->GetParms() : nullptr;
    return p && p->GetClassId() == BLOCK_parmsClassId;
}

FEATURE_RECORD* BOOLEAN_create(CM_part* part, const BOOLEAN_data_s& data) {
    checkBoolean(data);
    return Modeling::CreateBuiltRecord(part, BOOLEAN_parmsClassId, "Body feature",
                                       [&](FEATURE_RECORD* r) { setBoolean(booleanOf(r), data); });
}

void BOOLEAN_edit(FEATURE_RECORD* record, const BOOLEAN_data_s& data) {
    BOOLEAN_parms* p = booleanOf(record);
    checkBoolean(data);
    setBoolean(p, data);
    UPDATE_log_object_to_update(OM_ask_object_tag(record));
}

BOOLEAN_data_s BOOLEAN_ask(const FEATURE_RECORD* record) { return booleanData(booleanOf(record)); }

bool BOOLEAN_is_boolean(const FEATURE_RECORD* record) {
    FEATURE_PARMS* p = record ? record->GetParms() : nullptr;
    return p && p->GetClassId() == BOOLEAN_parmsClassId;
}

// A boolean gives its target whatever the operation, a sheet extrusion only when it subtracts.
// Other records, and extrusions with another boolean type, give NULL_TAG.
tag_t FREC_ask_top_target_of_frec(const FEATURE_RECORD* record) {
    if (BOOLEAN_is_boolean(record)) return BOOLEAN_ask(record).target;
    if (!EXTRUDE_is_sheet_extrusion(record)) return NULL_TAG;
    int bodyType = 0, booleanType = 0;
    tag_t target = NULL_TAG;
    EXTRUDE_SHEET_ask_boolean(record, &bodyType, &booleanType, &target);
    return booleanType == EXTRUDE_BOOLEAN_SUBTRACT ? target : NULL_TAG;
}

FEATURE_RECORD* TRIM_create(CM_part* part, const TRIM_data_s& data) {
    checkTrim(data);
    return Modeling::CreateBuiltRecord(part, TRIM_parmsClassId, "Body feature", [&](FEATURE_RECORD* r) {
        setTrim(trimOf(r), data);
        // The trim works on its targets' bodies: it uses their references,
        // so that their faces follow its builds.
        for (tag_t t : data.targets)
            if (tag_t ref = BREF_ask_bref_of_eidbody(t)) BREF_add_usedby_frec_to_bref(ref, r);
    });
}

// Targets named by the edit may be new to this trim, so the record is added as a user of their
// body references, as at creation.
void TRIM_edit(FEATURE_RECORD* record, const TRIM_data_s& data) {
    TRIM_parms* p = trimOf(record);
    checkTrim(data);
    setTrim(p, data);
    for (tag_t t : data.targets)
        if (tag_t ref = BREF_ask_bref_of_eidbody(t)) BREF_add_usedby_frec_to_bref(ref, record);
    UPDATE_log_object_to_update(OM_ask_object_tag(record));
}

TRIM_data_s TRIM_ask(const FEATURE_RECORD* record) { return trimData(trimOf(record)); }

bool TRIM_is_trim(const FEATURE_RECORD* record) {
    FEATURE_PARMS* p = record ? record->GetParms() : nullptr;
    return p && p->GetClassId() == TRIM_parmsClassId;
}
