list(APPEND VEMO_HOST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/matrices.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sheet_metal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/forming_region.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sheet_development_errors.cpp
  ${CMAKE_CURRENT_LIST_DIR}/smdf_boolean.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cut_together.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sweep_extruded.cpp
  ${CMAKE_CURRENT_LIST_DIR}/projection_options.cpp
  ${CMAKE_CURRENT_LIST_DIR}/on_path_dim_builder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ship_plate_info.cpp
  ${CMAKE_CURRENT_LIST_DIR}/curve_conic.cpp
  ${CMAKE_CURRENT_LIST_DIR}/csys.cpp
  ${CMAKE_CURRENT_LIST_DIR}/chamfer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sc_feature_curves.cpp
  ${CMAKE_CURRENT_LIST_DIR}/part_import.cpp
  ${CMAKE_CURRENT_LIST_DIR}/datum_features.cpp
  ${CMAKE_CURRENT_LIST_DIR}/datum_csys.cpp
  ${CMAKE_CURRENT_LIST_DIR}/known_errors.cpp
  ${CMAKE_CURRENT_LIST_DIR}/face_features.cpp
  ${CMAKE_CURRENT_LIST_DIR}/divide_face_parms.cpp
  ${CMAKE_CURRENT_LIST_DIR}/measure_features.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sc_of_frec.cpp
  ${CMAKE_CURRENT_LIST_DIR}/curve_join.cpp
  ${CMAKE_CURRENT_LIST_DIR}/planar_curves.cpp
  ${CMAKE_CURRENT_LIST_DIR}/loft_sheet.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sheet_metal_unbend.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bcurve_def.cpp
  ${CMAKE_CURRENT_LIST_DIR}/curve_length.cpp
  ${CMAKE_CURRENT_LIST_DIR}/die_utils.cpp
  ${CMAKE_CURRENT_LIST_DIR}/die_smooth.cpp
  ${CMAKE_CURRENT_LIST_DIR}/curve_order.cpp
  ${CMAKE_CURRENT_LIST_DIR}/intersect.cpp
  ${CMAKE_CURRENT_LIST_DIR}/point_intersection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/curve_length_feature.cpp
  ${CMAKE_CURRENT_LIST_DIR}/projected_curve.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sc_loop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/face_groups.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sketch_kernel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sc_tangent_edges.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sheet_metal_tidy.cpp
  ${CMAKE_CURRENT_LIST_DIR}/curve_eval.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mass_props.cpp
  ${CMAKE_CURRENT_LIST_DIR}/face_labels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/extrude.cpp
  ${CMAKE_CURRENT_LIST_DIR}/flatten.cpp
  ${CMAKE_CURRENT_LIST_DIR}/surface_line.cpp
  ${CMAKE_CURRENT_LIST_DIR}/four_point_surface.cpp
  ${CMAKE_CURRENT_LIST_DIR}/body_features.cpp
  ${CMAKE_CURRENT_LIST_DIR}/point_feature.cpp
  ${CMAKE_CURRENT_LIST_DIR}/modeling_entities.cpp
  ${CMAKE_CURRENT_LIST_DIR}/modeling_measure.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sc_collector.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sketch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/smart_object.cpp
  ${CMAKE_CURRENT_LIST_DIR}/curve_loops.cpp
  ${CMAKE_CURRENT_LIST_DIR}/assy_copy_paste_new.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sketch_expressions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sketch_dimensions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tolerance.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vector_angle.cpp
  ${CMAKE_CURRENT_LIST_DIR}/surface_props.cpp
  ${CMAKE_CURRENT_LIST_DIR}/modeling_types.cpp
  ${CMAKE_CURRENT_LIST_DIR}/modeling_distance.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sketch_feature.cpp
  ${CMAKE_CURRENT_LIST_DIR}/link_distance.cpp
  ${CMAKE_CURRENT_LIST_DIR}/link_xform.cpp
  ${CMAKE_CURRENT_LIST_DIR}/linked_feature.cpp
  ${CMAKE_CURRENT_LIST_DIR}/link_state.cpp
  ${CMAKE_CURRENT_LIST_DIR}/feature_copy.cpp
  ${CMAKE_CURRENT_LIST_DIR}/profile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/intersection_curve.cpp
  ${CMAKE_CURRENT_LIST_DIR}/curve_on_surface.cpp
  ${CMAKE_CURRENT_LIST_DIR}/composite_curve.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sc_output.cpp
  ${CMAKE_CURRENT_LIST_DIR}/extrude_sheet.cpp
  ${CMAKE_CURRENT_LIST_DIR}/swept_feature.cpp
  ${CMAKE_CURRENT_LIST_DIR}/offset_curve_in_face.cpp
  ${CMAKE_CURRENT_LIST_DIR}/offset_curve_face_data.cpp
  ${CMAKE_CURRENT_LIST_DIR}/weld_utils.cpp
  ${CMAKE_CURRENT_LIST_DIR}/feature_display.cpp
  ${CMAKE_CURRENT_LIST_DIR}/feature_common.cpp
  ${CMAKE_CURRENT_LIST_DIR}/line_plane.cpp)
# Faces of bodies and bodies of faces.
list(APPEND VEMO_HOST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/solid_faces.cpp)
# Samples of curves and the curves fitted through them.
list(APPEND VEMO_HOST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/curve_sample.cpp)
# The plane of curves and of sections.
list(APPEND VEMO_HOST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/curve_plane.cpp)
# Points, directions, curves and edges linked into another part.
list(APPEND VEMO_HOST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/linked_objects.cpp)
# Stored names of body occurrences that collectors hold.
list(APPEND VEMO_HOST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/sc_body_occurrence.cpp)
list(APPEND VEMO_HOST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/sc_delete_links.cpp)
# Imprinting region boundaries on a sheet.
list(APPEND VEMO_HOST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/trimsheet.cpp)
# Planar sheets over a box, trimming a body to a plane, numbering faces with labels.
list(APPEND VEMO_HOST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/sheet_utils.cpp)
# Wire bodies scribed from curves and edges.
list(APPEND VEMO_HOST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/sweep_scribe.cpp)
# Body tracking data of records, and one sheet of referenced faces; compiled
# on their own, outside the unity batches.
list(APPEND VEMO_HOST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/body_tracking.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sheet_from_faces.cpp)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/body_tracking.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sheet_from_faces.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
list(APPEND VEMO_HOST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/trim_curve.cpp)
# Compiled on its own, so that the unity batches of the sources above keep their members.
list(APPEND VEMO_HOST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/assembly_geometry.cpp)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/assembly_geometry.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
list(APPEND VEMO_HOST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/placed_body_queries.cpp)
