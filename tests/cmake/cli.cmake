# SPDX-License-Identifier: MIT
# The orvel command-line tool, exercised end to end by a shell script.
if(TARGET orvel_cli)
  add_test(NAME cli_behaviour
           COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/cli_test.sh $<TARGET_FILE:orvel_cli>)
  set_tests_properties(cli_behaviour PROPERTIES TIMEOUT 600)
endif()

# The man pages the tool wrote at build time: groff reads them without a
# warning, and each starts with its .TH line.
if(TARGET man_orvel)
  find_program(ORVEL_GROFF groff)
  if(ORVEL_GROFF)
    add_test(NAME cli_man_pages_groff
             COMMAND sh -c "for page in \"$0\" \"$1\"; do head -n 1 \"$page\" | grep -q '^\\.TH ' || exit 1; \
out=$(\"$2\" -man -ww -z \"$page\" 2>&1) && [ -z \"$out\" ] || { echo \"$page: $out\"; exit 1; }; done"
                     ${PROJECT_BINARY_DIR}/man/orvel.1 ${PROJECT_BINARY_DIR}/man/liborvel.3 ${ORVEL_GROFF})
  endif()
endif()
