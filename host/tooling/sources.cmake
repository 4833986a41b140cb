list(APPEND VEMO_HOST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/apo_callbacks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/asso_param_obj.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tooling_delete.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kru_spreadsheet_data.cpp)
