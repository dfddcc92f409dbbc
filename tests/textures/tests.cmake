# The remap, the backup folder setting, conversion runs and restores, against
# real files in temporary folders and a redirected registry.
stedlite_test(textures_tests
  ${CMAKE_CURRENT_LIST_DIR}/remap_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/count_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/backup_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/convert_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/restore_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/recovery_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/links_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/devices_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/absent_test.cpp)
