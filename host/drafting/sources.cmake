list(APPEND VEMO_HOST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tabular_note.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pmi_label.cpp
  ${CMAKE_CURRENT_LIST_DIR}/drafting_note.cpp
  ${CMAKE_CURRENT_LIST_DIR}/name_display.cpp
  ${CMAKE_CURRENT_LIST_DIR}/drawing_view.cpp)
