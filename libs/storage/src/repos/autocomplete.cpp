#include "vorlaquin/storage/autocomplete.hpp"

#include <algorithm>

#include "vorlaquin/base/json.hpp"
#include "vorlaquin/base/text.hpp"

namespace vorlaquin::storage {
namespace {

constexpr std::string_view read_list_sql =
    "SELECT day, hints FROM autocomplete_lists WHERE store = ?1 AND country = ?2 AND prefix = ?3";
constexpr std::string_view save_list_sql =
    "INSERT INTO autocomplete_lists (store, country, prefix, day, hints) VALUES (?1, ?2, ?3, ?4, "
    "?5) ON CONFLICT (store, country, prefix) DO UPDATE SET day = excluded.day, hints = "
    "excluded.hints";
constexpr std::string_view read_signal_sql =
    "SELECT day, kind, prefix_chars, position FROM autocomplete_signals "
    "WHERE store = ?1 AND country = ?2 AND phrase = ?3";
constexpr std::string_view save_signal_sql =
    "INSERT INTO autocomplete_signals (store, country, phrase, day, kind, prefix_chars, position) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) "
    "ON CONFLICT (store, country, phrase) DO UPDATE SET day = excluded.day, kind = excluded.kind, "
    "prefix_chars = excluded.prefix_chars, position = excluded.position";

StorageResult<AutocompleteList> list_from_row(const Row& row) {
    AutocompleteList list;
    VQ_TRY(row.read(0, list.day, list.hints));
    return list;
}

StorageResult<AutocompleteSignal> signal_from_row(const Row& row) {
    AutocompleteSignal signal;
    std::string kind;
    VQ_TRY(row.read(0, signal.day, kind, signal.prefix_chars, signal.position));
    auto known = enum_from_text<AutocompleteSignalKind>(kind);
    if (!known) {
        return unexpected(StorageError::invalid_input(
            fill_message(EnumText<AutocompleteSignalKind>::unknown, kind)));
    }
    signal.kind = *known;
    return signal;
}

std::optional<std::uint32_t> at_least_one(std::optional<std::uint32_t> n) {
    if (!n) return std::nullopt;
    return std::max<std::uint32_t>(*n, 1);
}

}  // namespace

StorageResult<std::string> validate_phrase(std::string_view label, std::string_view value) {
    const auto trimmed = trim_unicode(value);
    if (trimmed.empty()) return unexpected(empty_text_error(label));
    if (char_count(trimmed) > phrase_char_limit) {
        return unexpected(StorageError::invalid_input(std::string(label) + " is longer than " +
                                                      std::to_string(phrase_char_limit) +
                                                      " characters"));
    }
    return std::string(trimmed);
}

StorageResult<std::vector<std::string>> json_text_list_from_column(const Row& row, int index) {
    return row.get<std::vector<std::string>>(index);
}

StorageResult<std::optional<AutocompleteList>> read_autocomplete_list(Connection& conn, Store store,
                                                                      std::string_view country,
                                                                      std::string_view prefix) {
    const auto code = VQ_TRY(validate_country(country));
    return query_optional(conn, read_list_sql, list_from_row, store, code, prefix);
}

Status save_autocomplete_list(Connection& conn, Store store, std::string_view country,
                              std::string_view prefix, Day day,
                              const std::vector<std::string>& hints) {
    const auto code = VQ_TRY(validate_country(country));
    const auto trimmed = VQ_TRY(validate_phrase("prefix", prefix));
    VQ_TRY(execute(conn, save_list_sql, store, code, trimmed, day, Json(hints)));
    return {};
}

StorageResult<std::optional<AutocompleteSignal>> read_autocomplete_signal(Connection& conn,
                                                                          Store store,
                                                                          std::string_view country,
                                                                          std::string_view phrase) {
    const auto code = VQ_TRY(validate_country(country));
    return query_optional(conn, read_signal_sql, signal_from_row, store, code, phrase);
}

Status save_autocomplete_signal(Connection& conn, Store store, std::string_view country,
                                std::string_view phrase, Day day,
                                const AutocompleteSignal& signal) {
    const auto code = VQ_TRY(validate_country(country));
    const auto trimmed = VQ_TRY(validate_phrase("phrase", phrase));
    const bool suggested = signal.kind == AutocompleteSignalKind::suggested;
    const auto prefix_chars = suggested ? at_least_one(signal.prefix_chars) : std::nullopt;
    const auto position = suggested ? at_least_one(signal.position) : std::nullopt;
    VQ_TRY(execute(conn, save_signal_sql, store, code, trimmed, day, signal.kind, prefix_chars,
                   position));
    return {};
}

}  // namespace vorlaquin::storage
