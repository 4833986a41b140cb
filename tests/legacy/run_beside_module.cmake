# cmake -D APP=<keelform> -D LEGACY=<libkeelform_legacy.so> -D SOURCE_ROOT=<top> -D WORK=<folder>
#       -D REGISTRATION=<make_ship_registration> -P run_beside_module.cmake
# Runs the example grid journal once with the module alone and once with the
# earlier build's library loaded beside it, and fails unless the two saved
# parts, each listed by the module alone, hold the same features, bodies,
# planes and attributes.
# The journal names its files from the top of the source tree (examples/ and
# build/examples/): it runs in a folder of its own laid out so.
set(job ${WORK}/job)
file(REMOVE_RECURSE ${job})
file(MAKE_DIRECTORY ${job}/build/examples)
file(CREATE_LINK ${SOURCE_ROOT}/examples ${job}/examples SYMBOLIC)
execute_process(COMMAND ${REGISTRATION} ${job}/build/examples/ship_registration.xlsx
  RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the section registration workbook was not written")
endif()
set(ENV{KEELFORM_DEFAULTS} ${SOURCE_ROOT}/examples/ship_grid.defaults)
foreach(run alone beside)
  set(part ${WORK}/ship_grid_${run}.prt)
  file(REMOVE ${part})
  set(with)
  if(run STREQUAL "beside")
    set(with --with ${LEGACY})
  endif()
  execute_process(COMMAND ${APP} ${with} run ${SOURCE_ROOT}/examples/ship_grid.jou --part ${part}
    WORKING_DIRECTORY ${job} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the ${run} run failed (${rc}):\n${out}")
  endif()
  execute_process(COMMAND ${APP} info ${part} RESULT_VARIABLE rc OUTPUT_VARIABLE listing ERROR_VARIABLE listing)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the part of the ${run} run does not open with the module alone:\n${listing}")
  endif()
  # The first line names the part's file.
  string(FIND "${listing}" "\n" eol)
  math(EXPR eol "${eol} + 1")
  string(SUBSTRING "${listing}" ${eol} -1 listing_${run})
endforeach()
if(NOT listing_alone STREQUAL listing_beside)
  message(FATAL_ERROR "the parts differ:\nalone:\n${listing_alone}\nbeside:\n${listing_beside}")
endif()
if(NOT listing_alone MATCHES "features: [1-9]")
  message(FATAL_ERROR "the journal built no feature:\n${listing_alone}")
endif()
