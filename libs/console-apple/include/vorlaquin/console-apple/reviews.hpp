// Customer reviews of an app, one page at a time with their developer responses, and the creating
// and deleting of responses. The 403 of these operations carries a hint naming the role the key
// needs. Paging through every review is the caller's loop.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/base/clock.hpp"
#include "vorlaquin/base/result.hpp"
#include "vorlaquin/console-apple/client.hpp"
#include "vorlaquin/console-apple/error.hpp"

namespace vorlaquin::console_apple {

// The longest reply App Store Connect takes, in characters (Unicode scalar values).
inline constexpr std::size_t kMaxReplyChars = 5970;

enum class ReviewResponseState { Published, PendingPublish, OtherState };

struct ReviewResponse {
    std::string id;
    std::string body;  // "" when absent
    ReviewResponseState state = ReviewResponseState::OtherState;
    std::optional<UtcTime> last_modified;
    friend bool operator==(const ReviewResponse&, const ReviewResponse&) = default;
};

struct CustomerReview {
    std::string id;
    int rating = 0;  // 1 to 5
    UtcTime created;
    std::optional<std::string> title;  // none when blank; otherwise untrimmed
    std::string body;
    std::optional<std::string> reviewer_nickname;
    std::string territory;
    std::optional<ReviewResponse> response;
    friend bool operator==(const CustomerReview&, const CustomerReview&) = default;
};

struct CustomerReviewPage {
    std::vector<CustomerReview> reviews;
    std::optional<std::string> next;  // the page's links.next
};

// The newest reviews first (200 a page) with their responses, or the page `next_link` names.
Result<CustomerReviewPage, AscError> read_customer_reviews_page(
    const AscClient& client, std::string_view app_id,
    const std::optional<std::string>& next_link = std::nullopt);

// Creates (or replaces) the developer response of a review; the text is sent exactly as given.
Result<ReviewResponse, AscError> create_review_response(const AscClient& client,
                                                        std::string_view review_id,
                                                        std::string_view reply);

Result<void, AscError> delete_review_response(const AscClient& client,
                                              std::string_view response_id);

// The readable reviews of a page, in order; an unreadable item is skipped with a warning
// "customer review skipped" (target console_apple::reviews) carrying the error's display text.
std::vector<CustomerReview> parse_customer_reviews(const std::vector<nlohmann::json>& data,
                                                   const std::vector<nlohmann::json>& included);

// UnexpectedResponse "review response without id" when the id is not a string.
Result<ReviewResponse, AscError> parse_review_response(const nlohmann::json& resource);

// InvalidInput "the reply is empty" when blank, "the reply is {n} characters; App Store Connect
// allows 5970" when longer.
Result<void, AscError> check_reply_text(std::string_view reply);

// 1 to 128 bytes of ASCII letters, digits and "-"; otherwise InvalidInput "bad {kind} id".
Result<void, AscError> check_review_id(std::string_view kind, std::string_view id);

}  // namespace vorlaquin::console_apple
