// A full next-action run for one large app: every rule of the registry over 500 tracked keywords in
// 10 markets (5,000 phrase rows with two weeks of checks and result pages), then scoring, ordering
// and the open-action selection, as the engine's next-actions workflow does it.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "vorlaquin/base/time.hpp"
#include "vorlaquin/rules/action_registry.hpp"
#include "vorlaquin/rules/listing_actions.hpp"

namespace {

using namespace vorlaquin;
using namespace vorlaquin::rules;

RuleInputs large_app() {
    RuleInputs in;
    in.store = Store::apple;
    in.today = *parse_day("2025-03-20");
    in.app_id = "own";
    in.change_days = std::vector<Day>{in.today - std::chrono::days(40)};
    in.main_country = "us";
    const char* countries[] = {"us", "gb", "de", "fr", "it", "es", "jp", "br", "ca", "au"};
    const char* words[] = {"sleep", "noise", "white", "rain",  "focus",
                           "calm",  "timer", "sound", "relax", "night"};
    const Verdict verdicts[] = {Verdict::winning,     Verdict::climb, Verdict::consider,
                                Verdict::opportunity, Verdict::tough, Verdict::drop};
    for (int c = 0; c < 10; ++c) {
        for (int k = 0; k < 500; ++k) {
            PhraseRow row;
            row.country = countries[c];
            row.phrase = std::string(words[k % 10]) + " " + words[(k / 10) % 10] + " " +
                         std::to_string(k / 100);
            row.keyword_id = k;
            row.tracked_since = in.today - std::chrono::days(120);
            for (int d = 14; d >= 1; --d) {
                const auto rank = static_cast<std::uint32_t>(1 + (k * 7 + d * (c + 1)) % 40);
                row.checks.push_back({in.today - std::chrono::days(d), rank < 35, rank});
            }
            row.rank =
                row.checks.back().ranked ? std::optional(row.checks.back().rank) : std::nullopt;
            std::vector<SerpEntry> results;
            std::vector<std::string> previous;
            for (int r = 0; r < 20; ++r) {
                results.push_back(
                    {"app" + std::to_string((r + k) % 60), "App " + std::to_string(r)});
                previous.push_back("app" + std::to_string((r + k + 3) % 60));
            }
            row.current_results = results;
            row.previous_top = previous;
            row.previous_day = in.today - std::chrono::days(2);
            row.volatility = static_cast<std::uint8_t>((k * 13) % 101);
            row.demand = static_cast<std::uint8_t>((k * 17) % 101);
            row.opportunity = static_cast<std::uint8_t>((k * 29) % 101);
            row.difficulty = static_cast<std::uint8_t>((k * 31) % 101);
            row.verdict = verdicts[k % 6];
            row.coverage = k % 3 == 0 ? CoverageState::not_covered : CoverageState::keywords;
            in.phrases.push_back(std::move(row));
        }
    }
    for (int i = 0; i < 300; ++i) {
        in.reviews.push_back({i % 2 ? "Battery drain after the update, app crashes at night"
                                    : "Love the rain sounds. Timer stops too early",
                              std::string(countries[i % 10]), in.today - std::chrono::days(i % 40),
                              i % 3 == 0, static_cast<std::uint8_t>(1 + i % 5)});
    }
    for (int i = 0; i < 20; ++i) {
        in.rival_changes.push_back({"app" + std::to_string(i),
                                    "Rival " + std::to_string(i),
                                    i % 2 ? "title" : "subtitle",
                                    {"us", "de"},
                                    "Old",
                                    "New",
                                    in.today - std::chrono::days(1 + i % 5)});
    }
    for (int c = 0; c < 10; ++c) {
        in.ratings.push_back({4.6, countries[c], 1000, in.today - std::chrono::days(40)});
        in.ratings.push_back({4.4, countries[c], 1100, in.today - std::chrono::days(1)});
        ListingFindings listing{std::string(countries[c]) + "-XX", {}, c == 0};
        listing.findings.push_back({ListingField::keywords,
                                    ListingCheckLevel::warning,
                                    ListingCheckKind::wasted_word,
                                    {"app"},
                                    std::nullopt,
                                    std::nullopt});
        listing.findings.push_back({ListingField::title,
                                    ListingCheckLevel::error,
                                    ListingCheckKind::over_limit,
                                    {},
                                    34,
                                    std::nullopt});
        in.listing_findings.push_back(std::move(listing));
    }
    for (int i = 0; i < 60; ++i) {
        in.conversion_days.push_back({400, static_cast<std::uint64_t>(i < 30 ? 12 : 20),
                                      in.today - std::chrono::days(1 + i)});
    }
    in.latest_release = LatestRelease{"3.2", in.today - std::chrono::days(120)};
    in.can_reply = true;
    return in;
}

void BM_FullRuleRun(benchmark::State& state) {
    const RuleInputs inputs = large_app();
    const std::unordered_set<std::string> stored;
    std::size_t actions = 0;
    for (auto _ : state) {
        std::vector<ActionCandidate> candidates;
        for (auto& action : detect_next_actions(inputs)) {
            const bool capped = find_action_rule(action.rule)->capped;
            std::string fingerprint =
                action.rule + "|" + action.key.market + "|" + action.key.subject;
            const std::uint8_t impact = action_impact(action, capped);
            candidates.push_back({std::move(action), std::move(fingerprint), impact});
        }
        next_action_order(candidates);
        benchmark::DoNotOptimize(select_open_actions(candidates, stored, 3));
        actions = candidates.size();
    }
    state.counters["actions"] = static_cast<double>(actions);
}
BENCHMARK(BM_FullRuleRun)->Unit(benchmark::kMillisecond);

}  // namespace
