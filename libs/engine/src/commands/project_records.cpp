#include "project_records.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "app_refs.hpp"
#include "vorlaquin/base/json.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/engine/jobs.hpp"
#include "vorlaquin/engine/optimizer/document.hpp"
#include "vorlaquin/rules/markets.hpp"
#include "vorlaquin/rules/store_locales.hpp"
#include "vorlaquin/storage/new_project.hpp"
#include "vorlaquin/storage/settings.hpp"

namespace vorlaquin::engine {

namespace {

using storage::Connection;
using storage::StorageResult;

constexpr std::size_t kBriefLimit = 4000;

std::string_view store_title(Store store) {
    return store == Store::google ? "Google" : "Apple";
}

}  // namespace

storage::ProjectKind project_kind(AppKind kind) {
    return kind == AppKind::competitor ? storage::ProjectKind::competitor
                                       : storage::ProjectKind::mine;
}

std::optional<std::string> known_market_or_none(Store store,
                                                const std::optional<std::string>& country) {
    if (!country || rules::find_market(store, *country) == nullptr) return std::nullopt;
    return country;
}

ApiResult<std::vector<std::string>> normalize_market_codes(Store store,
                                                           const std::vector<std::string>& codes) {
    std::vector<std::string> out;
    for (const std::string& code : codes) {
        const rules::MarketInfo* market = rules::find_market(store, code);
        if (market == nullptr) {
            return unexpected(api_error_invalid_input("unknown " + std::string(store_title(store)) +
                                                      " market \"" + code + "\""));
        }
        if (std::find(out.begin(), out.end(), market->country) == out.end()) {
            out.push_back(market->country);
        }
    }
    return out;
}

ApiResult<std::vector<std::string>> project_markets_or_default(
    Engine& engine, Store store, const std::optional<std::vector<std::string>>& given,
    std::string_view first) {
    std::vector<std::string> listed;
    if (given && !given->empty()) {
        listed = VQ_TRY(normalize_market_codes(store, *given));
    } else {
        listed = VQ_TRY(with_db(
            engine, [&](Connection& conn) { return storage::read_default_markets(conn, store); }));
    }
    std::vector<std::string> out{std::string(first)};
    for (auto& code : listed) {
        if (code != first) out.push_back(std::move(code));
    }
    return out;
}

ApiResult<storage::ProjectRow> insert_project_with_markets(
    Engine& engine, const storage::NewProject& project, UtcTime now,
    const std::vector<std::string>& markets) {
    return with_db_transaction(engine, [&](Connection& conn) -> StorageResult<storage::ProjectRow> {
        auto row = VQ_TRY(storage::insert_project(conn, project, now));
        VQ_TRY(storage::replace_project_markets(conn, row.id, markets));
        return row;
    });
}

ApiStatus seed_optimizer_main_locale(Engine& engine, std::int64_t project_id,
                                     std::string_view locale) {
    return update_optimizer_doc(engine, project_id, [&](OptimizerDoc& doc) -> ApiStatus {
        doc.state.main_locale = std::string(locale);
        return {};
    });
}

ApiError already_tracked_error(const storage::ProjectRow& tracking) {
    return api_error(codes::conflict, tracking.name + " is already tracked");
}

ApiResult<std::int64_t> add_project(Engine& engine, const ProjectAdd& request) {
    std::optional<std::string> main_locale;
    if (request.main_locale) {
        const std::string_view wanted = trim_unicode(*request.main_locale);
        if (!wanted.empty()) {
            const auto spelled = rules::store_listing_locale(request.store, wanted);
            if (!spelled) {
                return unexpected(api_error_invalid_input(
                    std::string(wanted) + " is not a listing language this store accepts"));
            }
            main_locale = std::string(*spelled);
        }
    }
    std::optional<std::string> brief;
    if (request.brief) {
        const std::string_view trimmed = trim_unicode(*request.brief);
        if (char_count(trimmed) > kBriefLimit) {
            return unexpected(api_error_invalid_input("the brief is limited to " +
                                                      std::to_string(kBriefLimit) + " characters"));
        }
        if (!trimmed.empty()) brief = std::string(trimmed);
    }
    const AppRef app = VQ_TRY(parse_app_ref(request.store, request.app_id_or_url));
    if (auto tracking = VQ_TRY(find_tracking_project(engine, request.store, app.id))) {
        return unexpected(already_tracked_error(*tracking));
    }
    const std::string main_country =
        known_market_or_none(request.store, app.country).value_or(std::string(kDefaultMainCountry));
    const auto markets =
        VQ_TRY(project_markets_or_default(engine, request.store, request.markets, main_country));
    const auto folder = VQ_TRY(parse_optional_id("folder", request.folder_id));

    auto fields = storage::with_store_app_id(
        storage::new_project_row(request.store, project_kind(request.kind), app.id, main_country),
        app.id);
    fields.brief = std::move(brief);
    fields.folder_id = folder;
    const auto project =
        VQ_TRY(insert_project_with_markets(engine, fields, engine.clock().now(), markets));

    if (main_locale) VQ_TRY(seed_optimizer_main_locale(engine, project.id, *main_locale));
    VQ_TRY(enqueue_job(engine, JobTask{tasks::SetupProject{project.id, true, request.ai}}));
    publish_state_changed(engine, {});
    return project.id;
}

}  // namespace vorlaquin::engine
