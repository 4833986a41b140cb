list(APPEND VEMO_HOST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/sheet_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/data_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/xlsx_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/xls_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/xlsx_writer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sheet_append.cpp)

# xlsx is read through liborcus's import interface only: our own factory
# receives the cells. Its document model would need Boost and ixion headers
# that the Debian packages do not bring.
find_path(VEMO_ORCUS_INCLUDE orcus/orcus_xlsx.hpp PATH_SUFFIXES liborcus-0.17 REQUIRED)
find_library(VEMO_ORCUS_LIB orcus-0.17 REQUIRED)
find_library(VEMO_ORCUS_PARSER_LIB orcus-parser-0.17 REQUIRED)
find_library(VEMO_FREEXL_LIB freexl REQUIRED)
find_library(VEMO_XLSXWRITER_LIB xlsxwriter REQUIRED)
find_library(VEMO_ZIP_LIB zip REQUIRED)
list(APPEND VEMO_HOST_PRIVATE_LIBS ${VEMO_ORCUS_LIB} ${VEMO_ORCUS_PARSER_LIB} ${VEMO_FREEXL_LIB}
     ${VEMO_XLSXWRITER_LIB} ${VEMO_ZIP_LIB})
list(APPEND VEMO_HOST_PRIVATE_INCLUDES ${VEMO_ORCUS_INCLUDE})
