// Merging search-term rows into statistics, the partial-failure warning and the refresh's user
// messages.
#include <algorithm>
#include <limits>
#include <map>
#include <unordered_map>

#include "vorlaquin/base/text.hpp"
#include "vorlaquin/base/text_scan.hpp"
#include "vorlaquin/engine/popularity/apple_ads.hpp"
#include "vorlaquin/engine/search_terms/search_terms.hpp"

namespace vorlaquin::engine {

namespace {

using popularity::PopularityError;
using popularity::SearchTermReportRow;
using storage::SearchTermStat;

constexpr std::string_view kLowVolume = "LOW_VOLUME";
constexpr std::size_t kNamedFailures = 3;

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
    const std::uint64_t sum = a + b;
    return sum < a ? std::numeric_limits<std::uint64_t>::max() : sum;
}

struct KeywordEntry {
    std::optional<std::string> match_type;
    std::optional<std::string> source;
    std::uint64_t impressions = 0;
};

struct TermGroup {
    std::string country;
    std::string term;
    std::optional<std::string> source;
    std::uint64_t impressions = 0;
    std::uint64_t taps = 0;
    std::uint64_t installs = 0;
    std::map<std::string, KeywordEntry> keywords;
};

std::string term_key(const SearchTermReportRow& row) {
    if (!row.term || (row.source && *row.source == kLowVolume)) return {};
    const std::string words = collapse_unicode_whitespace(*row.term);
    if (words.empty()) return {};
    const std::string lower = unicode_lower(words);
    return std::string(truncate_chars(lower, kSearchTermKeyChars));
}

SearchTermStat stat_of(TermGroup& group) {
    SearchTermStat stat;
    stat.country = std::move(group.country);
    stat.term = std::move(group.term);
    stat.keywords = static_cast<std::uint32_t>(
        std::min<std::size_t>(group.keywords.size(), std::numeric_limits<std::uint32_t>::max()));
    stat.impressions = group.impressions;
    stat.taps = group.taps;
    stat.installs = group.installs;
    // The map runs in byte order, so the first of equal impressions is the smallest keyword.
    auto best = group.keywords.end();
    for (auto it = group.keywords.begin(); it != group.keywords.end(); ++it) {
        if (best == group.keywords.end() || it->second.impressions > best->second.impressions)
            best = it;
    }
    if (best != group.keywords.end()) {
        stat.keyword = best->first;
        stat.match_type = std::move(best->second.match_type);
        stat.source = std::move(best->second.source);
    } else {
        stat.source = std::move(group.source);
    }
    return stat;
}

}  // namespace

std::vector<SearchTermStat> aggregate_search_terms(std::vector<SearchTermReportRow> rows) {
    std::vector<TermGroup> groups;
    std::unordered_map<std::string, std::size_t> index;  // country, NUL, term -> group
    std::string key;
    for (SearchTermReportRow& row : rows) {
        std::string term = term_key(row);
        std::string country = ascii_lower(row.country);
        key.assign(country).push_back('\0');
        key += term;
        auto [slot, fresh] = index.try_emplace(key, groups.size());
        if (fresh) groups.push_back({std::move(country), std::move(term), {}, 0, 0, 0, {}});
        TermGroup& group = groups[slot->second];

        group.impressions = saturating_add(group.impressions, row.impressions);
        group.taps = saturating_add(group.taps, row.taps);
        const std::uint64_t installs = row.total_installs && *row.total_installs >= row.tap_installs
                                           ? *row.total_installs
                                           : row.tap_installs;
        group.installs = saturating_add(group.installs, installs);

        const std::string_view keyword = row.keyword ? trim_unicode(*row.keyword) : "";
        if (!keyword.empty()) {
            auto [entry, added] = group.keywords.try_emplace(unicode_lower(keyword));
            if (added) {
                entry->second.match_type = std::move(row.match_type);
                entry->second.source = row.source;
            }
            entry->second.impressions = saturating_add(entry->second.impressions, row.impressions);
        } else if (!group.source && row.source) {
            group.source = std::move(row.source);
        }
    }

    std::vector<SearchTermStat> stats;
    stats.reserve(groups.size());
    for (TermGroup& group : groups) stats.push_back(stat_of(group));
    std::sort(stats.begin(), stats.end(), [](const SearchTermStat& a, const SearchTermStat& b) {
        if (a.impressions != b.impressions) return a.impressions > b.impressions;
        if (a.taps != b.taps) return a.taps > b.taps;
        if (a.country != b.country) return a.country < b.country;
        return a.term < b.term;
    });
    return stats;
}

std::optional<std::string> search_terms_warning(const std::vector<FailedCampaign>& failed,
                                                std::size_t campaigns) {
    if (failed.empty()) return std::nullopt;
    std::string items;
    for (std::size_t i = 0; i < std::min(failed.size(), kNamedFailures); ++i) {
        if (i > 0) items += ", ";
        items += '"' + failed[i].name + '"';
    }
    if (failed.size() > kNamedFailures) {
        items += ", +" + std::to_string(failed.size() - kNamedFailures) + " more";
    }
    return "Apple Ads didn't send the search terms of " + std::to_string(failed.size()) + " of " +
           std::to_string(campaigns) + " campaigns (" + items +
           "): " + popularity::display_popularity_error(failed.front().error) +
           ". The other campaigns are shown.";
}

ApiError search_terms_error_to_api(PopularityError error) {
    using Kind = PopularityError::Kind;
    constexpr std::string_view code = codes::popularity_error;
    switch (error.kind) {
        case Kind::NotConfigured:
        case Kind::AuthFailed: {
            ApiError api = api_error(code, kAppleAdsKeySentence);
            api.action = ErrorAction::replace_key;
            return api;
        }
        case Kind::Forbidden:
            return api_error(code,
                             "Your Apple Ads API user can't read campaign reports. Give it a role "
                             "with report access (API Read Only is enough).");
        case Kind::RateLimited:
            return api_error(code, kAppleAdsRateSentence);
        default:
            return api_error(code, "Apple Ads didn't send the search terms: " +
                                       popularity::display_popularity_error(error));
    }
}

std::pair<Day, Day> search_terms_window(Day today, std::uint32_t days) {
    const Day last = today - std::chrono::days(2);
    const Day first = last - std::chrono::days(static_cast<std::int64_t>(days) - 1);
    return {first, last};
}

}  // namespace vorlaquin::engine
