list(APPEND VEMO_HOST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/feature_classes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/temp_latent_body.cpp
  ${CMAKE_CURRENT_LIST_DIR}/feature_expressions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/feature_methods.cpp
  ${CMAKE_CURRENT_LIST_DIR}/feature_records.cpp
  ${CMAKE_CURRENT_LIST_DIR}/feature_slaves.cpp
  ${CMAKE_CURRENT_LIST_DIR}/feature_body.cpp
  ${CMAKE_CURRENT_LIST_DIR}/feature_conversion.cpp
  ${CMAKE_CURRENT_LIST_DIR}/feature_curves.cpp
  ${CMAKE_CURRENT_LIST_DIR}/object_asleep.cpp
  ${CMAKE_CURRENT_LIST_DIR}/track_labeling.cpp
  ${CMAKE_CURRENT_LIST_DIR}/parent_select.cpp
  ${CMAKE_CURRENT_LIST_DIR}/update.cpp
  ${CMAKE_CURRENT_LIST_DIR}/update_report.cpp
  ${CMAKE_CURRENT_LIST_DIR}/feature_suppress.cpp
  ${CMAKE_CURRENT_LIST_DIR}/user_names.cpp
  ${CMAKE_CURRENT_LIST_DIR}/entity_search.cpp)
list(APPEND VEMO_HOST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/body_topology.cpp
  ${CMAKE_CURRENT_LIST_DIR}/face_label.cpp
  ${CMAKE_CURRENT_LIST_DIR}/feature_bulletin.cpp
  ${CMAKE_CURRENT_LIST_DIR}/feature_tree.cpp
  ${CMAKE_CURRENT_LIST_DIR}/topol_time_stamp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/object_delete_links.cpp
  ${CMAKE_CURRENT_LIST_DIR}/assembly_delete_links.cpp)
# Compiled on its own, so that the unity batches of the sources above keep their members.
list(APPEND VEMO_HOST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/check_objects.cpp)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/check_objects.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
