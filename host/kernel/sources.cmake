list(APPEND VEMO_HOST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/kernel_attrib.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kernel_affine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kernel_blend.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kernel_draft.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kernel_boolean.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kernel_bulletin.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kernel_chamfer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kernel_codes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kernel_create.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kernel_develop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kernel_extreme.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kernel_face_sets.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kernel_curve_ops.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kernel_edge.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kernel_geometry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kernel_history.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kernel_imprint.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kernel_local.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kernel_measure.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kernel_offset.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kernel_prism.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kernel_pick_cache.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kernel_qgp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kernel_ops_common.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kernel_range.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kernel_reach.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kernel_section.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kernel_session.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kernel_sheet.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kernel_simplify.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kernel_laminar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kernel_store.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kernel_sweep.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kernel_topology.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kernel_undo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kernel_wire.cpp)
# Compiled on its own, outside the unity batches.
list(APPEND VEMO_HOST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/kernel_sheet_extend.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kernel_sew_utility.cpp ${CMAKE_CURRENT_LIST_DIR}/kernel_compress.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kernel_intersect.cpp)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/kernel_sheet_extend.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kernel_sew_utility.cpp ${CMAKE_CURRENT_LIST_DIR}/kernel_compress.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kernel_intersect.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
