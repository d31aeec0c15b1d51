#include "vorlaquin/storage/settings.hpp"

#include "vorlaquin/base/json.hpp"
#include "vorlaquin/base/text.hpp"

namespace vorlaquin::storage {

namespace {

constexpr int max_hour = 23;
constexpr std::int64_t ignored_hour_limit = 255;

StorageError shape_error(std::string_view key, std::string_view expected) {
    return StorageError::json("setting " + std::string(key) + ": expected " +
                              std::string(expected));
}

}  // namespace

std::string default_markets_key(Store store) {
    return "markets.default." + std::string(enum_text(store));
}

StorageResult<std::string> trimmed_setting_key(std::string_view key) {
    auto trimmed = trim_unicode(key);
    if (trimmed.empty()) return unexpected(empty_text_error("setting key"));
    return std::string(trimmed);
}

StorageResult<std::optional<Json>> read_setting(Connection& conn, std::string_view key) {
    auto text = VQ_TRY(query_optional(conn, "SELECT value FROM settings WHERE key = ?1",
                                      first_column<std::string>, key));
    if (!text) return std::optional<Json>{};
    auto parsed = parse_json(*text);
    if (!parsed) return unexpected(StorageError::json(parsed.error()));
    return std::optional<Json>{std::move(*parsed)};
}

Status save_setting(Connection& conn, std::string_view key, const Json& value, UtcTime now) {
    return save_setting_text(conn, key, to_compact_json(value), now);
}

Status save_setting_text(Connection& conn, std::string_view key, std::string_view json_text,
                         UtcTime now) {
    auto trimmed = VQ_TRY(trimmed_setting_key(key));
    VQ_TRY(execute(conn,
                   "INSERT INTO settings (key, value, updated_at) VALUES (?1, ?2, ?3) ON CONFLICT "
                   "(key) DO UPDATE SET value = excluded.value, updated_at = excluded.updated_at",
                   trimmed, json_text, now));
    return {};
}

StorageResult<bool> delete_setting(Connection& conn, std::string_view key) {
    return VQ_TRY(execute(conn, "DELETE FROM settings WHERE key = ?1", key)) > 0;
}

StorageResult<CheckSchedule> read_auto_check_schedule(Connection& conn) {
    auto value = VQ_TRY(read_setting(conn, auto_schedule_key));
    if (!value) return CheckSchedule::off;
    std::optional<CheckSchedule> schedule;
    if (value->is_string()) {
        schedule = enum_from_text<CheckSchedule>(value->get_ref<const std::string&>());
    }
    if (!schedule) return unexpected(shape_error(auto_schedule_key, "a check schedule name"));
    return *schedule;
}

Status save_auto_check_schedule(Connection& conn, CheckSchedule schedule, UtcTime now) {
    return save_setting(conn, auto_schedule_key, Json(std::string(enum_text(schedule))), now);
}

StorageResult<std::optional<std::uint8_t>> read_auto_check_hour(Connection& conn) {
    auto value = VQ_TRY(read_setting(conn, auto_hour_key));
    if (!value || value->is_null()) return std::optional<std::uint8_t>{};
    bool integral = value->is_number_integer();
    auto hour = integral ? value->get<std::int64_t>() : -1;
    // Unsigned values above INT64_MAX come back negative here and are refused with the rest.
    if (!integral || hour < 0 || hour > ignored_hour_limit) {
        return unexpected(shape_error(auto_hour_key, "an hour from 0 to 255 or null"));
    }
    if (hour > max_hour) return std::optional<std::uint8_t>{};
    return std::optional<std::uint8_t>{static_cast<std::uint8_t>(hour)};
}

Status save_auto_check_hour(Connection& conn, std::optional<std::uint8_t> hour, UtcTime now) {
    if (hour && *hour > max_hour) {
        return unexpected(StorageError::invalid_input("check hour must be 0-23"));
    }
    return save_setting(conn, auto_hour_key, hour ? Json(*hour) : Json(nullptr), now);
}

StorageResult<std::vector<std::string>> read_default_markets(Connection& conn, Store store) {
    const auto key = default_markets_key(store);
    auto value = VQ_TRY(read_setting(conn, key));
    std::vector<std::string> out;
    if (!value) return out;
    if (!value->is_array()) return unexpected(shape_error(key, "a list of texts"));
    for (const auto& item : *value) {
        if (!item.is_string()) return unexpected(shape_error(key, "a list of texts"));
        out.push_back(item.get<std::string>());
    }
    return out;
}

Status save_default_markets(Connection& conn, Store store, const std::vector<std::string>& markets,
                            UtcTime now) {
    return save_setting(conn, default_markets_key(store), Json(markets), now);
}

}  // namespace vorlaquin::storage
