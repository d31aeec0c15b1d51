#include "vorlaquin/base/data_bundle.hpp"

#include <gtest/gtest.h>

using namespace vorlaquin;

TEST(DataBundle, FindsEmbeddedFilesByPath) {
    auto probe = bundled_file("bundle-probe.json");
    ASSERT_TRUE(probe.has_value());
    EXPECT_EQ(*probe, "{\"probe\": true}\n");
    EXPECT_FALSE(bundled_file("README.md").has_value());
    EXPECT_FALSE(bundled_file("missing.json").has_value());
    auto files = bundled_files();
    EXPECT_TRUE(std::is_sorted(files.begin(), files.end()));
}
