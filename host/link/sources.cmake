# Linked curves: curves of one part kept where curves of another part lie.
list(APPEND VEMO_HOST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/linked_curve.cpp)
