// SPDX-License-Identifier: MIT
// libFuzzer target: CommonMark output read back renders the same HTML,
// HTML(parse(commonmark(parse(x)))) == HTML(parse(x)).
// Input: an options byte, then the Markdown.
//
// A difference aborts only when ORVEL_FUZZ_ROUNDTRIP_STRICT is set in the
// environment; otherwise the first few are printed and the run goes on, so
// that a short run still fails on crashes and sanitizer reports.
#include <stdlib.h>
#include <string.h>

#include "fuzz_input.h"

namespace {

// What the CommonMark writer puts between two lists that would otherwise
// read back as one, as the HTML writer shows it.
const char *const list_separator = "<!-- end list -->\n";

std::string html_of(const std::string &text, int options) {
  orvel_node *document = orvel_parse_document(text.data(), text.size(), options);
  std::string html = fuzz::take(orvel_render_html(document, options));
  orvel_node_free(document);
  return html;
}

bool strict() {
  static const bool on = getenv("ORVEL_FUZZ_ROUNDTRIP_STRICT") != nullptr;
  return on;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static int reported = 0;
  fuzz::input_bytes in{data, size};
  // Options the CommonMark text carries through: no positions or breaks.
  // Ill-formed UTF-8 is repaired on reading, as the CommonMark writer
  // repairs it on output; raw HTML is shown, so that the comment the writer
  // puts between two adjacent lists can be told apart.
  int options = (fuzz::options_from(in.byte()) & ORVEL_OPT_SMART_PUNCT) | ORVEL_OPT_CHECK_UTF8 | ORVEL_OPT_RAW_HTML;
  const std::string text = in.rest();

  orvel_node *document = orvel_parse_document(text.data(), text.size(), options);
  const std::string html = fuzz::take(orvel_render_html(document, options));
  const std::string markdown = fuzz::take(orvel_render_commonmark(document, options, 0));
  orvel_node_free(document);
  std::string again = html_of(markdown, options);
  if (html.find(list_separator) == std::string::npos) {
    for (size_t at; (at = again.find(list_separator)) != std::string::npos;) again.erase(at, strlen(list_separator));
  }
  if (again == html) return 0;
  if (strict()) fuzz::fault("round trip through CommonMark changes the HTML", html, again);
  if (reported < 5) {
    reported++;
    fprintf(stderr, "round trip differs (options %d)\n--- input\n%s\n--- commonmark\n%s\n--- html\n%s\n--- html again\n%s\n",
            options, text.c_str(), markdown.c_str(), html.c_str(), again.c_str());
  }
  return 0;
}
