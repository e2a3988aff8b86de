// SPDX-License-Identifier: MIT
// libFuzzer target: the CommonMark writer's round trip. The CommonMark
// written for a parsed tree, at some width, parses back to the same HTML
// and holds no link, image or raw HTML that the tree did not have; trees
// that no CommonMark text expresses are excepted by name (see
// support/roundtrip_property.h). Any break of the property aborts.
// Input: an options byte, then the Markdown.
#include "fuzz_input.h"
#include "support/roundtrip_property.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::input_bytes in{data, size};
  // The options byte picks smart punctuation and a wrap width. Ill-formed
  // UTF-8 is repaired on reading, as the writer repairs it on output; raw
  // HTML is shown, so that any that appears or goes missing is seen.
  static const int widths[8] = {0, 0, 0, 0, 1, 6, 16, 40};
  uint8_t bits = in.byte();
  int options = (fuzz::options_from(bits) & ORVEL_OPT_SMART_PUNCT) | ORVEL_OPT_CHECK_UTF8 | ORVEL_OPT_RAW_HTML;
  int width = widths[bits & 7];
  const std::string text = in.rest();
  roundtrip::outcome result = roundtrip::check(text, options, width);
  if (!result.holds) fuzz::fault("round trip through CommonMark", "", roundtrip::describe(text, width, result));
  return 0;
}
