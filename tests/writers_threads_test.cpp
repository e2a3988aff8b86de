// SPDX-License-Identifier: MIT
// Several threads render and walk one shared document at once. Every
// thread must get the output a lone render gives; built with
// -fsanitize=thread (tests/run_extra_checks.sh) any data race is a report.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "orvel.h"
#include "support/writer_fixtures.h"

namespace {

using namespace writer_fixtures;

// Renders and walks one shared document on several threads and compares each result with a
// reference made beforehand on the calling thread. render_everything folds writers, walk and
// getters into one string. The threads share only the document; each has its own iterators and
// result slot.
constexpr int thread_count = 4;
// Repeating the work makes it likelier that the threads overlap.
constexpr int rounds = 3;
const int render_options = ORVEL_OPT_SOURCE_POS | ORVEL_OPT_SMART_PUNCT | ORVEL_OPT_RAW_HTML;

// Takes ownership of the rendered text: copies it, then releases it through the default allocator.
std::string take(char *text) {
  std::string out(text ? text : "(null)");
  orvel_get_default_mem_allocator()->release(text);
  return out;
}

// Every writer's output, a walk's trace and the getters' values, in one string.
std::string render_everything(orvel_node *doc) {
  std::string out;
  out += take(orvel_render_html(doc, render_options));
  out += take(orvel_render_xml(doc, render_options));
  for (int width : {0, 20}) {
    out += take(orvel_render_commonmark(doc, render_options, width));
    out += take(orvel_render_man(doc, render_options, width));
    out += take(orvel_render_latex(doc, render_options, width));
  }
  orvel_iter *iter = orvel_iter_new(doc);
  orvel_event_type event;
  while ((event = orvel_iter_next(iter)) != ORVEL_ITER_DONE) {
    orvel_node *node = orvel_iter_get_node(iter);
    out += event == ORVEL_ITER_ENTER ? '+' : '-';
    out += orvel_node_get_type_string(node);
    const char *literal = orvel_node_get_literal(node);
    // Null means the type has no such field, and appending a null pointer to a string is
    // undefined.
    if (literal) out += literal;
    const char *url = orvel_node_get_url(node);
    if (url) out += url;
  }
  orvel_iter_free(iter);
  return out;
}

void expect_same_output_on_every_thread(orvel_node *doc, const std::string &label) {
  const std::string expected = render_everything(doc);
  // Sized before any thread starts, so the elements never move while threads append to them.
  std::vector<std::string> results(thread_count);
  std::vector<std::thread> threads;
  for (int t = 0; t < thread_count; t++) {
    // t is captured by value because the loop goes on changing it.
    threads.emplace_back([doc, &results, t] {
      for (int r = 0; r < rounds; r++) results[t] += render_everything(doc);
    });
  }
  // No result may be read before its thread has been joined.
  for (std::thread &thread : threads) thread.join();
  std::string repeated;
  for (int r = 0; r < rounds; r++) repeated += expected;
  for (int t = 0; t < thread_count; t++) EXPECT_TRUE(results[t] == repeated) << label << ", thread " << t;
}

TEST(WritersThreads, ParsedDocumentsRenderedOnSeveralThreads) {
  std::vector<std::string> inputs = generated_documents();
  // Eight generated inputs plus the feature document make nine.
  inputs.resize(8);
  inputs.insert(inputs.begin(), feature_document);
  for (size_t i = 0; i < inputs.size(); i++) {
    orvel_node *doc = orvel_parse_document(inputs[i].data(), inputs[i].size(), ORVEL_OPT_SOURCE_POS);
    expect_same_output_on_every_thread(doc, "input " + std::to_string(i));
    orvel_node_free(doc);
  }
}

TEST(WritersThreads, ApiBuiltDocumentRenderedOnSeveralThreads) {
  orvel_node *doc = api_built_document();
  expect_same_output_on_every_thread(doc, "API-built document");
  orvel_node_free(doc);
}

}  // namespace
