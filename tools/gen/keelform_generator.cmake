# keelform_run_generator(<var> GENERATOR <script> COMMENT <text> ARGS <arg>...
#                        INPUTS <file>... [BUILD_INPUTS <file>...])
#
# The part both generators share: asks the script (with --list) at configure time which files
# it writes, and adds the build-time command that writes them. CMake reconfigures when an INPUT
# changes (the set of outputs follows from the tables); the outputs are rewritten when an INPUT
# or a BUILD_INPUT changes. Sets <var> to the outputs.
include_guard(GLOBAL)

function(keelform_run_generator var)
  cmake_parse_arguments(G "" "GENERATOR;COMMENT" "ARGS;INPUTS;BUILD_INPUTS" ${ARGN})
  # Found in every calling directory: the interpreter variable is directory-scoped, while this
  # file is read only once.
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${G_INPUTS})
  execute_process(COMMAND ${Python3_EXECUTABLE} ${G_GENERATOR} ${G_ARGS} --list
    OUTPUT_VARIABLE _out ERROR_VARIABLE _err RESULT_VARIABLE _rc)
  if(_rc)
    message(FATAL_ERROR "${_err}")
  endif()
  string(REPLACE "\n" ";" _outputs "${_out}")
  list(REMOVE_ITEM _outputs "")
  if(_outputs)
    add_custom_command(OUTPUT ${_outputs}
      COMMAND ${Python3_EXECUTABLE} ${G_GENERATOR} ${G_ARGS}
      DEPENDS ${G_INPUTS} ${G_BUILD_INPUTS}
      COMMENT "${G_COMMENT}"
      VERBATIM)
  endif()
  set(${var} ${_outputs} PARENT_SCOPE)
endfunction()
