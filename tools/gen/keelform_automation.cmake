# keelform_generate_automation(<var> OUTPUT_DIR <dir> TABLES_DIR <dir> [REGISTRATION <name>]
#                              [TYPES <file>...])
#
# Runs tools/gen/automation_gen.py at build time for the classes and owners marked built in the
# automation tables of TABLES_DIR and sets <var> to the generated sources and headers (under
# OUTPUT_DIR, the generated ship/no/ind folder). The registration source is <name>.cpp
# (ja_registrations by default). tools/gen/automation_types.tsv is always read.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(KEELFORM_AUTOMATION_GEN_DIR ${CMAKE_CURRENT_LIST_DIR})

function(keelform_generate_automation var)
  cmake_parse_arguments(G "" "OUTPUT_DIR;TABLES_DIR;REGISTRATION" "TYPES" ${ARGN})
  set(_gen ${KEELFORM_AUTOMATION_GEN_DIR}/automation_gen.py)
  set(_tools ${_gen} ${KEELFORM_AUTOMATION_GEN_DIR}/automation_tables.py)
  set(_types ${KEELFORM_AUTOMATION_GEN_DIR}/automation_types.tsv ${G_TYPES})
  set(_args --tables ${G_TABLES_DIR} --out ${G_OUTPUT_DIR})
  if(G_REGISTRATION)
    list(APPEND _args --registration ${G_REGISTRATION})
  endif()
  foreach(_f IN LISTS _types)
    list(APPEND _args --types ${_f})
  endforeach()
  file(GLOB _tables CONFIGURE_DEPENDS ${G_TABLES_DIR}/automation_*.tsv ${G_TABLES_DIR}/*creators*.tsv)

  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_tables} ${_tools} ${_types})
  execute_process(COMMAND ${Python3_EXECUTABLE} ${_gen} ${_args} --list
    OUTPUT_VARIABLE _out ERROR_VARIABLE _err RESULT_VARIABLE _rc)
  if(_rc)
    message(FATAL_ERROR "${_err}")
  endif()
  string(REPLACE "\n" ";" _outputs "${_out}")
  list(REMOVE_ITEM _outputs "")
  if(_outputs)
    add_custom_command(OUTPUT ${_outputs}
      COMMAND ${Python3_EXECUTABLE} ${_gen} ${_args}
      DEPENDS ${_tables} ${_tools} ${_types}
      COMMENT "Generating the automation layer in ${G_OUTPUT_DIR}"
      VERBATIM)
  endif()
  set(${var} ${_outputs} PARENT_SCOPE)
endfunction()
