# Runs of the real Stedlite.exe as its own process, in the test's own
# prefix and its real registry.
add_library(e2e_driver STATIC ${CMAKE_CURRENT_LIST_DIR}/driver.cpp)
target_link_libraries(e2e_driver PUBLIC test_support)
target_include_directories(e2e_driver PUBLIC ${CMAKE_CURRENT_LIST_DIR})

stedlite_test(e2e_tests ${CMAKE_CURRENT_LIST_DIR}/e2e_test.cpp)
target_link_libraries(e2e_tests PRIVATE e2e_driver)
add_dependencies(e2e_tests Stedlite)
set_tests_properties(e2e_tests PROPERTIES
  ENVIRONMENT "STEDLITE_EXE=$<TARGET_FILE:Stedlite>")
# Many failures at once: four clicks at most, no success for nothing done.
target_sources(e2e_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/clicks_test.cpp)
# Textures an update replaced after they were converted: asked about once.
target_sources(e2e_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/replaced_test.cpp)
# The program held at its own file calls by a debugger, names swapped there.
target_sources(e2e_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/held_test.cpp)
