// Small pieces the history and market repositories share: statement text assembly, the fixed-length
// cuts applied to fetched texts before they are bound, and the "no row changed" check of updates by
// key. Private to the storage library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "vorlaquin/base/text.hpp"
#include "vorlaquin/storage/connection.hpp"

namespace vorlaquin::storage::history_common {

// "SELECT {columns} {tail}", built once per statement so the select and its row reader share the
// column list.
inline std::string select_sql(std::string_view columns, std::string_view tail) {
    std::string sql = "SELECT ";
    sql.append(columns).append(" ").append(tail);
    return sql;
}

// The first `max_chars` characters (code points) of `text`; longer fetched texts are cut, never
// refused.
inline std::string cut_text(std::string_view text, std::size_t max_chars) {
    return std::string(truncate_chars(text, max_chars));
}

inline std::optional<std::string> cut_optional(const std::optional<std::string>& text,
                                               std::size_t max_chars) {
    if (!text) return std::nullopt;
    return cut_text(*text, max_chars);
}

// NotFound(entity, id) when an update by key changed no row; other failures pass through.
template <class Id>
Status require_changed(StorageResult<std::int64_t> changed, std::string_view entity, const Id& id) {
    if (!changed) return unexpected(std::move(changed).error());
    if (*changed == 0) {
        if constexpr (std::is_integral_v<Id>) {
            return unexpected(StorageError::not_found(std::string(entity), std::int64_t{id}));
        } else {
            return unexpected(StorageError::not_found(std::string(entity), std::string(id)));
        }
    }
    return {};
}

}  // namespace vorlaquin::storage::history_common
