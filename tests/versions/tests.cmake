# The main-window, dialog and end-to-end tests again, in prefixes set to report
# Windows XP and Windows 10; the dialog and end-to-end tests in one set to
# report Windows 98, where folders cannot be opened and so are not held.
# (Wine's registry answers differ in its Windows 98 mode, which the main
# window's detection table would see, not the program.) Each entry copies
# the template prefix, sets it and gives it a display of its own, like every
# Wine test, so the entries run beside each other and beside the other tests.
set(VERSION_MATRIX bash ${CMAKE_CURRENT_LIST_DIR}/version_matrix.sh ${STEDLITE_PREFIX_TEMPLATE})

# matrix_test(NAME SETTING TARGET...): the TARGETs' programs in one prefix
# with that setting.
function(matrix_test name setting)
  set(exes)
  foreach(target ${ARGN})
    list(APPEND exes $<TARGET_FILE:${target}>)
  endforeach()
  add_test(NAME ${name} COMMAND ${VERSION_MATRIX} ${setting} ${exes})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "STEDLITE_EXE=$<TARGET_FILE:Stedlite>"
    FIXTURES_REQUIRED wine_prefix
    TIMEOUT 600)
endfunction()

foreach(version winxp win10)
  matrix_test(version_matrix_${version} ${version} app_tests dialogs_tests e2e_tests)
endforeach()
matrix_test(version_matrix_win98 win98 dialogs_tests e2e_tests)

# The DPI test again in prefixes whose display is set to 120, 144 and 192 DPI
# (125, 150 and 200 %): the main window's layout scaled, every text whole.
foreach(dpi 120 144 192)
  matrix_test(dpi_matrix_dpi${dpi} dpi${dpi} dpi_tests)
endforeach()
