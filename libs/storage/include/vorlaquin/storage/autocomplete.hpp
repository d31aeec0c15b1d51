// The stores' autocomplete as a demand signal, shared by all projects and keyed by store and
// country: the latest suggestion list per typed prefix (`autocomplete_lists`) and the latest signal
// per phrase (`autocomplete_signals`). Each save overwrites the row of its key; a failed lookup
// saves nothing, so the previous signal stays in force.
//
// Also the two small routines other repositories share: `validate_phrase` for search phrases and
// prefixes, and `json_text_list_from_column` for columns holding a JSON array of texts.
//
// Runs on the connection the caller holds. Failures: InvalidInput from `validate_country` and
// `validate_phrase` (before any statement), InvalidInput "unreadable autocomplete signal {}" for a
// stored kind this program does not know, `Json` when hints cannot be serialized, `Database` else.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/storage/connection.hpp"
#include "vorlaquin/storage/values.hpp"

namespace vorlaquin::storage {

// Longest search phrase or prefix, in characters.
inline constexpr std::size_t phrase_char_limit = 200;

// The value trimmed of Unicode white space; empty: InvalidInput "{label} must not be empty"; over
// 200 characters: InvalidInput "{label} is longer than 200 characters".
StorageResult<std::string> validate_phrase(std::string_view label, std::string_view value);

// The column read as a JSON array of strings; anything else is a conversion failure of the column.
StorageResult<std::vector<std::string>> json_text_list_from_column(const Row& row, int index);

enum class AutocompleteSignalKind {
    suggested,    // prefix_chars and position are set
    extended,     // stored without numbers
    unsuggested,  // the store did not suggest the phrase; no numbers
};

template <>
struct EnumText<AutocompleteSignalKind> {
    static constexpr std::array<std::string_view, 3> words{"suggested", "extended", "unsuggested"};
    static constexpr std::string_view unknown = "unreadable autocomplete signal {}";
};

struct AutocompleteList {
    std::string day;    // 'YYYY-MM-DD' as stored; the caller parses and judges it
    std::string hints;  // JSON array of strings, in the store's order, as stored

    bool operator==(const AutocompleteList&) const = default;
};

struct AutocompleteSignal {
    Day day;
    AutocompleteSignalKind kind = AutocompleteSignalKind::unsuggested;
    std::optional<std::uint32_t> prefix_chars;  // at least 1 when present
    std::optional<std::uint32_t> position;      // 1-based place in the suggestion list

    bool operator==(const AutocompleteSignal&) const = default;
};

// The prefix is looked up as given (not trimmed).
StorageResult<std::optional<AutocompleteList>> read_autocomplete_list(Connection& conn, Store store,
                                                                      std::string_view country,
                                                                      std::string_view prefix);
// Stores under the trimmed prefix, replacing the former list.
Status save_autocomplete_list(Connection& conn, Store store, std::string_view country,
                              std::string_view prefix, Day day,
                              const std::vector<std::string>& hints);
// The phrase is looked up as given (not trimmed).
StorageResult<std::optional<AutocompleteSignal>> read_autocomplete_signal(Connection& conn,
                                                                          Store store,
                                                                          std::string_view country,
                                                                          std::string_view phrase);
// Stores under the trimmed phrase with `day` (the signal's own day is not read), replacing day,
// kind and both numbers. A suggested signal's numbers are stored raised to at least 1 (absent stays
// absent); other kinds store none.
Status save_autocomplete_signal(Connection& conn, Store store, std::string_view country,
                                std::string_view phrase, Day day, const AutocompleteSignal& signal);

}  // namespace vorlaquin::storage
