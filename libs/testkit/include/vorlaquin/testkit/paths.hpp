// Where tests and benchmarks find files: fixtures in the source tree and programs in the build
// tree.
//
// The two folders come from one generated source file of testkit rather than from compiler
// definitions on every test file, so a clone in another folder still reuses the compiler cache for
// all the rest.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vorlaquin::testkit {

// `relative` below the source tree: source_path("libs/engine/tests/data/wire/golden_design.json").
std::filesystem::path source_path(std::string_view relative);

// The bytes of a file below the source tree; empty when it cannot be read.
std::string read_source_file(std::string_view relative);

// `relative` below the build tree: build_path("apps/desktop/vorlaquin-desktop").
std::filesystem::path build_path(std::string_view relative);

}  // namespace vorlaquin::testkit
