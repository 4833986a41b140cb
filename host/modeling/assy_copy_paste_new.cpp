// Copying components as new parts, moved from one plane onto another.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "vemo/assy_copy.h"
#include "vemo/datum.h"
#include "vemo/error.h"
#include "vemo/modeling.h"
#include "vemo/modeling_measure.h"
#include "vemo/om.h"
#include "vemo/occurrence.h"
#include "vemo/part.h"
#include "vemo/part_file.h"

namespace Vemo {
namespace Assy {

// Gives each chosen component a part file of its own and puts the new part into the assembly,
// moved by the rigid motion that carries one plane onto another if both planes are given.
// CopyPasteNew checks the occurrences, works out the motion once, and then copies the parts,
// shallowest occurrences first. A component whose parent was copied too is swapped in place inside
// the parent's copy; the others are added beside their originals. Made collects files, parts and
// components as they arise, so that a failure in the copying loop can take them back.
ContextQueryUtils::ContextQueryUtils(tag_t workOcc, tag_t workPart, tag_t displayOcc, tag_t displayPart,
                                     tag_t contextPart)
    : m_workOcc(workOcc),
      m_workPart(workPart),
      m_displayOcc(displayOcc),
      m_displayPart(displayPart),
      m_contextPart(contextPart) {}

// m_newComponents and m_newParts take the answer. With either plane null the copies are not moved.
CopyPasteNewData::CopyPasteNewData(const ContextQueryUtils& context, tag_t from, tag_t to,
                                   const std::set<tag_t>& components)
    : m_context(context), m_from(from), m_to(to), m_components(components) {}

namespace {

const double kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
const int kPlaneSurface = 4001;

[[noreturn]] void Fail(int code, const char* text) { ERROR_raise(__FILE__, __LINE__, code, text); }

// A plane in the coordinates of the root part: a point and a unit normal.
struct Plane {
    double point[3];
    double normal[3];
};

// A feature is first replaced by its plane and a datum reference by its datum; then the object is
// read as a datum plane, a plane object and last as a face, which must be planar.
bool PlaneOfPrototype(tag_t object, Plane* plane) {
    tag_t datum = NULL_TAG;
    if (tag_t p = DATUM_ask_plane_of_feature(object)) object = p;
    if (DATUM_is_a_datum_fref(object, &datum) && datum) object = datum;
    if (DPLANE_ask(object, plane->point, plane->normal) || PLANE_ask(object, plane->point, plane->normal))
        return true;
    tag_t face = FACEREF_ask_face(object);
    int kind = 0;
    double radius = 0;
    return MODL_ask_face_data(face ? face : object, &kind, plane->point, plane->normal, &radius) &&
           kind == kPlaneSurface;
}

// Applies a row-major 4x4 placement whose translation sits in elements 3, 7 and 11. Directions
// pass point = false, since a translation must not change a normal. The result is built in r
// first, so in and out may be the same array, as PlaneInRoot has it.
void Transform(const double m[16], const double in[3], double out[3], bool point) {
    double r[3];
    for (int i = 0; i < 3; ++i)
        r[i] = m[4 * i] * in[0] + m[4 * i + 1] * in[1] + m[4 * i + 2] * in[2] + (point ? m[4 * i + 3] : 0.0);
    std::memcpy(out, r, sizeof r);
}

// The plane of a datum plane, plane object or planar face, seen in the root
// part: through the object occurrence's placement, or for an object of the
// context part through the work occurrence's.
Plane PlaneInRoot(tag_t object, tag_t workOcc) {
    Plane plane{};
    double placement[16];
    std::memcpy(placement, kIdentity, sizeof placement);
    tag_t prototype = object;
    if (OCC_is_occurrence(object)) {
        prototype = OCC_ask_prototype(object);
        OCC_ask_placement(object, placement);
    } else if (workOcc && OCC_is_occurrence(workOcc)) {
        OCC_ask_placement(workOcc, placement);
    }
    if (!prototype || !PlaneOfPrototype(prototype, &plane)) {
        char text[96];
        std::snprintf(text, sizeof text, "Object %u is no plane to copy from or onto.", object);
        Fail(ASSY_COPY_ERR_NOT_A_PLANE, text);
    }
    Transform(placement, plane.point, plane.point, true);
    Transform(placement, plane.normal, plane.normal, false);
    // MoveBetween reads the sine and cosine of the angle straight from the normals' products,
    // which holds only for unit length.
    double n = std::sqrt(plane.normal[0] * plane.normal[0] + plane.normal[1] * plane.normal[1] +
                         plane.normal[2] * plane.normal[2]);
    for (double& c : plane.normal) c /= n;
    return plane;
}

// The shortest rigid move of the source plane onto the target plane.
void MoveBetween(const Plane& from, const Plane& to, double m[16]) {
    const double* a = from.normal;
    const double* b = to.normal;
    // The cross product gives the axis of rotation with the sine as its length, the dot product
    // the cosine. Parallel normals leave no axis: r then stays the identity, and the move is a
    // pure shift.
    double axis[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    double s = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    double c = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    double r[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    double sinA = s, cosA = c;
    if (s < 1e-12 && c < 0) {
        // Opposite normals: half a turn about an axis in the source plane.
        double helper[3] = {std::fabs(a[0]) < 0.9 ? 1.0 : 0.0, std::fabs(a[0]) < 0.9 ? 0.0 : 1.0, 0.0};
        // The helper is x unless the normal lies near x, then y, so the cross product cannot
        // vanish. For a = (0, 0, 1) the axis is (0, 1, 0).
        axis[0] = a[1] * helper[2] - a[2] * helper[1];
        axis[1] = a[2] * helper[0] - a[0] * helper[2];
        axis[2] = a[0] * helper[1] - a[1] * helper[0];
        s = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
        sinA = 0;
        cosA = -1;
    }
    if (s >= 1e-12) {
        double k[3] = {axis[0] / s, axis[1] / s, axis[2] / s};
        double t = 1 - cosA;
        r[0] = cosA + k[0] * k[0] * t;
        r[1] = k[0] * k[1] * t - k[2] * sinA;
        r[2] = k[0] * k[2] * t + k[1] * sinA;
        r[3] = k[1] * k[0] * t + k[2] * sinA;
        r[4] = cosA + k[1] * k[1] * t;
        r[5] = k[1] * k[2] * t - k[0] * sinA;
        r[6] = k[2] * k[0] * t - k[1] * sinA;
        r[7] = k[2] * k[1] * t + k[0] * sinA;
        r[8] = cosA + k[2] * k[2] * t;
    }
    // p -> R (p - o_s) + o_s + d n_t, d the distance of the target plane from o_s.
    double d = 0;
    // Only the offset along the target normal counts. From a source at the origin to a target
    // through (3, 4, 10), both normals (0, 0, 1), d is 10 and the move is (0, 0, 10); the 3 and 4
    // lie within the plane and are dropped.
    for (int i = 0; i < 3; ++i) d += b[i] * (to.point[i] - from.point[i]);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) m[4 * i + j] = r[3 * i + j];
        double ro = r[3 * i] * from.point[0] + r[3 * i + 1] * from.point[1] + r[3 * i + 2] * from.point[2];
        m[4 * i + 3] = from.point[i] - ro + d * b[i];
    }
    m[12] = m[13] = m[14] = 0;
    m[15] = 1;
}

bool FileExists(const std::string& path) {
    struct stat st;
    // lstat does not follow links, so a dangling symbolic link counts as a taken name too.
    return ::lstat(path.c_str(), &st) == 0;
}

// A file name beside the original's for its copy: "<name>_<n><extension>",
// the smallest n that names neither a file nor a loaded part.
std::string CopyPath(const PART_part* original) {
    std::string path = PART_ask_filename_of_part(original);
    std::string::size_type slash = path.rfind('/');
    std::string::size_type dot = path.rfind('.');
    // A dot before the last slash belongs to a directory: /a.b/part has no extension, and its
    // first copy is /a.b/part_1.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) dot = path.size();
    std::string stem = path.substr(0, dot), extension = path.substr(dot);
    for (int n = 1;; ++n) {
        std::string candidate = stem + "_" + std::to_string(n) + extension;
        std::string leaf = candidate.substr(candidate.rfind('/') == std::string::npos ? 0 : candidate.rfind('/') + 1);
        leaf = leaf.substr(0, leaf.size() - extension.size());
        if (!FileExists(candidate) && !PART_ask_part_of_name(leaf.c_str())) return candidate;
    }
}

// What a copy made so far, taken back when a later step fails.
struct Made {
    std::vector<PART_part*> parts;
    std::vector<std::string> files;
    std::vector<tag_t> components;

    void Undo() {
        // Components go first, newest first, then the parts, then the files. An Error::Exception
        // from one step is swallowed, so the rest is still taken back and the caller can rethrow
        // the first error.
        for (auto it = components.rbegin(); it != components.rend(); ++it) {
            try {
                ASSY_delete_component(*it);
            } catch (Error::Exception&) {
            }
        }
        for (PART_part* p : parts) {
            try {
                PART_close(p);
            } catch (Error::Exception&) {
            }
        }
        for (const std::string& f : files) std::remove(f.c_str());
    }
};

// Copies by saving the original's partition under the new path and opening that file as a part.
// The file and the part are both entered in made.
PART_part* CopyPart(PART_part* original, Made& made) {
    std::string path = CopyPath(original);
    PART_part* work = CONTEXT_ask_work_part();
    PART_part* root = CONTEXT_ask_user_root_part_p();
    // Recorded before the save, so that Undo also removes a file the save leaves half written.
    made.files.push_back(path);
    PART_FILE_save(PART_ask_partition(original), path.c_str());
    PART_part* copy = PART_open(path.c_str());
    made.parts.push_back(copy);
    CONTEXT_set_work_part_quiet(work);
    CONTEXT_set_user_root_part(root);
    return copy;
}

int Depth(tag_t occurrence) {
    int depth = 0;
    for (tag_t p = OCC_ask_part_occ(occurrence); p && depth < 64; p = OCC_ask_part_occ(p)) ++depth;
    return depth;
}

const ERROR_table_entry_s kAssyCopyErrors[] = {
    {ASSY_COPY_ERR_NOTHING, "There is no component to copy."},
    {ASSY_COPY_ERR_PLANE_KINDS, "The target plane is of another kind than the source plane."},
    {ASSY_COPY_ERR_NOT_A_PLANE, "The source or the target is not a plane."},
    {ASSY_COPY_ERR_BAD_COMPONENT, "A component to copy is not a loaded, unsuppressed part."},
    {0, nullptr}};

struct AssyCopyErrorsRegistrar {
    AssyCopyErrorsRegistrar() { ERROR_register_decoder_fn(720200, 100, ERROR_decode_in_table, kAssyCopyErrors); }
} g_assyCopyErrors;

}  // namespace

void CopyPasteNew(CopyPasteNewData& data) {
    data.m_newComponents.clear();
    data.m_newParts.clear();
    if (data.m_components.empty()) Fail(ASSY_COPY_ERR_NOTHING, "There is nothing to copy.");
    // All occurrences are checked before the first copy is made, so a bad choice leaves no file or
    // part behind.
    for (tag_t occ : data.m_components) {
        if (!OCC_is_part_occurrence(occ) || !OCC_ask_part_of_part_occ(occ) || !OCC_ask_component(occ) ||
            OCC_is_suppressed(occ)) {
            char text[128];
            std::snprintf(text, sizeof text, "Occurrence %u is no loaded, unsuppressed component to copy.", occ);
            Fail(ASSY_COPY_ERR_BAD_COMPONENT, text);
        }
    }
    double move[16];
    std::memcpy(move, kIdentity, sizeof move);
    if (data.m_from && data.m_to) {
        tag_t workOcc = data.m_context.GetWorkOcc();
        MoveBetween(PlaneInRoot(data.m_from, workOcc), PlaneInRoot(data.m_to, workOcc), move);
    } else {
        // A plane given alone must still be one.
        if (data.m_from) PlaneInRoot(data.m_from, data.m_context.GetWorkOcc());
        if (data.m_to) PlaneInRoot(data.m_to, data.m_context.GetWorkOcc());
    }

    // Parents before their children, so a child's copy goes into its parent's copy.
    std::vector<tag_t> order(data.m_components.begin(), data.m_components.end());
    std::stable_sort(order.begin(), order.end(), [](tag_t a, tag_t b) { return Depth(a) < Depth(b); });

    Made made;
    std::map<tag_t, PART_part*> copies;  // original occurrence -> copied part
    std::map<tag_t, tag_t> placed;       // original occurrence -> new component where it sat
    try {
        for (tag_t occ : order) {
            // Each occurrence gets a copy of its own: two chosen occurrences of bolt.prt become
            // bolt_1.prt and bolt_2.prt if those names are free.
            PART_part* copy = CopyPart(OCC_ask_part_of_part_occ(occ), made);
            copies[occ] = copy;
            std::string name = PART_ask_name(copy).str();
            tag_t component = OCC_ask_component(occ);
            tag_t parentOcc = OCC_ask_part_occ(occ);
            auto inCopy = copies.find(parentOcc);
            if (inCopy != copies.end()) {
                // Inside a copied parent: its copy holds a component at the
                // original's place in the component order; it now shows this copy.
                PART_part* parentPart = OCC_ask_part_of_part_occ(parentOcc);
                // The original's index is carried over to the copy, which works only while both
                // lists have the same length and order. The component changed here lies in a
                // copied part, so Made need not list it: Undo closes that part and removes its
                // file.
                std::vector<tag_t> originals = ASSY_ask_components(parentPart);
                std::vector<tag_t> copied = ASSY_ask_components(inCopy->second);
                auto at = std::find(originals.begin(), originals.end(), component);
                if (at == originals.end() || copied.size() != originals.size())
                    Fail(ASSY_COPY_ERR_BAD_COMPONENT, "A copied subassembly lost the place of a component.");
                ASSY_set_component_part_name(copied[at - originals.begin()], name.c_str());
                continue;
            }
            // Where the original sits: moved in the root's coordinates and
            // expressed in its parent part's.
            double local[16], parent[16], inverse[16], m[16];
            ASSY_ask_component_placement(component, local);
            // The product is inverse(parent) * move * parent * local. With a parent shifted by
            // (10, 0, 0), a local place of (5, 0, 0) and a move of (0, 0, 20), the copy sits at
            // (15, 0, 20) in the root and (5, 0, 20) in the parent.
            OCC_ask_placement(parentOcc, parent);
            ASSY_invert_placement(parent, inverse);
            ASSY_multiply_placements(move, parent, m);
            ASSY_multiply_placements(m, local, m);
            ASSY_multiply_placements(inverse, m, m);
            PART_part* holder = OCC_ask_part_of_part_occ(parentOcc);
            tag_t added = ASSY_create_component(holder, name.c_str(),
                                                ASSY_ask_component_ref_set_name(component).utf8_str(), m);
            made.components.push_back(added);
            placed[occ] = added;
        }
    } catch (...) {
        made.Undo();
        throw;
    }
    // Turns the new components into occurrences under the same parent occurrence as their
    // originals, in tag order. Copies swapped into a copied parent are not in placed and appear
    // only in m_newParts.
    for (tag_t occ : data.m_components) {
        auto it = placed.find(occ);
        if (it == placed.end()) continue;
        for (tag_t child : ASSY_ask_part_occ_children(OCC_ask_part_occ(occ)))
            if (OCC_ask_component(child) == it->second) data.m_newComponents.push_back(child);
    }
    data.m_newParts = made.parts;
}

}  // namespace Assy
}  // namespace Vemo
