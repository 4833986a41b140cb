# keelform_generate_schema(<var> OUTPUT_DIR <dir> TABLES <file>...
#                          [MEMBERS_ROOT <dir>...] [OPERATIONS <file>...] [HOST_CLASSES <file>...]
#                          [ORDERED_REGISTRATION <stem>])
#
# Runs tools/gen/schema_gen.py at build time for the classes marked built in
# the tables and sets <var> to the generated files (headers and sources, under
# OUTPUT_DIR, which is the generated ship/no/ind folder). Which files exist
# follows from the tables, so CMake reconfigures when a table changes. The
# operation and host-class tables of tools/gen are always read. With
# ORDERED_REGISTRATION the classes register from one generated source,
# <stem>.cpp, in the tables' record order (see schema_gen.py).
include(${CMAKE_CURRENT_LIST_DIR}/keelform_generator.cmake)
set(KEELFORM_SCHEMA_GEN_DIR ${CMAKE_CURRENT_LIST_DIR})

function(keelform_generate_schema var)
  cmake_parse_arguments(G "" "OUTPUT_DIR;ORDERED_REGISTRATION" "TABLES;MEMBERS_ROOT;OPERATIONS;HOST_CLASSES" ${ARGN})
  set(_gen ${KEELFORM_SCHEMA_GEN_DIR}/schema_gen.py)
  set(_tools ${_gen} ${KEELFORM_SCHEMA_GEN_DIR}/schema_tables.py ${KEELFORM_SCHEMA_GEN_DIR}/table_rows.py)
  set(_operations ${KEELFORM_SCHEMA_GEN_DIR}/operations.tsv ${G_OPERATIONS})
  set(_host_classes ${KEELFORM_SCHEMA_GEN_DIR}/host_classes.tsv ${G_HOST_CLASSES})
  set(_args --tables ${G_TABLES} --out ${G_OUTPUT_DIR})
  foreach(_f IN LISTS _operations)
    list(APPEND _args --operations ${_f})
  endforeach()
  foreach(_f IN LISTS _host_classes)
    list(APPEND _args --host-classes ${_f})
  endforeach()
  if(G_ORDERED_REGISTRATION)
    list(APPEND _args --ordered-registration ${G_ORDERED_REGISTRATION})
  endif()
  set(_members)
  foreach(_root IN LISTS G_MEMBERS_ROOT)
    list(APPEND _args --members-root ${_root})
    file(GLOB_RECURSE _found CONFIGURE_DEPENDS ${_root}/*.members.h)
    list(APPEND _members ${_found})
  endforeach()

  keelform_run_generator(_outputs GENERATOR ${_gen} ARGS ${_args}
    INPUTS ${G_TABLES} ${_tools} ${_operations} ${_host_classes} BUILD_INPUTS ${_members}
    COMMENT "Generating the schema glue in ${G_OUTPUT_DIR}")
  set(${var} ${_outputs} PARENT_SCOPE)
endfunction()
