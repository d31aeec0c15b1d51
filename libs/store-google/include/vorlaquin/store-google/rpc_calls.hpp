// The four remote procedures of the batch RPC endpoint that the system uses: what each call sends
// (id, payload, tag) and how its envelope reads.
//   lGYRle  search results for a term
//   Ws7gDc  details of one app (several per request, told apart by their request number)
//   IJ4APc  search suggestions (autocomplete)
//   UsvDTd  one page of an app's public reviews
// Payloads are fixed JSON shapes with only the term, package or page token inserted; country and
// language travel as the request's gl and hl. Pure functions, callable from any thread.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/base/app_summary.hpp"
#include "vorlaquin/base/clock.hpp"
#include "vorlaquin/base/result.hpp"
#include "vorlaquin/store-google/batchexecute.hpp"
#include "vorlaquin/store-google/errors.hpp"
#include "vorlaquin/store-google/page_data.hpp"

namespace vorlaquin::store_google {

inline constexpr std::string_view kSearchRpc = "lGYRle";
inline constexpr std::string_view kDetailsRpc = "Ws7gDc";
inline constexpr std::string_view kSuggestRpc = "IJ4APc";
inline constexpr std::string_view kReviewsRpc = "UsvDTd";
inline constexpr std::string_view kGenericTag = "generic";

// The term is sent exactly as given (not trimmed).
RpcCall search_call(std::string_view term);
// Tagged with the request number, so replies can be matched to the packages asked.
RpcCall details_call(std::string_view package, std::uint64_t request_number);
// The term is trimmed before it is sent.
RpcCall suggest_call(std::string_view term);
// `page_token` is the previous page's token; none for the first page.
RpcCall reviews_call(std::string_view package, const std::optional<std::string>& page_token);

// The first envelope of the search RPC read as search results: MissingBlock "search rpc" without
// one, RpcRefused (lGYRle, code) when it has no payload, else read_search_results' outcome.
Result<std::vector<AppSummary>, PlayStoreError> read_search_envelope(
    const std::vector<RpcEnvelope>& envelopes);

struct DetailsReplies {
    std::map<std::string, PlayDetails> records;
    std::uint64_t skipped = 0;  // replies present but without a usable record
};
// The details replies to `packages` (asked in that order, numbered from 1). A reply is stored
// under the package its record names when that package was asked, else under the package of its
// request number. Never fails; unreadable records are logged and left out.
DetailsReplies read_details_records(const std::vector<RpcEnvelope>& envelopes,
                                    const std::vector<std::string>& packages);

// Suggestions in order, trimmed, without empty ones or exact repeats. MissingBlock "suggest rpc"
// or RpcRefused (IJ4APc) as for the search; a payload of another shape gives an empty list.
Result<std::vector<std::string>, PlayStoreError> read_suggestions(
    const std::vector<RpcEnvelope>& envelopes);

struct PlayReview {
    std::string id;
    std::string text;  // empty when the review has none
    std::optional<std::string> author;
    std::optional<std::string> version;
    UtcTime time{};
    std::uint8_t rating = 0;  // 1 to 5
    friend bool operator==(const PlayReview&, const PlayReview&) = default;
};

struct ReviewsPage {
    std::vector<PlayReview> reviews;        // in response order
    std::optional<std::string> next_token;  // none on the last page
};

// One page of reviews; entries that break a rule are left out. MissingBlock "reviews rpc",
// RpcRefused (UsvDTd), or MissingField "reviews"/"review list" when the list is not an array.
Result<ReviewsPage, PlayStoreError> read_reviews_page(const std::vector<RpcEnvelope>& envelopes);

}  // namespace vorlaquin::store_google
