list(APPEND VEMO_HOST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/curve_conic.cpp
  ${CMAKE_CURRENT_LIST_DIR}/csys.cpp
  ${CMAKE_CURRENT_LIST_DIR}/curve_join.cpp
  ${CMAKE_CURRENT_LIST_DIR}/face_labels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/extrude.cpp
  ${CMAKE_CURRENT_LIST_DIR}/flatten.cpp
  ${CMAKE_CURRENT_LIST_DIR}/modeling_entities.cpp
  ${CMAKE_CURRENT_LIST_DIR}/modeling_measure.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sc_collector.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sketch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tolerance.cpp
  ${CMAKE_CURRENT_LIST_DIR}/modeling_types.cpp
  ${CMAKE_CURRENT_LIST_DIR}/modeling_distance.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sketch_feature.cpp
  ${CMAKE_CURRENT_LIST_DIR}/link_distance.cpp
  ${CMAKE_CURRENT_LIST_DIR}/link_xform.cpp
  ${CMAKE_CURRENT_LIST_DIR}/linked_feature.cpp)
