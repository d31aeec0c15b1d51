// The embedded web interface: every entry decompresses to the file the web build wrote, the script
// hash list is the SHA-256 of each script, and lookups are exact with the ".html" and
// "/index.html" fallbacks.
#include <openssl/evp.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "embedded_assets.hpp"
#include "vorlaquin/netkit/signing.hpp"
#include "vorlaquin/testkit/paths.hpp"

namespace vorlaquin::desktop {
namespace {

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string sha256_source(const std::string& bytes) {
    unsigned char digest[32];
    unsigned int size = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr);
    return "'sha256-" + netkit::base64_encode({reinterpret_cast<const char*>(digest), size}) + "'";
}

TEST(EmbeddedAssets, EveryEntryDecompressesToItsBuiltFileAndScriptsMatchTheirHashes) {
    const auto& table = embedded_web_assets();
    ASSERT_FALSE(table.entries().empty());
    const auto dist = testkit::build_path("apps/desktop/web-dist");
    std::vector<std::string> expected_hashes;
    for (const auto& asset : table.entries()) {
        const auto bytes = table.read(asset);
        ASSERT_TRUE(bytes.has_value()) << asset.path;
        EXPECT_EQ(*bytes, read_file(dist / std::string(asset.path.substr(1)))) << asset.path;
        if (asset.path.ends_with(".js")) expected_hashes.push_back(sha256_source(*bytes));
    }
    std::sort(expected_hashes.begin(), expected_hashes.end());
    const std::vector<std::string> hashes(table.script_hashes().begin(),
                                          table.script_hashes().end());
    EXPECT_EQ(hashes, expected_hashes);
    EXPECT_EQ(table.hashes_for("/index.html"), hashes);
    for (const char* needed : {"/index.html", "/theme-boot.js", "/icon.svg"}) {
        EXPECT_NE(table.find(needed), nullptr) << needed;
    }
}

TEST(EmbeddedAssets, LooksUpExactlyWithTheHtmlAndIndexFallbacks) {
    const auto& table = embedded_web_assets();
    const auto* index = table.find("/index.html");
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(table.resolve("/index"), index);
    EXPECT_EQ(table.resolve("/"), index);
    EXPECT_EQ(table.resolve("/INDEX.html"), nullptr);
    EXPECT_EQ(table.resolve("/Index"), nullptr);
    EXPECT_EQ(table.resolve("/nothing.js"), nullptr);
    EXPECT_EQ(content_type_for("/assets/index-abc.js"), "text/javascript; charset=utf-8");
    EXPECT_EQ(content_type_for("/fonts/inter-500.woff2"), "font/woff2");
}

TEST(EmbeddedAssets, ADamagedStreamReadsAsNothing) {
    static constexpr unsigned char blob[] = {0xff, 0xff, 0xff, 0xff};
    static constexpr EmbeddedAsset entries[] = {{"/x.js", 0, 4, 10}, {"/y.js", 2, 9, 1}};
    const EmbeddedAssetTable table(entries, blob, {});
    EXPECT_FALSE(table.read(entries[0]).has_value());
    EXPECT_FALSE(table.read(entries[1]).has_value());
}

}  // namespace
}  // namespace vorlaquin::desktop
