#include "vorlaquin/storage/values.hpp"

#include "vorlaquin/base/text.hpp"
#include "vorlaquin/base/time.hpp"

namespace vorlaquin::storage {

namespace chr = std::chrono;

std::int64_t datetime_to_ms(UtcTime t) {
    return to_unix_ms(t);
}

UtcTime datetime_from_ms(std::int64_t ms) {
    constexpr std::int64_t ms_per_day = 86'400'000;
    static const std::int64_t first_day =
        Day{chr::year::min() / chr::January / 1}.time_since_epoch().count();
    static const std::int64_t last_day =
        Day{chr::year::max() / chr::December / 31}.time_since_epoch().count();
    std::int64_t day = ms / ms_per_day - (ms % ms_per_day < 0 ? 1 : 0);
    if (day < first_day || day > last_day) return from_unix_ms(0);
    return from_unix_ms(ms);
}

StorageResult<std::string> validate_country(std::string_view code) {
    std::string normalized = ascii_lower(trim_unicode(code));
    bool ok = normalized.size() == 2 && normalized[0] >= 'a' && normalized[0] <= 'z' &&
              normalized[1] >= 'a' && normalized[1] <= 'z';
    if (!ok) {
        return unexpected(
            StorageError::invalid_input("invalid country code '" + std::string(code) + "'"));
    }
    return normalized;
}

StorageResult<std::size_t> read_enum_column(const Row& row, int index,
                                            std::span<const std::string_view> words,
                                            std::string_view unknown) {
    auto type = VQ_TRY(row.type(index));
    if (type != SqlType::text) return unexpected(row.column_type_error(index));
    auto text = row.raw_text(index);
    if (!is_valid_utf8(text)) return unexpected(row.conversion_error(index, "invalid UTF-8"));
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (words[i] == text) return i;
    }
    return unexpected(row.conversion_error(index, fill_message(unknown, text)));
}

}  // namespace vorlaquin::storage
