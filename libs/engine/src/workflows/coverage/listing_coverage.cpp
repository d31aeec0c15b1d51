#include "vorlaquin/engine/coverage/listing_coverage.hpp"

#include <algorithm>
#include <set>

#include "vorlaquin/base/log.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/projects/app_context.hpp"
#include "vorlaquin/engine/stores/markets.hpp"
#include "vorlaquin/rules/covering_field.hpp"
#include "vorlaquin/rules/listing_copy.hpp"
#include "vorlaquin/rules/markets.hpp"
#include "vorlaquin/storage/db_handle.hpp"

namespace vorlaquin::engine {

namespace {

constexpr std::string_view kCoverageTarget = "engine::workflows::coverage";
constexpr std::string_view kNotReadTarget = "engine::workflows::projects";

void log_not_read(std::int64_t project_id, const ApiError& error) {
    log_event(LogLevel::info, kNotReadTarget, "listing coverage not read",
              {{"error", error.message}, {"project", std::to_string(project_id)}});
}

}  // namespace

std::vector<storage::CoverageInput> compute_listing_coverage(Store store,
                                                             const CoverageSources& sources) {
    std::vector<storage::CoverageInput> rows;
    if (sources.terms.empty() || sources.markets.empty()) return rows;
    std::set<std::int64_t> hidden;
    for (const storage::KeywordRow& keyword : sources.keywords) {
        if (keyword.hidden) hidden.insert(keyword.id);
    }
    for (const storage::TermRow& term : sources.terms) {
        if (hidden.contains(term.keyword_id)) continue;
        if (std::ranges::find(sources.markets, term.country) == sources.markets.end()) continue;
        const rules::MarketInfo* market = rules::find_market(store, term.country);
        if (market == nullptr) continue;
        const std::string language = market_listing_language(*market);
        const auto listing =
            std::ranges::find_if(sources.listings, [&](const storage::StoredListing& stored) {
                return rules::locales_match(stored.locale, language);
            });
        if (listing == sources.listings.end()) continue;
        const auto field = rules::covering_field(store, clone_listing(*listing), term.phrase);
        storage::CoverageInput row;
        row.keyword_id = term.keyword_id;
        row.country = term.country;
        row.phrase = term.phrase;
        row.covered = field.has_value();
        if (field) row.field = std::string(rules::coverage_field_wire_name(*field));
        rows.push_back(std::move(row));
    }
    return rows;
}

void refresh_listing_coverage(Engine& engine, const storage::ProjectRow& project) {
    if (project.kind != storage::ProjectKind::mine || !project.store_app_id) return;
    auto sources = with_db(engine, [&](storage::Connection& conn)
                                       -> storage::StorageResult<CoverageSources> {
        CoverageSources read;
        read.listings = VQ_TRY(storage::read_project_listings(conn, project.id));
        read.terms = VQ_TRY(storage::list_project_terms(conn, project.id));
        read.keywords = VQ_TRY(storage::list_keywords(conn, project.id));
        read.markets = VQ_TRY(storage::list_project_markets(conn, project.id));
        return read;
    });
    if (!sources) return log_not_read(project.id, sources.error());
    if (sources->listings.empty()) return;
    const auto rows = compute_listing_coverage(project.store, *sources);
    const UtcTime now = engine.clock().now();
    auto flipped = with_db(engine, [&](storage::Connection& conn) {
        return storage::run_atomic(conn, [&](storage::Connection& c) {
            return storage::save_listing_coverage(c, project.id, rows, now);
        });
    });
    if (!flipped) return log_not_read(project.id, flipped.error());
    if (!flipped->empty()) {
        log_event(LogLevel::info, kCoverageTarget, "listing coverage changed",
                  {{"project", std::to_string(project.id)},
                   {"flipped", std::to_string(flipped->size())}});
    }
}

}  // namespace vorlaquin::engine
