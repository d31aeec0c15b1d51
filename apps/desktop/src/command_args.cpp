#include "command_args.hpp"

#include <nlohmann/json.hpp>

#include "vorlaquin/base/text.hpp"
#include "vorlaquin/engine/wire/codec.hpp"

namespace vorlaquin::desktop {

namespace {

std::string quoted(std::string_view name) {
    std::string out;
    out.reserve(name.size() + 2);
    out += '"';
    out += name;
    out += '"';
    return out;
}

engine::ApiError required(std::string_view name) {
    return engine::api_error_invalid_input(quoted(name) + " is required");
}

}  // namespace

engine::ApiResult<std::string> required_string_arg(std::string_view name,
                                                   const nlohmann::json* value) {
    if (value == nullptr || value->is_null()) return unexpected(required(name));
    if (value->is_string()) return value->get<std::string>();
    // The wire reader words the mismatch the same way as every command payload does.
    auto wire_value = engine::wire::from_json(*value);
    if (!wire_value) {
        return unexpected(
            engine::api_error_invalid_input(quoted(name) + ": " + wire_value.error()));
    }
    const engine::wire::Reader reader(*wire_value);
    return unexpected(engine::api_error_invalid_input(quoted(name) + ": " +
                                                      reader.invalid_type("a string").message));
}

engine::ApiResult<std::string> bounded_string_arg(std::string_view name,
                                                  const nlohmann::json* value,
                                                  std::size_t max_chars) {
    const std::string raw = VQ_TRY(required_string_arg(name, value));
    const std::string_view trimmed = trim_unicode(raw);
    if (trimmed.empty()) return unexpected(required(name));
    if (char_count(trimmed) > max_chars) {
        return unexpected(engine::api_error_invalid_input(
            quoted(name) + " is longer than " + std::to_string(max_chars) + " characters"));
    }
    return std::string(trimmed);
}

nlohmann::ordered_json api_error_to_json(engine::ApiError error) {
    return engine::api_error_json(error);
}

}  // namespace vorlaquin::desktop
