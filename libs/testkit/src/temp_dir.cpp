#include "vorlaquin/testkit/temp_dir.hpp"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace vorlaquin::testkit {

TempDir::TempDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "vorlaquin-test-XXXXXX").string();
    if (!::mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
    path_ = templ;
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

}  // namespace vorlaquin::testkit
