#include "vorlaquin/rules/next_action.hpp"

#include <algorithm>
#include <cmath>
#include <compare>

#include <nlohmann/json.hpp>

#include "vorlaquin/base/text.hpp"
#include "vorlaquin/rules/markets.hpp"

namespace vorlaquin::rules {
namespace {

constexpr double kValueWeight = 0.45;
constexpr double kUrgencyWeight = 0.35;
constexpr double kConfidenceWeight = 0.20;
constexpr std::uint8_t kCappedImpact = 50;

double unit_factor(double x) {
    if (std::isnan(x)) return 0.0;
    return std::clamp(x, 0.0, 1.0);
}

}  // namespace

void to_json(nlohmann::json& out, const ActionMetric& metric) {
    out = nlohmann::json{{"label", metric.label}, {"text", metric.text}, {"value", nullptr}};
    if (metric.value) out["value"] = *metric.value;
}

void from_json(const nlohmann::json& in, ActionMetric& metric) {
    metric.label = in.at("label").get<std::string>();
    metric.text = in.at("text").get<std::string>();
    const auto it = in.find("value");
    if (it == in.end() || it->is_null()) {
        metric.value.reset();
    } else {
        metric.value = it->get<double>();
    }
}

void to_json(nlohmann::json& out, const ActionEvidence& evidence) {
    out = nlohmann::json{{"label", evidence.label}, {"value", evidence.value}};
}

std::string_view action_target_kind(const ActionTarget& target) {
    static constexpr std::string_view kKinds[] = {"keyword", "studio",   "audit",    "reviews",
                                                  "changes", "rankings", "analytics"};
    return kKinds[target.index()];
}

std::uint8_t action_impact(const NextAction& action, bool capped) {
    const double score = 100.0 * (kValueWeight * unit_factor(action.value) +
                                  kUrgencyWeight * unit_factor(action.urgency) +
                                  kConfidenceWeight * unit_factor(action.confidence));
    auto impact = static_cast<std::uint8_t>(std::clamp(std::round(score), 0.0, 100.0));
    if (capped) impact = std::min(impact, kCappedImpact);
    return impact;
}

ActionMetric count_metric(std::string_view label, std::uint64_t count) {
    return {std::string(label), static_cast<double>(count), std::to_string(count)};
}

std::string market_display_name(Store store, std::string_view country) {
    if (const MarketInfo* market = find_market(store, country)) return market->name;
    std::string upper(country);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

std::string demand_text(std::optional<std::uint8_t> demand, bool is_popularity) {
    if (!demand) return "unknown";
    return std::to_string(*demand) + " of 100 (" + (is_popularity ? "popularity" : "estimate") +
           ")";
}

std::string rank_text(std::optional<std::uint32_t> rank) {
    return rank ? "#" + std::to_string(*rank) : "not ranked";
}

std::string score_text(std::uint32_t score) {
    return std::to_string(score) + " of 100";
}

std::vector<std::string> dedup_adjacent(const std::vector<std::string>& texts) {
    std::vector<std::string> out;
    for (const auto& text : texts) {
        if (out.empty() || out.back() != text) out.push_back(text);
    }
    return out;
}

std::string most_common_key(const std::map<std::string, std::uint32_t>& counts) {
    const std::string* best = nullptr;
    std::uint32_t best_count = 0;
    for (const auto& [key, count] : counts) {
        if (best == nullptr || count > best_count) {
            best = &key;
            best_count = count;
        }
    }
    return best ? *best : std::string{};
}

std::uint32_t days_inclusive(Day first, Day last) {
    if (last < first) return 0;
    return static_cast<std::uint32_t>((last - first).count() + 1);
}

std::string locale_language(std::string_view locale) {
    const std::size_t cut = locale.find_first_of("-_");
    std::string language = ascii_lower(trim_unicode(locale.substr(0, cut)));
    if (language == "nb" || language == "nn") return "no";
    return language;
}

void sort_by_score_desc(std::vector<std::pair<std::string, double>>& pairs) {
    std::sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) {
        const auto order = std::strong_order(b.second, a.second);
        if (order != 0) return order < 0;
        return a.first < b.first;
    });
}

bool rival_order_less(const RivalRank& a, const RivalRank& b) {
    const auto order = std::strong_order(b.score, a.score);
    if (order != 0) return order < 0;
    if (a.count != b.count) return a.count > b.count;
    return a.app_id < b.app_id;
}

void rival_order(std::vector<RivalRank>& rivals) {
    std::sort(rivals.begin(), rivals.end(), rival_order_less);
}

}  // namespace vorlaquin::rules
