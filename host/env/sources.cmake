list(APPEND VEMO_HOST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/env.cpp
  ${CMAKE_CURRENT_LIST_DIR}/builtin_defaults.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_time.cpp)
