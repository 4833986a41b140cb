# cmake -D APP=<keelform> -D LEGACY=<libkeelform_legacy.so> -D SOURCE_ROOT=<top> -D WORK=<folder>
#       -P run_legacy_grid.cmake
# Runs the earlier build's grid journal with its library beside the module,
# checks the frame-bar data set it writes, converts the saved part with the
# module alone and checks, from the frame table of the converted grid, that
# the native features hold the planes at the positions the instances gave.
include(${CMAKE_CURRENT_LIST_DIR}/legacy_job.cmake)
set(part ${job}/build/examples/legacy_grid.prt)

function(run_journal what)
  execute_process(COMMAND ${APP} ${ARGN} WORKING_DIRECTORY ${job} RESULT_VARIABLE rc OUTPUT_VARIABLE out
    ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc}):\n${out}")
  endif()
endfunction()

function(expect_file path expected)
  file(READ ${path} written)
  if(NOT written STREQUAL expected)
    message(FATAL_ERROR "${path} holds:\n${written}\nexpected:\n${expected}")
  endif()
endfunction()

function(part_listing path out)
  execute_process(COMMAND ${APP} info ${path} RESULT_VARIABLE rc OUTPUT_VARIABLE listing ERROR_VARIABLE listing)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${path} does not open with the module alone:\n${listing}")
  endif()
  set(${out} "${listing}" PARENT_SCOPE)
endfunction()

# The frame records of either data set, one per row "id|position|name|direction".
function(frame_records out)
  set(records "")
  foreach(row IN LISTS ARGN)
    string(REPLACE "|" ";" fields "${row}")
    list(GET fields 0 id)
    list(GET fields 1 position)
    list(GET fields 2 name)
    list(GET fields 3 direction)
    string(APPEND records "    <FRAME_RECORD>\n      <IDENTIFIER>${id}</IDENTIFIER>\n      <ABS_POSITION>${position}</ABS_POSITION>\n      <FRAME_NAME>${name}</FRAME_NAME>\n      <FRAME_DIRECTION>${direction}</FRAME_DIRECTION>\n    </FRAME_RECORD>\n")
  endforeach()
  set(${out} "${records}" PARENT_SCOPE)
endfunction()

run_journal("the earlier build's journal" --with ${LEGACY} run ${SOURCE_ROOT}/examples/legacy_grid.jou --part ${part})

# The frame-bar data set: the main planes' reference planes as the builder
# stamped them, then the centre line.
# Both data sets end their header with the units and the ship's frame (the
# part's axes), then copy the records of examples/frame_table_config.xml.
set(frame_and_records "    <MAPPING_FILE_UNITS>MM</MAPPING_FILE_UNITS>
    <ORIGIN>0.000,0.000,0.000</ORIGIN>
    <X_DIRECTION>1.000,0.000,0.000</X_DIRECTION>
    <Y_DIRECTION>0.000,1.000,0.000</Y_DIRECTION>
    <Z_DIRECTION>0.000,0.000,1.000</Z_DIRECTION>
  </QPLDATAFILE>
  <ANN_RECORD>
    <TEXT>Example ship grid</TEXT>
  </ANN_RECORD>
  <TIC_RECORD>
    <NAME>APP</NAME>
    <VALUE>0.0</VALUE>
  </TIC_RECORD>
  <TIC_RECORD>
    <NAME>FPP</NAME>
    <VALUE>28000.0</VALUE>
  </TIC_RECORD>
")
frame_records(records "APP|0.0|APP|X" "FPP|28000.0|FPP|X" "BASE|0.0|BASE|Z" "CWL|1800.0|CWL|Z" "CENTERLINE|0|MS|Y")
expect_file(${job}/build/examples/legacy_grid_frame_bar.xml "<?xml version=\"1.0\" encoding=\"UTF-8\"?>
<NewDataSet>
  <QPLDATAFILE>
    <GRIDID>GRID</GRIDID>
    <UNITFACTOR>1.000000</UNITFACTOR>
    <PRECISIONFACTOR>1</PRECISIONFACTOR>
${frame_and_records}  <MAINSHIPITEMS>
${records}  </MAINSHIPITEMS>
</NewDataSet>
")

# Saved with the instances' rule features and the thirteen named main planes;
# the earlier build's builders are not in the part.
part_listing(${part} earlier)
foreach(expected "features: 4\n  1 ZR_feature_parms: built\n  2 ZR_feature_parms: built\n  3 ZR_feature_parms: built\n"
                 "named datum planes: 13\n  X Y Z X_MIN X_MAX Y_MIN Y_MAX Z_MIN Z_MAX APP FPP BASE CWL\n")
  string(FIND "${earlier}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the saved part lacks \"${expected}\":\n${earlier}")
  endif()
endforeach()

# The module alone converts the instances into its native grid features; the
# update that ends the run builds them.
set(converted ${job}/build/examples/legacy_grid_native.prt)
file(COPY_FILE ${part} ${converted})
run_journal("the conversion" run ${SOURCE_ROOT}/examples/legacy_grid_convert.jou --part ${converted})
part_listing(${converted} native)
set(expected "features: 4\n  1 MainDimensions: built\n  2 TransverseFrames: built\n  3 TransverseBulkHeads: built\n")
string(APPEND expected "  4 Block: built\n")
string(FIND "${native}" "${expected}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the converted part does not hold the native grid features:\n${native}")
endif()

# The module's frame table of the converted grid: the main planes the
# instances laid out, taken over with MID added, every transverse frame where
# the rows put it, named as the instance names them, and the bulkheads on
# their frames (AFT_PEAK on TF1, ENGINE_ROOM_FWD 200 forward of TF5).
run_journal("the native frame table" run ${CMAKE_CURRENT_LIST_DIR}/legacy_grid_frames.jou --part ${converted})
frame_records(main "APP|0.000|APP|X" "FPP|28000.000|FPP|X" "BASE|0.000|BASE|Z" "CWL|1800.000|CWL|Z"
              "MID|14000.000|MID|X" "CENTERLINE|0.000|MS|Y")
frame_records(frames "TF-2|-500.000|FR-2|+X" "TF-1|-250.000|FR-1|+X" "TF0|0.000|FR0|-X" "TF1|700.000|FR1|-X"
              "TF2|1400.000|FR2|-X" "TF3|2100.000|FR3|-X" "TF4|2800.000|FR4|-X" "TF5|3500.000|FR5|-X"
              "TF6|4100.000|FR6|-X" "TF7|4700.000|FR7|-X" "TF8|5300.000|FR8|-X" "TF9|5900.000|FR9|-X"
              "TF10|6500.000|FR10|-X")
frame_records(walls "BH1|700.000|AFT_PEAK|-X" "BH2|3700.000|ENGINE_ROOM_FWD|-X")
expect_file(${job}/build/examples/legacy_grid_native_frames.xml "<?xml version=\"1.0\" encoding=\"UTF-8\"?>
<NewDataSet>
  <QPLDATAFILE>
    <GRIDID>GRID</GRIDID>
${frame_and_records}  <MAINSHIPITEMS>
${main}  </MAINSHIPITEMS>
  <TRANSVERSALFRAMES>
${frames}  </TRANSVERSALFRAMES>
  <LONGITUDINALFRAMES/>
  <DECKS/>
  <BULKHEADS>
${walls}  </BULKHEADS>
</NewDataSet>
")
