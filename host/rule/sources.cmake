list(APPEND VEMO_HOST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/exp_zr.cpp
  ${CMAKE_CURRENT_LIST_DIR}/klink.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rule_calling.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rule_classes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rule_errors.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rule_eval.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rule_host_objects.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rule_instances.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rule_syntax.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rule_value.cpp)

# The rule manager's automation class, generated from host/rule/tables by the
# module's automation generator into the build tree; its implementation
# functions are in rule_manager.cpp.
include(${PROJECT_SOURCE_DIR}/tools/gen/keelform_automation.cmake)
keelform_generate_automation(VEMO_RULE_AUTOMATION_SOURCES
  OUTPUT_DIR ${PROJECT_BINARY_DIR}/host/rule/gen/ship/no/ind
  TABLES_DIR ${CMAKE_CURRENT_LIST_DIR}/tables
  REGISTRATION ja_rule_registrations
  EXPORT_HEADER rule_export.h)
list(APPEND VEMO_HOST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/rule_manager.cpp ${VEMO_RULE_AUTOMATION_SOURCES})
list(APPEND VEMO_HOST_PRIVATE_INCLUDES ${PROJECT_BINARY_DIR}/host/rule/gen ${CMAKE_CURRENT_LIST_DIR})
