list(APPEND VEMO_HOST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/jam_registry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jam_face_feature_builders.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jam_call.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jam_program_call.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jam_host_classes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jam_host_interfaces.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jam_sc_intent_rules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jam_view.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jam_weld.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jam_lists.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jam_on_path_dim.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jam_part_load.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jam_journal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jam_face_names.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jam_session.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jam_autotest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jam_selection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/selection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/property.cpp
  ${CMAKE_CURRENT_LIST_DIR}/builder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/builder_nesting.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jam_four_point_surface.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jam_body_feature_builders.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jam_extract_face_builder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jam_block_feature_automation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jam_point_feature.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jam_sketch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jam_datum_plane.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jam_feature_collection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jam_creator_factories.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jam_curves.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jam_direction.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jam_plane.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jam_face_collectors.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jam_component_assembly.cpp
  ${CMAKE_CURRENT_LIST_DIR}/commit_services.cpp
  ${CMAKE_CURRENT_LIST_DIR}/progress.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jam_intersection_curve.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jam_curve_on_surface.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jam_composite_curve.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jam_extrude_sheet.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jam_swept_builder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jam_offset_curve_in_face.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jam_curve_length.cpp
  ${CMAKE_CURRENT_LIST_DIR}/output_file.cpp)
# Links and design-element parts of the collaborative-design utilities.
list(APPEND VEMO_HOST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/cpd_links.cpp)
# Interfaces libraries offer one another by library and type name.
list(APPEND VEMO_HOST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/library_callback.cpp)
# Regions picked on bodies, their lists and the journalled call that makes a region.
list(APPEND VEMO_HOST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/jam_select_regions.cpp)
# Dynamic sections of views, compiled on its own so that the unity batches above keep their members.
list(APPEND VEMO_HOST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/jam_dynamic_section.cpp)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/jam_dynamic_section.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
