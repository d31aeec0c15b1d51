#include "vorlaquin/engine/commands/keywords.hpp"

#include <algorithm>

#include "vorlaquin/engine/ai/ai_task.hpp"
#include "keyword_services.hpp"
#include "project_records.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/jobs.hpp"
#include "vorlaquin/rules/markets.hpp"
#include "vorlaquin/storage/keyword_avoid.hpp"
#include "vorlaquin/storage/terms.hpp"

namespace vorlaquin::engine {

namespace {

using storage::Connection;
using storage::StorageResult;

ApiError empty_label_error() {
    return api_error_invalid_input("keyword label is empty");
}

// A market code as the keyword commands take it: trimmed, ASCII lower case.
std::string normalize_market_code(std::string_view code) {
    return ascii_lower(trim_unicode(code));
}

// The store's catalogue entry of a normalized code; else `invalid_input` "unknown market".
ApiResult<const rules::MarketInfo*> catalogue_market(Store store, const std::string& code) {
    const rules::MarketInfo* market = rules::find_market(store, code);
    if (market == nullptr) {
        return unexpected(api_error_invalid_input("unknown market \"" + code + "\""));
    }
    return market;
}

// A market of the keyword's project: known to the store's catalogue and tracked by the project.
ApiStatus check_project_market(Engine& engine, std::int64_t project_id, const std::string& code) {
    struct TrackedMarkets {
        Store store;
        std::vector<std::string> countries;
    };
    const auto project =
        VQ_TRY(with_db(engine, [&](Connection& conn) -> StorageResult<TrackedMarkets> {
            const auto row = VQ_TRY(storage::read_project(conn, project_id));
            return TrackedMarkets{row.store,
                                  VQ_TRY(storage::list_project_markets(conn, project_id))};
        }));
    const rules::MarketInfo* market = VQ_TRY(catalogue_market(project.store, code));
    if (std::find(project.countries.begin(), project.countries.end(), code) ==
        project.countries.end()) {
        return unexpected(api_error_invalid_input(
            market->name + " isn't one of this app's markets. Add it in App settings first."));
    }
    return {};
}

storage::Section stored_section(KeywordSection section) {
    return section == KeywordSection::idea ? storage::Section::idea : storage::Section::listing;
}

}  // namespace

HandlerResult run_command(Engine& engine, const KeywordAdd& command) {
    const std::int64_t project_id = VQ_TRY(parse_id("project", command.project_id));
    const std::string label = normalize_phrase(command.label);
    if (label.empty()) return unexpected(empty_label_error());
    std::optional<std::string> market;
    if (command.market) {
        market = normalize_market_code(*command.market);
        VQ_TRY(check_project_market(engine, project_id, *market));
    }
    const auto created = VQ_TRY(insert_keywords(
        engine, project_id,
        {NewKeyword{label, stored_section(command.section), storage::KeywordSource::manual}}));
    if (created.empty()) {
        if (!market) return unexpected(keyword_tracked_conflict(label));
        VQ_TRY(add_keyword_market_term(engine, project_id, label, *market));
        return changed({project_id});
    }
    const std::int64_t keyword_id = created.front();
    if (market) {
        const UtcTime now = engine.clock().now();
        VQ_TRY(with_db(engine, [&](Connection& conn) {
            return storage::upsert_term(conn, keyword_id, *market, label,
                                        storage::TermSource::manual, now);
        }));
    }
    if (!command.localize) VQ_TRY(set_keyword_english_only(engine, keyword_id, true));
    VQ_TRY(enqueue_job(
        engine, JobTask{tasks::Localize{project_id, std::vector{keyword_id}, std::nullopt, true}}));
    publish_state_changed(engine, {project_id});
    return changed({project_id});
}

namespace {

// The keyword of an id text and its project.
struct KeywordRef {
    std::int64_t id = 0;
    std::int64_t project_id = 0;
};

ApiResult<KeywordRef> keyword_ref(Engine& engine, std::string_view id_text) {
    const std::int64_t id = VQ_TRY(parse_id("keyword", id_text));
    return KeywordRef{id, VQ_TRY(keyword_project_id(engine, id))};
}

}  // namespace

HandlerResult run_command(Engine& engine, const KeywordUpdate& command) {
    const KeywordRef keyword = VQ_TRY(keyword_ref(engine, command.id));
    const UtcTime now = engine.clock().now();
    const std::string label = normalize_phrase(command.label);
    if (label.empty()) return unexpected(empty_label_error());
    VQ_TRY(with_db(engine, [&](Connection& conn) {
        return storage::rename_keyword(conn, keyword.id, label, now);
    }));
    return changed({keyword.project_id});
}

HandlerResult run_command(Engine& engine, const KeywordHide& command) {
    const KeywordRef keyword = VQ_TRY(keyword_ref(engine, command.id));
    const UtcTime now = engine.clock().now();
    VQ_TRY(with_db(engine, [&](Connection& conn) {
        return storage::set_keyword_hidden(conn, keyword.id, command.hidden, now);
    }));
    return changed({keyword.project_id});
}

HandlerResult run_command(Engine& engine, const KeywordRemove& command) {
    const KeywordRef keyword = VQ_TRY(keyword_ref(engine, command.id));
    VQ_TRY(with_db(engine,
                   [&](Connection& conn) { return storage::delete_keyword(conn, keyword.id); }));
    return changed({keyword.project_id});
}

HandlerResult run_command(Engine& engine, const KeywordAvoid& command) {
    const std::int64_t project_id = VQ_TRY(parse_id("project", command.project_id));
    const std::string phrase = normalize_phrase(command.phrase);
    if (phrase.empty()) return unexpected(api_error_invalid_input("the phrase is empty"));
    const bool remove = command.remove.value_or(false);
    const UtcTime now = engine.clock().now();
    VQ_TRY(with_db_transaction(engine, [&](Connection& conn) -> storage::Status {
        VQ_TRY(storage::read_project(conn, project_id));
        if (remove) {
            VQ_TRY(storage::delete_avoid_phrase(conn, project_id, phrase));
        } else {
            VQ_TRY(storage::upsert_avoid_phrase(conn, project_id, phrase, command.note, now));
        }
        // Avoiding a phrase hides the keyword that tracks it; taking it off the list shows it
        // again.
        if (auto keyword = VQ_TRY(storage::find_keyword_by_label(conn, project_id, phrase))) {
            VQ_TRY(storage::set_keyword_hidden(conn, keyword->id, !remove, now));
        }
        return {};
    }));
    return changed({project_id});
}

HandlerResult run_command(Engine& engine, const KeywordLocalize& command) {
    const KeywordRef keyword = VQ_TRY(keyword_ref(engine, command.id));
    if (!command.markets) VQ_TRY(set_keyword_english_only(engine, keyword.id, false));
    const auto project = VQ_TRY(resolve_project(engine, std::to_string(keyword.project_id)));
    VQ_TRY(enqueue_job(engine, JobTask{tasks::Localize{project.id, std::vector{keyword.id},
                                                       command.markets, true}}));
    return changed({project.id});
}

HandlerResult run_command(Engine& engine, const KeywordsSuggest& command) {
    VQ_TRY(prepare_ai_task(engine, std::nullopt));
    const auto project = VQ_TRY(resolve_project(engine, command.project_id));
    VQ_TRY(enqueue_job(engine, JobTask{tasks::Suggest{project.id, command.count, command.hint}}));
    return changed({project.id});
}

HandlerResult run_command(Engine& engine, const TermSet& command) {
    const KeywordRef keyword = VQ_TRY(keyword_ref(engine, command.keyword_id));
    const auto project = VQ_TRY(with_db(
        engine, [&](Connection& conn) { return storage::read_project(conn, keyword.project_id); }));
    const std::string market = normalize_market_code(command.market);
    VQ_TRY(catalogue_market(project.store, market));
    const std::string phrase = normalize_phrase(command.phrase);
    const UtcTime now = engine.clock().now();
    VQ_TRY(with_db(engine, [&](Connection& conn) -> storage::Status {
        if (phrase.empty()) {
            VQ_TRY(storage::delete_term(conn, keyword.id, market));
        } else {
            VQ_TRY(storage::upsert_term(conn, keyword.id, market, phrase,
                                        storage::TermSource::manual, now));
        }
        return {};
    }));
    // A market whose phrase the owner cleared goes back to the localization.
    if (phrase.empty()) {
        VQ_TRY(
            queue_keyword_localize(engine, std::to_string(keyword.project_id), keyword.id, market));
    }
    return changed({keyword.project_id});
}

}  // namespace vorlaquin::engine
