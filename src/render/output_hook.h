// SPDX-License-Identifier: MIT
// A writer's walk calls this whenever its output has reached `at` bytes, so
// that the output of one long block can be handed on before the block ends.
#pragma once

#include <stdint.h>

#include "core/strbuf.h"

namespace orvel {

struct output_hook {
  int32_t at;  // 0: never
  void (*call)(void *owner);
  void *owner;
};

inline void check_output_hook(const output_hook *hook, const orvel_strbuf *out) {
  if (hook->at > 0 && out->length >= hook->at) hook->call(hook->owner);
}

}  // namespace orvel
