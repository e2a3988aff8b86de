// SPDX-License-Identifier: MIT
#include "orvel.h"

// Reports the version built into the library through unmangled C names.
extern "C" int orvel_version(void) { return ORVEL_VERSION; }

extern "C" const char *orvel_version_string(void) { return ORVEL_VERSION_STRING; }

