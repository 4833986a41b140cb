# keelform_generate_automation(<var> OUTPUT_DIR <dir> TABLES_DIR <dir> [REGISTRATION <name>]
#                              [CATALOGUE <name>] [EXPORT_HEADER <header>] [FORM newer|earlier]
#                              [TYPES <file>...])
#
# Runs tools/gen/automation_gen.py at build time for the classes and owners marked built in the
# automation tables of TABLES_DIR and sets <var> to the generated sources and headers (under
# OUTPUT_DIR, the generated ship/no/ind folder). The registration source is <name>.cpp
# (ja_registrations by default). CATALOGUE also writes <name>.cpp, the exported list of every class
# of the tables (one library may carry it). tools/gen/automation_types.tsv is always read. EXPORT_HEADER names
# the header that defines KEELFORM_EXPORT (the module's by default). FORM earlier writes the earlier
# build's form of the bindings (tools/gen/AUTOMATION.md).
include(${CMAKE_CURRENT_LIST_DIR}/keelform_generator.cmake)
set(KEELFORM_AUTOMATION_GEN_DIR ${CMAKE_CURRENT_LIST_DIR})

function(keelform_generate_automation var)
  cmake_parse_arguments(G "" "OUTPUT_DIR;TABLES_DIR;REGISTRATION;CATALOGUE;EXPORT_HEADER;FORM" "TYPES" ${ARGN})
  set(_gen ${KEELFORM_AUTOMATION_GEN_DIR}/automation_gen.py)
  set(_tools ${_gen} ${KEELFORM_AUTOMATION_GEN_DIR}/automation_tables.py ${KEELFORM_AUTOMATION_GEN_DIR}/table_rows.py)
  set(_types ${KEELFORM_AUTOMATION_GEN_DIR}/automation_types.tsv ${G_TYPES})
  set(_args --tables ${G_TABLES_DIR} --out ${G_OUTPUT_DIR})
  if(G_REGISTRATION)
    list(APPEND _args --registration ${G_REGISTRATION})
  endif()
  if(G_CATALOGUE)
    list(APPEND _args --catalogue ${G_CATALOGUE})
  endif()
  if(G_EXPORT_HEADER)
    list(APPEND _args --export-header ${G_EXPORT_HEADER})
  endif()
  if(G_FORM)
    list(APPEND _args --form ${G_FORM})
  endif()
  foreach(_f IN LISTS _types)
    list(APPEND _args --types ${_f})
  endforeach()
  file(GLOB _tables CONFIGURE_DEPENDS ${G_TABLES_DIR}/automation_*.tsv ${G_TABLES_DIR}/*creators*.tsv)

  keelform_run_generator(_outputs GENERATOR ${_gen} ARGS ${_args}
    INPUTS ${_tables} ${_tools} ${_types}
    COMMENT "Generating the automation layer in ${G_OUTPUT_DIR}")
  set(${var} ${_outputs} PARENT_SCOPE)
endfunction()
