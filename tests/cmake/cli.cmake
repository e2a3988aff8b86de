# SPDX-License-Identifier: MIT
# The orvel command-line tool, exercised end to end by a shell script.
if(TARGET orvel_cli)
  add_test(NAME cli_behaviour
           COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/cli_test.sh $<TARGET_FILE:orvel_cli>)
  set_tests_properties(cli_behaviour PROPERTIES TIMEOUT 120)
endif()
