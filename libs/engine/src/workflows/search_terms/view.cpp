#include "vorlaquin/engine/search_terms/view.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/jobs.hpp"
#include "vorlaquin/engine/popularity/apple_ads.hpp"
#include "vorlaquin/engine/projects/keywords.hpp"
#include "vorlaquin/rules/markets.hpp"
#include "vorlaquin/rules/text_fold.hpp"
#include "vorlaquin/storage/jobs.hpp"
#include "vorlaquin/storage/keywords.hpp"
#include "vorlaquin/storage/popularity_accounts.hpp"
#include "vorlaquin/storage/projects.hpp"
#include "vorlaquin/storage/terms.hpp"

namespace vorlaquin::engine {

namespace {

using storage::Connection;

constexpr std::array<std::uint32_t, 3> kSearchTermsWindows = {7, 30, 90};
constexpr std::uint32_t kSearchTermsDefaultWindow = 30;
constexpr auto kSearchTermsStaleAfter = std::chrono::seconds(86'400);

constexpr std::string_view kNotConnectedMessage =
    "Connect Apple Ads in Settings \u203A Popularity to see the search terms your campaigns "
    "showed up for.";
constexpr std::string_view kNotLoadedMessage =
    "Not loaded yet. Refresh to read the search terms from Apple Ads.";
constexpr std::string_view kNoCampaignsMessage =
    "Run an Apple Ads campaign for this app to see the real search terms people used.";

std::string token_key(std::string_view text) {
    std::string key;
    for (const auto& token : rules::phrase_tokens(text)) {
        if (!key.empty()) key += ' ';
        key += token;
    }
    return key;
}

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
    const std::uint64_t room = std::numeric_limits<std::uint64_t>::max() - a;
    return b > room ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

void add_to(SearchTermTotals& totals, const storage::SearchTermStat& row) {
    totals.impressions = saturating_add(totals.impressions, row.impressions);
    totals.taps = saturating_add(totals.taps, row.taps);
    totals.installs = saturating_add(totals.installs, row.installs);
}

// Whether a queued or running job refreshes this project's report of this window.
ApiResult<bool> search_terms_refreshing(Engine& engine, std::int64_t project_id,
                                        std::uint32_t days) {
    const auto jobs =
        VQ_TRY(with_db(engine, [](Connection& conn) { return storage::list_active_jobs(conn); }));
    for (const auto& job : jobs) {
        if (job.project_id != project_id || !job.payload) continue;
        const auto payload = nlohmann::json::parse(*job.payload, nullptr, false);
        if (!payload.is_object()) continue;
        const auto task = payload.find("task");
        const auto window = payload.find("days");
        if (task == payload.end() || *task != "search_terms" || window == payload.end()) continue;
        if (window->is_number_unsigned() && window->get<std::uint64_t>() == days) return true;
    }
    return false;
}

ApiResult<std::vector<SearchTermMarket>> build_search_term_markets(
    Engine& engine, const storage::ProjectRow& project,
    const std::vector<storage::SearchTermStat>& rows) {
    const auto keywords = VQ_TRY(with_db(
        engine, [&](Connection& conn) { return storage::list_keywords(conn, project.id); }));
    const auto terms = VQ_TRY(with_db(
        engine, [&](Connection& conn) { return storage::list_project_terms(conn, project.id); }));
    std::set<std::pair<std::string, std::string>> tracked;
    for (const auto& term : terms) tracked.emplace(term.country, token_key(term.phrase));
    std::map<std::string, std::int64_t> keyword_ids;
    for (const auto& keyword : keywords) keyword_ids[token_key(keyword.label)] = keyword.id;

    const auto avoided = VQ_TRY(load_avoided_phrases(engine, project.id));
    const auto countries = VQ_TRY(with_db(
        engine, [&](Connection& conn) { return storage::list_project_markets(conn, project.id); }));

    std::map<std::string, std::vector<const storage::SearchTermStat*>> by_country;
    for (const auto& row : rows) by_country[row.country].push_back(&row);

    std::vector<SearchTermMarket> markets;
    for (const auto& [country, group] : by_country) {
        SearchTermMarket market;
        market.country = country;
        if (const auto* entry = rules::find_market(Store::apple, country)) {
            market.name = entry->name;
            market.english_search = entry->englishSearch;
        } else {
            market.name = country;
            for (char& c : market.name) {
                if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            }
        }
        market.tracked_market =
            std::find(countries.begin(), countries.end(), country) != countries.end();
        for (const auto* row : group) {
            add_to(market.totals, *row);
            if (row->term.empty()) {
                add_to(market.low_volume, *row);
                continue;
            }
            SearchTermIdea idea;
            idea.term = row->term;
            idea.impressions = row->impressions;
            idea.taps = row->taps;
            idea.installs = row->installs;
            if (row->impressions > 0) {
                idea.ttr = std::min(
                    1.0, static_cast<double>(row->taps) / static_cast<double>(row->impressions));
            }
            idea.keyword = row->keyword;
            idea.match_type = row->match_type;
            idea.source = row->source;
            idea.keywords = row->keywords;
            const std::string key = token_key(row->term);
            idea.tracked = tracked.contains({country, key});
            if (const auto it = keyword_ids.find(key); it != keyword_ids.end()) {
                idea.keyword_id = std::to_string(it->second);
            }
            idea.avoided = drop_avoided_phrases({row->term}, avoided).empty();
            market.terms.push_back(std::move(idea));
        }
        markets.push_back(std::move(market));
    }
    std::stable_sort(markets.begin(), markets.end(), [](const auto& a, const auto& b) {
        if (a.totals.impressions != b.totals.impressions) {
            return a.totals.impressions > b.totals.impressions;
        }
        return a.country < b.country;
    });
    return markets;
}

}  // namespace

std::string_view search_terms_state_name(SearchTermsState state) {
    static constexpr std::array<std::string_view, 5> names = {
        "unsupported", "not_connected", "not_loaded", "no_campaigns", "ready"};
    return names[static_cast<std::size_t>(state)];
}

ApiResult<std::uint32_t> check_search_terms_window(std::optional<std::uint32_t> days) {
    const std::uint32_t window = days.value_or(kSearchTermsDefaultWindow);
    if (std::find(kSearchTermsWindows.begin(), kSearchTermsWindows.end(), window) ==
        kSearchTermsWindows.end()) {
        return unexpected(api_error_invalid_input("Pick 7, 30 or 90 days."));
    }
    return window;
}

UtcTime next_search_terms_refresh(const storage::SearchTermReport& report) {
    const bool no_campaigns = report.fetched_at && report.campaigns == 0;
    return report.checked_at +
           (no_campaigns ? std::chrono::seconds(604'800) : std::chrono::seconds(86'400));
}

ApiResult<std::vector<std::pair<std::string, std::string>>> load_tracked_phrases(
    Engine& engine, std::int64_t project_id) {
    return with_db(
        engine, [&](Connection& conn) { return storage::read_tracked_phrases(conn, project_id); });
}

std::optional<std::string> popularity_floor_note(std::uint64_t reported, std::uint64_t asked) {
    if (reported >= asked) return std::nullopt;
    return "Apple Ads reported " + std::to_string(reported) + " of " + std::to_string(asked) +
           " phrases. The rest are below Apple's popularity floor; while popularity drives "
           "scores, their demand is the estimate capped just under that floor.";
}

ApiResult<SearchTermsView> search_terms_view(Engine& engine, std::string_view project_id,
                                             std::optional<std::uint32_t> days) {
    const std::int64_t id = VQ_TRY(parse_id("project", project_id));
    SearchTermsView view;
    view.days = VQ_TRY(check_search_terms_window(days));
    view.project_id = std::to_string(id);
    const auto project =
        VQ_TRY(with_db(engine, [&](Connection& conn) { return storage::read_project(conn, id); }));

    if (auto app_id = apple_ads_app_id(project); !app_id) {
        view.state = SearchTermsState::unsupported;
        view.message = std::string(app_id.error());
        return view;
    }
    const auto account = VQ_TRY(with_db(engine, [](Connection& conn) {
        return storage::read_popularity_account(conn, storage::PopularitySource::apple_ads);
    }));
    if (!account) {
        view.state = SearchTermsState::not_connected;
        view.message = std::string(kNotConnectedMessage);
        return view;
    }

    const auto window = static_cast<std::int32_t>(view.days);
    const auto report = VQ_TRY(with_db(engine, [&](Connection& conn) {
        return storage::read_search_term_report(conn, id, window);
    }));
    const auto rows = VQ_TRY(with_db(engine, [&](Connection& conn) {
        return storage::list_search_term_stats(conn, id, window);
    }));

    view.state = SearchTermsState::not_loaded;
    view.message = std::string(kNotLoadedMessage);
    if (report && report->fetched_at) {
        view.state =
            report->campaigns == 0 ? SearchTermsState::no_campaigns : SearchTermsState::ready;
        view.message =
            report->campaigns == 0 ? std::optional(std::string(kNoCampaignsMessage)) : std::nullopt;
    }
    if (report) {
        view.error = report->error;
        view.warning = report->warning;
        view.start = report->start_day;
        view.end = report->end_day;
        view.fetched_at = report->fetched_at;
        view.next_refresh_at = next_search_terms_refresh(*report);
        view.campaigns = report->campaigns;
    }
    const UtcTime now = engine.clock().now();
    view.stale = !view.fetched_at || now - *view.fetched_at >= kSearchTermsStaleAfter;
    view.refreshing = VQ_TRY(search_terms_refreshing(engine, id, view.days));
    view.markets = VQ_TRY(build_search_term_markets(engine, project, rows));
    return view;
}

}  // namespace vorlaquin::engine
