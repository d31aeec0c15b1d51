#include "ui_args.hpp"

#include <nlohmann/json.hpp>

#include "command_args.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/engine/wire/codec.hpp"
#include "vorlaquin/engine/wire/command_words.hpp"

namespace vorlaquin::desktop {

namespace {

std::string quoted(std::string_view name) {
    return "\"" + std::string(name) + "\"";
}

engine::ApiError refuse(std::string_view name, std::string_view tail) {
    return engine::api_error_invalid_input(quoted(name) + std::string(tail));
}

engine::ApiError required(std::string_view name) {
    return refuse(name, " is required");
}

// "<name>": <reader's text>.
engine::ApiError reader_refusal(std::string_view name, const engine::wire::DecodeError& error) {
    return refuse(name, ": " + error.message);
}

bool absent(const nlohmann::json* value) {
    return value == nullptr || value->is_null();
}

// The argument as a wire value; one nested past the depth limit is refused by name.
engine::ApiResult<engine::wire::Value> wire_arg(std::string_view name,
                                                const nlohmann::json& value) {
    auto wire_value = engine::wire::from_json(value);
    if (!wire_value) return unexpected(refuse(name, ": " + wire_value.error()));
    return std::move(*wire_value);
}

template <class T>
engine::ApiResult<T> decode_arg(std::string_view name, const nlohmann::json& value) {
    const engine::wire::Value wire_value = VQ_TRY(wire_arg(name, value));
    auto decoded = engine::wire::decode<T>(wire_value);
    if (!decoded) return unexpected(reader_refusal(name, decoded.error()));
    return std::move(*decoded);
}

bool is_ascii_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_id_char(char c) {
    return is_ascii_letter(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_';
}

}  // namespace

engine::ApiResult<std::string> required_id_arg(std::string_view name, const nlohmann::json* value) {
    std::string id = VQ_TRY(bounded_string_arg(name, value, id_max_chars));
    for (char c : id) {
        if (!is_id_char(c)) return unexpected(refuse(name, " is not a valid id"));
    }
    return id;
}

engine::ApiResult<std::string> required_country_arg(std::string_view name,
                                                    const nlohmann::json* value) {
    const std::string code = VQ_TRY(bounded_string_arg(name, value, 2));
    if (code.size() != 2 || !is_ascii_letter(code[0]) || !is_ascii_letter(code[1])) {
        return unexpected(refuse(name, " must be a two-letter country code"));
    }
    return ascii_lower(code);
}

engine::ApiResult<std::string> size_limited_string_arg(std::string_view name,
                                                       const nlohmann::json* value,
                                                       std::size_t max_bytes) {
    if (absent(value)) return unexpected(required(name));
    std::string text = VQ_TRY(decode_arg<std::string>(name, *value));
    if (text.size() > max_bytes) return unexpected(refuse(name, " is too large"));
    return text;
}

engine::ApiResult<std::vector<std::string>> required_string_list_arg(std::string_view name,
                                                                     const nlohmann::json* value) {
    if (absent(value)) return unexpected(required(name));
    return decode_arg<std::vector<std::string>>(name, *value);
}

engine::ApiResult<bool> required_bool_arg(std::string_view name, const nlohmann::json* value) {
    if (absent(value)) return unexpected(required(name));
    return decode_arg<bool>(name, *value);
}

engine::ApiResult<std::uint32_t> required_u32_arg(std::string_view name,
                                                  const nlohmann::json* value) {
    if (absent(value)) return unexpected(required(name));
    return decode_arg<std::uint32_t>(name, *value);
}

engine::ApiResult<Store> required_store_arg(std::string_view name, const nlohmann::json* value) {
    if (absent(value)) return unexpected(required(name));
    return decode_arg<Store>(name, *value);
}

engine::ApiResult<std::string> required_word_arg(std::string_view name, const nlohmann::json* value,
                                                 std::span<const std::string_view> words) {
    if (absent(value)) return unexpected(required(name));
    const engine::wire::Value wire_value = VQ_TRY(wire_arg(name, *value));
    auto index = engine::wire::read_variant_name(engine::wire::Reader(wire_value), words);
    if (!index) return unexpected(reader_refusal(name, index.error()));
    return std::string(words[*index]);
}

engine::ApiStatus required_record_arg(std::string_view name, const nlohmann::json* value,
                                      std::string_view type_name) {
    if (absent(value)) return unexpected(required(name));
    if (value->is_object()) return {};
    const engine::wire::Value wire_value = VQ_TRY(wire_arg(name, *value));
    return unexpected(reader_refusal(
        name, engine::wire::Reader(wire_value).invalid_type("struct " + std::string(type_name))));
}

engine::ApiResult<engine::AiCallsQuery> read_ai_calls_query(std::string_view name,
                                                            const nlohmann::json& value) {
    VQ_TRY(required_record_arg(name, &value, "AiCallsQuery"));
    engine::AiCallsQuery query;
    auto member = [&](const char* key, auto& out) -> engine::ApiStatus {
        auto it = value.find(key);
        if (it == value.end()) return {};
        out = VQ_TRY(decode_arg<std::remove_reference_t<decltype(out)>>(name, *it));
        return {};
    };
    VQ_TRY(member("provider", query.provider));
    VQ_TRY(member("task", query.task));
    VQ_TRY(member("projectId", query.project_id));
    VQ_TRY(member("failed", query.failed));
    VQ_TRY(member("days", query.days));
    VQ_TRY(member("limit", query.limit));
    return query;
}

}  // namespace vorlaquin::desktop
