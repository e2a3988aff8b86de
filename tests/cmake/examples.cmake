# SPDX-License-Identifier: MIT
# The programs in examples/ build warning-free and print what they promise.
add_subdirectory(${PROJECT_SOURCE_DIR}/examples ${PROJECT_BINARY_DIR}/examples)
foreach(example render outline)
  target_compile_options(${example} PRIVATE ${ORVEL_WARNINGS})
endforeach()
add_test(NAME example_render COMMAND render ${PROJECT_SOURCE_DIR}/examples/sample.md)
set_tests_properties(example_render PROPERTIES
  PASS_REGULAR_EXPRESSION "<h1>Guide</h1>.*“quoted” text – with <!-- raw HTML omitted -->raw.*---\n\\.SH\nGuide\n")
add_test(NAME example_outline COMMAND outline ${PROJECT_SOURCE_DIR}/examples/sample.md)
set_tests_properties(example_outline PROPERTIES
  PASS_REGULAR_EXPRESSION "^1\\. Guide\n  2\\. Install\n  3\\. Use\n---\n# 1\\\\\\. Guide\n\nSome \"quoted\" text -- with raw HTML\\.\n\n## 2\\\\\\. Install\n\n## 3")
