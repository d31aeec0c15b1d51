#include "vorlaquin/engine/optimizer/listing_option.hpp"

#include <algorithm>
#include <string>
#include <variant>

#include "vorlaquin/base/numbers.hpp"
#include "vorlaquin/rules/coverage.hpp"
#include "vorlaquin/rules/covering_field.hpp"
#include "vorlaquin/rules/field_issues.hpp"

namespace vorlaquin::engine {
namespace {

using rules::ListingField;

CoverageField option_field(ListingField field) {
    return static_cast<CoverageField>(static_cast<std::uint8_t>(field));
}

std::string_view problem_field_name(ListingField field) {
    switch (field) {
        case ListingField::title: return "title";
        case ListingField::subtitle: return "subtitle";
        case ListingField::keywords: return "keyword field";
        case ListingField::short_description: return "short description";
        case ListingField::description: return "description";
        case ListingField::promotional_text: return "promotional text";
    }
    return "title";
}

// "\"word\" in the field"
std::string quoted_in(std::string_view word, ListingField field) {
    std::string out = "\"";
    out += word;
    out += "\" in the ";
    out += problem_field_name(field);
    return out;
}

std::uint8_t whole_percent(double chance) {
    return static_cast<std::uint8_t>(std::clamp<std::int64_t>(round_whole(chance * 100.0), 0, 255));
}

bool words_split(Store store, const rules::Listing& listing, const std::string& phrase) {
    const auto home = rules::covering_field(store, listing, phrase);
    return home && rules::is_scattered_coverage(store, *home, phrase);
}

double rounded(double value) { return static_cast<double>(round_whole(value)); }

}  // namespace

double phrase_rank_chance(double difficulty, std::optional<std::uint32_t> rank,
                          const RankModel& model) {
    return rules::win_chance(difficulty, rank, model.strength, model.tables);
}

ListingMeasure measure_listing(Store store, const rules::Listing& listing,
                               std::span<const PhraseMetric> measured,
                               const std::optional<RankModel>& model) {
    std::vector<rules::CoverageInput> inputs;
    std::vector<const PhraseMetric*> input_metrics;
    inputs.reserve(measured.size());
    input_metrics.reserve(measured.size());
    for (const auto& metric : measured) {
        if (!metric.volume || !metric.difficulty) continue;
        inputs.push_back({metric.phrase, static_cast<double>(*metric.volume),
                          static_cast<double>(*metric.difficulty)});
        input_metrics.push_back(&metric);
    }
    const rules::CoverageReport report = rules::phrase_field_coverage(store, listing, inputs);

    ListingMeasure out;
    out.reach = report.total_reach;
    out.difficulty = report.mean_difficulty.value_or(0.0);
    if (model) {
        double expected = 0;
        for (std::size_t i = 0; i < report.phrases.size(); ++i) {
            expected += report.phrases[i].reach *
                        phrase_rank_chance(inputs[i].difficulty, input_metrics[i]->rank, *model);
        }
        out.expected_reach = expected;
    }

    out.phrases.reserve(measured.size());
    for (const auto& metric : measured) {
        OptionPhrase phrase{.phrase = metric.phrase,
                            .volume = metric.volume,
                            .difficulty = metric.difficulty,
                            .popularity = metric.popularity,
                            .rank = metric.rank};
        const auto entry = std::ranges::find(report.phrases, metric.phrase,
                                             &rules::PhraseCoverage::phrase);
        if (entry != report.phrases.end()) {
            for (ListingField field : entry->fields) phrase.fields.push_back(option_field(field));
            if (entry->covered_by) {
                phrase.covered_by = option_field(*entry->covered_by);
                phrase.words_split = words_split(store, listing, metric.phrase);
            }
        }
        if (model && metric.difficulty) {
            phrase.chance =
                whole_percent(phrase_rank_chance(*metric.difficulty, metric.rank, *model));
        }
        out.phrases.push_back(std::move(phrase));
    }
    return out;
}

std::vector<std::string> listing_problems(Store store, const rules::Listing& listing) {
    std::vector<std::string> out;
    for (const auto& issue : rules::listing_field_issues(store, listing)) {
        if (const auto* over = std::get_if<rules::OverLimitIssue>(&issue)) {
            out.push_back(std::string(problem_field_name(over->field)) + " is " +
                          std::to_string(over->chars) + " characters (max " +
                          std::to_string(over->limit) + ")");
        } else if (const auto* unused = std::get_if<rules::NotUsedByStoreIssue>(&issue)) {
            out.push_back(std::string(problem_field_name(unused->field)) +
                          " is not used by this store");
        } else if (const auto* repeat = std::get_if<rules::RepeatedWordIssue>(&issue)) {
            out.push_back(quoted_in(repeat->word, repeat->field) + " repeats the " +
                          std::string(problem_field_name(repeat->other)));
        } else if (std::holds_alternative<rules::SpaceAfterCommaIssue>(issue)) {
            out.emplace_back("remove spaces after commas in the keyword field");
        } else if (std::holds_alternative<rules::EmptyKeywordEntryIssue>(issue)) {
            out.emplace_back("the keyword field has an empty entry");
        } else if (const auto* mention = std::get_if<rules::PlatformMentionIssue>(&issue)) {
            std::string_view what;
            switch (mention->kind) {
                case rules::PlatformMentionKind::store_name: what = "names a store"; break;
                case rules::PlatformMentionKind::endorsement:
                    what = "claims the platform owner's endorsement";
                    break;
                // A leading owner name or a platform word may pass review: not a problem here.
                case rules::PlatformMentionKind::leading_owner_brand:
                case rules::PlatformMentionKind::platform_word: break;
            }
            if (what.empty()) continue;
            out.push_back(quoted_in(mention->text, mention->field) + " " + std::string(what) +
                          "; store review refuses that");
        } else if (const auto* claim = std::get_if<rules::PromotionalClaimIssue>(&issue)) {
            out.push_back("promotional claim " + quoted_in(claim->word, claim->field));
        }
    }
    return out;
}

ListingOption build_listing_option(const OptimizerDoc& doc, const rules::Listing& listing,
                                   std::string id, std::string label, std::string rationale,
                                   bool custom) {
    const OptimizerState& state = doc.state;
    rules::Listing effective;
    effective.locale = listing.locale;
    for (ListingField field : rules::kListingFields) {
        const auto& given = rules::listing_field_text(listing, field);
        rules::listing_field_text(effective, field) =
            given ? given : rules::listing_field_text(state.current, field);
    }

    std::optional<RankModel> model;
    if (doc.strength && doc.winnability) model = RankModel{*doc.strength, *doc.winnability};

    ListingMeasure now;
    ListingMeasure next;
    if (state.keywords_unknown) {
        // The live keyword field is private: compare both sides without it, and show the option's
        // phrases with its own keyword field.
        rules::Listing current = state.current;
        current.keywords.reset();
        rules::Listing without = effective;
        without.keywords.reset();
        now = measure_listing(state.store, current, doc.measured, model);
        next = measure_listing(state.store, without, doc.measured, model);
        next.phrases = measure_listing(state.store, effective, doc.measured, model).phrases;
    } else {
        now = measure_listing(state.store, state.current, doc.measured, model);
        next = measure_listing(state.store, effective, doc.measured, model);
    }

    ListingOption option;
    option.id = std::move(id);
    option.label = std::move(label);
    option.rationale = std::move(rationale);
    option.custom = custom;
    option.recommended = false;
    option.problems = listing_problems(state.store, listing);
    option.listing = listing;
    option.reach = next.reach;
    option.reach_delta = rounded(next.reach) - rounded(now.reach);
    option.difficulty = next.difficulty;
    option.difficulty_delta = rounded(next.difficulty) - rounded(now.difficulty);
    option.expected_reach = next.expected_reach;
    if (next.expected_reach && now.expected_reach) {
        option.expected_reach_delta = rounded(*next.expected_reach) - rounded(*now.expected_reach);
    }
    option.phrases = std::move(next.phrases);
    return option;
}

}  // namespace vorlaquin::engine
