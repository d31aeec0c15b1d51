#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "vorlaquin/ai/answers.hpp"
#include "vorlaquin/ai/request.hpp"

namespace vorlaquin::ai {
namespace {

using Problems = std::vector<std::string>;

TEST(CheckPhraseList, EmptyAndRepeatedPhrases) {
    EXPECT_EQ(check_phrase_list({}), Problems{});
    EXPECT_EQ(
        check_phrase_list(
            {"Sleep  Sounds", " ", "sleep sounds", "\t", "SLEEP\nsounds", "white noise"}),
        (Problems{"phrases: empty phrase", R"(phrases: "sleep sounds" appears more than once)",
                  "phrases: empty phrase", R"(phrases: "sleep sounds" appears more than once)"}));
    EXPECT_EQ(schema_string_max(30), (nlohmann::json{{"type", "string"}, {"maxLength", 30}}));
}

TEST(FindLocalizedItem, FirstUsableMatch) {
    const std::vector<LocalizeWireItem> items{
        {"Sleep Sounds", "de", "   "},
        {"sleep  sounds", "DE", "Schlafgeräusche"},
        {"sleep sounds", "de", "later"},
    };
    EXPECT_EQ(find_localized_item(items, " SLEEP sounds", "dE"), items[1]);
    EXPECT_EQ(find_localized_item(items, "sleep sounds", "fr"), std::nullopt);
}

TEST(AiRequest, OptionsImagesAndContent) {
    AiCallOptions options = default_call_options();
    options.model = "m";
    options.timeout = std::chrono::milliseconds{5000};
    AiRequest request = new_ai_request(options, "copy", "sys", "hello", {{"type", "object"}});
    EXPECT_EQ(request.model, "m");
    EXPECT_EQ(request.effort, std::nullopt);
    EXPECT_EQ(request.timeout, std::chrono::milliseconds{5000});
    EXPECT_EQ(new_ai_request(default_call_options(), std::nullopt, "", "", {}).timeout,
              std::chrono::milliseconds{240000});
    EXPECT_FALSE(default_call_options().cancel.stop_requested());
    EXPECT_EQ(default_call_options().priority, 1);
    EXPECT_EQ(message_content(request), nlohmann::json("hello"));

    request.images = {{"image/jpeg", "ab"}, {"image/png", "c"}, {"image/webp", "d"}};
    const nlohmann::json content = message_content(request);
    ASSERT_TRUE(content.is_array());
    ASSERT_EQ(content.size(), 4u);
    EXPECT_EQ(
        content[0],
        (nlohmann::json{
            {"type", "image"},
            {"source", {{"type", "base64"}, {"media_type", "image/jpeg"}, {"data", "YWI="}}}}));
    EXPECT_EQ(content[3], (nlohmann::json{{"type", "text"}, {"text", "hello"}}));
    const auto names = image_file_names("/run", request.images);
    EXPECT_EQ(names, (std::vector<std::filesystem::path>{"/run/image-1.jpg", "/run/image-2.png",
                                                         "/run/image-3.png"}));
}

}  // namespace
}  // namespace vorlaquin::ai
