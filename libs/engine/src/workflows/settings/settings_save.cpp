#include "vorlaquin/engine/settings/settings_save.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "vorlaquin/base/text.hpp"
#include "vorlaquin/rules/markets.hpp"
#include "vorlaquin/storage/db_handle.hpp"
#include "vorlaquin/storage/settings.hpp"

namespace vorlaquin::engine {

namespace {

using Json = nlohmann::json;

constexpr std::uint32_t kMaxParallel = 4;
constexpr std::uint8_t kMaxHour = 23;

ApiError refused(std::string message) {
    return api_error_invalid_input(std::move(message));
}

std::string_view store_display_name(Store store) {
    return store == Store::apple ? "Apple" : "Google";
}

// The checks of a document that reads, in their fixed order.
ApiStatus check_document(const Settings& doc) {
    if (doc.check_schedule == CheckSchedule::inherit) {
        return unexpected(refused("the global check schedule cannot be \"inherit\""));
    }
    if (doc.check_hour && *doc.check_hour > kMaxHour) {
        return unexpected(refused("checkHour must be between 0 and 23"));
    }
    if (doc.parallel_apps < 1 || doc.parallel_apps > kMaxParallel) {
        return unexpected(refused("parallelApps must be between 1 and 4"));
    }
    if (doc.ai_concurrency < 1 || doc.ai_concurrency > kMaxParallel) {
        return unexpected(refused("aiConcurrency must be between 1 and 4"));
    }
    return {};
}

std::string word_of(const auto& value) {
    return std::string(wire::wire_name(value));
}

// The nine keys, in their fixed order, inside one savepoint.
storage::Status write_keys(storage::Connection& conn, const Settings& doc, UtcTime now) {
    return storage::run_atomic(conn, [&](storage::Connection& c) -> storage::Status {
        for (Store store : {Store::apple, Store::google}) {
            VQ_TRY(storage::save_default_markets(c, store, doc.default_markets.at(word_of(store)),
                                                 now));
        }
        const auto schedule =
            storage::enum_from_text<storage::CheckSchedule>(word_of(doc.check_schedule));
        VQ_TRY(storage::save_auto_check_schedule(c, schedule.value_or(storage::CheckSchedule::off),
                                                 now));
        VQ_TRY(storage::save_auto_check_hour(c, doc.check_hour, now));
        VQ_TRY(storage::save_setting(c, kAlertsMinDeltaKey, Json(doc.alerts.threshold), now));
        VQ_TRY(storage::save_setting(c, kMetricsDriverKey, Json(word_of(doc.metric_driver)), now));
        VQ_TRY(storage::save_setting(c, kCheckSpeedKey, Json(word_of(doc.check_speed)), now));
        VQ_TRY(storage::save_setting(c, kAiConcurrencyKey, Json(doc.ai_concurrency), now));
        VQ_TRY(storage::save_setting_text(c, kSettingsKey, settings_to_stored_text(doc), now));
        return {};
    });
}

}  // namespace

ApiResult<std::vector<std::string>> normalize_market_list(Store store,
                                                          const std::vector<std::string>& codes) {
    std::vector<std::string> out;
    for (const std::string& entry : codes) {
        if (rules::find_market(store, entry) == nullptr) {
            return unexpected(refused("unknown " + std::string(store_display_name(store)) +
                                      " market \"" + entry + "\""));
        }
        std::string code = ascii_lower(trim_unicode(entry));
        if (std::find(out.begin(), out.end(), code) == out.end()) out.push_back(std::move(code));
    }
    return out;
}

ApiResult<Settings> apply_settings_patch(storage::Connection& conn, const nlohmann::json& patch,
                                         UtcTime now) {
    auto current = read_settings(conn);
    if (!current) return unexpected(storage_error_to_api(std::move(current).error()));
    const Json base = settings_to_value(*current);
    if (!patch.is_object()) return unexpected(refused("settings must be an object"));
    // A parsed object walks its keys in ascending byte order.
    for (auto it = patch.begin(); it != patch.end(); ++it) {
        if (!base.contains(it.key())) {
            return unexpected(refused("unknown setting \"" + it.key() + "\""));
        }
    }
    auto read = settings_from_value(merge_settings_json(base, patch));
    if (!read) return unexpected(refused(std::move(read).error().message));
    Settings doc = std::move(*read);
    VQ_TRY(check_document(doc));

    std::map<std::string, std::vector<std::string>> markets;
    for (Store store : {Store::apple, Store::google}) {
        const auto given = doc.default_markets.find(word_of(store));
        const std::vector<std::string> none;
        markets[word_of(store)] = VQ_TRY(normalize_market_list(
            store, given == doc.default_markets.end() ? none : given->second));
    }
    doc.default_markets = std::move(markets);

    auto written = write_keys(conn, doc, now);
    if (!written) return unexpected(storage_error_to_api(std::move(written).error()));
    return doc;
}

}  // namespace vorlaquin::engine
