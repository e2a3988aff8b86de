# SPDX-License-Identifier: MIT
# The committed named-reference table and its test expectation must be what
# tools/gen_entities.py writes today.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  add_test(NAME entity_table_is_generated
    COMMAND sh -c "out=$(mktemp -d) && \"$0\" \"$1/tools/gen_entities.py\" --table \"$out/table.cpp\" --expectation \"$out/list.txt\" && cmp \"$out/table.cpp\" \"$1/src/escape/entity_table.cpp\" && cmp \"$out/list.txt\" \"$1/tests/data/html5_entities.txt\"; status=$?; rm -rf \"$out\"; exit $status"
      ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR})
endif()
