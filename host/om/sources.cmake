list(APPEND VEMO_HOST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/om_registry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/om_memory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/om_objects.cpp
  ${CMAKE_CURRENT_LIST_DIR}/om_attributes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/om_vla.cpp
  ${CMAKE_CURRENT_LIST_DIR}/om_undo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/om_storage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/om_set.cpp
  ${CMAKE_CURRENT_LIST_DIR}/om_transient_map.cpp
  ${CMAKE_CURRENT_LIST_DIR}/om_copy.cpp)
