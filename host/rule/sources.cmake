list(APPEND VEMO_HOST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/klink.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rule_calling.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rule_classes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rule_errors.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rule_eval.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rule_instances.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rule_syntax.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rule_value.cpp)
