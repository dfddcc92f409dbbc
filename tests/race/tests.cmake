# Another process tries to swap the folders of a run and of a restore of the
# real program while it works in them.
stedlite_test(race_tests ${CMAKE_CURRENT_LIST_DIR}/swap_test.cpp)
target_link_libraries(race_tests PRIVATE e2e_driver)
add_dependencies(race_tests Stedlite)
set_tests_properties(race_tests PROPERTIES
  ENVIRONMENT "STEDLITE_EXE=$<TARGET_FILE:Stedlite>")
