#include "vorlaquin/engine/optimizer/local_phrases.hpp"

#include <algorithm>
#include <cmath>

#include "vorlaquin/engine/checks/localize_estimate.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/job_ctx.hpp"
#include "vorlaquin/engine/local_time.hpp"
#include "vorlaquin/engine/optimizer/app_strength.hpp"
#include "vorlaquin/engine/optimizer/measure_phrases.hpp"
#include "vorlaquin/engine/optimizer/winnability.hpp"
#include "vorlaquin/engine/projects/keywords.hpp"
#include "vorlaquin/rules/action_key.hpp"
#include "vorlaquin/rules/text_fold.hpp"
#include "vorlaquin/storage/rating_history.hpp"

namespace vorlaquin::engine {
namespace {

constexpr double kSameAsCoreFactor = 0.6;
constexpr int kRatingDays = 60;

const PhraseMetric* metric_of(const std::vector<PhraseMetric>& measured, const std::string& phrase) {
    const auto it = std::find_if(measured.begin(), measured.end(),
                                 [&](const PhraseMetric& m) { return m.phrase == phrase; });
    return it == measured.end() ? nullptr : &*it;
}

// The app's strength in `country` from its newest rating row of the last 60 days.
std::optional<double> rated_strength(Engine& engine, const storage::ProjectRow& project,
                                     const std::string& country) {
    if (!project.store_app_id) return 0.0;
    const std::string& rated_country =
        project.store == Store::google ? project.main_country : country;
    const Day from = local_today(engine) - std::chrono::days(kRatingDays);
    auto rows = with_db(engine, [&](storage::Connection& conn) {
        return storage::list_rating_history(conn, project.id, from);
    });
    if (!rows) return std::nullopt;
    const storage::RatingPoint* newest = nullptr;
    for (const auto& row : *rows) {
        if (row.country == rated_country && (newest == nullptr || row.day >= newest->day)) newest = &row;
    }
    if (newest == nullptr) return std::nullopt;
    const double scale = project.store == Store::google ? 1.0 : market_density_factor(engine, country);
    return strength_from_counts(Store::apple, newest->rating_count, std::nullopt, scale);
}

}  // namespace

double local_rank_factor(std::optional<std::uint32_t> rank) {
    if (rank && *rank >= 1 && *rank <= 10) return 1.3;
    if (rank && *rank >= 11 && *rank <= 30) return 1.1;
    return 1.0;
}

LocalPhraseChoice pick_local_phrases(const std::vector<CandidateSet>& sets,
                                     const std::vector<std::string>& union_phrases,
                                     const std::vector<PhraseMetric>& measured,
                                     const LocalPhraseScoring& scoring) {
    const bool english = is_english_locale(scoring.locale);
    const bool winnable = scoring.strength && scoring.tables;
    LocalPhraseChoice choice;
    for (const CandidateSet& set : sets) {
        const std::string core = rules::normalize_phrase(set.source);
        const bool has_other =
            !set.candidates.empty() &&
            (english || std::any_of(set.candidates.begin(), set.candidates.end(),
                                    [&](const auto& c) { return rules::normalize_phrase(c) != core; }));
        LocaleCandidates entry;
        entry.keyword = set.source;
        std::optional<std::size_t> pick;
        double best = 0;
        for (std::size_t i = 0; i < set.candidates.size(); ++i) {
            const std::string& phrase = set.candidates[i];
            const PhraseMetric* metric = metric_of(measured, phrase);
            LocaleCandidate candidate;
            candidate.phrase = phrase;
            if (metric != nullptr) {
                candidate.volume = metric->volume;
                candidate.difficulty = metric->difficulty;
                candidate.rank = metric->rank;
            }
            if (metric != nullptr && metric->volume && metric->difficulty) {
                const bool same_as_core = !english && rules::normalize_phrase(phrase) == core;
                const double chance =
                    winnable ? phrase_win_chance(*metric, *scoring.strength, *scoring.tables) : 1.0;
                const double score = chance * (same_as_core ? kSameAsCoreFactor : 1.0) *
                                     local_rank_factor(metric->rank) * *metric->volume *
                                     (1.0 - *metric->difficulty / 200.0);
                candidate.score = score;
                const bool eligible = !(scoring.store == Store::google && has_other && same_as_core);
                if (eligible && (!pick || score > best)) {
                    pick = i;
                    best = score;
                }
            }
            entry.options.push_back(std::move(candidate));
        }
        if (pick) {
            entry.options[*pick].picked = true;
            choice.picks.emplace_back(set.source, set.candidates[*pick]);
        }
        choice.candidates.push_back(std::move(entry));
    }

    for (const auto& [core, local] : choice.picks) choice.phrases.push_back(local);
    std::vector<const PhraseMetric*> by_volume;
    for (const auto& m : measured) {
        if (m.volume && *m.volume > 0) by_volume.push_back(&m);
    }
    std::stable_sort(by_volume.begin(), by_volume.end(),
                     [](const PhraseMetric* a, const PhraseMetric* b) { return *a->volume > *b->volume; });
    for (const PhraseMetric* m : by_volume) choice.phrases.push_back(m->phrase);
    for (const auto& phrase : union_phrases) {
        if (std::find(choice.phrases.begin(), choice.phrases.end(), phrase) == choice.phrases.end()) {
            choice.phrases.push_back(phrase);
        }
    }
    return choice;
}

ApiResult<LocalPhraseChoice> choose_local_phrases(const JobContext& ctx,
                                                  const storage::ProjectRow& project,
                                                  const std::string& locale,
                                                  const std::string& country,
                                                  std::vector<CandidateSet> sets,
                                                  const std::vector<std::string>& avoided,
                                                  bool stored_only_density) {
    Engine& engine = ctx.engine();
    std::vector<std::string> all;
    for (CandidateSet& set : sets) {
        set.candidates = drop_avoided_phrases(std::move(set.candidates), avoided);
        for (const auto& c : set.candidates) {
            if (std::find(all.begin(), all.end(), c) == all.end()) all.push_back(c);
        }
    }
    const std::vector<PhraseMetric> measured =
        VQ_TRY(measure_phrases(engine, ctx, project, country, all, stored_only_density));

    LocalPhraseScoring scoring;
    scoring.store = project.store;
    scoring.locale = locale;
    if (auto bundle = engine.data_bundle->current(); bundle && *bundle && (*bundle)->scoring) {
        rules::set_generic_words((*bundle)->scoring->generic_words);
        scoring.tables = (*bundle)->scoring->winnability;
    }
    if (scoring.tables) scoring.strength = rated_strength(engine, project, country);
    return pick_local_phrases(sets, all, measured, scoring);
}

}  // namespace vorlaquin::engine
