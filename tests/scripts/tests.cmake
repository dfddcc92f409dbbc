# What the scripts take as arguments and what they refuse before doing anything.
add_test(NAME script_arguments
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/arguments_test.sh ${CMAKE_SOURCE_DIR})

# The set-up on a machine without root and without sudo, from shims.
add_test(NAME script_install_deps
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/install_deps_test.sh ${CMAKE_SOURCE_DIR})

# shellcheck on every shell script of the tree, every finding a failure.
add_test(NAME shellcheck
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/shellcheck.sh ${CMAKE_SOURCE_DIR})
