# The main-window, dialog and end-to-end tests again, in prefixes set to report
# Windows XP and Windows 10; the dialog and end-to-end tests in one set to
# report Windows 98, where folders cannot be opened and so are not held.
# (Wine's registry answers differ in its Windows 98 mode, which the main
# window's detection table would see, not the program.) The prefixes are
# made beforehand, beside the other tests; the runs take the display like
# every Wine GUI test.
set(VERSION_MATRIX_DIR ${CMAKE_BINARY_DIR}/version-matrix)
set(VERSION_MATRIX ${CMAKE_CURRENT_LIST_DIR}/version_matrix.sh)
set(VERSION_MATRIX_VERSIONS winxp win10)

add_test(NAME version_matrix_prefixes
  COMMAND bash ${VERSION_MATRIX} prepare ${VERSION_MATRIX_DIR} ${VERSION_MATRIX_VERSIONS} win98)
set_tests_properties(version_matrix_prefixes PROPERTIES
  FIXTURES_SETUP version_matrix TIMEOUT 300)
add_test(NAME version_matrix_cleanup
  COMMAND bash ${VERSION_MATRIX} clean ${VERSION_MATRIX_DIR})
set_tests_properties(version_matrix_cleanup PROPERTIES FIXTURES_CLEANUP version_matrix)

foreach(version ${VERSION_MATRIX_VERSIONS})
  add_test(NAME version_matrix_${version}
    COMMAND bash ${VERSION_MATRIX} run ${VERSION_MATRIX_DIR} ${version}
            $<TARGET_FILE:app_tests> $<TARGET_FILE:dialogs_tests> $<TARGET_FILE:e2e_tests>)
  # Its own prefix, but one display; the registry lock as the e2e tests take it.
  set_tests_properties(version_matrix_${version} PROPERTIES
    FIXTURES_REQUIRED version_matrix
    ENVIRONMENT "STEDLITE_EXE=$<TARGET_FILE:Stedlite>"
    RESOURCE_LOCK "display;prefix_registry"
    TIMEOUT 600)
endforeach()
add_test(NAME version_matrix_win98
  COMMAND bash ${VERSION_MATRIX} run ${VERSION_MATRIX_DIR} win98
          $<TARGET_FILE:dialogs_tests> $<TARGET_FILE:e2e_tests>)
set_tests_properties(version_matrix_win98 PROPERTIES
  FIXTURES_REQUIRED version_matrix
  ENVIRONMENT "STEDLITE_EXE=$<TARGET_FILE:Stedlite>"
  RESOURCE_LOCK "display;prefix_registry"
  TIMEOUT 600)

# The DPI test again in prefixes whose display is set to 120, 144 and 192 DPI
# (125, 150 and 200 %): the main window's layout scaled, every text whole.
set(DPI_MATRIX_DIR ${CMAKE_BINARY_DIR}/dpi-matrix)
set(DPI_MATRIX_SETTINGS dpi120 dpi144 dpi192)

add_test(NAME dpi_matrix_prefixes
  COMMAND bash ${VERSION_MATRIX} prepare ${DPI_MATRIX_DIR} ${DPI_MATRIX_SETTINGS})
set_tests_properties(dpi_matrix_prefixes PROPERTIES FIXTURES_SETUP dpi_matrix TIMEOUT 300)
add_test(NAME dpi_matrix_cleanup COMMAND bash ${VERSION_MATRIX} clean ${DPI_MATRIX_DIR})
set_tests_properties(dpi_matrix_cleanup PROPERTIES FIXTURES_CLEANUP dpi_matrix)

foreach(setting ${DPI_MATRIX_SETTINGS})
  add_test(NAME dpi_matrix_${setting}
    COMMAND bash ${VERSION_MATRIX} run ${DPI_MATRIX_DIR} ${setting} $<TARGET_FILE:dpi_tests>)
  set_tests_properties(dpi_matrix_${setting} PROPERTIES
    FIXTURES_REQUIRED dpi_matrix
    RESOURCE_LOCK display
    TIMEOUT 300)
endforeach()
