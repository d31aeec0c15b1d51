// App-wide rules: no_update_90_days, conversion_drop and rating_decline.
#include <algorithm>
#include <cmath>
#include <set>

#include "actions/texts.hpp"
#include "vorlaquin/rules/action_rules.hpp"

namespace vorlaquin::rules {
namespace {

using std::chrono::days;

constexpr long long kStaleReleaseDays = 90;
constexpr int kConversionWindowDays = 28;
constexpr std::uint32_t kMinWindowDays = 23;
constexpr std::uint64_t kMinWindowViews = 500;

std::uint64_t days_since_release(const RuleInputs& inputs) {
    return static_cast<std::uint64_t>(
        std::max(texts::days_between(inputs.latest_release->day, inputs.today), 0LL));
}

double round_to(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

std::string span_text(const WindowTotals& w) {
    return texts::day_month(w.from) + " to " + texts::day_month(w.to);
}

double per_100_views(const WindowTotals& w) {
    return static_cast<double>(w.downloads) * 100.0 / static_cast<double>(w.page_views);
}

ActionMetric conversion_rate_metric(double rate) {
    return {"Downloads per 100 page views", round_to(rate, 1), texts::fixed(rate, 0)};
}

ActionMetric rating_value_metric(double rating) {
    return {"Rating", round_to(rating, 2), texts::fixed(rating, 1)};
}

// The reading of the country 30 to 60 days back with the latest day (the later in the list on a
// tie).
const RatingPoint* old_rating(const RuleInputs& inputs, std::string_view country) {
    const Day from = inputs.today - days(60);
    const Day to = inputs.today - days(30);
    const RatingPoint* best = nullptr;
    for (const auto& point : inputs.ratings) {
        if (point.country != country || !point.rating) continue;
        if (point.day < from || point.day > to) continue;
        if (best == nullptr || point.day >= best->day) best = &point;
    }
    return best;
}

}  // namespace

std::vector<NextAction> detect_no_update(const RuleInputs& inputs) {
    if (!inputs.latest_release) return {};
    const std::uint64_t d = days_since_release(inputs);
    if (d <= kStaleReleaseDays) return {};
    const LatestRelease& release = *inputs.latest_release;

    NextAction action;
    action.rule = "no_update_90_days";
    action.key = action_key("", "release");
    action.title = "Release an update of your app";
    const std::string what = release.version ? "Version " + *release.version : "The last update";
    action.why = what + " came out on " + texts::day_month_year(release.day) + ", " +
                 std::to_string(d) +
                 " days ago. Apps that update often look cared for to people and to the store.";
    if (inputs.store == Store::apple) {
        action.why +=
            " On the App Store the name, subtitle and keywords also change only with a new "
            "version.";
    }
    action.evidence = {{"Last release", format_day(release.day)},
                       {"Days since", std::to_string(d)}};
    if (release.version) action.evidence.push_back({"Version", *release.version});
    action.metric = count_metric("Days since the last update", d);
    action.target = StudioTarget{};
    action.value = 1.0;
    action.urgency = std::clamp((static_cast<double>(d) - 90.0) / 180.0 + 0.4, 0.4, 1.0);
    action.confidence = 0.8;
    return {action};
}

std::optional<ActionMetric> days_since_update_metric(const RuleInputs& inputs, const ActionKey&) {
    if (!inputs.latest_release) return std::nullopt;
    return count_metric("Days since the last update", days_since_release(inputs));
}

WindowTotals window_totals(const std::vector<ConversionDay>& rows, Day from, Day to) {
    WindowTotals totals;
    totals.from = from;
    totals.to = to;
    std::set<Day> seen;
    for (const auto& row : rows) {
        if (row.day < from || row.day > to) continue;
        seen.insert(row.day);
        totals.page_views += row.page_views;
        totals.downloads += row.downloads;
    }
    totals.days = static_cast<std::uint32_t>(seen.size());
    return totals;
}

std::optional<std::pair<WindowTotals, WindowTotals>> conversion_windows(const RuleInputs& inputs) {
    if (inputs.conversion_days.empty()) return std::nullopt;
    Day latest = inputs.conversion_days.front().day;
    for (const auto& row : inputs.conversion_days) latest = std::max(latest, row.day);
    if (latest < inputs.today - days(14)) return std::nullopt;
    const WindowTotals recent =
        window_totals(inputs.conversion_days, latest - days(kConversionWindowDays - 1), latest);
    const WindowTotals previous =
        window_totals(inputs.conversion_days, latest - days(2 * kConversionWindowDays - 1),
                      latest - days(kConversionWindowDays));
    return std::pair{previous, recent};
}

std::vector<NextAction> detect_conversion_drop(const RuleInputs& inputs) {
    const auto windows = conversion_windows(inputs);
    if (!windows) return {};
    const auto& [p_window, r_window] = *windows;
    for (const WindowTotals* w : {&p_window, &r_window}) {
        if (w->days < kMinWindowDays || w->page_views < kMinWindowViews) return {};
    }
    const double p = per_100_views(p_window);
    const double r = per_100_views(r_window);
    if (!(p > 0) || r > 0.8 * p) return {};
    const double fall = 1.0 - r / p;

    NextAction action;
    action.rule = "conversion_drop";
    action.key = action_key("", "conversion");
    action.title = "Find out why fewer store visitors download your app";
    action.why = "Downloads per 100 page views fell from " + texts::fixed(p, 0) + " to " +
                 texts::fixed(r, 0) + " (" + span_text(p_window) + " vs " + span_text(r_window) +
                 "), on " + std::to_string(r_window.page_views) + " page views.";
    action.evidence = {
        {"Before", texts::fixed(p, 1) + " per 100 views (" + span_text(p_window) + ")"},
        {"Now", texts::fixed(r, 1) + " per 100 views (" + span_text(r_window) + ")"},
        {"Fall", texts::fixed(100.0 * fall, 0) + "%"},
        {"Page views", std::to_string(p_window.page_views) + " then, " +
                           std::to_string(r_window.page_views) + " now"}};
    action.metric = conversion_rate_metric(r);
    action.target = AnalyticsTarget{};
    action.value = std::clamp(static_cast<double>(r_window.page_views) / 20000.0, 0.2, 1.0);
    action.urgency = std::clamp(2.0 * fall, 0.3, 1.0);
    action.confidence = std::clamp(
        static_cast<double>(std::min(p_window.page_views, r_window.page_views)) / 5000.0, 0.5, 0.9);
    return {action};
}

std::optional<ActionMetric> conversion_metric(const RuleInputs& inputs, const ActionKey&) {
    const auto windows = conversion_windows(inputs);
    if (!windows || windows->second.page_views == 0) return std::nullopt;
    return conversion_rate_metric(per_100_views(windows->second));
}

std::vector<std::string> rating_countries(const std::vector<RatingPoint>& ratings) {
    std::vector<std::string> countries;
    for (const auto& point : ratings) countries.push_back(point.country);
    std::sort(countries.begin(), countries.end());
    countries.erase(std::unique(countries.begin(), countries.end()), countries.end());
    return countries;
}

const RatingPoint* latest_rating(const std::vector<RatingPoint>& ratings,
                                 std::string_view country) {
    const RatingPoint* best = nullptr;
    for (const auto& point : ratings) {
        if (point.country != country || !point.rating) continue;
        if (best == nullptr || point.day >= best->day) best = &point;
    }
    return best;
}

std::vector<NextAction> detect_rating_decline(const RuleInputs& inputs) {
    const std::vector<std::string> countries = rating_countries(inputs.ratings);
    std::uint64_t all_ratings = 0;
    for (const auto& c : countries) {
        if (const RatingPoint* latest = latest_rating(inputs.ratings, c))
            all_ratings += latest->count;
    }
    const double spread = all_ratings == 0 ? 1.0 : static_cast<double>(all_ratings);

    std::vector<NextAction> actions;
    for (const auto& c : countries) {
        const RatingPoint* cur = latest_rating(inputs.ratings, c);
        if (cur == nullptr || cur->day < inputs.today - days(7)) continue;
        const RatingPoint* old = old_rating(inputs, c);
        if (old == nullptr || cur->count <= old->count) continue;
        const std::uint64_t n = cur->count - old->count;
        const double now = *cur->rating;
        const double then = *old->rating;
        const double nd = static_cast<double>(n);
        const double avg = std::clamp(
            (static_cast<double>(cur->count) * now - static_cast<double>(old->count) * then) / nd,
            1.0, 5.0);
        const bool fell = then - now >= 0.099999999;
        const bool new_ones_low = n >= 20 && then - avg >= 0.75;
        if (n < 10 || !(now < then) || !(fell || new_ones_low)) continue;

        std::string then_text = texts::fixed(then, 1);
        std::string now_text = texts::fixed(now, 1);
        if (then_text == now_text) {
            then_text = texts::fixed(then, 2);
            now_text = texts::fixed(now, 2);
        }
        NextAction action;
        action.rule = "rating_decline";
        action.key = action_key(c, "rating");
        action.title =
            "Find out why your rating is falling in " + texts::market_name_or_code(inputs.store, c);
        action.why = "It went from " + then_text + " to " + now_text + " since " +
                     texts::day_month(old->day) + ", with " + std::to_string(n) +
                     " new ratings. The new ones average about " + texts::fixed(avg, 1) + " stars.";
        action.evidence = {{"Rating then", texts::fixed(then, 2) + " on " + format_day(old->day)},
                           {"Rating now", texts::fixed(now, 2) + " on " + format_day(cur->day)},
                           {"New ratings", std::to_string(n)},
                           {"New ratings average", texts::fixed(avg, 1)}};
        action.metric = rating_value_metric(now);
        action.country = c;
        action.target = ReviewsTarget{
            inputs.store == Store::apple ? std::optional<std::string>(c) : std::nullopt,
            std::nullopt, true, false};
        action.value = 0.2 + 0.6 * static_cast<double>(cur->count) / spread;
        action.urgency = std::clamp(std::max((then - now) / 0.3, (then - avg) / 1.5), 0.3, 1.0);
        action.confidence = std::clamp(nd / 50.0, 0.4, 0.9);
        actions.push_back(std::move(action));
    }
    return actions;
}

std::optional<ActionMetric> rating_metric(const RuleInputs& inputs, const ActionKey& key) {
    const RatingPoint* latest = latest_rating(inputs.ratings, key.market);
    if (latest == nullptr) return std::nullopt;
    return rating_value_metric(*latest->rating);
}

}  // namespace vorlaquin::rules
