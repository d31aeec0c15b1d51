#include "vorlaquin/store-google/rpc_calls.hpp"

#include <algorithm>
#include <limits>

#include "json_text.hpp"
#include "vorlaquin/base/log.hpp"
#include "vorlaquin/base/text.hpp"

namespace vorlaquin::store_google {

namespace {

using detail::array_of;
using detail::at_path;
using detail::text_of;

constexpr std::string_view kLogTarget = "store_google::rpc_calls";

constexpr std::string_view kSearchFields =
    "[96,108,72,100,27,177,183,222,8,57,169,110,11,184,16,1,139,152,194,165,68,163,211,9,71,176,"
    "195,12,64,151,320,150,148,113,104,55,56,145,32,34,10,122]";
constexpr std::string_view kDetailsFields =
    "[1,9,10,11,13,14,19,20,38,43,47,49,52,58,59,63,69,70,73,74,75,78,79,80,91,92,95,96,97,100,"
    "101,103,106,112,119,129,137,139,141,145,146,151,155,169]";
// Shared by the search and details payloads; sent exactly as written.
constexpr std::string_view kDetailsFilter =
    "[[[1,null,1],null,[[[]]],null,null,null,null,[null,2],null,null,null,null,null,null,null,null,"
    "null,null,null,null,null,null,[1]],[null,[[[]]],null,null,[1]],[null,[[[]]],null,[1]],[null,"
    "[[[]]]],null,null,null,null,[[[[]]]],[[[[]]]]]";

// Seconds since the epoch that still make a valid date-time (about 250,000 years either way).
constexpr std::int64_t kMaxReviewSeconds = 8'000'000'000'000;

std::string json_text(std::string_view text) {
    return to_compact_json(Json(std::string(text)));
}

RpcCall generic_call(std::string_view rpc_id, std::string payload) {
    return {std::string(rpc_id), std::move(payload), std::string(kGenericTag)};
}

// The first envelope of the RPC: MissingBlock `what` without one, RpcRefused without a payload.
Result<const RpcEnvelope*, PlayStoreError> find_envelope(const std::vector<RpcEnvelope>& envelopes,
                                                         std::string_view rpc_id,
                                                         std::string_view what) {
    const auto it = std::find_if(envelopes.begin(), envelopes.end(),
                                 [&](const RpcEnvelope& e) { return e.rpc_id == rpc_id; });
    if (it == envelopes.end()) {
        return unexpected(PlayStoreError::parse_error(PlayParseError::missing_block(what)));
    }
    if (it->payload_missing || !it->payload) {
        return unexpected(
            PlayStoreError::parse_error(PlayParseError::rpc_refused(rpc_id, it->error_code)));
    }
    return &*it;
}

std::optional<std::uint64_t> request_number(std::string_view tag) {
    if (tag.starts_with('+')) tag.remove_prefix(1);
    if (tag.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : tag) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

std::optional<PlayReview> read_review_entry(const Json& entry) {
    auto id = text_of(at_path(entry, {0}));
    if (!entry.is_array() || !id) return std::nullopt;
    const Json* rating = at_path(entry, {2});
    // The reader keeps non-negative integers unsigned: a signed one is negative.
    if (!rating || !rating->is_number_unsigned()) return std::nullopt;
    const auto stars = rating->get<std::uint64_t>();
    if (stars < 1 || stars > 5) return std::nullopt;
    const Json* seconds = at_path(entry, {5, 0});
    if (!array_of(at_path(entry, {5}), 1) || !seconds || !seconds->is_number_integer()) {
        return std::nullopt;
    }
    if (seconds->is_number_unsigned() &&
        seconds->get<std::uint64_t>() > static_cast<std::uint64_t>(kMaxReviewSeconds)) {
        return std::nullopt;
    }
    const auto secs = seconds->get<std::int64_t>();
    if (secs > kMaxReviewSeconds || secs < -kMaxReviewSeconds) return std::nullopt;

    PlayReview review;
    review.id = std::move(*id);
    review.rating = static_cast<std::uint8_t>(stars);
    review.time = UtcTime{std::chrono::seconds{secs}};
    review.text = text_of(at_path(entry, {4})).value_or("");
    review.author = text_of(at_path(entry, {1, 0}));
    review.version = text_of(at_path(entry, {10}));
    return review;
}

}  // namespace

RpcCall search_call(std::string_view term) {
    std::string payload = "[[[],[[8,[20,50]],null,null,";
    payload += kSearchFields;
    payload += ",[null,null,";
    payload += kDetailsFilter;
    payload += ",[]],null,null,[[[1,2],[10,8,9]]]],[";
    payload += json_text(term);
    payload += "],4,[null,1],null,null,[1],[1]],[1]]";
    return generic_call(kSearchRpc, std::move(payload));
}

RpcCall details_call(std::string_view package, std::uint64_t request_number) {
    std::string payload = "[null,null,[";
    payload += kDetailsFields;
    payload += "],";
    payload += kDetailsFilter;
    payload += ",null,[[";
    payload += json_text(package);
    payload += ",7]]]";
    return {std::string(kDetailsRpc), std::move(payload), std::to_string(request_number)};
}

RpcCall suggest_call(std::string_view term) {
    return generic_call(kSuggestRpc, "[[null,[" + json_text(trim_unicode(term)) + "],[10],[2],4]]");
}

RpcCall reviews_call(std::string_view package, const std::optional<std::string>& page_token) {
    const std::string token = page_token ? json_text(*page_token) : "null";
    return generic_call(kReviewsRpc, "[null,null,[2,2,[100,null," + token + "],null,[]],[" +
                                         json_text(package) + ",7]]");
}

Result<std::vector<AppSummary>, PlayStoreError> read_search_envelope(
    const std::vector<RpcEnvelope>& envelopes) {
    const RpcEnvelope* envelope = VQ_TRY(find_envelope(envelopes, kSearchRpc, "search rpc"));
    return read_search_results(*envelope->payload);
}

DetailsReplies read_details_records(const std::vector<RpcEnvelope>& envelopes,
                                    const std::vector<std::string>& packages) {
    DetailsReplies replies;
    for (const RpcEnvelope& envelope : envelopes) {
        if (envelope.rpc_id != kDetailsRpc || !envelope.tag) continue;
        const auto number = request_number(*envelope.tag);
        if (!number || *number < 1 || *number > packages.size()) continue;
        const Json* payload = envelope.payload.get();
        const Json* holder = payload ? array_of(at_path(*payload, {1}), 3) : nullptr;
        if (!payload || !array_of(payload, 2) || !holder) {
            ++replies.skipped;
            continue;
        }
        const Json& record = (*holder)[2];
        std::string key = packages[*number - 1];
        if (auto named = record_package_id(record);
            named && std::find(packages.begin(), packages.end(), *named) != packages.end()) {
            key = std::move(*named);
        }
        auto details = read_details_record(record, key);
        if (!details) {
            log_event(LogLevel::debug, kLogTarget, "unreadable details record",
                      {{"package", key}, {"error", display_store_google_error(details.error())}});
            continue;
        }
        replies.records.insert_or_assign(std::move(key), std::move(*details));
    }
    return replies;
}

Result<std::vector<std::string>, PlayStoreError> read_suggestions(
    const std::vector<RpcEnvelope>& envelopes) {
    const RpcEnvelope* envelope = VQ_TRY(find_envelope(envelopes, kSuggestRpc, "suggest rpc"));
    std::vector<std::string> suggestions;
    const Json* list = at_path(*envelope->payload, {0, 0});
    if (!array_of(envelope->payload.get(), 1) || !array_of(at_path(*envelope->payload, {0}), 1) ||
        !list || !list->is_array()) {
        return suggestions;
    }
    for (const Json& entry : *list) {
        if (!array_of(&entry, 1)) continue;
        auto text = text_of(at_path(entry, {0}));
        if (!text) continue;
        if (std::find(suggestions.begin(), suggestions.end(), *text) != suggestions.end()) continue;
        suggestions.push_back(std::move(*text));
    }
    return suggestions;
}

Result<ReviewsPage, PlayStoreError> read_reviews_page(const std::vector<RpcEnvelope>& envelopes) {
    const RpcEnvelope* envelope = VQ_TRY(find_envelope(envelopes, kReviewsRpc, "reviews rpc"));
    const Json& payload = *envelope->payload;
    ReviewsPage page;
    if (!payload.is_array() || payload.empty()) return page;
    const Json& list = payload[0];
    if (!list.is_null() && !list.is_array()) {
        return unexpected(
            PlayStoreError::parse_error(PlayParseError::missing_field("reviews", "review list")));
    }
    if (list.is_array()) {
        for (const Json& entry : list) {
            if (auto review = read_review_entry(entry)) page.reviews.push_back(std::move(*review));
        }
    }
    const Json& last = payload.back();
    if (array_of(&last, 2) && last[1].is_string() &&
        !last[1].get_ref<const std::string&>().empty()) {
        page.next_token = last[1].get<std::string>();
    }
    return page;
}

}  // namespace vorlaquin::store_google
