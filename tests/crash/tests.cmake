# The real program killed at many moments of a long conversion run.
stedlite_test(crash_tests ${CMAKE_CURRENT_LIST_DIR}/kill_test.cpp)
target_link_libraries(crash_tests PRIVATE e2e_driver)
add_dependencies(crash_tests Stedlite)
set_tests_properties(crash_tests PROPERTIES
  ENVIRONMENT "STEDLITE_EXE=$<TARGET_FILE:Stedlite>"
  TIMEOUT 1200)
