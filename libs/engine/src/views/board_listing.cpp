// What the board shows of an own app's listing: the field that covers each keyword's phrase, the
// coverage changes of the last two weeks and the listing words no tracked phrase holds.
#include <algorithm>
#include <chrono>
#include <set>
#include <unordered_set>

#include "vorlaquin/base/text.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/projects/app_context.hpp"
#include "vorlaquin/engine/views/board.hpp"
#include "vorlaquin/rules/brand_search.hpp"
#include "vorlaquin/rules/covering_field.hpp"
#include "vorlaquin/rules/listing.hpp"
#include "vorlaquin/rules/text_fold.hpp"
#include "vorlaquin/storage/keyword_avoid.hpp"
#include "vorlaquin/storage/listing_coverage.hpp"

namespace vorlaquin::engine {
namespace {

constexpr std::size_t kUntrackedWordLimit = 12;
constexpr auto kCoverageNoteWindow = std::chrono::seconds(1'209'600);

std::optional<ListingCover> coverage_cover(Store store, const storage::CoverageRow& row) {
    if (!row.covered || !row.field) return std::nullopt;
    const auto field = rules::parse_listing_field(*row.field);
    if (!field) return std::nullopt;
    if (rules::is_scattered_coverage(store, *field, row.phrase)) return ListingCover::words_split;
    switch (*field) {
        case rules::CoverageField::title: return ListingCover::title;
        case rules::CoverageField::subtitle: return ListingCover::subtitle;
        case rules::CoverageField::keywords: return ListingCover::keywords;
        case rules::CoverageField::short_description: return ListingCover::short_description;
        case rules::CoverageField::combined: return ListingCover::short_description;
        case rules::CoverageField::description:
        case rules::CoverageField::promotional_text: return std::nullopt;
    }
    return std::nullopt;
}

std::vector<CoverageItem> coverage_items(
    const std::map<std::int64_t, std::vector<std::string>>& changed,
    const std::map<std::int64_t, const storage::KeywordRow*>& visible) {
    std::vector<CoverageItem> items;
    for (const auto& [keyword_id, markets] : changed) {
        const auto it = visible.find(keyword_id);
        if (it == visible.end()) continue;
        const auto& keyword = *it->second;
        items.push_back({std::to_string(keyword_id), keyword.label, markets,
                         keyword.section == storage::Section::listing ? SectionId::listing
                                                                      : SectionId::idea});
    }
    return items;
}

}  // namespace

ApiResult<CoverageMap> collect_listing_coverage_map(Engine& engine,
                                                    const storage::ProjectRow& project) {
    CoverageMap map;
    if (project.kind != storage::ProjectKind::mine) return map;
    const auto rows = VQ_TRY(with_db(engine, [&](storage::Connection& conn) {
        return storage::list_listing_coverage(conn, project.id);
    }));
    for (const auto& row : rows) {
        if (auto cover = coverage_cover(project.store, row)) {
            map.insert_or_assign({row.keyword_id, row.country}, *cover);
        }
    }
    return map;
}

ApiResult<std::optional<ListingCoverageNote>> build_coverage_note(
    Engine& engine, storage::ProjectKind kind, std::int64_t project_id,
    std::span<const storage::BoardKeywordRecord> keywords) {
    std::map<std::int64_t, const storage::KeywordRow*> visible;
    for (const auto& record : keywords) {
        if (!record.keyword.hidden) visible[record.keyword.id] = &record.keyword;
    }
    if (kind != storage::ProjectKind::mine) return std::optional<ListingCoverageNote>{};
    const auto rows = VQ_TRY(with_db(engine, [&](storage::Connection& conn) {
        return storage::list_listing_coverage(conn, project_id);
    }));
    std::set<std::int64_t> covered_somewhere;
    for (const auto& row : rows) {
        if (row.covered) covered_somewhere.insert(row.keyword_id);
    }
    const UtcTime cutoff = engine.clock().now() - kCoverageNoteWindow;
    std::map<std::int64_t, std::vector<std::string>> now_covered;
    std::map<std::int64_t, std::vector<std::string>> no_longer;
    std::optional<UtcTime> since;
    for (const auto& row : rows) {
        if (!row.changed_at || *row.changed_at < cutoff) continue;
        if (row.covered) {
            now_covered[row.keyword_id].push_back(row.country);
        } else if (!covered_somewhere.contains(row.keyword_id)) {
            no_longer[row.keyword_id].push_back(row.country);
        } else {
            continue;
        }
        if (!since || *row.changed_at < *since) since = *row.changed_at;
    }
    ListingCoverageNote note;
    note.now_covered = coverage_items(now_covered, visible);
    note.no_longer_covered = coverage_items(no_longer, visible);
    if (note.now_covered.empty() && note.no_longer_covered.empty()) {
        return std::optional<ListingCoverageNote>{};
    }
    note.since = format_rfc3339_seconds(*since);
    return std::optional<ListingCoverageNote>(std::move(note));
}

ApiResult<std::vector<UntrackedWord>> collect_untracked_words(
    Engine& engine, const storage::ProjectRow& project,
    std::span<const storage::BoardKeywordRecord> keywords) {
    std::vector<UntrackedWord> words;
    if (project.kind != storage::ProjectKind::mine || !project.store_app_id) return words;
    const auto listing = VQ_TRY(load_market_listing(engine, project));
    if (!listing) return words;
    const auto avoided = VQ_TRY(with_db(engine, [&](storage::Connection& conn) {
        return storage::read_avoid_phrases(conn, project.id);
    }));

    std::unordered_set<std::string> tracked;
    auto track = [&](std::string_view phrase) {
        for (auto& w : rules::folded_words(phrase)) tracked.insert(std::move(w));
    };
    for (const auto& record : keywords) {
        track(record.keyword.label);
        for (const auto& term : record.terms) track(term.phrase);
    }
    for (const auto& phrase : avoided) track(phrase);

    const std::string brand = rules::brand_from_app_name(project.name);
    const auto brand_words = rules::folded_words(brand);
    std::unordered_set<std::string> brand_set;
    const bool whole_name = trim_unicode(brand) == trim_unicode(project.name);
    if (!(whole_name && brand_words.size() > 1)) brand_set.insert(brand_words.begin(), brand_words.end());

    const auto generic = rules::generic_set();
    if (!generic || generic->size() == 0) return words;

    const std::pair<const std::optional<std::string>*, WordField> fields[] = {
        {&listing->title, WordField::title},
        project.store == Store::apple
            ? std::pair{&listing->subtitle, WordField::subtitle}
            : std::pair{&listing->short_description, WordField::short_description}};
    std::unordered_set<std::string> taken;
    for (const auto& [text, field] : fields) {
        if (!*text || (*text)->empty() || rules::has_asian_script(**text)) continue;
        const auto folded = rules::folded_words(**text);
        auto qualifies = [&](std::size_t k) { return rules::word_qualifies(folded[k], brand_set); };
        for (std::size_t k = 0; k < folded.size(); ++k) {
            if (!qualifies(k)) continue;
            auto singular = rules::singularize(folded[k]);
            if (tracked.contains(singular) || taken.contains(singular)) continue;
            std::optional<std::string> phrase;
            if (k + 1 < folded.size() && qualifies(k + 1)) {
                phrase = folded[k] + " " + folded[k + 1];
            } else if (k > 0 && qualifies(k - 1)) {
                phrase = folded[k - 1] + " " + folded[k];
            }
            taken.insert(std::move(singular));
            words.push_back({folded[k], field, std::move(phrase)});
            if (words.size() == kUntrackedWordLimit) return words;
        }
    }
    return words;
}

}  // namespace vorlaquin::engine
