# The real program in a prefix whose ANSI code page is 932, where the second
# byte of many characters is the byte of a backslash: a run and a restore
# below such a folder, a linked Texture folder there, and the swap test's
# renames again with its install below one. The locale is made beforehand;
# each run has its own prefix and display, like every Wine test.
set(CP932_DIR ${CMAKE_BINARY_DIR}/cp932)
set(CP932 ${CMAKE_CURRENT_LIST_DIR}/cp932.sh)

# Built like the other test programs, but run only in that prefix.
add_executable(cp932_tests ${CMAKE_CURRENT_LIST_DIR}/cp932_test.cpp $<TARGET_OBJECTS:stedlite_res>)
target_link_libraries(cp932_tests PRIVATE stedlite_app program_support gtest_main e2e_driver)
add_dependencies(cp932_tests Stedlite)

add_test(NAME cp932_prefix COMMAND bash ${CP932} prepare ${CP932_DIR})
set_tests_properties(cp932_prefix PROPERTIES FIXTURES_SETUP cp932 TIMEOUT 300)
add_test(NAME cp932_cleanup COMMAND bash ${CP932} clean ${CP932_DIR})
set_tests_properties(cp932_cleanup PROPERTIES FIXTURES_CLEANUP cp932)

stedlite_wine_test(cp932_program bash ${CP932} run ${CP932_DIR} $<TARGET_FILE:cp932_tests>)
# The swaps with the install below such a folder (the script names it).
stedlite_wine_test(cp932_swaps bash ${CP932} run ${CP932_DIR} $<TARGET_FILE:race_tests>)
set_property(TEST cp932_program cp932_swaps APPEND PROPERTY FIXTURES_REQUIRED cp932)
set_property(TEST cp932_program cp932_swaps APPEND PROPERTY
  ENVIRONMENT "STEDLITE_EXE=$<TARGET_FILE:Stedlite>")
