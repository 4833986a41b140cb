list(APPEND VEMO_HOST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/pdm_store.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pdm_part_number.cpp)
