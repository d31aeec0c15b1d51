#include "vorlaquin/testkit/paths.hpp"

#include <fstream>
#include <sstream>

#include "testkit_folders.hpp"  // generated at configure time: kSourceDir, kBuildDir

namespace vorlaquin::testkit {

std::filesystem::path source_path(std::string_view relative) {
    return std::filesystem::path(kSourceDir) / relative;
}

std::string read_source_file(std::string_view relative) {
    std::ifstream in(source_path(relative), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::filesystem::path build_path(std::string_view relative) {
    return std::filesystem::path(kBuildDir) / relative;
}

}  // namespace vorlaquin::testkit
