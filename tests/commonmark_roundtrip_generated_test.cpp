// SPDX-License-Identifier: MIT
// The round-trip property on generated documents: for any input and width,
// parsing the CommonMark written for a tree gives the same HTML as the tree
// itself (raw HTML on, so that no raw HTML, link or image may appear or go
// missing either), except for the trees no CommonMark text expresses, which
// support/roundtrip_property.h names.
#include <gtest/gtest.h>

#include <string>

#include "orvel.h"
#include "support/markdown_generator.h"
#include "support/roundtrip_property.h"

namespace {

const int options = ORVEL_OPT_RAW_HTML | ORVEL_OPT_CHECK_UTF8;

// Checks the generated documents (of `count`, from fixed seeds) at a few
// widths; returns how many break the property, with the first few reported.
int divergences(bool whole_documents, int count, std::string *report) {
  int failed = 0;
  for (uint64_t seed = 1; seed <= static_cast<uint64_t>(count); seed++) {
    markdown_generator generator(seed);
    std::string markdown = whole_documents ? generator.document(static_cast<int>(generator.below(12)) + 1)
                                           : generator.inline_text(static_cast<int>(generator.below(30)) + 1);
    for (int width : {0, 1, 12, 40}) {
      roundtrip::outcome result = roundtrip::check(markdown, options, width);
      if (!result.holds) {
        failed++;
        if (report->size() < 4000) *report += "seed " + std::to_string(seed) + ": " + roundtrip::describe(markdown, width, result) + "\n";
        break;
      }
    }
  }
  return failed;
}

TEST(CommonMarkRoundTripGenerated, Documents) {
  std::string report;
  EXPECT_EQ(divergences(true, 3000, &report), 0) << report;
}

TEST(CommonMarkRoundTripGenerated, InlineText) {
  std::string report;
  EXPECT_EQ(divergences(false, 3000, &report), 0) << report;
}

}  // namespace
