# The message table against README.TXT's message section and against the
# code that shows it, and that check against copies broken on purpose; on
# the build machine, no Wine. (The release archive's own test runs the same
# check on the README.TXT it packs.)
find_program(PYTHON3 python3 REQUIRED)
add_test(NAME message_table
  COMMAND ${PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/test_messages.py ${CMAKE_SOURCE_DIR})
