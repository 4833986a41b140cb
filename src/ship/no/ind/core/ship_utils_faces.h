// Faces and edges found by the marks ship features put on them: host string
// attributes of host faces ("MK_TYPE", "MK_SIDE") and string attributes of
// kernel faces ("RAREVIRE/MK_TYPE", "RAREVIRE/MK_SIDE", first field), since a
// face may have been marked in either world.
#pragma once
#include <set>
#include <vector>

#include "ship/no/ind/core/ship_export.h"
#include "vemo/types.h"

// The body's host faces (occurrences for a body occurrence) whose host
// attribute `title` or, failing that, whose kernel attribute of `definition`
// (first field) equals the value exactly; with `sameSurface` each found face
// brings the faces lying on its surface.
KEELFORM_EXPORT std::set<tag_t> SHIP_UTILS_FindOrvoFacesUsingOrvoOrQgAttributes(tag_t body, const char* title,
                                                                               const char* definition,
                                                                               const char* value, bool sameSurface);
// The same search answered with the kernel faces of the faces found.
KEELFORM_EXPORT std::set<tag_t> SHIP_UTILS_FindQgFacesUsingOrvoOrQgAttributes(tag_t body, const char* title,
                                                                             const char* definition, const char* value,
                                                                             bool sameSurface);
// Adds the host faces on the surface of the face (occurrences in the face's
// part occurrence for a face occurrence).
KEELFORM_EXPORT void SHIP_UTILS_get_faces_on_same_surface(tag_t face, std::set<tag_t>& faces);

// Kernel faces of a kernel body whose first attribute of the definition has
// the value in its first field.
KEELFORM_EXPORT std::set<tag_t> SHIP_UTILS_get_qg_type_face(tag_t kernelBody, const char* definition, const char* value);
// Kernel faces of a kernel body that carry any attribute of the definition.
KEELFORM_EXPORT std::set<tag_t> SHIP_UTILS_get_qg_faces_with_attribute(tag_t kernelBody, const char* definition);
// The kernel faces marked "RAREVIRE/MK_SIDE", else those marked
// "RAREVIRE/MK_TYPE"; a body tag of 0 leaves the set as it is.
KEELFORM_EXPORT void SHIP_UTILS_get_marked_qg_faces(tag_t kernelBody, std::set<tag_t>& faces);
// The kernel faces of the host body marked with the cutting-side name, else
// those marked "MOLDINGLINE" (each with the faces on their surfaces); a body
// tag of 0 leaves the set as it is.
KEELFORM_EXPORT void SHIP_UTILS_get_cutting_or_mould_qg_faces(tag_t body, const char* cuttingSideName,
                                                             std::set<tag_t>& faces);

// The body's host faces whose "MK_SIDE" is the configured cutting-side name
// (customer default PMAN_Ship_Manufacturing_Cutting_Face_Name) in any case.
KEELFORM_EXPORT std::vector<tag_t> SHIP_UTILS_get_cutting_side_faces(tag_t body);
KEELFORM_EXPORT bool SHIP_UTILS_is_cutting_side_face(tag_t object);

// Reference lines (curves whose "MK_TYPE" is "ReferenceLine", any case) of
// the parts of the objects whose middle point lies within `distance` (part
// units, with 1e-10 to spare) of one of the objects. Occurrences in the array
// are replaced by their prototypes. Curves are visited part by part in
// ascending tag order, lines, arcs, splines and conics in turn.
KEELFORM_EXPORT std::set<tag_t> SHIP_UTILS_find_reference_lines_near_objects(int count, tag_t* objects,
                                                                            double distance);
// The given curves that the search above returns.
KEELFORM_EXPORT std::set<tag_t> SHIP_UTILS_filter_reference_lines_near_objects(int count, tag_t* objects,
                                                                              std::set<tag_t> curves, double distance);

// The edges of a face (not itself a cutting-side face) that it shares with
// cutting-side faces, as host memory (SM_free) in ascending tag order; the
// result is their number, and `edges` is null when there are none.
KEELFORM_EXPORT int SHIP_EXCESS_MATERIAL_find_edges(tag_t face, tag_t** edges);
