# The real program killed at many moments of a long conversion run.
stedlite_test(crash_tests ${CMAKE_CURRENT_LIST_DIR}/kill_test.cpp)
target_link_libraries(crash_tests PRIVATE e2e_driver)
add_dependencies(crash_tests Stedlite)
set_tests_properties(crash_tests PROPERTIES
  ENVIRONMENT "STEDLITE_EXE=$<TARGET_FILE:Stedlite>"
  TIMEOUT 1200)

# The real program's long runs and restores stopped half-way from outside.
stedlite_test(stop_tests ${CMAKE_CURRENT_LIST_DIR}/stop_test.cpp)
target_link_libraries(stop_tests PRIVATE e2e_driver)
add_dependencies(stop_tests Stedlite)
set_tests_properties(stop_tests PROPERTIES
  ENVIRONMENT "STEDLITE_EXE=$<TARGET_FILE:Stedlite>"
  TIMEOUT 900)
