# The main window's scaled layout and every window's texts at the display's
# DPI: here in the test prefix (96 DPI); tests/versions runs it again in
# prefixes set to 120, 144 and 192 DPI.
stedlite_test(dpi_tests
  ${CMAKE_CURRENT_LIST_DIR}/dpi_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../dialogs/script.cpp)
set_tests_properties(dpi_tests PROPERTIES ENVIRONMENT "STEDLITE_EXPECT_DPI=96")
