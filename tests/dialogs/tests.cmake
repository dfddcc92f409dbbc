# The dialogs driven in the test process, and the resources of the built exe.
stedlite_test(dialogs_tests
  ${CMAKE_CURRENT_LIST_DIR}/script.cpp
  ${CMAKE_CURRENT_LIST_DIR}/convdlg_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/addtex_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/infodlg_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/messages_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resources_test.cpp)
target_link_libraries(dialogs_tests PRIVATE version)
add_dependencies(dialogs_tests Stedlite)
set_tests_properties(dialogs_tests PROPERTIES
  ENVIRONMENT "STEDLITE_EXE=$<TARGET_FILE:Stedlite>")

# Opens the program's windows one after another for scripts/screenshots.sh;
# not a test.
add_executable(shot_driver ${CMAKE_CURRENT_LIST_DIR}/shot_driver.cpp)
target_link_libraries(shot_driver PRIVATE user32)
