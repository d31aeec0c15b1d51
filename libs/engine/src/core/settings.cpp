#include "vorlaquin/engine/settings.hpp"

#include <nlohmann/json.hpp>

#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/storage/settings.hpp"

namespace vorlaquin::engine {

namespace {

using Json = nlohmann::json;
using storage::StorageError;
using storage::StorageResult;

// The unsaved values of every member, in document order.
Json unsaved_settings() {
    return Json{
        {"theme", "system"},
        {"checkSchedule", "off"},
        {"checkHour", nullptr},
        {"checkSpeed", "normal"},
        {"parallelApps", 2},
        {"defaultMarkets", Json::object()},
        {"metricDriver", "estimate"},
        {"cellDisplay", "rank"},
        {"aiProvider", nullptr},
        {"aiModel", nullptr},
        {"aiBinaryPath", nullptr},
        {"aiEffort", "medium"},
        {"aiConcurrency", 2},
        {"aiFallback", true},
        {"alerts",
         {{"enabled", true},
          {"threshold", 5},
          {"osNotifications", true},
          {"onlyTop", 100},
          {"crossTop3", true},
          {"crossTop10", true},
          {"confirmDrops", false}}},
        {"blurMode", false},
        {"updateChannel", "stable"},
        {"autoUpdate", true},
        {"onboarded", false},
        {"assistantAutoRunChecks", false},
        {"aiLogFullText", false},
    };
}

// Objects merge member by member; any other value replaces.
void lay_over(Json& base, const Json& top) {
    for (auto it = top.begin(); it != top.end(); ++it) {
        auto at = base.find(it.key());
        if (at != base.end() && at->is_object() && it->is_object()) {
            lay_over(*at, *it);
        } else {
            base[it.key()] = *it;
        }
    }
}

StorageError wrong(std::string_view member, std::string_view expected) {
    return StorageError::json("settings member `" + std::string(member) + "` must be " +
                              std::string(expected));
}

StorageResult<std::uint32_t> u32_member(const Json& doc, std::string_view key) {
    const Json& v = doc.at(std::string(key));
    if (!v.is_number_integer() || (!v.is_number_unsigned() && v.get<std::int64_t>() < 0) ||
        (v.is_number_unsigned() && v.get<std::uint64_t>() > 0xFFFFFFFFull) ||
        (!v.is_number_unsigned() && v.get<std::int64_t>() > 0xFFFFFFFFll)) {
        return unexpected(wrong(key, "an unsigned 32-bit integer"));
    }
    return static_cast<std::uint32_t>(v.get<std::int64_t>());
}

StorageResult<bool> bool_member(const Json& doc, std::string_view key) {
    const Json& v = doc.at(std::string(key));
    if (!v.is_boolean()) return unexpected(wrong(key, "true or false"));
    return v.get<bool>();
}

StorageResult<std::optional<std::string>> text_member(const Json& doc, std::string_view key) {
    const Json& v = doc.at(std::string(key));
    if (v.is_null()) return std::optional<std::string>{};
    if (!v.is_string()) return unexpected(wrong(key, "a string or null"));
    return std::optional<std::string>{v.get<std::string>()};
}

}  // namespace

StorageResult<Settings> read_settings(storage::Connection& conn) {
    Json doc = unsaved_settings();
    const auto schedule = VQ_TRY(storage::read_auto_check_schedule(conn));
    doc["checkSchedule"] = std::string(storage::enum_text(schedule));
    if (auto hour = VQ_TRY(storage::read_auto_check_hour(conn))) doc["checkHour"] = *hour;
    for (Store store : {Store::apple, Store::google}) {
        auto stored = VQ_TRY(storage::read_setting(conn, storage::default_markets_key(store)));
        if (stored) {
            doc["defaultMarkets"][std::string(store_wire_name(store))] =
                VQ_TRY(storage::read_default_markets(conn, store));
        }
    }
    auto saved = VQ_TRY(storage::read_setting(conn, kSettingsKey));
    if (saved) {
        if (!saved->is_object())
            return unexpected(StorageError::json("settings must be an object"));
        lay_over(doc, *saved);
    }

    Settings out;
    out.parallel_apps = VQ_TRY(u32_member(doc, "parallelApps"));
    out.ai_concurrency = VQ_TRY(u32_member(doc, "aiConcurrency"));
    out.ai_log_full_text = VQ_TRY(bool_member(doc, "aiLogFullText"));
    const auto speed = VQ_TRY(text_member(doc, "checkSpeed"));
    if (!speed || (*speed != "normal" && *speed != "fast")) {
        return unexpected(wrong("checkSpeed", "\"normal\" or \"fast\""));
    }
    out.check_speed_fast = *speed == "fast";
    if (auto provider = VQ_TRY(text_member(doc, "aiProvider"))) {
        auto id = parse_ai_provider_id(*provider);
        if (!id) return unexpected(StorageError::json(id.error().message));
        out.ai_provider = *id;
    }
    out.ai_model = VQ_TRY(text_member(doc, "aiModel"));
    out.ai_binary_path = VQ_TRY(text_member(doc, "aiBinaryPath"));
    out.ai_fallback = VQ_TRY(bool_member(doc, "aiFallback"));
    auto effort = VQ_TRY(text_member(doc, "aiEffort"));
    if (!effort) return unexpected(wrong("aiEffort", "\"low\", \"medium\" or \"high\""));
    out.ai_effort = std::move(*effort);
    out.document = doc.dump();
    return out;
}

ApiResult<Settings> load_settings(Engine& engine) {
    return with_db(engine, [](storage::Connection& conn) { return read_settings(conn); });
}

}  // namespace vorlaquin::engine
