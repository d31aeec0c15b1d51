#include "vorlaquin/engine/projects/keywords.hpp"

#include <algorithm>

#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/jobs.hpp"
#include "vorlaquin/engine/projects/project_services.hpp"
#include "vorlaquin/rules/text_fold.hpp"
#include "vorlaquin/storage/keyword_avoid.hpp"

namespace vorlaquin::engine {

using storage::Connection;
using storage::StorageResult;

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

ApiResult<std::int64_t> queue_keyword_localize(Engine& engine, std::string_view project_id,
                                               std::int64_t keyword_id, std::string_view market) {
    const auto project = VQ_TRY(resolve_project(engine, project_id));
    VQ_TRY(enqueue_job(engine, JobTask{tasks::Localize{project.id, std::vector{keyword_id},
                                                       std::vector{std::string(market)}, true}}));
    return project.id;
}

}  // namespace vorlaquin::engine
