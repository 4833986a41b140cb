list(APPEND VEMO_HOST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/dialog_enumeration.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui_components.cpp
  ${CMAKE_CURRENT_LIST_DIR}/status_area.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui_library.cpp)
