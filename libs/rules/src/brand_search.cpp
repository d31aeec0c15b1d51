#include "vorlaquin/rules/brand_search.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include <unicode/uchar.h>

#include "vorlaquin/base/json.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/rules/text_fold.hpp"
#include "vorlaquin/rules/text_match.hpp"

namespace vorlaquin::rules {

namespace {

// Words dropped from the end of a developer name before it is compared with a phrase.
constexpr std::array<std::string_view, 32> kCompanyWords = {
    "inc",          "llc",        "ltd",         "limited",      "gmbh",   "ag",      "ab",
    "sa",           "sas",        "srl",         "bv",           "oy",     "plc",     "pty",
    "co",           "corp",       "corporation", "company",      "studio", "studios", "games",
    "game",         "apps",       "app",         "labs",         "lab",    "mobile",  "software",
    "technologies", "technology", "interactive", "entertainment"};

// Where an app name's brand ends.
constexpr std::array<std::string_view, 5> kBrandSeparators = {":", " - ", " \u2013 ", " \u2014 ",
                                                              " | "};

// A leader needs this many ratings before a phrase can be its brand.
constexpr std::uint64_t kMinLeaderRatings = 10'000;
// Only this many results after the leader are looked at.
constexpr std::size_t kResultWindow = 10;
// Three strong rivals or look-alikes make a phrase generic.
constexpr std::size_t kGenericCount = 3;
// A result is a rival of the leader with a tenth of its ratings; the leader dominates with ten
// times the typical rival's.
constexpr std::uint64_t kDominance = 10;
// Names that barely carry the phrase still weigh this much in the median audience.
constexpr double kMinWeight = 0.25;
// Google Play installs per rating-equivalent.
constexpr double kInstallsPerAudience = 60.0;
// Decades of audience that make a phrase impossible (difficulty 100).
constexpr double kDifficultyDecades = 5.0;

std::uint64_t saturating_times(std::uint64_t v, std::uint64_t k) {
    if (v > std::numeric_limits<std::uint64_t>::max() / k) {
        return std::numeric_limits<std::uint64_t>::max();
    }
    return v * k;
}

std::string joined(std::span<const std::string> words) {
    std::string out;
    for (const auto& w : words) out += w;
    return out;
}

bool is_company_word(std::string_view word) {
    return std::find(kCompanyWords.begin(), kCompanyWords.end(), word) != kCompanyWords.end();
}

// A missing developer on either side counts as a different developer.
bool different_developer(const SearchResultApp& a, const SearchResultApp& b) {
    return !a.developer || !b.developer || *a.developer != *b.developer;
}

bool developer_is_phrase(const SearchResultApp& leader, const std::string& phrase_joined) {
    if (!leader.developer) return false;
    std::vector<std::string> words = folded_words(*leader.developer);
    while (words.size() >= 2 && is_company_word(words.back())) words.pop_back();
    return joined(words) == phrase_joined;
}

std::span<const SearchResultApp> first_results(std::span<const SearchResultApp> results) {
    return results.first(std::min(results.size(), kResultWindow));
}

bool is_alphanumeric(char32_t c) {
    if (u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC)) return true;
    const auto type = u_charType(static_cast<UChar32>(c));
    return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

std::vector<char32_t> code_points(std::string_view s) {
    std::vector<char32_t> out;
    for (std::size_t pos = 0; pos < s.size();) out.push_back(decode_utf8(s, pos));
    return out;
}

double audience(const SearchResultApp& app, bool google_play) {
    const auto ratings = static_cast<double>(app.rating_count);
    if (!google_play) return ratings;
    const double downloads =
        app.installs ? static_cast<double>(*app.installs) / kInstallsPerAudience : 0.0;
    if (app.rating_count == 0) return downloads;
    if (downloads > 0.0) return std::sqrt(downloads * ratings);
    return ratings;
}

}  // namespace

void to_json(nlohmann::json& j, const BrandSearchInfo& info) {
    j = Json::object();
    j["leaderId"] = info.leader_id;
    j["leaderName"] = info.leader_name;
    j["leaderRatings"] = info.leader_ratings;
    j["difficultyWithoutLeader"] =
        info.difficulty_without_leader ? Json(*info.difficulty_without_leader) : Json(nullptr);
}

std::optional<BrandSearchInfo> detect_brand_search(const SearchResults& search,
                                                   std::span<const std::string> own_app_ids,
                                                   double scale) {
    if (search.results.empty()) return std::nullopt;
    const SearchResultApp& leader = search.results.front();
    const auto others = search.results.subspan(1);
    if (leader.rating_count < kMinLeaderRatings) return std::nullopt;
    if (std::find(own_app_ids.begin(), own_app_ids.end(), leader.id) != own_app_ids.end()) {
        return std::nullopt;
    }
    const std::vector<std::string> words = folded_words(search.phrase);
    if (words.empty()) return std::nullopt;
    if (!developer_is_phrase(leader, joined(words)) && !name_matches_phrase(leader.name, words)) {
        return std::nullopt;
    }

    const PhraseTerms terms = non_generic_tokens(search.phrase);
    std::vector<std::uint64_t> matching_ratings;
    std::size_t strong_rivals = 0;
    std::size_t look_alikes = 0;
    for (const SearchResultApp& app : first_results(others)) {
        const float strength = name_match_strength(terms, app.name, app.subtitle);
        if (strength > 0.0F) {
            matching_ratings.push_back(app.rating_count);
            if (strength >= 1.0F && different_developer(app, leader) &&
                saturating_times(app.rating_count, kDominance) >= leader.rating_count) {
                ++strong_rivals;
            }
        }
        if (different_developer(app, leader) && name_matches_phrase(app.name, words)) {
            ++look_alikes;
        }
    }
    if (strong_rivals >= kGenericCount || look_alikes >= kGenericCount) return std::nullopt;
    if (!matching_ratings.empty()) {
        std::sort(matching_ratings.begin(), matching_ratings.end());
        const std::uint64_t typical = matching_ratings[matching_ratings.size() / 2];
        if (leader.rating_count < saturating_times(typical, kDominance)) return std::nullopt;
    }

    BrandSearchInfo info;
    info.leader_id = std::string(leader.id);
    info.leader_name = std::string(leader.name);
    info.leader_ratings = leader.rating_count;
    info.difficulty_without_leader =
        difficulty_from_results(SearchResults{search.phrase, search.google_play, others}, scale);
    return info;
}

std::optional<std::uint8_t> difficulty_from_results(const SearchResults& search, double scale) {
    const auto results = first_results(search.results);
    if (results.empty()) return std::nullopt;
    const PhraseTerms terms = non_generic_tokens(search.phrase);
    struct Weighted {
        double audience;
        double weight;
    };
    std::vector<Weighted> pairs;
    double total = 0.0;
    for (const SearchResultApp& app : results) {
        const double weight =
            std::max<double>(name_match_strength(terms, app.name, app.subtitle), kMinWeight);
        pairs.push_back({audience(app, search.google_play), weight});
        total += weight;
    }
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const Weighted& a, const Weighted& b) { return a.audience < b.audience; });

    // The weighted median; a running sum that lands on the half exactly splits between two pairs.
    const double half = 0.5 * total;
    double running = 0.0;
    double median = pairs.back().audience;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        running += pairs[i].weight;
        if (std::abs(running - half) <= 1e-9 * half) {
            median = i + 1 < pairs.size() ? (pairs[i].audience + pairs[i + 1].audience) / 2.0
                                          : pairs[i].audience;
            break;
        }
        if (running > half) {
            median = pairs[i].audience;
            break;
        }
    }

    const double divisor = std::fmin(std::fmax(scale, 0.001), 1.0);
    const double difficulty =
        std::log10(std::max(median, 0.0) / divisor + 1.0) / kDifficultyDecades * 100.0;
    return static_cast<std::uint8_t>(std::clamp(std::round(difficulty), 0.0, 100.0));
}

bool name_matches_phrase(std::string_view app_name, std::span<const std::string> phrase_words) {
    const std::string phrase = joined(phrase_words);
    const std::vector<std::string> name_words = folded_words(app_name);
    if (name_words.empty()) return false;
    const std::size_t allowed = char_count(phrase) >= 5 ? 1 : 0;
    return edit_distance(name_words.front(), phrase) <= allowed;
}

std::size_t edit_distance(std::string_view a, std::string_view b) {
    const std::vector<char32_t> x = code_points(a);
    const std::vector<char32_t> y = code_points(b);
    std::vector<std::size_t> previous(y.size() + 1);
    std::vector<std::size_t> current(y.size() + 1);
    for (std::size_t j = 0; j <= y.size(); ++j) previous[j] = j;
    for (std::size_t i = 1; i <= x.size(); ++i) {
        current[0] = i;
        for (std::size_t j = 1; j <= y.size(); ++j) {
            const std::size_t substitution = previous[j - 1] + (x[i - 1] == y[j - 1] ? 0 : 1);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitution});
        }
        std::swap(previous, current);
    }
    return previous[y.size()];
}

std::string brand_from_app_name(std::string_view name) {
    std::size_t cut = name.size();
    for (std::string_view sep : kBrandSeparators) cut = std::min(cut, name.find(sep));
    std::string_view kept = trim_unicode(name.substr(0, cut));
    // Drop trailing characters that are neither letters nor digits (an invalid byte counts as
    // neither).
    std::size_t end = 0;
    for (std::size_t pos = 0; pos < kept.size();) {
        if (is_alphanumeric(decode_utf8(kept, pos))) end = pos;
    }
    kept = kept.substr(0, end);
    return std::string(trim_unicode(kept));
}

bool is_usable_phrase_word(std::string_view word, const std::unordered_set<std::string>& excluded) {
    if (char_count(word) < 2) return false;
    if (std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    if (is_generic_word(word)) return false;
    if (!excluded.empty() && excluded.contains(singularize(word))) return false;
    return true;
}

}  // namespace vorlaquin::rules
