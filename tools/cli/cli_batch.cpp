// SPDX-License-Identifier: MIT
#include "cli_batch.h"

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <system_error>
#include <thread>

#include "cli_convert.h"
#include "cli_input.h"
#include "cli_output.h"

namespace {

std::string extension(const cli_options &options) {
  switch (options.format) {
    case output_format::xml: return "xml";
    case output_format::commonmark: return "md";
    case output_format::man: return options.man_section;
    case output_format::latex: return "tex";
    case output_format::html: break;
  }
  return "html";
}

// mkdir -p: creates the directory and any missing parents.
bool make_directories(const std::string &path, std::string *error) {
  for (size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
    std::string prefix = path.substr(0, end);
    if (mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) {
      *error = "cannot create directory '" + prefix + "': " + std::strerror(errno);
      return false;
    }
    if (end == std::string::npos) break;
  }
  struct stat info;
  if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    *error = "cannot use '" + path + "' as output directory: " + std::strerror(ENOTDIR);
    return false;
  }
  return true;
}

bool same_file(const std::string &a, const std::string &b) {
  struct stat first, second;
  return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

// Converts one input into its output file; returns "" or the error.
std::string convert_one(const std::string &input, const std::string &output, const cli_options &options) {
  std::string error;
  parser_handle parser(new_conversion_parser(options));
  if (!feed_input(parser.get(), input, &error)) return error;
  output_target target;
  if (!target.open(output, &error)) return error;
  if (!write_conversion(parser.get(), options, input, target.stream())) {
    target.describe_write_error(&error);
    return error;
  }
  target.commit(&error);
  return error;
}

}  // namespace

std::string batch_output_name(const std::string &input, const cli_options &options) {
  std::string directory = options.output_dir;
  while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
  if (directory != "/") directory += '/';
  return directory + file_stem(input) + "." + extension(options);
}

std::vector<std::string> convert_batch(const cli_options &options) {
  const std::vector<std::string> &inputs = options.files;
  if (inputs.empty()) return {"--output-dir needs input files"};
  if (!options.output_file.empty()) return {"-o and --output-dir cannot be used together"};
  std::vector<std::string> outputs;
  std::map<std::string, size_t> owner;
  for (size_t i = 0; i < inputs.size(); i++) {
    if (inputs[i] == "-") return {"--output-dir cannot convert standard input"};
    outputs.push_back(batch_output_name(inputs[i], options));
    auto [it, added] = owner.emplace(outputs[i], i);
    if (!added) {
      return {"'" + inputs[it->second] + "' and '" + inputs[i] + "' would both be written to '" + outputs[i] + "'"};
    }
    if (same_file(inputs[i], outputs[i])) return {"'" + inputs[i] + "' would be overwritten by its own output"};
  }
  std::string error;
  if (!make_directories(options.output_dir, &error)) return {error};

  std::vector<std::string> errors(inputs.size());
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i; (i = next.fetch_add(1)) < inputs.size();) errors[i] = convert_one(inputs[i], outputs[i], options);
  };
  size_t thread_count = std::min<size_t>(static_cast<size_t>(options.jobs), inputs.size());
  std::vector<std::thread> threads;
  try {
    for (size_t t = 1; t < thread_count; t++) threads.emplace_back(work);
  } catch (const std::system_error &) {
    // Fewer threads than asked for still convert everything.
  }
  work();
  for (std::thread &thread : threads) thread.join();

  std::vector<std::string> failures;
  for (std::string &e : errors) {
    if (!e.empty()) failures.push_back(std::move(e));
  }
  return failures;
}
