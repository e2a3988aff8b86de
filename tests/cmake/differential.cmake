# SPDX-License-Identifier: MIT
# The differential test calls md4c's HTML library and runs pulldown-cmark
# when both are installed; otherwise it skips. Not in the sanitizer build,
# where the peers' own memory habits would be reported.
find_library(ORVEL_MD4C_HTML_LIBRARY NAMES md4c-html)
find_program(ORVEL_PULLDOWN_CMARK NAMES pulldown-cmark)
if(TARGET differential_test AND ORVEL_MD4C_HTML_LIBRARY AND ORVEL_PULLDOWN_CMARK AND NOT ORVEL_SANITIZE)
  target_link_libraries(differential_test PRIVATE ${ORVEL_MD4C_HTML_LIBRARY})
  target_compile_definitions(differential_test PRIVATE ORVEL_DIFFERENTIAL_PEERS
                             ORVEL_PULLDOWN_CMARK="${ORVEL_PULLDOWN_CMARK}")
endif()
