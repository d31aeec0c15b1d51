#include "vorlaquin/console-google/reviews.hpp"

#include <algorithm>

#include "decode.hpp"
#include "vorlaquin/base/json.hpp"
#include "vorlaquin/base/log.hpp"
#include "vorlaquin/base/text.hpp"

namespace vorlaquin::console_google {

namespace {

using K = PlayError::Kind;
using netkit::HttpMethod;

constexpr std::string_view kReviewsTarget = "console_google::reviews";

std::string reviews_hint() {
    return "The service account can't see or answer this app's reviews. In Play Console \u203a "
           "Users and permissions, open the service account (its email ends in " +
           std::string(kServiceAccountDomain) +
           ") and turn on \"Reply to reviews\" for this app, then try again.";
}

// A 403 of a review call carries the reviews hint in place of the general one.
PlayError with_reviews_hint(PlayError error) {
    if (error.kind == K::Forbidden) error.hint = reviews_hint();
    return error;
}

PlayError skip(std::string reason) {
    return PlayError::of(K::Unexpected, std::move(reason));
}

// The first element of `comments` that is an object holding `member`.
const Json* find_comment(const Json& comments, std::string_view member) {
    for (const Json& element : comments) {
        if (!element.is_object()) continue;
        if (auto it = element.find(member); it != element.end()) return &*it;
    }
    return nullptr;
}

}  // namespace

std::optional<std::string> json_text_field(const Json& object, std::string_view key) {
    if (!object.is_object()) return std::nullopt;
    auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    std::string text = it->get<std::string>();
    if (trim_unicode(text).empty()) return std::nullopt;
    return text;
}

std::optional<PlayTime> parse_play_timestamp(const Json& value) {
    if (!value.is_object()) return std::nullopt;
    auto it = value.find("seconds");
    if (it == value.end()) return std::nullopt;
    const std::optional<std::int64_t> seconds = detail::integer_or_decimal_text(*it);
    if (!seconds) return std::nullopt;
    // The calendar's years run from -32767 to 32767.
    using namespace std::chrono;
    constexpr auto earliest =
        sys_days(year::min() / January / 1).time_since_epoch().count() * 86400LL;
    constexpr auto latest =
        sys_days(year::max() / December / 31).time_since_epoch().count() * 86400LL;
    if (*seconds < earliest || *seconds > latest) return std::nullopt;
    return PlayTime(std::chrono::seconds(*seconds));
}

Result<PlayReview, PlayError> parse_play_review(const Json& element) {
    PlayReview review;
    auto id = json_text_field(element, "reviewId");
    if (!id) return unexpected(skip("review without id"));
    review.review_id = std::move(*id);

    const Json* user = nullptr;
    const Json* developer = nullptr;
    if (auto comments = element.find("comments");
        comments != element.end() && comments->is_array()) {
        user = find_comment(*comments, "userComment");
        developer = find_comment(*comments, "developerComment");
    }
    if (!user) return unexpected(skip("review " + review.review_id + " has no user comment"));

    const auto no_rating = [&] {
        return skip("review " + review.review_id + " has no 1\u20135 rating");
    };
    if (!user->is_object() || user->empty()) return unexpected(no_rating());
    auto rating = user->find("starRating");
    if (rating == user->end() || !rating->is_number_integer()) return unexpected(no_rating());
    const std::int64_t stars =
        rating->is_number_unsigned()
            ? static_cast<std::int64_t>(std::min<std::uint64_t>(rating->get<std::uint64_t>(), 6))
            : rating->get<std::int64_t>();
    if (stars < 1 || stars > 5) return unexpected(no_rating());
    review.rating = static_cast<std::uint8_t>(stars);

    auto modified = user->find("lastModified");
    std::optional<PlayTime> updated;
    if (modified != user->end()) updated = parse_play_timestamp(*modified);
    if (!updated) return unexpected(skip("review " + review.review_id + " has no date"));
    review.updated_at = *updated;

    std::string text = json_string(*user, "text").value_or("");
    if (auto tab = text.find('\t'); tab != std::string::npos) {
        std::string_view title = trim_unicode(std::string_view(text).substr(0, tab));
        if (!title.empty()) review.title = std::string(title);
        review.body = std::string(trim_unicode(std::string_view(text).substr(tab + 1)));
    } else {
        review.body = std::string(trim_unicode(text));
    }

    if (developer) {
        review.reply_text =
            developer->is_object() ? json_string(*developer, "text").value_or("") : std::string();
        if (developer->is_object()) {
            if (auto at = developer->find("lastModified"); at != developer->end()) {
                review.reply_at = parse_play_timestamp(*at);
            }
        }
    }
    review.author_name = json_text_field(element, "authorName");
    review.language = json_text_field(*user, "reviewerLanguage");
    review.app_version = json_text_field(*user, "appVersionName");
    return review;
}

Result<PlayReviewPage, PlayError> list_play_reviews(const PlayClient& client,
                                                    std::string_view package,
                                                    const std::optional<std::string>& page_token) {
    const std::string name = VQ_TRY(checked_package_name(package));
    QueryPairs query{{"maxResults", "100"}};
    if (page_token) query.emplace_back("token", *page_token);
    auto answer = send_play_request(client, HttpMethod::Get, "applications/" + name + "/reviews",
                                    query, nullptr);
    if (!answer) return unexpected(with_reviews_hint(std::move(answer.error())));

    PlayReviewPage page;
    if (answer->is_object()) {
        if (auto reviews = answer->find("reviews");
            reviews != answer->end() && reviews->is_array()) {
            for (const Json& element : *reviews) {
                auto review = parse_play_review(element);
                if (review) {
                    page.reviews.push_back(std::move(*review));
                } else {
                    log_event(LogLevel::warn, kReviewsTarget, "Play review skipped",
                              {{"error", display_play_error(review.error())}});
                }
            }
        }
        const auto pointer = Json::json_pointer("/tokenPagination/nextPageToken");
        if (answer->contains(pointer) && (*answer)[pointer].is_string()) {
            page.next_page_token = (*answer)[pointer].get<std::string>();
        }
    }
    return page;
}

Result<void, PlayError> check_play_review_id(std::string_view id) {
    bool ok = !id.empty() && id.size() <= 256 && id.find("..") == std::string_view::npos;
    for (char c : id) {
        ok = ok && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '-' || c == '.' || c == ':' || c == '_');
    }
    if (!ok) return unexpected(PlayError::of(K::InvalidInput, "bad review id"));
    return {};
}

Result<void, PlayError> check_play_reply_text(std::string_view text) {
    if (trim_unicode(text).empty()) {
        return unexpected(PlayError::of(K::InvalidInput, "the reply is empty"));
    }
    const std::size_t count = char_count(text);
    if (count > kMaxPlayReplyChars) {
        return unexpected(PlayError::of(K::InvalidInput, "the reply is " + std::to_string(count) +
                                                             " characters; Google Play allows " +
                                                             std::to_string(kMaxPlayReplyChars)));
    }
    return {};
}

Result<PlayReplyResult, PlayError> reply_to_play_review(const PlayClient& client,
                                                        std::string_view package,
                                                        std::string_view review_id,
                                                        std::string_view text) {
    const std::string name = VQ_TRY(checked_package_name(package));
    VQ_TRY(check_play_review_id(review_id));
    VQ_TRY(check_play_reply_text(text));
    Json body = Json::object();
    body["replyText"] = std::string(text);
    auto answer = send_play_request(
        client, HttpMethod::Post,
        "applications/" + name + "/reviews/" + std::string(review_id) + ":reply", {}, &body);
    if (!answer) return unexpected(with_reviews_hint(std::move(answer.error())));

    PlayReplyResult result{std::string(text), std::nullopt};
    if (answer->is_object()) {
        if (auto it = answer->find("result"); it != answer->end() && it->is_object()) {
            if (auto sent = json_string(*it, "replyText")) result.reply_text = std::move(*sent);
            if (auto at = it->find("lastEdited"); at != it->end()) {
                result.replied_at = parse_play_timestamp(*at);
            }
        }
    }
    return result;
}

}  // namespace vorlaquin::console_google
