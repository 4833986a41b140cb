// The kernel's error-code table, registered with the host's error system.
#include "vemo/error.h"
#include "vemo/kernel_types.h"

namespace {

// Pairs each kernel error code with the sentence that describes it and hands the pairs to the
// host's error system while the program's static objects are being constructed. A file-local
// registrar object does this in its constructor, so no other code has to call anything here. The
// table is constant data that lives for the whole run, so the pointer given away stays valid. No
// length goes with it: the row of code 0 and a null text marks the end, and new codes belong
// before that row.
const ERROR_table_entry_s kKernelTable[] = {
    {QG_ERROR_not_an_entity, "The tag is not a live kernel entity."},
    {QG_ERROR_wrong_class, "The kernel entity is of the wrong class for this operation."},
    {QG_ERROR_null_argument, "A required argument of the kernel call is null."},
    {QG_ERROR_bad_count, "A count given to the kernel is out of range."},
    {QG_ERROR_bad_option, "The kernel option record has an unknown version or value."},
    {QG_ERROR_bad_parameter, "The parameter lies outside the interval of the curve or surface."},
    {QG_ERROR_bad_value, "A value given to the kernel is invalid."},
    {QG_ERROR_bad_tolerance, "The tolerance given to the kernel is invalid."},
    {QG_ERROR_not_same_body, "The topologies do not belong to the same body."},
    {QG_ERROR_mixed_dimensions, "The topologies are not all of the same dimension."},
    {QG_ERROR_geometry_attached, "The geometry belongs to topology and cannot be deleted on its own."},
    {QG_ERROR_not_on_geometry, "The position does not lie on the curve or surface."},
    {QG_ERROR_no_geometry, "The topology has no geometry."},
    {QG_ERROR_unsupported, "The kernel does not support this request."},
    {QG_ERROR_failed, "The kernel's geometric computation failed."},
    {QG_ERROR_degenerate, "The geometry is degenerate at the requested place."},
    {QG_ERROR_attdef_exists, "An attribute definition of that name exists already."},
    {QG_ERROR_attdef_bad, "The attribute definition is invalid."},
    {QG_ERROR_attrib_bad_owner, "The attribute definition does not allow this owner."},
    {QG_ERROR_attrib_bad_field, "The attribute field does not exist or holds another type."},
    {QG_ERROR_blob_corrupt, "The stored kernel data cannot be read or is damaged."},
    {QG_ERROR_blob_attdef_mismatch, "A stored attribute definition differs from the session's definition."},
    {QG_ERROR_sheet_from_faces, "The faces cannot be made into one sheet body."},
    {QG_ERROR_local_op_failed, "The local operation found no valid result."},
    {QG_ERROR_offset_collapses, "The offset or thickness collapses a face of the body."},
    {QG_ERROR_blend_failed, "The blends cannot be made."},
    {QG_ERROR_blend_inconsistent, "Chamfers along one tangent chain of edges have different ranges."},
    {QG_ERROR_imprint_failed, "The imprint found no valid result."},
    {QG_ERROR_section_failed, "The body cannot be cut or sectioned."},
    {QG_ERROR_curve_failed, "The curves cannot be joined or approximated."},
    {QG_ERROR_sweep_profile_bad, "A sweep profile is not one chain of edges, or crosses itself."},
    {QG_ERROR_sweep_path_bad, "The sweep path is not one chain of edges."},
    {QG_ERROR_sweep_lock_faces, "The sweep cannot hold the profile to the lock faces or direction."},
    {QG_ERROR_sweep_failed, "The sweep found no valid body."},
    {QG_ERROR_boolean_failed, "The boolean operation found no valid result."},
    {QG_ERROR_wire_from_edges, "The edges cannot be made into one wire body."},
    {QG_ERROR_extend_failed, "The sheet or surface cannot be extended."},
    {0, nullptr}};

// Holds no data; the one object of this type exists for what its constructor does at start-up. The
// table is filled from constants, so it is ready whenever the constructor runs. The order relative
// to static objects of other source files is not fixed by the language, so their constructors
// cannot count on kernel codes being registered.
struct KernelTableRegistrar {
    KernelTableRegistrar() {
        // The table travels as the last argument beside the function that decodes from it, so the
        // function itself needs no knowledge of the kernel's codes.
        ERROR_register_decoder_fn(QG_ERROR_base, QG_ERROR_block_size, ERROR_decode_in_table, kKernelTable);
    }
} registrar;

}  // namespace
