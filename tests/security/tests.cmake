# Attacks on the real Stedlite.exe, made as an attacker would make them.

# A DLL that leaves a marker file when something loads it.
add_library(planted_marker SHARED ${CMAKE_CURRENT_LIST_DIR}/planted.c)
set_target_properties(planted_marker PROPERTIES PREFIX "" OUTPUT_NAME planted)
target_link_libraries(planted_marker PRIVATE kernel32)

add_executable(planted_dll_tests ${CMAKE_CURRENT_LIST_DIR}/planted_dll_test.cpp)
target_link_libraries(planted_dll_tests PRIVATE e2e_driver gtest_main)
add_dependencies(planted_dll_tests Stedlite planted_marker)
# The loader's trace goes to a file the test reads back (planted_run.sh).
set(planted_log ${CMAKE_CURRENT_BINARY_DIR}/planted_loaddll.log)
stedlite_wine_test(planted_dll_tests
  bash ${CMAKE_CURRENT_LIST_DIR}/planted_run.sh ${planted_log}
  ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:planted_dll_tests>)
# The program is a process of its own: it uses the test prefix's real registry.
set_tests_properties(planted_dll_tests PROPERTIES
  ENVIRONMENT "STEDLITE_EXE=$<TARGET_FILE:Stedlite>;STEDLITE_PLANTED_DLL=$<TARGET_FILE:planted_marker>;STEDLITE_LOADDLL_LOG=${planted_log}")
