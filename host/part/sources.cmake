list(APPEND VEMO_HOST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/display.cpp
  ${CMAKE_CURRENT_LIST_DIR}/temp_markers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/part_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/part_hold.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cross_part_reference.cpp
  ${CMAKE_CURRENT_LIST_DIR}/part.cpp
  ${CMAKE_CURRENT_LIST_DIR}/part_copy.cpp
  ${CMAKE_CURRENT_LIST_DIR}/part_load.cpp
  ${CMAKE_CURRENT_LIST_DIR}/attr.cpp
  ${CMAKE_CURRENT_LIST_DIR}/attribute_templates.cpp
  ${CMAKE_CURRENT_LIST_DIR}/refset.cpp
  ${CMAKE_CURRENT_LIST_DIR}/part_lookup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/loaded_part_files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/layers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/layer_states.cpp)

find_package(SQLite3 REQUIRED)
list(APPEND VEMO_HOST_PRIVATE_LIBS SQLite::SQLite3)
list(APPEND VEMO_HOST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/object.cpp
  ${CMAKE_CURRENT_LIST_DIR}/occurrence.cpp
  ${CMAKE_CURRENT_LIST_DIR}/part_family.cpp
  ${CMAKE_CURRENT_LIST_DIR}/display_state.cpp)
