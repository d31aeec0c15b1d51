#include "vorlaquin/engine/settings.hpp"

#include <nlohmann/json.hpp>

#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/wire/record.hpp"
#include "vorlaquin/storage/settings.hpp"

namespace vorlaquin::engine {

namespace {

using Json = nlohmann::json;
using storage::StorageResult;
using wire::field;
constexpr auto kRequired = wire::Presence::required;
constexpr auto kOptional = wire::Presence::optional;

constexpr wire::FieldSpec kAlertFields[] = {
    field<&AlertSettings::enabled>("enabled", kRequired),
    field<&AlertSettings::threshold>("threshold", kRequired),
    field<&AlertSettings::os_notifications>("osNotifications", kRequired),
    field<&AlertSettings::only_top>("onlyTop", kRequired),
    field<&AlertSettings::cross_top3>("crossTop3"),
    field<&AlertSettings::cross_top10>("crossTop10"),
    field<&AlertSettings::confirm_drops>("confirmDrops"),
};
constexpr wire::RecordSpec kAlertSpec{"AlertSettings", kAlertFields};

constexpr wire::FieldSpec kSettingsFields[] = {
    field<&Settings::theme>("theme", kRequired),
    field<&Settings::check_schedule>("checkSchedule", kRequired),
    field<&Settings::check_hour>("checkHour", kOptional),
    field<&Settings::check_speed>("checkSpeed", kRequired),
    field<&Settings::parallel_apps>("parallelApps", kRequired),
    field<&Settings::default_markets>("defaultMarkets", kRequired),
    field<&Settings::metric_driver>("metricDriver", kRequired),
    field<&Settings::cell_display>("cellDisplay", kRequired),
    field<&Settings::ai_provider>("aiProvider", kOptional),
    field<&Settings::ai_model>("aiModel", kOptional),
    field<&Settings::ai_binary_path>("aiBinaryPath", kOptional),
    field<&Settings::ai_effort>("aiEffort", kRequired),
    field<&Settings::ai_concurrency>("aiConcurrency", kRequired),
    field<&Settings::ai_fallback>("aiFallback", kRequired),
    field<&Settings::alerts>("alerts", kRequired),
    field<&Settings::blur_mode>("blurMode", kRequired),
    field<&Settings::update_channel>("updateChannel", kRequired),
    field<&Settings::auto_update>("autoUpdate", kRequired),
    field<&Settings::onboarded>("onboarded", kRequired),
    field<&Settings::assistant_auto_run_checks>("assistantAutoRunChecks"),
    field<&Settings::ai_log_full_text>("aiLogFullText"),
};
constexpr wire::RecordSpec kSettingsSpec{"Settings", kSettingsFields};

constexpr std::string_view kDefaultMarketsField = "defaultMarkets";

// Both records read only from objects: the array form of the record reader is not theirs.
wire::Status read_object_record(const wire::Reader& r, const wire::RecordSpec& spec, void* record) {
    if (!r.value().is_object()) return unexpected(r.invalid_type(spec.expecting()));
    return wire::read_record(r, spec, record);
}

// The stored schedule as the settings word (the two enums share their names).
CheckSchedule schedule_word(storage::CheckSchedule stored) {
    const auto word = wire::parse_name<CheckSchedule>(storage::enum_text(stored));
    return word ? *word : CheckSchedule::off;
}

// The four separately stored values win over whatever the document said.
void take_separate_keys(Settings& doc, const Settings& base) {
    doc.check_schedule = base.check_schedule;
    doc.check_hour = base.check_hour;
    for (const char* store : {"apple", "google"}) {
        doc.default_markets[store] = base.default_markets.at(store);
    }
}

}  // namespace

wire::Status read(const wire::Reader& r, AlertSettings& out) {
    return read_object_record(r, kAlertSpec, &out);
}

wire::Value write(const AlertSettings& alerts) {
    return wire::write_record(kAlertSpec, alerts);
}

wire::Status read(const wire::Reader& r, Settings& out) {
    return read_object_record(r, kSettingsSpec, &out);
}

wire::Value write(const Settings& settings) {
    return wire::write_record(kSettingsSpec, settings);
}

nlohmann::json settings_to_value(const Settings& settings) {
    // nlohmann's object keeps its keys in ascending byte order.
    return Json::parse(settings_to_stored_text(settings));
}

std::string settings_to_stored_text(const Settings& settings) {
    return wire::to_text(write(settings));
}

wire::Decoded<Settings> settings_from_value(const nlohmann::json& value) {
    auto read = wire::from_json(value);
    if (!read) return tl::make_unexpected(wire::DecodeError{std::move(read).error()});
    return wire::decode<Settings>(*read);
}

nlohmann::json merge_settings_json(const nlohmann::json& base, const nlohmann::json& top) {
    if (!base.is_object() || !top.is_object()) return top;
    Json out = base;
    for (auto it = top.begin(); it != top.end(); ++it) {
        auto at = out.find(it.key());
        if (at == out.end()) {
            out[it.key()] = *it;
        } else if (it.key() == kDefaultMarketsField && at->is_object() && it->is_object()) {
            for (auto store = it->begin(); store != it->end(); ++store) {
                (*at)[store.key()] = *store;
            }
        } else {
            *at = merge_settings_json(*at, *it);
        }
    }
    return out;
}

StorageResult<Settings> read_base_settings(storage::Connection& conn) {
    Settings base;
    for (Store store : {Store::apple, Store::google}) {
        base.default_markets[std::string(wire::wire_name(store))] =
            VQ_TRY(storage::read_default_markets(conn, store));
    }
    base.check_schedule = schedule_word(VQ_TRY(storage::read_auto_check_schedule(conn)));
    base.check_hour = VQ_TRY(storage::read_auto_check_hour(conn));
    return base;
}

StorageResult<Settings> read_settings(storage::Connection& conn) {
    const Settings base = VQ_TRY(read_base_settings(conn));
    const auto stored = VQ_TRY(storage::read_setting(conn, kSettingsKey));
    if (!stored) return base;
    auto doc = settings_from_value(merge_settings_json(settings_to_value(base), *stored));
    if (!doc) return base;  // a document that does not read is ignored until the next save
    take_separate_keys(*doc, base);
    return std::move(*doc);
}

ApiResult<Settings> load_settings(Engine& engine) {
    return with_db(engine, [](storage::Connection& conn) { return read_settings(conn); });
}

}  // namespace vorlaquin::engine
