#include "vorlaquin/rules/coverage.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "token_presence.hpp"
#include "vorlaquin/rules/text_fold.hpp"

namespace vorlaquin::rules {
namespace {

struct CoverageGroup {
    std::span<const ListingField> fields;
    double weight;
};

using F = ListingField;
constexpr std::array<F, 2> kAppleGroup1{F::title, F::subtitle};
constexpr std::array<F, 3> kAppleGroup2{F::title, F::subtitle, F::keywords};
constexpr std::array<F, 1> kGoogleGroup1{F::title};
constexpr std::array<F, 2> kGoogleGroup2{F::title, F::short_description};
constexpr std::array<F, 3> kGoogleGroup3{F::title, F::short_description, F::description};

const std::array<CoverageGroup, 2> kAppleGroups{{{kAppleGroup1, 1.0}, {kAppleGroup2, 0.5}}};
const std::array<CoverageGroup, 3> kGoogleGroups{
    {{kGoogleGroup1, 1.0}, {kGoogleGroup2, 0.75}, {kGoogleGroup3, 0.25}}};

std::span<const CoverageGroup> coverage_groups(Store store) {
    if (store == Store::google) return kGoogleGroups;
    return kAppleGroups;
}

struct GroupIndex {
    const CoverageGroup* group;
    std::vector<TextIndex> per_field;  // in group order
    TextIndex combined;
};

std::vector<GroupIndex> index_groups(Store store, const Listing& listing) {
    std::vector<GroupIndex> indexes;
    for (const auto& group : coverage_groups(store)) {
        GroupIndex index{&group, {}, {}};
        std::vector<std::optional<std::string_view>> texts;
        for (ListingField field : group.fields) {
            const auto& text = listing_field_text(listing, field);
            index.per_field.push_back(index_text(text ? std::string_view(*text) : ""));
            texts.emplace_back(text ? std::optional<std::string_view>(*text) : std::nullopt);
        }
        index.combined = index_texts(texts);
        indexes.push_back(std::move(index));
    }
    return indexes;
}

PhraseCoverage cover_phrase(const std::vector<GroupIndex>& groups, const CoverageInput& input) {
    PhraseCoverage coverage;
    coverage.phrase = input.phrase;
    const auto tokens = phrase_tokens(input.phrase);
    if (!tokens.empty()) {
        for (const auto& group : groups) {
            if (group.combined.tokens.empty()) continue;
            const bool covers = std::ranges::all_of(
                tokens, [&](const std::string& t) { return holds_exact(group.combined, t); });
            if (!covers) continue;
            const auto& fields = group.group->fields;
            std::vector<bool> found(fields.size(), false);
            for (const auto& token : tokens) {
                for (std::size_t i = 0; i < fields.size(); ++i) {
                    if (holds_exact(group.per_field[i], token)) {
                        found[i] = true;
                        break;
                    }
                }
            }
            for (std::size_t i = 0; i < fields.size(); ++i) {
                if (found[i]) coverage.fields.push_back(fields[i]);
            }
            coverage.covered_by = coverage.fields.empty() ? fields.back() : coverage.fields.back();
            coverage.weight = group.group->weight;
            break;
        }
    }
    coverage.reach = input.demand * (1.0 - input.difficulty / 200.0) * coverage.weight;
    return coverage;
}

}  // namespace

CoverageReport phrase_field_coverage(Store store, const Listing& listing,
                                     std::span<const CoverageInput> phrases) {
    const auto groups = index_groups(store, listing);
    CoverageReport report;
    report.phrases.reserve(phrases.size());
    double difficulty_sum = 0;
    for (const auto& input : phrases) {
        PhraseCoverage coverage = cover_phrase(groups, input);
        if (coverage.covered_by) {
            ++report.covered_count;
            difficulty_sum += input.difficulty;
        }
        report.total_reach += coverage.reach;
        report.phrases.push_back(std::move(coverage));
    }
    if (report.covered_count > 0) {
        report.mean_difficulty = difficulty_sum / static_cast<double>(report.covered_count);
    }
    return report;
}

double win_chance(double difficulty, std::optional<std::uint32_t> rank, double strength,
                  const WinnabilityTables& tables) {
    if (rank && *rank <= tables.ranked_top) return 1.0;
    double p = 1.0 / (1.0 + std::exp((difficulty - strength - tables.midpoint) / tables.width));
    if (rank && *rank <= tables.ranked_within) p = std::max(p, tables.ranked_floor);
    return p;
}

double winnable_reach(Store store, const Listing& listing, std::span<const WinnableInput> phrases,
                      const WinnabilityTables& tables, double strength) {
    std::vector<CoverageInput> inputs;
    inputs.reserve(phrases.size());
    for (const auto& p : phrases) inputs.push_back(p.coverage);
    const CoverageReport report = phrase_field_coverage(store, listing, inputs);
    double total = 0;
    for (std::size_t i = 0; i < phrases.size(); ++i) {
        const double chance = win_chance(phrases[i].coverage.difficulty, phrases[i].rank,
                                         strength, tables);
        total += report.phrases[i].reach * chance;
    }
    return total;
}

}  // namespace vorlaquin::rules
