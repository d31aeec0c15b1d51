#include "keyword_services.hpp"

#include <algorithm>

#include "project_records.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/jobs.hpp"
#include "vorlaquin/rules/action_key.hpp"
#include "vorlaquin/rules/text_fold.hpp"
#include "vorlaquin/storage/keyword_avoid.hpp"
#include "vorlaquin/storage/terms.hpp"

namespace vorlaquin::engine {

namespace {

using storage::Connection;
using storage::StorageResult;

std::string upper_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

}  // namespace

ApiResult<std::vector<std::string>> load_avoided_phrases(Engine& engine, std::int64_t project_id) {
    return with_db(engine,
                   [&](Connection& conn) { return storage::read_avoid_phrases(conn, project_id); });
}

std::vector<std::string> drop_avoided_phrases(std::vector<std::string> phrases,
                                              const std::vector<std::string>& avoided) {
    if (avoided.empty()) return phrases;
    std::vector<std::vector<std::string>> avoided_tokens;
    avoided_tokens.reserve(avoided.size());
    for (const auto& phrase : avoided) avoided_tokens.push_back(rules::phrase_tokens(phrase));
    std::erase_if(phrases, [&](const std::string& phrase) {
        const auto tokens = rules::phrase_tokens(phrase);
        return std::find(avoided_tokens.begin(), avoided_tokens.end(), tokens) !=
               avoided_tokens.end();
    });
    return phrases;
}

ApiResult<std::vector<std::int64_t>> insert_keywords(Engine& engine, std::int64_t project_id,
                                                     const std::vector<NewKeyword>& keywords) {
    const UtcTime now = engine.clock().now();
    const auto avoided = VQ_TRY(load_avoided_phrases(engine, project_id));
    return with_db_transaction(
        engine, [&](Connection& conn) -> StorageResult<std::vector<std::int64_t>> {
            std::vector<std::int64_t> created;
            for (const auto& keyword : keywords) {
                std::string label = normalize_phrase(keyword.label);
                // The owner's own labels go in even when avoided; only AI proposals are held back.
                if (keyword.source == storage::KeywordSource::ai &&
                    drop_avoided_phrases({label}, avoided).empty()) {
                    continue;
                }
                if (label.empty()) continue;
                if (VQ_TRY(storage::find_keyword_by_label(conn, project_id, label))) continue;
                const auto row = VQ_TRY(storage::insert_keyword(
                    conn, project_id, label, keyword.source, keyword.section, now));
                created.push_back(row.id);
            }
            return created;
        });
}

ApiResult<std::int64_t> keyword_project_id(Engine& engine, std::int64_t keyword_id) {
    const auto keyword = VQ_TRY(
        with_db(engine, [&](Connection& conn) { return storage::read_keyword(conn, keyword_id); }));
    return keyword.project_id;
}

ApiStatus set_keyword_english_only(Engine& engine, std::int64_t keyword_id, bool english_only) {
    const UtcTime now = engine.clock().now();
    VQ_TRY(with_db(engine, [&](Connection& conn) {
        return storage::set_keyword_english_only(conn, keyword_id, english_only, now);
    }));
    return {};
}

ApiError keyword_tracked_conflict(std::string_view label) {
    return api_error(codes::conflict, "\"" + std::string(label) + "\" is already tracked");
}

ApiStatus add_keyword_market_term(Engine& engine, std::int64_t project_id, std::string_view label,
                                  std::string_view market) {
    const UtcTime now = engine.clock().now();
    VQ_TRY(with_db_transaction(engine, [&](Connection& conn) -> storage::Status {
        const auto keyword = VQ_TRY(storage::find_keyword_by_label(conn, project_id, label));
        if (!keyword) {
            return unexpected(
                storage::StorageError::conflict(keyword_tracked_conflict(label).message));
        }
        if (const auto term = VQ_TRY(storage::read_term(conn, keyword->id, market))) {
            return unexpected(storage::StorageError::conflict(
                "\"" + std::string(label) + "\" is already tracked in " + upper_ascii(market) +
                " as \"" + term->phrase + "\""));
        }
        VQ_TRY(storage::upsert_term(conn, keyword->id, market, label, storage::TermSource::manual,
                                    now));
        return {};
    }));
    VQ_TRY(enqueue_job(engine,
                       JobTask{tasks::Check{project_id, std::vector{std::string(market)}, false}}));
    publish_state_changed(engine, {project_id});
    return {};
}

ApiResult<std::int64_t> queue_keyword_localize(Engine& engine, std::string_view project_id,
                                               std::int64_t keyword_id, std::string_view market) {
    const auto project = VQ_TRY(resolve_project(engine, project_id));
    VQ_TRY(enqueue_job(engine, JobTask{tasks::Localize{project.id, std::vector{keyword_id},
                                                       std::vector{std::string(market)}, true}}));
    return project.id;
}

}  // namespace vorlaquin::engine
