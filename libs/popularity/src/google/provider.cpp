// The Google Ads Keyword Planner as a popularity source: market and language constants, phrase
// selection, batching and matching of the answers.
#include <algorithm>
#include <array>
#include <unordered_map>

#include "vorlaquin/base/text.hpp"
#include "vorlaquin/popularity/google_ads.hpp"
#include "vorlaquin/popularity/phrases.hpp"

namespace vorlaquin::popularity {

namespace {

struct CountryRow {
    std::string_view code;
    std::uint16_t iso;
    std::string_view language;
};

constexpr std::array<CountryRow, 64> kCountries{{
    {"ae", 784, "ar"}, {"ar", 32, "es"},  {"at", 40, "de"},  {"au", 36, "en"},
    {"be", 56, "nl"},  {"bg", 100, "bg"}, {"bd", 50, "bn"},  {"br", 76, "pt"},
    {"ca", 124, "en"}, {"ch", 756, "de"}, {"cl", 152, "es"}, {"cn", 156, "zh-cn"},
    {"co", 170, "es"}, {"cz", 203, "cs"}, {"de", 276, "de"}, {"dk", 208, "da"},
    {"eg", 818, "ar"}, {"ee", 233, "et"}, {"es", 724, "es"}, {"fi", 246, "fi"},
    {"fr", 250, "fr"}, {"gb", 826, "en"}, {"gr", 300, "el"}, {"hk", 344, "zh-tw"},
    {"hr", 191, "hr"}, {"hu", 348, "hu"}, {"id", 360, "id"}, {"ie", 372, "en"},
    {"il", 376, "iw"}, {"in", 356, "en"}, {"is", 352, "is"}, {"it", 380, "it"},
    {"jp", 392, "ja"}, {"ke", 404, "en"}, {"kr", 410, "ko"}, {"kz", 398, "ru"},
    {"lt", 440, "lt"}, {"lv", 428, "lv"}, {"mx", 484, "es"}, {"my", 458, "ms"},
    {"ng", 566, "en"}, {"nl", 528, "nl"}, {"no", 578, "no"}, {"nz", 554, "en"},
    {"pe", 604, "es"}, {"ph", 608, "en"}, {"pk", 586, "ur"}, {"pl", 616, "pl"},
    {"pt", 620, "pt"}, {"ro", 642, "ro"}, {"rs", 688, "sr"}, {"ru", 643, "ru"},
    {"sa", 682, "ar"}, {"se", 752, "sv"}, {"sg", 702, "en"}, {"si", 705, "sl"},
    {"sk", 703, "sk"}, {"th", 764, "th"}, {"tr", 792, "tr"}, {"tw", 158, "zh-tw"},
    {"ua", 804, "uk"}, {"us", 840, "en"}, {"vn", 704, "vi"}, {"za", 710, "en"},
}};

struct LanguageRow {
    std::string_view code;
    std::uint32_t id;
};

constexpr std::array<LanguageRow, 49> kLanguages{{
    {"ar", 1019}, {"bn", 1056}, {"bg", 1020}, {"ca", 1038}, {"hr", 1039}, {"cs", 1021},
    {"de", 1001}, {"da", 1009}, {"nl", 1010}, {"en", 1000}, {"et", 1043}, {"tl", 1042},
    {"fi", 1011}, {"fr", 1002}, {"gu", 1072}, {"iw", 1027}, {"hi", 1023}, {"hu", 1024},
    {"is", 1026}, {"id", 1025}, {"it", 1004}, {"ja", 1005}, {"kn", 1086}, {"ko", 1012},
    {"lv", 1028}, {"lt", 1029}, {"ms", 1102}, {"el", 1022}, {"ml", 1098}, {"mr", 1101},
    {"no", 1013}, {"fa", 1064}, {"pl", 1030}, {"pt", 1014}, {"pa", 1110}, {"ro", 1032},
    {"ru", 1031}, {"sr", 1035}, {"sk", 1033}, {"sl", 1034}, {"es", 1003}, {"sv", 1015},
    {"te", 1131}, {"th", 1044}, {"tr", 1037}, {"uk", 1036}, {"ur", 1041}, {"vi", 1040},
    {"ta", 1130},
}};

constexpr std::uint32_t kChineseSimplified = 1017;
constexpr std::uint32_t kChineseTraditional = 1018;

const CountryRow* find_country(std::string_view country) {
    const std::string code = unicode_lower(trim_unicode(country));
    auto it = std::find_if(kCountries.begin(), kCountries.end(),
                           [&](const CountryRow& row) { return row.code == code; });
    return it == kCountries.end() ? nullptr : &*it;
}

std::optional<std::uint32_t> language_id(std::string_view primary) {
    auto it = std::find_if(kLanguages.begin(), kLanguages.end(),
                           [&](const LanguageRow& row) { return row.code == primary; });
    if (it == kLanguages.end()) return std::nullopt;
    return it->id;
}

// Google Ads takes phrases of at most 80 characters and 10 words (after trimming).
bool accepted_by_google(std::string_view phrase) {
    const std::string_view trimmed = trim_unicode(phrase);
    if (char_count(trimmed) > 80) return false;
    std::size_t words = 0;
    bool in_word = false;
    for (std::size_t pos = 0; pos < trimmed.size();) {
        const bool space = is_unicode_whitespace(decode_utf8(trimmed, pos));
        if (!space && !in_word) ++words;
        in_word = !space;
    }
    return words <= 10;
}

}  // namespace

std::optional<std::uint32_t> google_ads_geo_target(std::string_view country) {
    const CountryRow* row = find_country(country);
    if (!row) return std::nullopt;
    return 2000u + row->iso;
}

std::optional<std::string_view> google_ads_default_language(std::string_view country) {
    const CountryRow* row = find_country(country);
    if (!row) return std::nullopt;
    return row->language;
}

Result<std::uint32_t, PopularityError> google_ads_language_constant(std::string_view tag) {
    std::string normal = unicode_lower(trim_unicode(tag));
    std::replace(normal.begin(), normal.end(), '_', '-');
    const std::string primary = normal.substr(0, normal.find('-'));
    std::optional<std::uint32_t> id;
    if (primary == "fil") {
        id = language_id("tl");
    } else if (primary == "zh") {
        const bool traditional = normal.find("tw") != std::string::npos ||
                                 normal.find("hk") != std::string::npos ||
                                 normal.find("hant") != std::string::npos;
        id = traditional ? kChineseTraditional : kChineseSimplified;
    } else if (primary == "he") {
        id = language_id("iw");
    } else if (primary == "nb" || primary == "nn") {
        id = language_id("no");
    } else {
        id = language_id(primary);
    }
    if (!id) {
        return unexpected(PopularityError::unsupported("Google Ads has no language constant for '" +
                                                       std::string(tag) + "'"));
    }
    return *id;
}

KeywordPlannerProvider::KeywordPlannerProvider(std::shared_ptr<KeywordPlannerClient> client)
    : client_(std::move(client)) {}

SourceHealth KeywordPlannerProvider::status() const {
    return read_source_health(health_);
}

SourceHealth KeywordPlannerProvider::test() {
    Result<std::string, PopularityError> outcome =
        client_->fetch_historical_metrics({"weather"}, 1000, 2840).map([&](const auto&) {
            return "customer " + client_->customer_id();
        });
    return record_test_health(outcome, health_);
}

Result<PopularityFetch, PopularityError> KeywordPlannerProvider::fetch(
    const PopularityQuery& query) {
    return record_fetch_health(fetch_rows(query), kKeywordPlannerName, health_);
}

Result<PopularityFetch, PopularityError> KeywordPlannerProvider::fetch_rows(
    const PopularityQuery& query) {
    const auto geo = google_ads_geo_target(query.country);
    if (!geo) {
        return unexpected(PopularityError::unsupported("no Google Ads geo target for country '" +
                                                       query.country + "'"));
    }
    const std::string language =
        query.language ? *query.language : std::string(*google_ads_default_language(query.country));
    const std::uint32_t language_id = VQ_TRY(google_ads_language_constant(language));

    const std::vector<std::string> unique = unique_query_phrases(query.phrases);
    std::vector<std::string> selected;
    std::copy_if(unique.begin(), unique.end(), std::back_inserter(selected), accepted_by_google);

    std::vector<HistoricalMetricsResult> results;
    const std::size_t batch = client_->batch_size();
    for (std::size_t at = 0; at < selected.size(); at += batch) {
        const std::vector<std::string> part(
            selected.begin() + static_cast<std::ptrdiff_t>(at),
            selected.begin() + static_cast<std::ptrdiff_t>(std::min(at + batch, selected.size())));
        auto answered = VQ_TRY(client_->fetch_historical_metrics(part, language_id, *geo));
        std::move(answered.begin(), answered.end(), std::back_inserter(results));
    }

    // The first result to claim a key keeps it; an exact text beats any close variant.
    std::unordered_map<std::string, std::int64_t> exact;
    std::unordered_map<std::string, std::int64_t> variants;
    for (const auto& result : results) {
        if (!result.keyword_metrics || !result.keyword_metrics->avg_monthly_searches) continue;
        const std::int64_t searches = *result.keyword_metrics->avg_monthly_searches;
        exact.emplace(collapse_whitespace(result.text), searches);
        for (const auto& variant : result.close_variants) {
            variants.emplace(collapse_whitespace(variant), searches);
        }
    }

    PopularityFetch fetch;
    fetch.source = fetch.source_kind = PopularitySource::google_ads_planner;
    const UtcTime now = client_->clock().now();
    for (const auto& phrase : selected) {
        const std::string key = collapse_whitespace(phrase);
        auto hit = exact.find(key);
        if (hit == exact.end()) {
            hit = variants.find(key);
            if (hit == variants.end()) continue;
        }
        const double searches = static_cast<double>(hit->second);
        fetch.rows.push_back({query.country, query.store, phrase, searches, now,
                              PopularitySource::google_ads_planner, volume_to_score(searches)});
    }
    fetch.unreported = unreported_phrases(unique, fetch.rows);
    return fetch;
}

}  // namespace vorlaquin::popularity
