# The C and C++ files laid out as .clang-format says.
add_test(NAME code_format
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/check_format.sh ${CMAKE_SOURCE_DIR})
