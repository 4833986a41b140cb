list(APPEND VEMO_HOST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/kernel_attrib.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kernel_boolean.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kernel_codes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kernel_create.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kernel_extreme.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kernel_geometry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kernel_history.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kernel_measure.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kernel_offset.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kernel_ops_common.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kernel_range.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kernel_session.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kernel_store.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kernel_sweep.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kernel_topology.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kernel_wire.cpp)
