list(APPEND VEMO_HOST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/jam_registry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jam_call.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jam_program_call.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jam_host_classes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jam_host_interfaces.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jam_lists.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jam_part_load.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jam_journal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jam_session.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jam_autotest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jam_selection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/selection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/property.cpp
  ${CMAKE_CURRENT_LIST_DIR}/builder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jam_four_point_surface.cpp
  ${CMAKE_CURRENT_LIST_DIR}/commit_services.cpp
  ${CMAKE_CURRENT_LIST_DIR}/progress.cpp)
