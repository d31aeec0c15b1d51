#include "vorlaquin/engine/optimizer/compose_run.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "vorlaquin/ai/compose_options.hpp"
#include "vorlaquin/base/log.hpp"
#include "vorlaquin/engine/ai/ai_task.hpp"
#include "vorlaquin/engine/ai/ai_tasks.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/job_ctx.hpp"
#include "vorlaquin/engine/optimizer/compose.hpp"
#include "vorlaquin/engine/optimizer/compose_rationale.hpp"
#include "vorlaquin/engine/optimizer/copy_checks.hpp"
#include "vorlaquin/engine/optimizer/document.hpp"
#include "vorlaquin/engine/optimizer/listing_option.hpp"
#include "vorlaquin/engine/optimizer/run_context.hpp"
#include "vorlaquin/engine/optimizer/title_rule.hpp"
#include "vorlaquin/engine/optimizer/winnability.hpp"
#include "vorlaquin/rules/markets.hpp"
#include "vorlaquin/rules/text_fold.hpp"

namespace vorlaquin::engine {
namespace {

constexpr std::string_view kComposeTarget = "engine::workflows::optimizer::compose";
constexpr std::size_t kGuidancePhrases = 8;
constexpr std::size_t kDroppedPhrases = 12;
constexpr std::size_t kTitlePhrasesTried = 8;
constexpr double kOutOfReachChance = 0.1;
constexpr std::uint8_t kDroppedMinChance = 10;
constexpr double kClearlyBetter = 1.1;

struct FieldNames {
    std::string_view name;
    std::string_view second;
};

FieldNames field_names(Store store) {
    if (store == Store::google) return {"title", "short description"};
    return {"app name", "subtitle or keyword field"};
}

std::string whole(double value) {
    const double rounded = round_half_away(value);
    return std::to_string(static_cast<long long>(rounded));
}

std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& item : items) {
        if (!out.empty()) out += ", ";
        out += item;
    }
    return out;
}

std::string chance_item(const WinPair& pair) {
    return "\"" + pair.phrase->phrase + "\" (volume " +
           std::to_string(pair.phrase->volume.value_or(0)) + ", chance " +
           whole(pair.chance * 100.0) + "%)";
}

bool holds_reach(const ListingOption& option) { return option_gain(option) >= 0; }

// The folded, singularized words of a text; a word in an Asian script also matches inside the
// folded text as a whole.
bool title_carries(std::string_view title, std::string_view phrase) {
    const std::vector<std::string> title_words = rules::phrase_tokens(title);
    const std::string folded = rules::fold_text(title);
    const std::vector<std::string> words = rules::phrase_tokens(phrase);
    if (words.empty()) return false;
    return std::all_of(words.begin(), words.end(), [&](const std::string& word) {
        if (std::find(title_words.begin(), title_words.end(), word) != title_words.end()) return true;
        return rules::has_asian_script(word) && folded.find(word) != std::string::npos;
    });
}

std::vector<ai::PhraseMetric> ai_metrics(const std::vector<PhraseMetric>& measured) {
    std::vector<ai::PhraseMetric> out;
    out.reserve(measured.size());
    for (const auto& m : measured) {
        std::optional<std::int64_t> rank;
        if (m.rank) rank = *m.rank;
        out.push_back({m.phrase, rank, m.volume, m.difficulty, m.popularity});
    }
    return out;
}

std::vector<std::size_t> kept_positions(const ai::ComposeAnswer& answer) {
    if (!answer.kept.empty()) return answer.kept;
    std::vector<std::size_t> all(answer.options.size());
    std::iota(all.begin(), all.end(), std::size_t{0});
    return all;
}

std::optional<std::size_t> ai_pick_of(const ai::ComposeAnswer& answer) {
    if (answer.recommended < 0 ||
        static_cast<std::size_t>(answer.recommended) >= answer.options.size()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(answer.recommended);
}

}  // namespace

std::uint32_t compose_wanted(std::uint32_t wanted) { return std::clamp<std::uint32_t>(wanted, 1, 5); }

std::optional<std::string> compose_guidance(const OptimizerDoc& doc, Store store) {
    if (!doc.strength || !doc.winnability) return std::nullopt;
    const std::vector<WinPair> chances = winnable_phrases(doc);
    std::vector<std::string> winnable;
    for (const auto& pair : chances) {
        if (pair.chance >= doc.winnability->winnable && winnable.size() < kGuidancePhrases) {
            winnable.push_back(chance_item(pair));
        }
    }
    if (winnable.empty()) return std::nullopt;
    std::vector<WinPair> far;
    for (const auto& pair : chances) {
        if (pair.chance < kOutOfReachChance) far.push_back(pair);
    }
    order_by_volume(far);
    std::vector<std::string> out_of_reach;
    for (std::size_t i = 0; i < far.size() && i < kGuidancePhrases; ++i) {
        out_of_reach.push_back(chance_item(far[i]));
    }

    const FieldNames names = field_names(store);
    const std::string name(names.name);
    const std::string second(names.second);
    std::string text =
        "Rank chances for this app (from its ratings against each phrase's competition): phrases "
        "it can realistically reach the top 10 for: " +
        joined(winnable) + ".";
    if (!out_of_reach.empty()) {
        text += " Out of reach for now (the top apps are far bigger): " + joined(out_of_reach) +
                ". Don't spend the " + name + " or " + second +
                " on these unless the app already ranks for them.";
    }
    text += " Weigh options by what the app can win, not by raw volume.";
    const std::vector<std::string> titles = title_candidates(doc);
    if (!titles.empty()) {
        text += " At least one option must lead the " + name + " with \"" + titles.front() +
                "\" (keep the brand), and at least one option must keep the current " + name +
                ": a new " + name + " is only recommended when it wins clearly more. Lead a new " +
                name + " only with a phrase about the app's core purpose; phrases about a minor "
                "feature belong in the " + second + ".";
    } else {
        text += " None of these is worth a new " + name + ": keep the current " + name + " (\"" +
                doc.state.current.title.value_or("") + "\") in every option and put the winnable "
                "phrases in the " + second + ".";
    }
    return text;
}

std::optional<std::string> fewer_searches_problem(const ListingOption& current,
                                                  std::span<const ListingOption> options,
                                                  std::optional<std::size_t> recommended) {
    if (!recommended || *recommended >= options.size()) return std::nullopt;
    const ListingOption& pick = options[*recommended];
    if (option_gain(pick) >= 0) return std::nullopt;
    double best = 0;
    for (const auto& option : options) best = std::max(best, option_value(option));
    std::string text = "Your previous options reach fewer searches than the current listing (current reach " +
                       whole(option_value(current)) + ", best option " + whole(best) +
                       "). Every option must reach at least as many searches as the current listing.";

    struct Dropped {
        const OptionPhrase* phrase;
        double weight;
    };
    std::vector<Dropped> dropped;
    for (const OptionPhrase& phrase : current.phrases) {
        if (phrase.covered_by == CoverageField::none) continue;
        const bool kept = std::any_of(pick.phrases.begin(), pick.phrases.end(), [&](const auto& p) {
            return p.phrase == phrase.phrase && p.covered_by != CoverageField::none;
        });
        if (kept) continue;
        if (phrase.chance && *phrase.chance < kDroppedMinChance) continue;
        const double volume = phrase.volume.value_or(0);
        dropped.push_back({&phrase, phrase.chance ? volume * *phrase.chance / 100.0 : volume});
    }
    std::stable_sort(dropped.begin(), dropped.end(), [](const Dropped& a, const Dropped& b) {
        if (a.weight != b.weight) return a.weight > b.weight;
        return a.phrase->phrase < b.phrase->phrase;
    });
    if (dropped.size() > kDroppedPhrases) dropped.resize(kDroppedPhrases);
    if (!dropped.empty()) {
        std::vector<std::string> items;
        for (const auto& d : dropped) {
            items.push_back("\"" + d.phrase->phrase + "\" (volume " +
                            std::to_string(d.phrase->volume.value_or(0)) + ")");
        }
        text += " The recommended option dropped phrases the current listing already covers: " +
                joined(items) + ". Keep their words unless you replace them with phrases of more volume.";
    }
    return text;
}

std::optional<std::string> winnable_name_problem(const OptimizerDoc& doc, Store store,
                                                 std::span<const ListingOption> options) {
    std::vector<std::string> titles = title_candidates(doc);
    if (titles.empty()) return std::nullopt;
    if (titles.size() > kTitlePhrasesTried) titles.resize(kTitlePhrasesTried);
    for (const auto& option : options) {
        const std::string title = option.listing.title.value_or("");
        for (const auto& phrase : titles) {
            if (title_carries(title, phrase)) return std::nullopt;
        }
    }
    const std::string name(field_names(store).name);
    return "None of your options leads the " + name +
           " with a phrase this app can win. Make at least one option lead the " + name + " with \"" +
           titles.front() + "\" (keep the brand), and keep at least one option with the current " +
           name + ".";
}

std::optional<std::size_t> pick_composed_option(std::span<const ListingOption> options,
                                                std::optional<std::size_t> ai_pick) {
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < options.size(); ++i) {
        if (!holds_reach(options[i])) continue;
        if (!best || option_value(options[i]) >= option_value(options[*best])) best = i;
    }
    if (!ai_pick || *ai_pick >= options.size()) return best;
    if (!best) return std::nullopt;
    const ListingOption& chosen = options[*ai_pick];
    if (!holds_reach(chosen)) return best;
    if (option_value(options[*best]) > kClearlyBetter * option_value(chosen)) return best;
    return ai_pick;
}

ApiStatus compose_listing_options(const JobContext& ctx, const storage::ProjectRow& project,
                                  const AiTaskContext& task,
                                  const std::optional<std::string>& directions,
                                  std::uint32_t wanted) {
    Engine& engine = ctx.engine();
    const Store store = project.store;
    const OptimizerDoc doc = VQ_TRY(load_optimizer_doc(engine, project.id));
    const std::string locale = VQ_TRY(require_main_locale(doc.state.main_locale));
    const std::string country = doc.state.main_market.value_or(project.main_country);
    if (rules::find_market(store, country) == nullptr) {
        return unexpected(api_error_invalid_input("unknown market \"" + country + "\""));
    }

    ai::ComposeInput input;
    input.locale = locale;
    input.country = country;
    input.current = ai::name_field_texts(doc.state.current);
    input.phrase_metrics = ai_metrics(doc.measured);
    input.brand_terms = doc.brand_terms;
    input.wanted = compose_wanted(wanted);

    const std::optional<std::string> wanted_text =
        join_directions(directions, compose_guidance(doc, store));
    const std::vector<std::string> blocked = audit_table_words(*engine.data_bundle);
    const ai::AiCallOptions options = job_ai_options(ctx);
    const ai::ComposeOptionCheck per_option = [](Store s, const ai::ComposeOption& option) {
        rules::Listing listing;
        listing.title = option.draft.title;
        if (s == Store::google) {
            listing.short_description = option.draft.short_description;
        } else {
            listing.subtitle = option.draft.subtitle;
            listing.keywords = option.draft.keywords;
        }
        return listing_problems(s, listing);
    };
    const auto ask = [&](const std::optional<std::string>& text) -> ApiResult<ai::ComposeAnswer> {
        const AppContext context = VQ_TRY(load_listings_with_directions(engine, project, text));
        auto answer = ai::compose_options(*task.client, *task.pool, *task.prompts, context, input,
                                          options, per_option);
        if (!answer) return unexpected(ai_error_to_api(answer.error()));
        return std::move(*answer);
    };

    ai::ComposeAnswer answer = VQ_TRY(ask(wanted_text));
    const AppContext avoid_context = VQ_TRY(load_listings_with_directions(engine, project, wanted_text));
    const auto drafts_of = [&](const OptimizerDoc& base, const ai::ComposeAnswer& a) {
        return build_composed_options(base, store, locale, a.options, avoid_context.avoid, blocked);
    };
    {
        const std::vector<ListingOption> first = drafts_of(doc, answer);
        const ListingOption current = build_listing_option(doc, doc.state.current, "current",
                                                           "Current listing", "", false);
        std::vector<std::string> problems;
        if (auto p = fewer_searches_problem(current, first, ai_pick_of(answer))) problems.push_back(*p);
        if (auto p = winnable_name_problem(doc, store, first)) problems.push_back(*p);
        if (!problems.empty()) {
            log_event(LogLevel::info, kComposeTarget, "optimizer: drafting once more",
                      {{"project", std::to_string(project.id)}});
            std::string again;
            for (const auto& p : problems) again += (again.empty() ? "" : "\n\n") + p;
            answer = VQ_TRY(ask(join_directions(wanted_text, again)));
        }
    }

    return update_optimizer_doc_with(engine, project.id, [&](OptimizerDoc& latest) -> ApiStatus {
        const auto previous = std::find_if(latest.state.options.begin(), latest.state.options.end(),
                                           [](const auto& o) { return o.recommended; });
        std::optional<ListingOption> baseline;
        if (previous != latest.state.options.end()) {
            baseline = build_listing_option(latest, previous->listing, previous->id, previous->label,
                                            previous->rationale, previous->custom);
        }
        const std::uint32_t first_number = std::max<std::uint32_t>(latest.next_option, 1);
        std::vector<ListingOption> fresh = drafts_of(latest, answer);
        const std::optional<std::size_t> pick = pick_composed_option(fresh, ai_pick_of(answer));
        const std::optional<std::size_t> chosen = pick_recommended_option(
            baseline ? &*baseline : nullptr, fresh, pick.has_value(), pick.value_or(0));

        std::vector<ListingOption> all = latest.state.options;
        if (chosen) {
            for (auto& option : all) option.recommended = false;
        }
        for (std::size_t i = 0; i < fresh.size(); ++i) {
            fresh[i].recommended = chosen && *chosen == i;
            all.push_back(std::move(fresh[i]));
        }
        latest.next_option = first_number + static_cast<std::uint32_t>(answer.options.size());
        latest.state.options = apply_title_rule(latest, std::move(all));
        const std::vector<std::size_t> kept = kept_positions(answer);
        const std::string rationale = clean_rationale(
            answer.rationale, kept, first_number - 1,
            static_cast<std::size_t>(std::max<std::int64_t>(answer.recommended, 0)));
        latest.state.rationale =
            rationale.empty() ? std::nullopt : std::optional<std::string>(rationale);
        latest.state.step = OptimizerStep::options;
        return {};
    });
}

}  // namespace vorlaquin::engine
