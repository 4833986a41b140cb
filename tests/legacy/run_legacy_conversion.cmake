# cmake -D APP=<keelform> -D LEGACY=<libkeelform_legacy.so> -D SOURCE_ROOT=<top> -D WORK=<folder>
#       -P run_legacy_conversion.cmake
# Parts the earlier build's builders write (its library beside the module),
# converted by the module alone as a yard converts them:
# - every grid family converts into the grid the module's own builders make
#   (the frame tables of both saved parts, and their named planes, are the
#   same), and converting the converted part again changes nothing;
# - a bulkhead on a frame that does not exist converts without a plane and
#   the conversion says so;
# - each part the module's builders would refuse fails its conversion whole:
#   the run names the rule instance or the rule and leaves the part file as
#   it was.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/legacy_job.cmake)
set(here ${CMAKE_CURRENT_LIST_DIR})
set(convert ${SOURCE_ROOT}/examples/legacy_grid_convert.jou)

# Runs the app; `rc` and `out` (its output) in the caller's scope.
function(run_app)
  execute_process(COMMAND ${APP} ${ARGN} WORKING_DIRECTORY ${job} RESULT_VARIABLE code OUTPUT_VARIABLE text
    ERROR_VARIABLE text)
  set(rc ${code} PARENT_SCOPE)
  set(out "${text}" PARENT_SCOPE)
endfunction()

function(run_ok what)
  run_app(${ARGN})
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc}):\n${out}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

# An earlier journal of the lines given, run on the part with the earlier
# build's library.
function(write_earlier part name)
  file(WRITE ${job}/${name}.jou "${ARGN}")
  run_ok("the earlier journal ${name}" --with ${LEGACY} run ${job}/${name}.jou --part ${part})
endfunction()

# The module's frame table of a saved part (written beside it) and its named
# planes, sorted.
function(grid_of part table planes)
  get_filename_component(stem ${part} NAME_WE)
  file(WRITE ${job}/${stem}_table.jou "\$ft = Features.ShipCollection(@work).CreateFrameBarOutBuilder(frameBarOut=null)
\$ft.ConfigFile = \"examples/frame_table_config.xml\"
\$ft.OutputFile = \"build/examples/${stem}_frames.xml\"
\$ft.Commit()
\$ft.Destroy()
")
  # The table is written by a run on a copy: the part stays as it was saved.
  file(COPY_FILE ${part} ${job}/${stem}_table.prt)
  run_ok("the frame table of ${stem}" run ${job}/${stem}_table.jou --part ${job}/${stem}_table.prt)
  file(READ ${job}/build/examples/${stem}_frames.xml xml)
  set(${table} "${xml}" PARENT_SCOPE)
  run_ok("the listing of ${stem}" info ${part})
  string(REGEX MATCH "named datum planes: [0-9]+\n([^\n]*\n)*" named "${out}")
  string(REGEX REPLACE "named datum planes: [0-9]+\n" "" named "${named}")
  string(REGEX REPLACE "attributes:.*" "" named "${named}")
  string(REGEX REPLACE "[ \n]+" ";" named "${named}")
  list(REMOVE_ITEM named "")
  list(SORT named)
  set(${planes} "${named}" PARENT_SCOPE)
endfunction()

# --- Every family, converted, is the grid the module's builders make ---------
set(earlier ${job}/full_earlier.prt)
file(READ ${here}/legacy_full_grid.jou full_grid)
write_earlier(${earlier} full_earlier "${full_grid}")
set(converted ${job}/full_converted.prt)
file(COPY_FILE ${earlier} ${converted})
run_ok("the conversion of every family" run ${convert} --part ${converted})
set(native ${job}/full_native.prt)
run_ok("the native grid" run ${here}/native_full_grid.jou --part ${native})
grid_of(${converted} converted_table converted_planes)
grid_of(${native} native_table native_planes)
if(NOT converted_table STREQUAL native_table)
  message(FATAL_ERROR "the converted grid's frame table:\n${converted_table}\ndiffers from the native grid's:\n${native_table}")
endif()
if(NOT converted_planes STREQUAL native_planes)
  message(FATAL_ERROR "the converted grid names the planes\n${converted_planes}\nthe native grid\n${native_planes}")
endif()
list(LENGTH native_planes count)
if(NOT count EQUAL 45)
  message(FATAL_ERROR "the native grid has ${count} named planes, not 45: ${native_planes}")
endif()

# Converting the converted part again finds nothing to convert.
set(again ${job}/full_again.prt)
file(COPY_FILE ${converted} ${again})
run_ok("the second conversion" run ${convert} --part ${again})
if(out MATCHES "error|warning")
  message(FATAL_ERROR "the second conversion said:\n${out}")
endif()
run_ok("the listing of the converted part" info ${converted})
set(once "${out}")
run_ok("the listing of the part converted twice" info ${again})
string(REPLACE "full_again.prt" "full_converted.prt" twice "${out}")
if(NOT twice STREQUAL once)
  message(FATAL_ERROR "converting twice gives\n${twice}\nonce\n${once}")
endif()
grid_of(${again} again_table again_planes)
if(NOT again_table STREQUAL converted_table)
  message(FATAL_ERROR "converting twice changed the frame table:\n${again_table}")
endif()

# --- Parts the module's builders would refuse fail whole ----------------------
set(main_dimensions [=[
$md = Features.FeatureCollection(@work).CreateMainDimensionsBuilder()
$md.XMin = -500
$md.XMax = 30000
$md.YMax = 2500
$md.ZMin = 0
$md.ZMax = 2500
$md.App = 0
$md.Fpp = 28000
$md.Base = 0
$md.Cwl = 1800
$md.Commit()
$md.Destroy()
]=])
# Transverse frames FR1 ... FR10 with the row given.
function(frames out row)
  set(${out} "
\$tf = Features.FeatureCollection(@work).CreateTransFrameBuilder()
\$tf.AttribName = \"FR\"
\$pos = \$tf.TransFramePosList
\$row = \$tf.CreateNewTransFrameListItem(${row}, isseed=false)
\$pos.Append(object=\$row)
\$tf.Commit()
\$tf.Destroy()
" PARENT_SCOPE)
endfunction()
frames(good_frames "endframe=10, spacing=700")
# Bulkheads of the names and frames given, each 0 from its frame.
function(bulkheads out)
  set(lines "\$bh = Features.FeatureCollection(@work).CreateBulkHeadsBuilder()\n\$walls = \$bh.BulkHeadList\n")
  set(k 0)
  foreach(pair IN LISTS ARGN)
    string(REPLACE "@" ";" fields "${pair}")
    list(GET fields 0 name)
    list(GET fields 1 frame)
    math(EXPR k "${k} + 1")
    string(APPEND lines "\$w${k} = \$bh.CreateNewBulkheadListItem(bulkheadname=\"${name}\", zcoord=0, framename=\"${frame}\", isseed=false)\n\$walls.Append(object=\$w${k})\n")
  endforeach()
  string(APPEND lines "\$bh.Commit()\n\$bh.Destroy()\n")
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

# A bulkhead on a missing frame is kept without a plane, and said.
bulkheads(walls "AFT_PEAK@TF1" "LOST@TF99")
set(kept ${job}/kept.prt)
write_earlier(${kept} kept "${main_dimensions}${good_frames}${walls}")
run_ok("the conversion of a bulkhead on a missing frame" run ${convert} --part ${kept})
if(NOT out MATCHES "root:BulkHeads: warning 3685404: The bulkhead LOST stands on the frame TF99, which does not exist: it gets no plane\\.")
  message(FATAL_ERROR "the conversion did not say the bulkhead has no frame:\n${out}")
endif()
grid_of(${kept} kept_table kept_planes)
if(NOT kept_table MATCHES "<BULKHEADS>\n    <FRAME_RECORD>\n      <IDENTIFIER>BH1</IDENTIFIER>\n      <ABS_POSITION>700.000</ABS_POSITION>\n      <FRAME_NAME>AFT_PEAK</FRAME_NAME>\n      <FRAME_DIRECTION>-X</FRAME_DIRECTION>\n    </FRAME_RECORD>\n  </BULKHEADS>")
  message(FATAL_ERROR "the kept bulkheads' planes:\n${kept_table}")
endif()

# name | the earlier journal after the main dimensions | what the failed run says
bulkheads(twins "WALL@TF1" "WALL@TF5")
frames(backwards "endframe=10, spacing=-700")
frames(too_many "endframe=200000, spacing=700")
set(decks_above "
\$dk = Features.FeatureCollection(@work).CreateDecksBuilder()
\$dks = \$dk.DeckList
\$d1 = \$dk.CreateNewDeckListItem(deckname=\"MAIN_DECK\", zcoord=2500, normaldir=1, isseed=false)
\$dks.Append(object=\$d1)
\$d2 = \$dk.CreateNewDeckListItem(deckname=\"SKY\", zcoord=9000, normaldir=0, isseed=false)
\$dks.Append(object=\$d2)
\$dk.Commit()
\$dk.Destroy()
")
set(ranges_back "
\$it = Features.FeatureCollection(@work).CreateItFramesBuilder()
\$its = \$it.ItFrameList
\$r1 = \$it.CreateNewItframeListItem(startframename=\"TF5\", endframename=\"TF3\", nitframes=1, isseed=false)
\$its.Append(object=\$r1)
\$it.Commit()
\$it.Destroy()
")
set(cases
  "twin_bulkheads|${good_frames}${twins}|root:BulkHeads: error 3685508: Two bulk heads cannot use the same name\\."
  "backward_frames|${backwards}|root:TransverseFrames: error 3685486: "
  "too_many_frames|${too_many}|error 3095010: The rule root:TransverseFrames:transverseFramePositiv: cannot be read: frame_numbers: "
  "deck_above_the_ship|${good_frames}${decks_above}|root:Decks: error 3685551: "
  "backward_range|${good_frames}${ranges_back}|root:InterTransverseFrames: error 3685664: "
  "second_main_dimensions|${good_frames}|root:MainDimension: error 3685441: Main Dimensions already exist")
foreach(case IN LISTS cases)
  string(FIND "${case}" "|" first)
  string(FIND "${case}" "|" last REVERSE)
  string(SUBSTRING "${case}" 0 ${first} name)
  math(EXPR from "${first} + 1")
  math(EXPR length "${last} - ${from}")
  string(SUBSTRING "${case}" ${from} ${length} lines)
  math(EXPR from "${last} + 1")
  string(SUBSTRING "${case}" ${from} -1 said)
  set(part ${job}/${name}.prt)
  write_earlier(${part} ${name} "${main_dimensions}${lines}")
  if(name STREQUAL "second_main_dimensions")
    # The earlier journal run again on its converted part.
    run_ok("the first conversion of ${name}" run ${convert} --part ${part})
    write_earlier(${part} ${name}_again "${main_dimensions}${lines}")
  endif()
  file(SHA256 ${part} before)
  run_app(run ${convert} --part ${part})
  file(SHA256 ${part} after)
  if(rc EQUAL 0)
    message(FATAL_ERROR "${name}: the conversion succeeded:\n${out}")
  endif()
  if(NOT out MATCHES "${said}")
    message(FATAL_ERROR "${name}: the conversion does not say \"${said}\":\n${out}")
  endif()
  if(NOT out MATCHES "None of the ZR ship concept features will be converted")
    message(FATAL_ERROR "${name}: the conversion does not say that nothing is converted:\n${out}")
  endif()
  if(NOT before STREQUAL after)
    message(FATAL_ERROR "${name}: the failed conversion changed the part file")
  endif()
endforeach()
