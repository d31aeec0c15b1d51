// The typed records of two Apple Ads responses that the search-term reports read: the campaign
// query (`CampaignListResponse`) and the rows of the search-term report pages
// (`SearchTermRowWire`). Decode-only, read by the strict rules of wire.hpp: members matched
// exactly, other members skipped, null counted as absent for optional members, whole numbers only
// as JSON integers from 0 to 2^64-1. A required member that is absent fails as "missing field
// `{key}`" naming the first such member in declaration order, after the present members have been
// read; a value of the wrong kind fails as "invalid type: {kind}, expected {what}". Repeated
// members are refused when the body is read (AdsDecode::strict).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vorlaquin/base/json.hpp"
#include "vorlaquin/base/result.hpp"

namespace vorlaquin::popularity::wire {

struct IncludeList {
    std::vector<std::string> include;  // absent: empty; null is refused
};

struct Targeting {
    std::optional<IncludeList> country_or_region;  // "countryOrRegion"
};

struct CampaignWire {
    std::uint64_t id = 0;
    std::string name;
    std::string promoted_object_type;  // "promotedObjectType"
    std::string promoted_object_id;    // "promotedObjectId", text only
    std::optional<std::string> status;
    std::optional<std::string> display_status;  // "displayStatus"
    bool deleted = false;
    std::optional<Targeting> targeting;
};

struct Pagination {
    std::optional<std::uint64_t> total_count;  // "totalCount"
};

struct CampaignListResponse {
    std::vector<CampaignWire> result;
    std::optional<Pagination> pagination;
};

struct KeywordWire {
    std::optional<std::string> text;
    std::optional<std::string> match_type;  // "matchType"
};

struct SearchTermMeta {
    std::uint64_t campaign_id = 0;                  // "campaignId"
    std::optional<std::string> search_term_text;    // "searchTermText"
    std::optional<std::string> search_term_source;  // "searchTermSource"
    std::optional<std::string> country_or_region;   // "countryOrRegion"
    std::optional<KeywordWire> keyword;
};

struct Metrics {
    std::uint64_t impressions = 0;
    std::uint64_t taps = 0;
    std::uint64_t tap_installs = 0;               // "tapInstalls"
    std::optional<std::uint64_t> total_installs;  // "totalInstalls"
};

struct SearchTermRowWire {
    SearchTermMeta metadata;
    Metrics total_metrics;  // "totalMetrics"
};

Result<CampaignListResponse, std::string> read_campaign_list_response(const Json& value);
Result<SearchTermRowWire, std::string> read_search_term_row_wire(const Json& value);

}  // namespace vorlaquin::popularity::wire
