#include "app_refs.hpp"

#include "vorlaquin/base/text.hpp"
#include "vorlaquin/engine/jobs.hpp"

namespace vorlaquin::engine {

ApiResult<std::optional<std::int64_t>> parse_optional_id(std::string_view kind,
                                                         const std::optional<std::string>& text) {
    if (!text || trim_unicode(*text).empty()) return std::optional<std::int64_t>{};
    return std::optional<std::int64_t>{VQ_TRY(parse_id(kind, *text))};
}

}  // namespace vorlaquin::engine
