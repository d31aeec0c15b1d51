#include "vorlaquin/engine/scheduler_helpers.hpp"

#include <nlohmann/json.hpp>

#include "vorlaquin/base/json.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/base/time.hpp"
#include "vorlaquin/rules/markets.hpp"
#include "vorlaquin/rules/scoring_tables.hpp"
#include "vorlaquin/rules/text_fold.hpp"
#include "vorlaquin/storage/popularity_accounts.hpp"
#include "vorlaquin/storage/projects.hpp"
#include "vorlaquin/storage/public_reviews.hpp"
#include "vorlaquin/storage/settings.hpp"

namespace vorlaquin::engine {

namespace {

using nlohmann::json;
using storage::Connection;
using storage::StorageError;
using storage::StorageResult;

std::optional<json> parsed_payload(const std::string& text) {
    auto value = parse_json(text);
    if (!value) return std::nullopt;
    return std::move(*value);
}

std::optional<json> stored_payload(const JobRow& row) {
    if (!row.payload) return std::nullopt;
    return parsed_payload(*row.payload);
}

// The named member of two payloads, compared as JSON values; missing on both sides is the same.
bool same_member(const std::optional<json>& a, const std::optional<json>& b,
                 std::string_view name) {
    auto member = [&](const std::optional<json>& p) -> std::optional<json> {
        if (!p || !p->is_object()) return std::nullopt;
        auto it = p->find(std::string(name));
        if (it == p->end()) return std::nullopt;
        return *it;
    };
    return member(a) == member(b);
}

}  // namespace

StorageResult<std::optional<std::string>> read_setting_string(Connection& conn,
                                                              std::string_view key) {
    auto value = VQ_TRY(storage::read_setting(conn, key));
    if (!value) return std::optional<std::string>{};
    if (!value->is_string()) {
        return unexpected(StorageError::json("setting " + std::string(key) + " is not a string"));
    }
    return std::optional<std::string>{value->get<std::string>()};
}

storage::Status write_setting_string(Connection& conn, std::string_view key, std::string_view text,
                                     UtcTime at) {
    return storage::save_setting(conn, key, json(std::string(text)), at);
}

StorageResult<std::optional<UtcTime>> read_setting_time(Connection& conn, std::string_view key) {
    auto text = VQ_TRY(read_setting_string(conn, key));
    if (!text) return std::optional<UtcTime>{};
    auto time = parse_rfc3339(*text);
    if (!time) {
        return unexpected(StorageError::json("setting " + std::string(key) + " is not a time"));
    }
    return std::optional<UtcTime>{*time};
}

storage::Status write_setting_time(Connection& conn, std::string_view key, UtcTime time) {
    return write_setting_string(conn, key, format_rfc3339_ms(time), time);
}

ApiResult<MarketCode> parse_market_code(Store store, std::string_view country) {
    const std::string_view trimmed = trim_unicode(country);
    const rules::MarketInfo* market = rules::find_market(store, trimmed);
    if (market == nullptr) {
        return unexpected(api_error_invalid_input(
            "\"" + std::string(trimmed) + "\" is not " +
            (store == Store::apple ? "an App Store" : "a Google Play") + " market."));
    }
    MarketCode code{market->country, std::nullopt};
    if (store == Store::google) {
        code.language = market->searchLanguage.empty() ? "en" : market->searchLanguage;
    }
    return code;
}

ApiResult<std::shared_ptr<const rules::ScoringTables>> load_scoring_tuning(
    DataBundleSource& source) {
    auto bundle = source.current();
    if (!bundle) return unexpected(api_error(codes::internal, bundle.error()));
    if (!(*bundle)->scoring) {
        return unexpected(api_error(codes::internal, "the data bundle has no scoring tables"));
    }
    rules::set_generic_words((*bundle)->scoring->generic_words);
    return (*bundle)->scoring;
}

PopularityProviders list_popularity_providers(const Engine& engine) {
    return engine.popularity_providers();
}

ApiResult<bool> has_apple_ads_account(Engine& engine) {
    auto account = VQ_TRY(with_db(engine, [](Connection& conn) {
        return storage::read_popularity_account(conn, storage::PopularitySource::apple_ads);
    }));
    return account.has_value();
}

ApiResult<bool> rival_reviews_fetched(Engine& engine, Store store,
                                      const std::vector<std::string>& rival_app_ids,
                                      std::string_view market_key) {
    return with_db(engine, [&](Connection& conn) -> StorageResult<bool> {
        for (const auto& app_id : rival_app_ids) {
            const storage::PublicReviewKey key{store, app_id, std::string(market_key)};
            if (VQ_TRY(storage::read_public_review_fetch(conn, key))) return true;
        }
        return false;
    });
}

ApiResult<std::optional<JobRow>> queue_search_terms_once(Engine& engine, std::int64_t project_id,
                                                         std::uint32_t days, bool manual) {
    const JobTask task{tasks::SearchTerms{project_id, days}};
    return enqueue_unless_twin(engine, task, manual, [](const JobRow& a, const NewJobRow& f) {
        return a.project_id == f.project_id && stored_payload(a) == parsed_payload(f.payload);
    });
}

ApiResult<std::int64_t> queue_rival_reviews_once(Engine& engine, std::string_view project_id,
                                                 std::optional<std::string_view> country,
                                                 bool manual) {
    const std::int64_t id = VQ_TRY(parse_id("project", project_id));
    const auto project =
        VQ_TRY(with_db(engine, [&](Connection& conn) { return storage::read_project(conn, id); }));
    std::string_view wanted = country ? trim_unicode(*country) : std::string_view{};
    if (wanted.empty()) wanted = project.main_country;
    const MarketCode market = VQ_TRY(parse_market_code(project.store, wanted));
    const JobTask task{tasks::RivalReviews{id, market.country}};
    VQ_TRY(enqueue_unless_twin(engine, task, manual, [](const JobRow& a, const NewJobRow& f) {
        const auto mine = stored_payload(a);
        const auto theirs = parsed_payload(f.payload);
        return a.project_id == f.project_id && same_member(mine, theirs, "task") &&
               same_member(mine, theirs, "country");
    }));
    return id;
}

ApiResult<std::optional<JobRow>> queue_review_job_once(Engine& engine, JobTask task, bool manual) {
    return enqueue_unless_twin(engine, task, manual, [](const JobRow& a, const NewJobRow& f) {
        const auto mine = stored_payload(a);
        const auto theirs = parsed_payload(f.payload);
        return a.project_id == f.project_id && a.kind == f.kind &&
               same_member(mine, theirs, "task") && same_member(mine, theirs, "review_id");
    });
}

}  // namespace vorlaquin::engine
