// Flattening of faces: the host's unrolling of plate faces onto a plane, the
// service behind the flat-blank sizes of curved plates.
//
// FLAT_unroll_faces works on kernel faces (kernel units) and makes a new
// sheet body of flat faces; FLAT_create_flattening keeps such a result as an
// object of the work part (the flattening record), so that it can be asked
// for its bodies and logged for delete like the host's other features.
//
// Method (host/modeling/README.md has the details and limits):
// - planar faces are moved into the plane unchanged;
// - developable faces with a known development (cylinders, cones, surfaces
//   of linear extrusion) are unrolled exactly: every length on the face
//   keeps its value;
// - every other face (spheres, tori, free-form surfaces) is mapped by arc
//   lengths: along the face's middle u-curve and along each v-curve. This is
//   exact for developable free-form faces parameterised along their rulings
//   and an approximation elsewhere; the area ratio tells how far it is off.
// Faces that share edges are laid out edge to edge: each further face is
// turned and moved so that its image of the shared edge lies on the image
// already placed.
#pragma once
#include <cstddef>
#include <functional>
#include <vector>

#include "vemo/kernel_types.h"
#include "vemo/om_attribute.h"

// How a face was flattened.
enum {
    FLAT_METHOD_planar = 1,
    FLAT_METHOD_developable = 2,  // exact development of a single-curved face
    FLAT_METHOD_approximate = 3   // arc-length mapping of a doubly curved face
};

// Host codes of the flattening (block 641000..641099, shared with the other
// modelling services of host/modeling: vemo/sketch.h, vemo/extrude.h).
enum {
    FLAT_ERR_NO_FACES = 641001,      // no face to flatten, or a tag that is no live face
    FLAT_ERR_FAILED = 641002,        // a face whose boundary could not be mapped to the plane
    FLAT_ERR_NOT_FLATTENING = 641003 // a tag that is no flattening record
};

struct FLAT_face_result_s {
    tag_t source;       // the kernel face that was flattened
    tag_t flat;         // its flat face in the new body
    int method;         // FLAT_METHOD_*
    double area_ratio;  // flat area / face area (1 for exact methods, up to the area evaluation's accuracy)
};

// Unrolls the kernel faces into the plane of the target frame (kernel units):
// the first face's parameter-box centre lands on the target's location, with
// the face's outward normal turned to the target's axis and its u direction
// along the reference direction. With an anchor (a position, kernel units)
// the point of the faces nearest to it lands on the target's location
// instead. Every flat face's normal is the target's axis. Returns the new
// sheet body; `results` (may be null) receives one record per face in the
// given order. Raises FLAT_ERR_NO_FACES and FLAT_ERR_FAILED; nothing is made
// then.
// With `point_map` (may be null) the caller receives the map of the
// unroll: given the index of a face in `faces` and a position on or near it
// (kernel units), it answers the image on the flat face and true, or false
// when the position cannot be put on the face's surface.
using FLAT_point_map_fn = std::function<bool(std::size_t face, const double position[3], double image[3])>;
tag_t FLAT_unroll_faces(const std::vector<tag_t>& faces, const QG_AXIS2_sf_t& target,
                        std::vector<FLAT_face_result_s>* results, const double* anchor = nullptr,
                        FLAT_point_map_fn* point_map = nullptr);

// Values handed to the flattening. The solver here needs none of the
// material values (the flattening is geometric); they are stored with the
// record so that callers and tests see what was asked.
struct FLAT_parms_s {
    double thickness = 0.0;          // part units
    double yield_stress = 0.0;
    double elastic_modulus = 0.0;
    double tangent_modulus = 0.0;
    double poisson_ratio = 0.0;
    double r_value = 0.0;
    double neutral_factor = 0.0;
    double minimum_modulus = 0.0;    // hole removal
    double chordal_tolerance = 0.0;  // part units
    double angular_tolerance = 0.0;  // degrees
    double linear_tolerance = 0.0;   // part units
    bool remove_holes = false;
};

// --- Flattening records ----------------------------------------------------------
namespace Vemo {
struct FlatAccess;
struct FlatStorage;

// The result of a flattening: the flat kernel bodies it made and the values
// it was given, both stored with the part. Deleting the record deletes its
// bodies.
class FLAT_flattening : public OM::TaggedObject {
public:
    static OM::Object* Create(void* memory, int classId, void* context);

protected:
    FLAT_flattening(int classId, void* context) : TaggedObject(classId, context) {}
    ~FLAT_flattening() override;

private:
    friend struct FlatAccess;
    friend struct FlatStorage;
    std::vector<tag_t> m_bodies;
    FLAT_parms_s m_parms;
};

extern int FLAT_flatteningClassId;
}  // namespace Vemo

// Flattens kernel faces onto the plane of a target kernel face and keeps the
// result as a new flattening record of the work part. The boundary condition
// is a pair of points (part units): the point of the faces nearest the start
// point stays where the end point meets the target face, and the flat faces
// lie in the target's tangent plane there. Raises as FLAT_unroll_faces.
// `results` (may be null) receives the face records of the unroll,
// `point_map` (may be null) its map as FLAT_unroll_faces gives it.
tag_t FLAT_create_flattening(const std::vector<tag_t>& faces, tag_t targetFace, const double startPoint[3],
                             const double endPoint[3], const FLAT_parms_s& parms,
                             std::vector<FLAT_face_result_s>* results = nullptr,
                             FLAT_point_map_fn* point_map = nullptr);
// The flat kernel bodies of a record (FLAT_ERR_NOT_FLATTENING for other tags).
std::vector<tag_t> FLAT_ask_bodies(tag_t flattening);
FLAT_parms_s FLAT_ask_parms(tag_t flattening);
bool FLAT_is_flattening(tag_t tag);
