# Bad input in every fixed-size field (registry values, texture names, long
# composed paths) through the program's own detection, backup setting and
# conversion code.
stedlite_test(robust_fields_tests
  ${CMAKE_CURRENT_LIST_DIR}/robust_fields_test.cpp)
