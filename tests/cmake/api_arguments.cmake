# SPDX-License-Identifier: MIT
# The argument test calls the API from C with raw ints for enum parameters.
if(TARGET api_arguments_test)
  target_sources(api_arguments_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support/raw_enum_calls.c)
endif()
