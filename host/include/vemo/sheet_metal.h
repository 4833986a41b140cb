// Sheet metal: plates of one thickness seen as a skin, its thickness faces
// and its bends; flattening such a plate into its flat pattern; and the
// forming solver's regions, which develop doubly curved plates.
//
// The sheet-metal calls work on kernel bodies (kernel units, as the kernel
// hands them out). A conversion marks the body as sheet metal and sorts its
// faces; a flatten replaces the body by its flat pattern in place and marks
// the flat faces that came from bends with their bend data, so that a saved
// and reopened flat body still answers it (host/modeling/README.md, "Sheet
// metal").
//
// The forming solver's region is a feature of the work part
// (`Vemo::SMREGION_parms`); its region data (`Vemo::SMREGION_pdata`) holds the
// start and end regions, the inputs, the boundary conditions, the output
// layers, the material and the options. Both are stored and undone with the
// part.
#pragma once
#include <utility>
#include <vector>

#include "vemo/feature.h"
#include "vemo/kernel_types.h"
#include "vemo/om_attribute.h"

// Host codes of sheet metal and the forming solver (block 671700..671799 of
// the plate geometry, and the forming solver's own codes).
enum {
    SM_ERR_NOT_ONE_THICKNESS = 671701,  // a body that is no plate of one thickness
    SM_ERR_BAD_BASE = 671702,           // a base face or edge that does not belong to the body's skin
    SM_ERR_NOT_SHEET_METAL = 671703,    // a body that was not converted to sheet metal
    SM_ERR_BAD_VALUE = 671704,          // a value outside what the call accepts
    SM_ERR_FLATTEN_FAILED = 671705,     // the skin could not be offset, unrolled or thickened
    SM_ERR_NO_UNFOLD_DATA = 671706,     // no curves were added to the body's unfold
    SM_ERR_NOT_REGION = 671707,         // a tag or record that is no forming-solver region
    SM_ERR_REGION_FAILED = 671708,      // the region could not develop its start faces
    SM_ERR_BAD_SCALE_FACTOR = 670414,   // a shrink factor of zero (or less) for a plate's scale
    SM_ERR_CANNOT_MOVE = 670278,        // a plate body that could not be moved for its scale
    SM_ERR_CANNOT_SCALE = 670009,       // a plate body that could not be scaled
    SM_ERR_CANNOT_ROTATE = 674860,      // a plate body that could not be turned for its scale
    SM_ERR_NO_FLATTEN_BASE = 672165,    // no body, or no base face on it, to flatten
    SMREGION_ERR_NO_RESULT = 3675182,   // the forming solver made no flat body
    SMREGION_ERR_NO_MATERIAL = 3105003, // the region's material cannot be made
    SMREGION_ERR_NO_PDATA = 3105005,    // the region's data cannot be made
    SMREGION_ERR_NO_OPTIONS = 3105007   // the region's options cannot be made
};

// --- Conversion to sheet metal ---------------------------------------------------

// Algorithm versions of sheet metal: the conversion accepts 1 up to the
// current one; a flatten runs with the version its feature type answers.
enum { SBSM_ALGORITHM_current = 6 };
// Feature types whose algorithm version can be asked.
enum { SBSM_FEATURE_flatten_as_solid = 45088 };
// Corner and relief treatment of a flatten: none (the flat pattern keeps the
// corners as the unroll makes them). No other treatment is provided.
enum { SBSM_TREATMENT_none = 44 };

// Makes a solid plate of one thickness sheet metal: its faces are sorted into
// the skin (the base face's side and the opposite side), thickness faces
// (faces that join the two sides across the thickness) and bends (pairs of
// cylindrical skin faces on one axis). `skin_angle_tolerance` (degrees): the
// faces of one side meet smoothly within it, and the two sides' normals at
// facing points are opposite within it; `side_angle_tolerance` (degrees): a thickness face meets the skin
// within it of a right angle; `thickness_tolerance` (relative): the distance
// of the sides may differ from the thickness by this share of it anywhere;
// `k_factor` (0 < k < 1): the neutral surface's place in the thickness,
// measured from the inner side of a bend; `algorithm` (1..SBSM_ALGORITHM_current):
// the version the sheet metal is kept with. Answers the thickness (kernel
// units) and 0, or a code (SM_ERR_*) with the thickness 0 and the body left
// as it was. A body converted before is converted anew.
int ZAN_WRAP_convert_to_SM(tag_t body, tag_t base_face, double skin_angle_tolerance, double side_angle_tolerance,
                           double thickness_tolerance, double k_factor, int algorithm, double* thickness);

// What a conversion kept of a body (SM_ERR_NOT_SHEET_METAL for a body that
// has none): kernel faces in the body's order.
struct SBSM_sheet_metal_s {
    double thickness = 0.0;  // kernel units
    double k_factor = 0.0;
    int algorithm = 0;
    tag_t base_face = NULL_TAG;
    std::vector<tag_t> base_side;   // skin faces on the base face's side
    std::vector<tag_t> other_side;  // skin faces opposite them
    std::vector<tag_t> thickness_faces;
    std::vector<std::pair<tag_t, tag_t>> bends;  // (inner, outer) cylindrical faces of each bend
};
int SBSM_UTIL_ask_sheet_metal(tag_t body, SBSM_sheet_metal_s* sheet_metal);

// The algorithm version of a sheet-metal feature type (SBSM_FEATURE_*) for a
// preview; SM_ERR_BAD_VALUE for another type.
int SBSM_UTIL_get_feature_alg_ver_for_preview(int feature_type, int* version);

// --- Flat patterns ----------------------------------------------------------------

// Bend data of a face of a flat pattern (kernel units, radians).
enum {
    SBSM_SIDE_none = 0,   // a face that is not from a bend
    SBSM_SIDE_inner = 1,  // from the inner (smaller) cylinder of the bend
    SBSM_SIDE_outer = 2   // from the outer cylinder
};
enum { SBSM_BEND_FLAG_up = 4 };  // the bend turns towards the base face's normal side
struct SBSM_bend_data_s {
    double angle = 0.0;         // the angle the bend turns through
    double inner_radius = 0.0;  // of the inner side
    double outer_radius = 0.0;  // inner radius + thickness
    double k_factor = 0.0;      // the neutral radius is inner radius + k · thickness
    int side = SBSM_SIDE_none;
    int flags = 0;  // SBSM_BEND_FLAG_* bits
    int layer = 0;  // 1 for a bend next to the base face's flat region, 2 for the next beyond it, ...
};
// One bend of a flat pattern: its bend line (the developed neutral line at
// the middle of the bend, as it lies on the flat pattern's base-side face),
// the flat faces that came from it and its data.
struct SBSM_bend_line_s {
    double start[3] = {0, 0, 0};
    double end[3] = {0, 0, 0};
    std::vector<tag_t> faces;  // kernel faces of the flat body
    SBSM_bend_data_s data;
};

// Flattens a converted body in place into its flat pattern, a solid of the
// same thickness: the skin is offset to the neutral surface (k · thickness
// inside the inner side of every bend; bends must all turn one way),
// unrolled about the face of the base edge (planes and cylinders exactly;
// that face stays where it lies) and thickened back to the thickness: the
// flat neutral sheet is moved back to the base side and swept through the
// thickness. `alg_ver`: the version SBSM_UTIL_get_feature_alg_ver_for_preview
// gives for SBSM_FEATURE_flatten_as_solid. Corner treatment (outer, inner:
// types, values, flags) and relief treatment (type, width, depth, flags):
// SBSM_TREATMENT_none with values 0 and flags 0 only. `make_record` 1 marks
// the bend faces of the flat body with their bend data, 0 leaves them
// unmarked. Curves added to the body's unfold are carried through the same
// map. On failure the body is left as it was and a code is answered.
int SBSM_UTIL_FlattenAsSolid(tag_t body, tag_t base_edge, int alg_ver, int outer_corner_type, int inner_corner_type,
                             double outer_corner_value, double inner_corner_value, int corner_flags,
                             int relief_type, double relief_width, double relief_depth, int relief_flags,
                             int make_record);

// The bend lines of a flat body a flatten marked (none for other bodies).
int SBSM_UTIL_ask_bend_lines(tag_t flat_body, std::vector<SBSM_bend_line_s>* bends);
// The bend data of a face of a flat body: true with the data for a face that
// came from a bend, false (data cleared) for any other face.
bool SBSM_UTIL_ask_face_bend_data(tag_t face, SBSM_bend_data_s* data);

// Kernel curves carried through the next flatten of a converted body: each
// curve must lie on the body's skin within the tolerance (kernel units). The
// body keeps copies; a second call replaces the first.
int SBSM_UTIL_AddGeometryToUnfold(tag_t body, int n_curves, const tag_t* curves, double tolerance);
// After the flatten: new kernel curves (the caller owns them), one per added
// curve in the order given, lying on the flat pattern's base-side face.
// SM_ERR_NO_UNFOLD_DATA when nothing was added or the body was not flattened
// since. The array is host memory the caller frees (SM_free).
int SBSM_UTIL_GetAddedUnfoldedGeometry(tag_t body, int* n_curves, tag_t** curves);
// Forgets the added curves of the body (nothing to forget is no error).
int SBSM_UTIL_DeleteAddedUnfoldedGeometry(tag_t body);

// --- Forming-solver regions -------------------------------------------------------

// Roles of the region's values.
enum {
    SMREGION_MATERIAL_yield_stress = 0,
    SMREGION_MATERIAL_elastic_modulus,
    SMREGION_MATERIAL_tangent_modulus,
    SMREGION_MATERIAL_poisson_ratio,
    SMREGION_MATERIAL_r_value,
    SMREGION_MATERIAL_neutral_factor,
    SMREGION_MATERIAL_minimum_modulus,
    SMREGION_MATERIAL_count
};
enum { SMREGION_OPTION_switches = 4, SMREGION_OPTION_values = 2, SMREGION_OPTION_widths = 3, SMREGION_LAYERS = 3 };

namespace Vemo {
struct SmRegionAccess;

// The region data: start and end regions (face collectors), inputs (host
// faces of the plate body and curves), boundary conditions (named pairs of
// point objects), output layers, material and options.
class SMREGION_pdata : public OM::TaggedObject {
public:
    static OM::Object* Create(void* memory, int classId, void* context);

protected:
    SMREGION_pdata(int classId, void* context) : TaggedObject(classId, context) {}
    ~SMREGION_pdata() override;

public:
    // Read here; written only through the SMREGION_ calls, which log each
    // change for undo.
    friend struct SmRegionAccess;
    tag_t m_startRegion = NULL_TAG;
    tag_t m_endRegion = NULL_TAG;
    OM::TagVla* m_inputFaces = nullptr;
    OM::TagVla* m_inputCurves = nullptr;
    OM::TagVla* m_conditionPoints = nullptr;    // from, to of each condition
    OM::StringVla* m_conditionNames = nullptr;  // one name each
    int m_layers[SMREGION_LAYERS] = {0, 0, 0};
    bool m_hasMaterial = false;
    tag_t m_material[SMREGION_MATERIAL_count] = {};  // expressions
    double m_thickness = 0.0;                        // part units
    bool m_hasOptions = false;
    int m_switches[SMREGION_OPTION_switches] = {};  // 1 on, 0 off
    tag_t m_optionValues[SMREGION_OPTION_values] = {};  // expressions
    double m_widths[SMREGION_OPTION_widths] = {};       // part units
};

// The region feature's parameters: its data and what its last build made
// (the parent-to-child map of faces, the output curves).
class SMREGION_parms : public FEATURE_PARMS {
public:
    static OM::Object* Create(void* memory, int classId, void* context);

protected:
    SMREGION_parms(int classId, void* context) : FEATURE_PARMS(classId, context) {}
    ~SMREGION_parms() override;

public:
    // Read here; written only by the region's build and SMREGION_create_pdata.
    friend struct SmRegionAccess;
    tag_t m_pdata = NULL_TAG;
    OM::TagVla* m_mapParents = nullptr;   // input host faces
    OM::IntVla* m_mapChildren = nullptr;  // index of the output body's kernel face
    OM::TagVla* m_outputCurves = nullptr;
};

extern int SMREGION_parmsClassId;
extern int SMREGION_pdataClassId;
}  // namespace Vemo

// New region parameters in the work part, in no record yet (the caller makes
// the record with CM_create_frec_using_parms).
Vemo::SMREGION_parms* SMREGION_create_parms();
// The region data of parameters (null when none was made) and a new one
// (SMREGION_ERR_NO_PDATA when it cannot be made; the old one when there is).
Vemo::SMREGION_pdata* SMREGION_ask_pdata(Vemo::SMREGION_parms* parms);
Vemo::SMREGION_pdata* SMREGION_create_pdata(Vemo::SMREGION_parms* parms);

// Start region (the faces to develop) and end region (the face whose plane
// they are developed onto): face collectors (vemo/sc.h).
void SMREGION_set_start_region(Vemo::SMREGION_pdata* data, tag_t collector);
void SMREGION_set_end_region(Vemo::SMREGION_pdata* data, tag_t collector);
tag_t SMREGION_ask_start_region(const Vemo::SMREGION_pdata* data);
tag_t SMREGION_ask_end_region(const Vemo::SMREGION_pdata* data);
// Inputs: host faces of the plate body and curves carried onto the result.
void SMREGION_set_inputs(Vemo::SMREGION_pdata* data, const std::vector<tag_t>& faces,
                         const std::vector<tag_t>& curves);
void SMREGION_ask_inputs(const Vemo::SMREGION_pdata* data, std::vector<tag_t>* faces, std::vector<tag_t>* curves);
// Boundary conditions: a name and two point objects; the start faces' point
// nearest the first lands where the second meets the end region's plane.
void SMREGION_remove_boundary_conditions(Vemo::SMREGION_pdata* data);
void SMREGION_add_boundary_condition(Vemo::SMREGION_pdata* data, const char* name, tag_t from_point, tag_t to_point);
int SMREGION_ask_boundary_condition_count(const Vemo::SMREGION_pdata* data);
// The condition of the name: its points; false when there is none.
bool SMREGION_ask_boundary_condition(const Vemo::SMREGION_pdata* data, const char* name, tag_t* from_point,
                                     tag_t* to_point);
// Output layers 0..2 (1..256).
void SMREGION_set_output_layer(Vemo::SMREGION_pdata* data, int index, int layer);
int SMREGION_ask_output_layer(const Vemo::SMREGION_pdata* data, int index);
// Material: made once (SMREGION_ERR_NO_MATERIAL when it cannot be); its
// values are expressions (SMREGION_MATERIAL_*), its thickness in part units.
void SMREGION_create_material(Vemo::SMREGION_pdata* data);
bool SMREGION_has_material(const Vemo::SMREGION_pdata* data);
void SMREGION_set_material_value(Vemo::SMREGION_pdata* data, int which, tag_t expression);
tag_t SMREGION_ask_material_value(const Vemo::SMREGION_pdata* data, int which);
void SMREGION_set_material_thickness(Vemo::SMREGION_pdata* data, double thickness);
double SMREGION_ask_material_thickness(const Vemo::SMREGION_pdata* data);
// Options: made once (SMREGION_ERR_NO_OPTIONS when they cannot be); switches
// 0..3, values 0..1 (expressions; value 1 the angle tolerance), widths 0..2.
void SMREGION_create_options(Vemo::SMREGION_pdata* data);
bool SMREGION_has_options(const Vemo::SMREGION_pdata* data);
void SMREGION_set_option_switch(Vemo::SMREGION_pdata* data, int index, bool on);
bool SMREGION_ask_option_switch(const Vemo::SMREGION_pdata* data, int index);
void SMREGION_set_option_value(Vemo::SMREGION_pdata* data, int index, tag_t expression);
tag_t SMREGION_ask_option_value(const Vemo::SMREGION_pdata* data, int index);
void SMREGION_set_option_width(Vemo::SMREGION_pdata* data, int index, double width);
double SMREGION_ask_option_width(const Vemo::SMREGION_pdata* data, int index);

// What the region record's last build made: its body is the record's body
// (FREC_ask_body): the start faces developed onto the end region's plane and
// thickened by the material's thickness away from the side the end region's
// face looks to. The parent-to-child map pairs each start face (a host face)
// with the kernel face of the record's body it became, on the end region's
// side. Input curves are not carried by this solver: a region with input
// curves fails its build (SM_ERR_REGION_FAILED), and it has no output curves.
// The output layers are kept for the module that moves the results.
bool SMREGION_is_region(const Vemo::FEATURE_RECORD* record);
std::vector<std::pair<tag_t, tag_t>> SMREGION_ask_parent_child_map(const Vemo::FEATURE_RECORD* record);
std::vector<tag_t> SMREGION_ask_output_curves(const Vemo::FEATURE_RECORD* record);
