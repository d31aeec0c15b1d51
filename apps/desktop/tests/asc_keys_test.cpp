#include "asc_keys.hpp"

#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "vorlaquin/console-apple/key_folders.hpp"
#include "vorlaquin/testkit/temp_dir.hpp"

namespace vorlaquin::desktop {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view pem =
    "-----BEGIN PRIVATE KEY-----\nMIGTAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBHkwdwIBAQQg\n"
    "-----END PRIVATE KEY-----\n";

class AscKeys : public ::testing::Test {
  protected:
    AscKeys() {
        folders = console_apple::asc_key_folders(
            [this](std::string_view name) -> std::optional<std::string> {
                if (name == "HOME") return home.path().string();
                return std::nullopt;
            });
    }

    fs::path put(const fs::path& rel, std::string_view text = pem) {
        const auto path = home / rel;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    testkit::TempDir home;
    std::vector<fs::path> folders;
};

TEST(AscKeyIdFromFileName, AcceptsOnlyExactKeyFileNames) {
    EXPECT_EQ(asc_key_id_from_file_name("/x/AuthKey_ab12CD.p8"), "AB12CD");
    EXPECT_EQ(asc_key_id_from_file_name("AuthKey_Z.p8"), "Z");
    for (const char* name : {"AuthKey_.p8", "authkey_ABC.p8", "AuthKey_ABC.P8", "AuthKey_AB-C.p8",
                             "AuthKey_ABC.p8.txt", "AuthKey_\xff.p8", "..", "/"}) {
        EXPECT_FALSE(asc_key_id_from_file_name(name)) << name;
    }
}

TEST_F(AscKeys, ListsKeyFilesOfTheKeyFoldersInPathOrder) {
    put("Downloads/AuthKey_ab12CD.p8");
    put("Desktop/AuthKey_B.p8");
    put("Desktop/AuthKey_A.p8");
    put(".appstoreconnect/private_keys/AuthKey_C.p8");
    put("Documents/AuthKey_D.p8");
    put("Downloads/keys/AuthKey_E.p8");
    put("Downloads/authkey_f.p8");
    fs::create_symlink(home / "Downloads/AuthKey_ab12CD.p8", home / "Desktop/AuthKey_L.p8");

    auto files = find_asc_key_files(folders);
    std::vector<std::string> ids;
    for (const auto& f : files) ids.push_back(f.key_id);
    EXPECT_EQ(ids, (std::vector<std::string>{"C", "A", "B", "AB12CD"}));
    ASSERT_EQ(files.size(), 4u);
    EXPECT_EQ(files[0].folder, "private_keys");
    EXPECT_EQ(files[3].folder, "Downloads");
    EXPECT_EQ(files[3].file_name, "AuthKey_ab12CD.p8");
    EXPECT_EQ(files[3].path, (home / "Downloads/AuthKey_ab12CD.p8").string());
    nlohmann::ordered_json json = files[3];
    EXPECT_EQ(json.dump(), nlohmann::ordered_json({{"path", files[3].path},
                                                   {"fileName", "AuthKey_ab12CD.p8"},
                                                   {"keyId", "AB12CD"},
                                                   {"folder", "Downloads"}})
                               .dump());
}

TEST_F(AscKeys, NoHomeMeansNothingListedAndNothingRead) {
    EXPECT_TRUE(find_asc_key_files({}).empty());
    auto path = put("Downloads/AuthKey_X.p8");
    auto read = read_asc_key_file(path.string(), {});
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error(), asc_key_not_allowed);
}

TEST_F(AscKeys, ReadsAKeyFileWithItsIdAndUnchangedText) {
    auto path = put("Downloads/AuthKey_ab12CD.p8");
    auto key = read_asc_key_file(path.string(), folders);
    ASSERT_TRUE(key) << key.error();
    EXPECT_EQ(key->key_id, "AB12CD");
    EXPECT_EQ(key->file_name, "AuthKey_ab12CD.p8");
    EXPECT_EQ(key->text, pem);
}

TEST_F(AscKeys, UiCommandsGiveWireObjectsAndRefuseBadArguments) {
    const auto path = put("Downloads/AuthKey_ab12CD.p8");
    const auto listed = find_asc_keys(folders);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]["keyId"], "AB12CD");
    EXPECT_EQ(listed[0]["folder"], "Downloads");

    // The path argument is trimmed before it is resolved.
    const nlohmann::json arg = "  " + path.string() + "\n";
    const auto key = read_asc_key(&arg, folders);
    ASSERT_TRUE(key) << key.error().message;
    EXPECT_EQ((*key)["keyId"], "AB12CD");
    EXPECT_EQ((*key)["text"], pem);

    const nlohmann::json number = 5;
    EXPECT_EQ(read_asc_key(nullptr, folders).error().message, "\"path\" is required");
    EXPECT_EQ(read_asc_key(&number, folders).error().message,
              "\"path\": invalid type: integer `5`, expected a string");
    const nlohmann::json elsewhere = (home / "Documents" / "AuthKey_X.p8").string();
    const auto refused = read_asc_key(&elsewhere, folders);
    EXPECT_EQ(refused.error().code, "invalid_input");
    EXPECT_EQ(refused.error().message, asc_key_not_allowed);
}

TEST_F(AscKeys, PathThroughDotDotReadsTheFile) {
    put("Desktop/AuthKey_K.p8");
    const auto path = (home / "Desktop" / ".." / "Desktop" / "AuthKey_K.p8").string();
    EXPECT_TRUE(read_asc_key_file(path, folders));
}

TEST_F(AscKeys, RefusesWithThePartsTexts) {
    std::string big(asc_key_max_bytes + 1, 'A');
    big.replace(0, 17, "BEGIN PRIVATE KEY");
    std::string exact(asc_key_max_bytes, 'A');
    exact.replace(0, 17, "BEGIN PRIVATE KEY");
    struct Case {
        fs::path rel;
        std::string text;
        std::string refusal;  // empty: read
    };
    const std::string not_allowed(asc_key_not_allowed);
    const Case cases[] = {
        {"Documents/AuthKey_A.p8", std::string(pem), not_allowed},
        {"Downloads/keys/AuthKey_B.p8", std::string(pem), not_allowed},
        {"Downloads/AuthKey_C.P8", std::string(pem), not_allowed},
        {"Downloads/AuthKey_Big.p8", big, std::string(asc_key_too_large)},
        {"Downloads/AuthKey_Exact.p8", exact, ""},
        {"Downloads/AuthKey_Ec.p8", "-----BEGIN EC PRIVATE KEY-----\nx\n",
         std::string(asc_key_not_private_key)},
        {"Downloads/AuthKey_Bin.p8", "BEGIN PRIVATE KEY \xff\xfe",
         "cannot read the key: stream did not contain valid UTF-8"},
    };
    for (const auto& c : cases) {
        auto path = put(c.rel, c.text);
        auto read = read_asc_key_file(path.string(), folders);
        if (c.refusal.empty()) {
            EXPECT_TRUE(read) << c.rel;
        } else {
            ASSERT_FALSE(read) << c.rel;
            EXPECT_EQ(read.error(), c.refusal) << c.rel;
        }
    }
    EXPECT_EQ(read_asc_key_file((home / "Downloads/AuthKey_None.p8").string(), folders).error(),
              not_allowed);
}

TEST_F(AscKeys, LinksAreJudgedByTheirTarget) {
    auto target = put("Downloads/AuthKey_T.p8");
    fs::create_directories(home / "Desktop");
    fs::create_symlink(target, home / "Desktop/AuthKey_L.p8");
    auto via_link = read_asc_key_file((home / "Desktop/AuthKey_L.p8").string(), folders);
    ASSERT_TRUE(via_link);
    EXPECT_EQ(via_link->key_id, "T");

    auto outside = put("Documents/AuthKey_O.p8");
    fs::create_symlink(outside, home / "Desktop/AuthKey_Escape.p8");
    auto escaped = read_asc_key_file((home / "Desktop/AuthKey_Escape.p8").string(), folders);
    ASSERT_FALSE(escaped);
    EXPECT_EQ(escaped.error(), asc_key_not_allowed);
}

}  // namespace
}  // namespace vorlaquin::desktop
