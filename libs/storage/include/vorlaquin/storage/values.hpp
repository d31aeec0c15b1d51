// Value conventions shared by every table: instants as Unix milliseconds, days as 'YYYY-MM-DD'
// (base's format_day / parse_day), country codes as two lower-case letters, and enumerations stored
// as one fixed lower-case word per value.
//
// An enumeration becomes storable by specialising `EnumText` with its words (in value order) and
// the message for an unknown word; it can then be bound as a parameter and read with `read_column`.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "vorlaquin/base/store.hpp"
#include "vorlaquin/base/clock.hpp"
#include "vorlaquin/storage/connection.hpp"

namespace vorlaquin::storage {

// Whole Unix milliseconds of an instant (earlier millisecond before 1970).
std::int64_t datetime_to_ms(UtcTime t);
// Never fails: a value whose date lies outside the calendar range (years -32767..32767) reads as
// 1970-01-01T00:00:00Z.
UtcTime datetime_from_ms(std::int64_t ms);

// Trims, lower-cases A-Z and accepts exactly two letters a-z; else InvalidInput
// "invalid country code '{}'" with the argument as given.
StorageResult<std::string> validate_country(std::string_view code);

// ---- Enumerations stored as text

template <class E>
struct EnumText;  // { static constexpr std::array<std::string_view, N> words; unknown; }

template <class E>
concept TextEnum = requires {
    EnumText<E>::words;
    EnumText<E>::unknown;
};

template <TextEnum E>
constexpr std::string_view enum_text(E value) {
    return EnumText<E>::words[static_cast<std::size_t>(value)];
}

// Exact, case-sensitive match.
template <TextEnum E>
constexpr std::optional<E> enum_from_text(std::string_view text) {
    const auto& words = EnumText<E>::words;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (words[i] == text) return static_cast<E>(i);
    }
    return std::nullopt;
}

// The index of the column's word among `words`; a non-text column is a column-type failure, an
// unknown word a conversion failure with `unknown` filled in.
StorageResult<std::size_t> read_enum_column(const Row& row, int index,
                                            std::span<const std::string_view> words,
                                            std::string_view unknown);

template <TextEnum E>
Status read_column(const Row& row, int index, E& out) {
    out = static_cast<E>(
        VQ_TRY(read_enum_column(row, index, EnumText<E>::words, EnumText<E>::unknown)));
    return {};
}

template <TextEnum E>
Status bind_param(Statement& st, int index, E value) {
    return st.bind_text(index, enum_text(value));
}

// The store is the shared vocabulary type; storage only adds its column codec.
using vorlaquin::Store;
enum class PopularitySource { apple_ads, google_ads_planner, imported };
enum class TermSource { verbatim, ai, manual, import };
enum class ImportFormat { astro, csv };
enum class ImportState { pending, running, done, failed };

template <>
struct EnumText<Store> {
    static constexpr std::array<std::string_view, 2> words{"apple", "google"};
    static constexpr std::string_view unknown = "unknown store '{}'";
};
template <>
struct EnumText<PopularitySource> {
    static constexpr std::array<std::string_view, 3> words{"apple_ads", "google_ads_planner",
                                                           "imported"};
    static constexpr std::string_view unknown = "unknown popularity source '{}'";
};
template <>
struct EnumText<TermSource> {
    static constexpr std::array<std::string_view, 4> words{"verbatim", "ai", "manual", "import"};
    static constexpr std::string_view unknown = "unknown TermSource value '{}'";
};
template <>
struct EnumText<ImportFormat> {
    static constexpr std::array<std::string_view, 2> words{"astro", "csv"};
    static constexpr std::string_view unknown = "unknown ImportFormat value '{}'";
};
template <>
struct EnumText<ImportState> {
    static constexpr std::array<std::string_view, 4> words{"pending", "running", "done", "failed"};
    static constexpr std::string_view unknown = "unknown ImportState value '{}'";
};

inline StorageResult<Store> store_column(const Row& row, int index) {
    return row.get<Store>(index);
}
inline StorageResult<PopularitySource> popularity_source_column(const Row& row, int index) {
    return row.get<PopularitySource>(index);
}
inline StorageResult<TermSource> term_source_column(const Row& row, int index) {
    return row.get<TermSource>(index);
}

}  // namespace vorlaquin::storage
