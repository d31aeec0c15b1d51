// The data bundle: files under the repository's data/ folder (prompt templates, scoring tables,
// pricing data, market figures), embedded into every program at build time.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace vorlaquin {

// The bytes of a bundled file by its path relative to data/ ("rules/scoring.json"), or nullopt.
// The view stays valid for the life of the program.
std::optional<std::string_view> bundled_file(std::string_view path);

// Every bundled path, sorted.
std::vector<std::string_view> bundled_files();

}  // namespace vorlaquin
