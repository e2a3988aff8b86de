// SPDX-License-Identifier: MIT
// Batch mode: every input converted on its own into an output directory,
// several at a time.
#pragma once

#include <string>
#include <vector>

#include "cli_options.h"

// Converts each of options.files into options.output_dir (created when
// missing) on options.jobs threads; each output is what converting that
// file alone would give. Problems found before any conversion (no inputs,
// two inputs with one output name) stop everything; a failure of one file
// does not stop the others. Returns one message per failure, in input order.
std::vector<std::string> convert_batch(const cli_options &options);

// The output file name for an input in batch mode: its stem with the
// format's extension.
std::string batch_output_name(const std::string &input, const cli_options &options);
