#include "keyword_services.hpp"

#include <algorithm>

#include "project_records.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/jobs.hpp"
#include "vorlaquin/rules/action_key.hpp"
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

}  // namespace vorlaquin::engine
