// The Apple Ads search terms of a project as the owner reads them: the window and refresh rules,
// the read-only `SearchTermsView` over the stored report of (project, window), and the small
// shared rules of the Apple Ads work (tracked phrases, the popularity-floor note).
//
// The view reads only; every database step takes the engine's connection lock for that step
// alone. Callers run it on a blocking worker thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vorlaquin/base/time.hpp"
#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/storage/console_reports.hpp"

namespace vorlaquin::engine {

class Engine;

enum class SearchTermsState : std::uint8_t {
    unsupported,
    not_connected,
    not_loaded,
    no_campaigns,
    ready
};
std::string_view search_terms_state_name(SearchTermsState state);

struct SearchTermTotals {
    std::uint64_t impressions = 0;
    std::uint64_t taps = 0;
    std::uint64_t installs = 0;
    friend bool operator==(const SearchTermTotals&, const SearchTermTotals&) = default;
};

struct SearchTermIdea {
    std::string term;
    std::uint64_t impressions = 0;
    std::uint64_t taps = 0;
    std::uint64_t installs = 0;
    double ttr = 0;  // taps per impression, 0..1
    std::optional<std::string> keyword;
    std::optional<std::string> match_type;
    std::optional<std::string> source;
    std::uint32_t keywords = 0;
    bool tracked = false;
    std::optional<std::string> keyword_id;
    bool avoided = false;
    friend bool operator==(const SearchTermIdea&, const SearchTermIdea&) = default;
};

struct SearchTermMarket {
    std::string country;
    std::string name;
    bool tracked_market = false;
    bool english_search = false;
    SearchTermTotals totals;
    SearchTermTotals low_volume;
    std::vector<SearchTermIdea> terms;
    friend bool operator==(const SearchTermMarket&, const SearchTermMarket&) = default;
};

struct SearchTermsView {
    std::string project_id;
    std::uint32_t days = 30;
    SearchTermsState state = SearchTermsState::not_loaded;
    std::optional<std::string> message;
    std::optional<std::string> error;
    std::optional<std::string> warning;
    std::optional<Day> start;
    std::optional<Day> end;
    std::optional<UtcTime> fetched_at;
    bool stale = false;
    bool refreshing = false;
    std::optional<UtcTime> next_refresh_at;
    std::uint32_t campaigns = 0;
    std::vector<SearchTermMarket> markets;
    friend bool operator==(const SearchTermsView&, const SearchTermsView&) = default;
};

// None gives 30; 7, 30 and 90 pass; anything else is invalid_input "Pick 7, 30 or 90 days.".
ApiResult<std::uint32_t> check_search_terms_window(std::optional<std::uint32_t> days);

// When the report is due again: a week after the last attempt when the last successful fetch found
// no campaign, else a day after it.
UtcTime next_search_terms_refresh(const storage::SearchTermReport& report);

// A reason becomes invalid_input with the reason as its message.
template <class T>
ApiResult<T> reason_to_invalid_input(Result<T, std::string_view> result) {
    if (!result) return unexpected(api_error_invalid_input(std::string(result.error())));
    return std::move(*result);
}

// The project's tracked (country, phrase) pairs: its visible keywords' terms in its markets, by
// country, then phrase.
ApiResult<std::vector<std::pair<std::string, std::string>>> load_tracked_phrases(
    Engine& engine, std::int64_t project_id);

// "Apple Ads reported {reported} of {asked} phrases. ..." when fewer were reported than asked.
std::optional<std::string> popularity_floor_note(std::uint64_t reported, std::uint64_t asked);

// The search terms of the project over the window (none: 30 days). Fails only on a bad id or
// window, a missing project and storage failures; availability and connection show as states.
ApiResult<SearchTermsView> search_terms_view(Engine& engine, std::string_view project_id,
                                             std::optional<std::uint32_t> days);

}  // namespace vorlaquin::engine
