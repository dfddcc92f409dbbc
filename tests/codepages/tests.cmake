# The real program in prefixes whose ANSI code page has characters of two
# bytes. 932: the second byte of many characters is the byte of a
# backslash: a run and a restore below such a folder, a linked Texture
# folder there, and the swap test's renames again with its install below
# one. 949: the superscript one, two and three are two bytes, and COM and
# LPT with them are still devices: never opened, and the device table read
# through the program's own conversion. The locales are made beforehand;
# each run has its own prefix and display, like every Wine test.
set(CODEPAGE_DIR ${CMAKE_BINARY_DIR}/codepages)
set(CODEPAGE ${CMAKE_CURRENT_LIST_DIR}/codepage.sh)

# Built like the other test programs, but run only in those prefixes.
foreach(cp 932 949)
  add_executable(cp${cp}_tests ${CMAKE_CURRENT_LIST_DIR}/cp${cp}_test.cpp $<TARGET_OBJECTS:stedlite_res>)
  target_link_libraries(cp${cp}_tests PRIVATE stedlite_app program_support gtest_main e2e_driver)
  add_dependencies(cp${cp}_tests Stedlite)
endforeach()

add_test(NAME codepage_locales COMMAND bash ${CODEPAGE} prepare ${CODEPAGE_DIR} ja_JP ko_KR)
set_tests_properties(codepage_locales PROPERTIES FIXTURES_SETUP codepages TIMEOUT 300)
add_test(NAME codepage_cleanup COMMAND bash ${CODEPAGE} clean ${CODEPAGE_DIR})
set_tests_properties(codepage_cleanup PROPERTIES FIXTURES_CLEANUP codepages)

stedlite_wine_test(cp932_program bash ${CODEPAGE} run ${CODEPAGE_DIR} ja_JP $<TARGET_FILE:cp932_tests>)
# The swaps with the install below such a folder (the script names it).
stedlite_wine_test(cp932_swaps bash ${CODEPAGE} run ${CODEPAGE_DIR} ja_JP $<TARGET_FILE:race_tests>)
stedlite_wine_test(cp949_program bash ${CODEPAGE} run ${CODEPAGE_DIR} ko_KR $<TARGET_FILE:cp949_tests>)
# The device table again where the program's own reading of the code page
# is 932's and 949's.
stedlite_wine_test(cp932_names bash ${CODEPAGE} run ${CODEPAGE_DIR} ja_JP $<TARGET_FILE:textures_tests>)
stedlite_wine_test(cp949_names bash ${CODEPAGE} run ${CODEPAGE_DIR} ko_KR $<TARGET_FILE:textures_tests>)
set_property(TEST cp932_names APPEND PROPERTY ENVIRONMENT "GTEST_FILTER=DeviceNames.*" "STEDLITE_ACP=932")
set_property(TEST cp949_names APPEND PROPERTY ENVIRONMENT "GTEST_FILTER=DeviceNames.*" "STEDLITE_ACP=949")
set_property(TEST cp932_program cp932_swaps cp932_names cp949_program cp949_names APPEND PROPERTY
  FIXTURES_REQUIRED codepages)
set_property(TEST cp932_program cp932_swaps cp949_program APPEND PROPERTY
  ENVIRONMENT "STEDLITE_EXE=$<TARGET_FILE:Stedlite>")
