# Run after a test program is linked (cmake -P): lists the program's tests and
# writes CTEST_FILE, which adds one ctest test per GoogleTest suite, running the
# suite's tests in one process.
#
# A process per test cost more than many tests do: each one loads the host,
# the module and Open CASCADE's libraries again (a third of a second of CPU,
# most of a second under the sanitizers), and across the test programs that
# start-up was a third of the whole test run. A suite's tests share a process
# and the program's scratch folder, and run in the order they are written.
#
#
# With TEST_WHOLE_PROGRAM, a program of more than one suite also runs whole,
# as a test named after the program: its suites one after the other in one
# process, as a developer runs it by hand. It is the longest test of its
# program, so it is started early.
#
# Variables: TEST_TARGET, TEST_EXECUTABLE, TEST_WORKING_DIR, CTEST_FILE,
# TEST_DISCOVERY_TIMEOUT, TEST_ENVIRONMENT (a list), TEST_SKIP_RETURN_CODE,
# TEST_WHOLE_PROGRAM.
cmake_minimum_required(VERSION 3.25)

execute_process(
  COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
  WORKING_DIRECTORY "${TEST_WORKING_DIR}"
  TIMEOUT ${TEST_DISCOVERY_TIMEOUT}
  OUTPUT_VARIABLE _listing
  ERROR_VARIABLE _errors
  RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  file(REMOVE "${CTEST_FILE}")
  message(FATAL_ERROR "Listing the tests of ${TEST_EXECUTABLE} failed (${_rc}):\n${_listing}${_errors}")
endif()

# The listing gives each suite on a line of its own ("Suite." or
# "Prefix/Suite/0.  # TypeParam = …") and its tests indented below it.
string(REPLACE ";" "\\;" _listing "${_listing}")
string(REPLACE "\n" ";" _lines "${_listing}")
set(_suites)
foreach(_line IN LISTS _lines)
  if(_line MATCHES "^([^ #]+)\\.( .*)?$")
    list(APPEND _suites "${CMAKE_MATCH_1}")
  endif()
endforeach()
list(REMOVE_DUPLICATES _suites)

list(LENGTH _suites _count)
# The suites of a program that also runs whole are labelled "suite": the
# whole run already runs them, so the full test run (tools/dev.sh test) leaves
# them out with `ctest -LE suite` and pays one start-up per program instead of
# one per suite; a developer still runs one with `ctest -R Suite`.
set(_suite_label "")
if(TEST_WHOLE_PROGRAM AND _count GREATER 1)
  set(_suite_label " LABELS suite")
endif()

# A test is named PROGRAM.SUITE: programs may have suites of the same name.
set(_out "# The suites of ${TEST_TARGET}, written when it was linked.\n")
foreach(_suite IN LISTS _suites)
  set(_name "${TEST_TARGET}.${_suite}")
  string(APPEND _out
    "add_test([==[${_name}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${_suite}.*]==])\n"
    "set_tests_properties([==[${_name}]==] PROPERTIES WORKING_DIRECTORY [==[${TEST_WORKING_DIR}]==]"
    " SKIP_RETURN_CODE ${TEST_SKIP_RETURN_CODE}${_suite_label}")
  if(TEST_ENVIRONMENT)
    string(APPEND _out " ENVIRONMENT [==[${TEST_ENVIRONMENT}]==]")
  endif()
  string(APPEND _out ")\n")
endforeach()
if(TEST_WHOLE_PROGRAM AND _count GREATER 1)
  string(APPEND _out
    "add_test([==[${TEST_TARGET}]==] [==[${TEST_EXECUTABLE}]==])\n"
    "set_tests_properties([==[${TEST_TARGET}]==] PROPERTIES WORKING_DIRECTORY [==[${TEST_WORKING_DIR}]==]"
    " SKIP_RETURN_CODE ${TEST_SKIP_RETURN_CODE} COST 1000")
  if(TEST_ENVIRONMENT)
    string(APPEND _out " ENVIRONMENT [==[${TEST_ENVIRONMENT}]==]")
  endif()
  string(APPEND _out ")\n")
endif()
file(WRITE "${CTEST_FILE}" "${_out}")
