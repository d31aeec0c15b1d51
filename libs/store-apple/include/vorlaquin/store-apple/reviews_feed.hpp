// The public customer-reviews feed of an App Store app: 50 most recent reviews per page, per
// country. Unusable entries are dropped one by one; only a broken document fails a page.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/base/clock.hpp"
#include "vorlaquin/store-apple/client.hpp"

namespace vorlaquin::store_apple {

inline constexpr std::size_t kReviewsPerFeedPage = 50;

struct FeedReview {
    std::string id;
    std::string body;  // empty when the entry has no content
    std::optional<std::string> title;
    std::optional<std::string> author;
    std::optional<std::string> version;
    UtcTime updated;
    std::uint8_t rating = 0;  // 1..5
    friend bool operator==(const FeedReview&, const FeedReview&) = default;
};

// Reads one feed document. Parse (context "customer reviews feed") when the document, its top
// level or its feed is broken, or when `entry` is a string, number or boolean ("entry is {}").
Result<std::vector<FeedReview>, AppStoreError> read_reviews_feed(std::string_view body);

// The URL of one page (counting from 1) of an app's feed in a country.
std::string reviews_feed_url(const AppStoreClient& client, std::string_view country,
                             std::string_view app_id, std::uint32_t page);

// Fetches one page (host key apple-itunes, label "reviews") and reads it.
Result<std::vector<FeedReview>, AppStoreError> fetch_customer_reviews(const AppStoreClient& client,
                                                                      std::string_view country,
                                                                      std::string_view app_id,
                                                                      std::uint32_t page);

}  // namespace vorlaquin::store_apple
