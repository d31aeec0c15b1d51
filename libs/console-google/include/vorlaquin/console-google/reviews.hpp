// Play reviews and replies: one page of an app's reviews read into PlayReview records (elements
// that lack an id, a user comment, a 1-5 rating or a date are skipped with the warning
// "Play review skipped"), and the developer's public reply to one review, checked before it is
// sent. Stateless; calls block their thread and may run in parallel on the shared client.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/base/clock.hpp"
#include "vorlaquin/base/result.hpp"
#include "vorlaquin/console-google/client.hpp"

namespace vorlaquin::console_google {

using PlayTime = std::chrono::sys_seconds;

struct PlayReview {
    std::string review_id;  // untrimmed
    std::optional<std::string> author_name;
    std::optional<std::string> title;  // before the first tab of the text, trimmed
    std::string body;                  // after it (the whole text without a tab), trimmed
    std::uint8_t rating = 0;           // 1 to 5
    std::optional<std::string> language;
    std::optional<std::string> app_version;
    PlayTime updated_at;
    std::optional<std::string> reply_text;
    std::optional<PlayTime> reply_at;
    friend bool operator==(const PlayReview&, const PlayReview&) = default;
};

struct PlayReviewPage {
    std::vector<PlayReview> reviews;
    std::optional<std::string> next_page_token;
};

struct PlayReplyResult {
    std::string reply_text;
    std::optional<PlayTime> replied_at;
};

// The reply length Google Play allows, in Unicode scalar values.
inline constexpr std::size_t kMaxPlayReplyChars = 350;

// One page (maxResults 100, the token when given).
Result<PlayReviewPage, PlayError> list_play_reviews(const PlayClient& client,
                                                    std::string_view package,
                                                    const std::optional<std::string>& page_token);
// Checks the package, the review id and the text, then sends the untrimmed text.
Result<PlayReplyResult, PlayError> reply_to_play_review(const PlayClient& client,
                                                        std::string_view package,
                                                        std::string_view review_id,
                                                        std::string_view text);

// One element of the answer's `reviews`, or the reason to skip it (Unexpected).
Result<PlayReview, PlayError> parse_play_review(const nlohmann::json& element);
// An object's `seconds` (an integer or a signed decimal string); nanos are ignored.
std::optional<PlayTime> parse_play_timestamp(const nlohmann::json& value);
// 1 to 256 bytes of ASCII letters, digits, "-", ".", ":" and "_", without "..": else
// InvalidInput "bad review id".
Result<void, PlayError> check_play_review_id(std::string_view id);
// Not blank, at most 350 characters: else "the reply is empty" or
// "the reply is {} characters; Google Play allows 350".
Result<void, PlayError> check_play_reply_text(std::string_view text);
// The member when it is a string holding something besides white space, untrimmed.
std::optional<std::string> json_text_field(const nlohmann::json& object, std::string_view key);

}  // namespace vorlaquin::console_google
