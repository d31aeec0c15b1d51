#include <nlohmann/json.hpp>

#include "vorlaquin/base/log.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/popularity/apple_ads.hpp"
#include "vorlaquin/engine/popularity/registry.hpp"
#include "vorlaquin/popularity/import.hpp"
#include "vorlaquin/rules/action_key.hpp"
#include "vorlaquin/storage/imports.hpp"
#include "vorlaquin/storage/keywords.hpp"
#include "vorlaquin/storage/popularity.hpp"
#include "vorlaquin/storage/projects.hpp"
#include "vorlaquin/storage/terms.hpp"

namespace vorlaquin::engine {

namespace {

using storage::Connection;

constexpr std::string_view kTransferLog = "engine::workflows::transfer";

storage::PopularityReading stored_reading(const popularity::PopularityRow& row) {
    storage::PopularityReading reading;
    reading.store = row.store;
    reading.country = row.country;
    reading.phrase = row.phrase;
    reading.source = storage::PopularitySource::imported;
    reading.score = row.score;
    reading.raw = row.raw;
    reading.fetched_at = row.fetched_at;
    return reading;
}

// The country for lines without one: the caller's (trimmed, lower-cased; blank stays blank),
// else the project's main country, else "us".
std::string default_import_country(std::optional<std::string_view> country,
                                   const std::optional<storage::ProjectRow>& project) {
    if (country) return ascii_lower(trim_unicode(*country));
    if (project) return project->main_country;
    return "us";
}

// Everything after the import row exists; any failure is the import's failure.
ApiResult<std::size_t> run_recorded_import(Engine& engine, std::string_view content, Store store,
                                           const std::string& country,
                                           const std::optional<storage::ProjectRow>& project,
                                           std::int64_t import_id, UtcTime now) {
    auto parsed = popularity::parse_popularity_import(engine.clock(), content, store, country);
    if (!parsed) return unexpected(popularity_error_to_api(std::move(parsed).error()));

    std::vector<storage::PopularityReading> readings;
    readings.reserve(parsed->rows.size());
    for (const auto& row : parsed->rows) readings.push_back(stored_reading(row));
    const std::size_t stored = VQ_TRY(with_db(
        engine, [&](Connection& conn) { return storage::save_popularity(conn, readings); }));

    VQ_TRY(load_popularity_providers(engine));

    if (project) {
        std::vector<ImportedPair> pairs;
        pairs.reserve(parsed->rows.size());
        for (const auto& row : parsed->rows) pairs.emplace_back(row.country, row.phrase);
        VQ_TRY(create_imported_keywords(engine, *project, pairs));
    }

    const nlohmann::json summary = {
        {"rows", parsed->rows.size()}, {"skipped", parsed->warnings.size()}, {"stored", stored}};
    VQ_TRY(with_db(engine, [&](Connection& conn) {
        return storage::finish_import(conn, import_id, summary, now);
    }));
    return stored;
}

}  // namespace

ApiResult<std::size_t> import_popularity_file(Engine& engine, std::string_view file_name,
                                              std::string_view content, Store store,
                                              std::optional<std::int64_t> project_id,
                                              std::optional<std::string_view> country) {
    std::optional<storage::ProjectRow> project;
    if (project_id) {
        project = VQ_TRY(with_db(
            engine, [&](Connection& conn) { return storage::read_project(conn, *project_id); }));
    }
    const Store market_store = project ? project->store : store;
    const std::string default_country = default_import_country(country, project);
    const UtcTime now = engine.clock().now();

    const auto row = VQ_TRY(with_db(engine, [&](Connection& conn) {
        return storage::insert_import(conn, storage::ImportFormat::csv, file_name, now);
    }));

    auto imported =
        run_recorded_import(engine, content, market_store, default_country, project, row.id, now);
    if (imported) return imported;
    // A failed import is closed as failed, whichever step failed, so it never stays pending.
    // When closing it fails too, that failure is what the caller sees.
    VQ_TRY(with_db(engine, [&](Connection& conn) {
        return storage::fail_import(conn, row.id, imported.error().message, now);
    }));
    return imported;
}

ApiStatus create_imported_keywords(Engine& engine, const storage::ProjectRow& project,
                                   const std::vector<ImportedPair>& pairs) {
    const UtcTime now = engine.clock().now();
    const auto markets = VQ_TRY(with_db(
        engine, [&](Connection& conn) { return storage::list_project_markets(conn, project.id); }));
    const std::size_t added = VQ_TRY(
        with_db_transaction(engine, [&](Connection& conn) -> storage::StorageResult<std::size_t> {
            std::size_t created = 0;
            for (const auto& [country, phrase] : pairs) {
                if (std::find(markets.begin(), markets.end(), country) == markets.end()) continue;
                const std::string label = rules::normalize_phrase(phrase);
                auto keyword = VQ_TRY(storage::find_keyword_by_label(conn, project.id, label));
                if (!keyword) {
                    keyword = VQ_TRY(storage::insert_keyword(conn, project.id, label,
                                                             storage::KeywordSource::import,
                                                             storage::Section::idea, now));
                    ++created;
                }
                if (!VQ_TRY(storage::read_term(conn, keyword->id, country))) {
                    VQ_TRY(storage::upsert_term(conn, keyword->id, country, label,
                                                storage::TermSource::import, now));
                }
            }
            return created;
        }));
    log_event(LogLevel::info, kTransferLog, "import created keywords",
              {{"added", std::to_string(added)}, {"project", std::to_string(project.id)}});
    engine.send_event(StateChanged{std::vector<std::int64_t>{project.id}});
    return {};
}

}  // namespace vorlaquin::engine
