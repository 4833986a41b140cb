list(APPEND VEMO_HOST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/link_distance.cpp
  ${CMAKE_CURRENT_LIST_DIR}/link_xform.cpp
  ${CMAKE_CURRENT_LIST_DIR}/linked_feature.cpp)
