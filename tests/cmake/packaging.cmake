# SPDX-License-Identifier: MIT
# The shared library's export list, and building a program outside the tree
# against the installed files.
add_test(NAME exports_check
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/exports_check.sh $<TARGET_FILE:orvel> ${PROJECT_SOURCE_DIR}/include/orvel.h)
if(NOT ORVEL_SANITIZE)
  add_test(NAME install_check
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/install_check.sh ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR})
endif()
# Sanitizer builds are skipped: their objects need the sanitizer runtimes.
if(NOT ORVEL_SANITIZE)
  add_test(NAME library_symbols_check
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/library_symbols_check.sh
      $<TARGET_FILE:orvel> $<TARGET_FILE:orvel_static> ${PROJECT_SOURCE_DIR} ${CMAKE_CXX_COMPILER})
endif()
