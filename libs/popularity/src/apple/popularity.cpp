// The Apple Ads popularity source: the insights query in batches, the best row of each phrase and
// the fetch and test of the source.
#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "vorlaquin/base/json.hpp"
#include "vorlaquin/popularity/apple_ads_popularity.hpp"
#include "wire.hpp"

namespace vorlaquin::popularity {

namespace {

constexpr std::string_view kInsightsPath = "/insights/apps/search-term-popularity/query";
constexpr std::string_view kRowRecord = "struct SearchTermRow";

Result<std::optional<std::string>, std::string> optional_text(const Json& row,
                                                              std::string_view key) {
    const Json* value = strict::optional_member(row, key);
    if (!value) return std::optional<std::string>{};
    if (!value->is_string()) return unexpected(strict::invalid_type(*value, kRowRecord));
    return std::optional(value->get<std::string>());
}

Result<std::optional<double>, std::string> optional_number(const Json& row, std::string_view key) {
    const Json* value = strict::optional_member(row, key);
    if (!value) return std::optional<double>{};
    return std::optional(VQ_TRY(strict::read_f64(*value)));
}

Result<std::string, std::string> required_text(const Json& row, std::string_view key) {
    const Json& value = *VQ_TRY(strict::required_member(row, key));
    if (!value.is_string()) return unexpected(strict::invalid_type(value, kRowRecord));
    return value.get<std::string>();
}

Result<SearchTermRow, std::string> read_search_term_row(const Json& row) {
    VQ_TRY(strict::expect_struct(row, "SearchTermRow"));
    SearchTermRow out;
    out.search_term = VQ_TRY(required_text(row, "searchTerm"));
    out.country_or_region = VQ_TRY(required_text(row, "countryOrRegion"));
    out.genre = VQ_TRY(optional_text(row, "genre"));
    out.week = VQ_TRY(optional_text(row, "week"));
    out.month = VQ_TRY(optional_text(row, "month"));
    out.popularity_1to100 = VQ_TRY(optional_number(row, "searchPopularity1to100"));
    out.popularity_1to5 = VQ_TRY(optional_number(row, "searchPopularity1to5"));
    return out;
}

std::uint8_t whole_score(double value) {
    if (!std::isfinite(value)) return 0;
    return static_cast<std::uint8_t>(std::clamp(std::round(value), 0.0, 100.0));
}

// The value a row reports, or nothing when it has no finite one.
std::optional<ReportedValue> row_value(const SearchTermRow& row) {
    if (row.popularity_1to100 && std::isfinite(*row.popularity_1to100)) {
        return ReportedValue{*row.popularity_1to100, whole_score(*row.popularity_1to100)};
    }
    if (row.popularity_1to5 && std::isfinite(*row.popularity_1to5)) {
        return ReportedValue{*row.popularity_1to5, whole_score(*row.popularity_1to5 * 20.0)};
    }
    return std::nullopt;
}

}  // namespace

std::unordered_map<std::string, ReportedValue> best_search_term_rows(
    const std::vector<SearchTermRow>& rows, const std::vector<std::string>& asked) {
    std::unordered_set<std::string> asked_keys;
    asked_keys.reserve(asked.size());
    for (const auto& phrase : asked) asked_keys.insert(collapse_whitespace(phrase));

    struct Best {
        ReportedValue value;
        std::string_view period;
    };
    std::unordered_map<std::string, Best> best;
    best.reserve(asked_keys.size());
    for (const auto& row : rows) {
        const auto value = row_value(row);
        if (!value) continue;
        std::string key = collapse_whitespace(row.search_term);
        if (!asked_keys.contains(key)) continue;
        std::string_view period;
        if (row.week) {
            period = *row.week;
        } else if (row.month) {
            period = *row.month;
        }
        auto [it, inserted] = best.try_emplace(std::move(key), Best{*value, period});
        if (inserted) continue;
        Best& held = it->second;
        if (period > held.period || (period == held.period && value->score > held.value.score)) {
            held = {*value, period};
        }
    }
    std::unordered_map<std::string, ReportedValue> out;
    out.reserve(best.size());
    for (auto& [key, held] : best) out.emplace(key, held.value);
    return out;
}

std::pair<Day, Day> popularity_weeks(Day today, std::uint32_t weeks) {
    const unsigned from_monday = std::chrono::weekday(today).iso_encoding() - 1;  // Monday 0
    const int back = from_monday == 6 ? 1 : static_cast<int>(from_monday) + 2;
    const Day end = today - std::chrono::days(back);
    const Day start = end - std::chrono::days(7 * static_cast<std::int64_t>(weeks) - 1);
    return {start, end};
}

Result<std::vector<SearchTermRow>, PopularityError> query_search_term_popularity(
    AppleAdsClient& client, std::string_view country, const std::vector<std::string>& phrases,
    Day today) {
    std::vector<SearchTermRow> rows;
    if (phrases.empty()) return rows;
    const std::uint64_t account = VQ_TRY(client.ad_account_id());
    const auto [start, end] = popularity_weeks(today, client.config().lookback_weeks);
    const std::size_t batch = client.config().batch_size;

    const AppleAdsClient::RowSink take = [&](const Json& row) -> Result<void, std::string> {
        rows.push_back(VQ_TRY(read_search_term_row(row)));
        return {};
    };
    for (std::size_t at = 0; at < phrases.size(); at += batch) {
        const auto first = phrases.begin() + static_cast<std::ptrdiff_t>(at);
        const auto last =
            phrases.begin() + static_cast<std::ptrdiff_t>(std::min(phrases.size(), at + batch));
        const Json body = {
            {"fields", Json::array({"searchPopularity1to100", "searchPopularity1to5"})},
            {"filters", Json::array({
                            {{"field", "countryOrRegion"},
                             {"operator", "EQUALS"},
                             {"value", ascii_upper_letters(country)}},
                            {{"field", "searchTerm"},
                             {"operator", "IN"},
                             {"value", std::vector<std::string>(first, last)}},
                        })},
            {"timeRange",
             {{"start", format_day(start)},
              {"end", format_day(end)},
              {"granularity", "WEEKLY_SUN_SAT"}}},
        };
        VQ_TRY(client.query_paged(kInsightsPath, body, account, take));
    }
    return rows;
}

AppleAdsProvider::AppleAdsProvider(std::shared_ptr<AppleAdsClient> client)
    : client_(std::move(client)) {}

SourceHealth AppleAdsProvider::status() const {
    return read_source_health(health_);
}

SourceHealth AppleAdsProvider::test() {
    const Result<std::string, PopularityError> outcome = client_->ad_account_id().map(
        [](std::uint64_t id) { return "ad account " + std::to_string(id); });
    return record_test_health(outcome, health_);
}

Result<PopularityFetch, PopularityError> AppleAdsProvider::fetch(const PopularityQuery& query) {
    return record_fetch_health(fetch_rows(query), kAppleAdsName, health_);
}

Result<PopularityFetch, PopularityError> AppleAdsProvider::fetch_rows(
    const PopularityQuery& query) {
    if (query.store != Store::apple) {
        return unexpected(
            PopularityError::unsupported("Apple Ads popularity covers App Store storefronts only"));
    }
    const std::vector<std::string> phrases = unique_query_phrases(query.phrases);
    const UtcTime now = client_->clock().now();
    const auto rows =
        VQ_TRY(query_search_term_popularity(*client_, query.country, phrases, utc_day(now)));

    PopularityFetch fetch;
    fetch.source = fetch.source_kind = PopularitySource::apple_ads;
    fetch.rows = rows_for_reported_phrases(phrases, best_search_term_rows(rows, phrases),
                                           query.country, query.store, now);
    fetch.unreported = unreported_phrases(phrases, fetch.rows);
    return fetch;
}

}  // namespace vorlaquin::popularity
