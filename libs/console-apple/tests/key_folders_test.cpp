#include "vorlaquin/console-apple/key_folders.hpp"

#include <map>

#include <gtest/gtest.h>

namespace vorlaquin::console_apple {
namespace {

auto env_of(std::map<std::string, std::string, std::less<>> vars) {
    return [vars = std::move(vars)](std::string_view name) -> std::optional<std::string> {
        auto it = vars.find(name);
        if (it == vars.end()) return std::nullopt;
        return it->second;
    };
}

TEST(AscKeyFolders, HomeGivesTheFiveFoldersInOrder) {
    auto folders = asc_key_folders(env_of({{"HOME", "/home/ana"}, {"USERPROFILE", "/other"}}));
    std::vector<std::filesystem::path> expected{"/home/ana/Downloads", "/home/ana/Desktop",
                                                "/home/ana/private_keys", "/home/ana/.private_keys",
                                                "/home/ana/.appstoreconnect/private_keys"};
    EXPECT_EQ(folders, expected);
}

TEST(AscKeyFolders, UserProfileServesWhenHomeIsUnset) {
    auto folders = asc_key_folders(env_of({{"USERPROFILE", "/u"}}));
    ASSERT_EQ(folders.size(), 5u);
    EXPECT_EQ(folders.front(), std::filesystem::path("/u/Downloads"));
}

TEST(AscKeyFolders, NeitherVariableGivesNoFolders) {
    EXPECT_TRUE(asc_key_folders(env_of({})).empty());
}

}  // namespace
}  // namespace vorlaquin::console_apple
