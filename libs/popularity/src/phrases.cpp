#include "vorlaquin/popularity/phrases.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "vorlaquin/base/text.hpp"
#include "vorlaquin/base/text_scan.hpp"

namespace vorlaquin::popularity {

std::string collapse_whitespace(std::string_view text) {
    return unicode_lower(collapse_unicode_whitespace(text));
}

std::vector<std::string> unique_query_phrases(const std::vector<std::string>& phrases) {
    std::vector<std::string> out;
    std::unordered_set<std::string> seen;
    for (const auto& phrase : phrases) {
        if (trim_unicode(phrase).empty()) continue;
        if (seen.insert(collapse_whitespace(phrase)).second) out.push_back(phrase);
    }
    return out;
}

std::vector<std::string> unreported_phrases(const std::vector<std::string>& asked,
                                            const std::vector<PopularityRow>& rows) {
    std::unordered_set<std::string> reported;
    for (const auto& row : rows) reported.insert(collapse_whitespace(row.phrase));
    std::vector<std::string> out;
    for (const auto& phrase : asked) {
        if (!reported.contains(collapse_whitespace(phrase))) out.push_back(phrase);
    }
    return out;
}

std::vector<PopularityRow> rows_for_reported_phrases(
    const std::vector<std::string>& asked,
    const std::unordered_map<std::string, ReportedValue>& reported, std::string_view country,
    Store store, UtcTime fetched_at) {
    std::vector<PopularityRow> rows;
    for (const auto& phrase : asked) {
        auto hit = reported.find(collapse_whitespace(phrase));
        if (hit == reported.end()) continue;
        rows.push_back({std::string(country), store, phrase, hit->second.raw, fetched_at,
                        PopularitySource::apple_ads, hit->second.score});
    }
    return rows;
}

std::uint8_t volume_to_score(double volume) {
    if (!std::isfinite(volume) || !(volume > 0)) return 0;
    const double score = std::round(std::log10(volume + 1) / std::log10(10'000'001.0) * 100.0);
    return static_cast<std::uint8_t>(std::clamp(score, 0.0, 100.0));
}

}  // namespace vorlaquin::popularity
