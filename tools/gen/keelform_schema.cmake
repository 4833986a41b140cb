# keelform_generate_schema(<var> OUTPUT_DIR <dir> TABLES <file>...
#                          [MEMBERS_ROOT <dir>...] [OPERATIONS <file>...] [HOST_CLASSES <file>...])
#
# Runs tools/gen/schema_gen.py at build time for the classes marked built in
# the tables and sets <var> to the generated files (headers and sources, under
# OUTPUT_DIR, which is the generated ship/no/ind folder). Which files exist
# follows from the tables, so CMake reconfigures when a table changes. The
# operation and host-class tables of tools/gen are always read.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(KEELFORM_SCHEMA_GEN_DIR ${CMAKE_CURRENT_LIST_DIR})

function(keelform_generate_schema var)
  cmake_parse_arguments(G "" "OUTPUT_DIR" "TABLES;MEMBERS_ROOT;OPERATIONS;HOST_CLASSES" ${ARGN})
  set(_gen ${KEELFORM_SCHEMA_GEN_DIR}/schema_gen.py)
  set(_tools ${_gen} ${KEELFORM_SCHEMA_GEN_DIR}/schema_tables.py)
  set(_operations ${KEELFORM_SCHEMA_GEN_DIR}/operations.tsv ${G_OPERATIONS})
  set(_host_classes ${KEELFORM_SCHEMA_GEN_DIR}/host_classes.tsv ${G_HOST_CLASSES})
  set(_args --tables ${G_TABLES} --out ${G_OUTPUT_DIR})
  foreach(_f IN LISTS _operations)
    list(APPEND _args --operations ${_f})
  endforeach()
  foreach(_f IN LISTS _host_classes)
    list(APPEND _args --host-classes ${_f})
  endforeach()
  set(_members)
  foreach(_root IN LISTS G_MEMBERS_ROOT)
    list(APPEND _args --members-root ${_root})
    file(GLOB_RECURSE _found CONFIGURE_DEPENDS ${_root}/*.members.h)
    list(APPEND _members ${_found})
  endforeach()

  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${G_TABLES} ${_tools} ${_operations} ${_host_classes})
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
      DEPENDS ${G_TABLES} ${_tools} ${_operations} ${_host_classes} ${_members}
      COMMENT "Generating the schema glue in ${G_OUTPUT_DIR}"
      VERBATIM)
  endif()
  set(${var} ${_outputs} PARENT_SCOPE)
endfunction()
