// SPDX-License-Identifier: MIT
// The library's own replacement of ill-formed UTF-8, as the expected form of
// text that writers must repair the same way.
#pragma once

#include <string>

#include "core/utf8.h"

inline std::string validated(const std::string &bytes) {
  orvel::orvel_strbuf buffer;
  orvel::orvel_strbuf_setup(orvel_get_default_mem_allocator(), &buffer, 0);
  orvel::utf8_append_validated(&buffer, reinterpret_cast<const unsigned char *>(bytes.data()),
                        static_cast<int32_t>(bytes.size()));
  std::string result(reinterpret_cast<char *>(buffer.bytes), static_cast<size_t>(buffer.length));
  orvel::orvel_strbuf_release(&buffer);
  return result;
}
