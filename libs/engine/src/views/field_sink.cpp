#include "vorlaquin/engine/views/field_sink.hpp"

#include <charconv>
#include <cmath>
#include <vector>

#include <nlohmann/json.hpp>

#include "vorlaquin/base/numbers.hpp"
#include "vorlaquin/base/text.hpp"

namespace vorlaquin::engine {

// ---- FieldSink

void FieldSink::one_decimal(double value) {
    decimal(round_one_decimal(value));
}

void FieldSink::whole(double value) {
    signed_integer(round_whole(value));
}

void FieldSink::number(double value) {
    if (std::isfinite(value)) {
        decimal(value);
    } else {
        null();
    }
}

void FieldSink::text(const std::optional<std::string>& value) {
    if (value) {
        text(std::string_view(*value));
    } else {
        null();
    }
}

void FieldSink::unsigned_integer(const std::optional<std::uint64_t>& value) {
    if (value) {
        unsigned_integer(*value);
    } else {
        null();
    }
}

void FieldSink::unsigned_integer(const std::optional<std::uint32_t>& value) {
    if (value) {
        unsigned_integer(std::uint64_t{*value});
    } else {
        null();
    }
}

void FieldSink::unsigned_integer(const std::optional<std::uint8_t>& value) {
    if (value) {
        unsigned_integer(std::uint64_t{*value});
    } else {
        null();
    }
}

void FieldSink::one_decimal(const std::optional<double>& value) {
    if (value) {
        one_decimal(*value);
    } else {
        null();
    }
}

void FieldSink::whole(const std::optional<double>& value) {
    if (value) {
        whole(*value);
    } else {
        null();
    }
}

void FieldSink::number(const std::optional<double>& value) {
    if (value) {
        number(*value);
    } else {
        null();
    }
}

// ---- JsonTextSink

JsonTextSink::JsonTextSink() {
    out_.reserve(256);
}

JsonTextSink::~JsonTextSink() = default;

void JsonTextSink::before_value() {
    if (after_key_) {
        after_key_ = false;
        return;
    }
    if (open_.empty()) return;
    char& top = open_.back();
    if (top == 'A') out_.push_back(',');
    if (top == 'a') top = 'A';
}

void JsonTextSink::begin_object() {
    before_value();
    out_.push_back('{');
    open_.push_back('o');
}

void JsonTextSink::end_object() {
    out_.push_back('}');
    open_.pop_back();
}

void JsonTextSink::begin_array() {
    before_value();
    out_.push_back('[');
    open_.push_back('a');
}

void JsonTextSink::end_array() {
    out_.push_back(']');
    open_.pop_back();
}

void JsonTextSink::key(std::string_view name) {
    char& top = open_.back();
    if (top == 'O') out_.push_back(',');
    top = 'O';
    append_string(name);
    out_.push_back(':');
    after_key_ = true;
}

void JsonTextSink::null() {
    before_value();
    out_.append("null");
}

void JsonTextSink::boolean(bool value) {
    before_value();
    out_.append(value ? "true" : "false");
}

void JsonTextSink::text(std::string_view value) {
    before_value();
    append_string(value);
}

void JsonTextSink::unsigned_integer(std::uint64_t value) {
    before_value();
    char buffer[24];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    out_.append(buffer, written.ptr);
}

void JsonTextSink::signed_integer(std::int64_t value) {
    before_value();
    char buffer[24];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    out_.append(buffer, written.ptr);
}

void JsonTextSink::decimal(double value) {
    before_value();
    if (!std::isfinite(value)) {
        // Callers write null or 0 themselves; a stray one still leaves valid JSON.
        out_.append("null");
        return;
    }
    append_decimal_text(out_, value);
}

void JsonTextSink::append_string(std::string_view value) {
    static constexpr char kHex[] = "0123456789abcdef";
    if (!error_ && !is_valid_utf8(value)) {
        error_ = "invalid UTF-8 in a text value";
    }
    out_.push_back('"');
    for (const char ch : value) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"': out_.append("\\\""); break;
            case '\\': out_.append("\\\\"); break;
            case '\b': out_.append("\\b"); break;
            case '\f': out_.append("\\f"); break;
            case '\n': out_.append("\\n"); break;
            case '\r': out_.append("\\r"); break;
            case '\t': out_.append("\\t"); break;
            default:
                if (c < 0x20) {
                    out_.append("\\u00");
                    out_.push_back(kHex[c >> 4]);
                    out_.push_back(kHex[c & 0xF]);
                } else {
                    out_.push_back(ch);
                }
        }
    }
    out_.push_back('"');
}

// ---- JsonValueSinkOf

template <class Json>
struct JsonValueSinkOf<Json>::State {
    Json root;
    // The open containers. A child is filled only while it is the newest, so the pointers into
    // a parent array stay valid until the child is closed.
    std::vector<Json*> open;
    std::string key;

    Json& place(Json value) {
        if (open.empty()) {
            root = std::move(value);
            return root;
        }
        Json& parent = *open.back();
        if (parent.is_array()) {
            parent.push_back(std::move(value));
            return parent.back();
        }
        Json& slot = parent[key];
        slot = std::move(value);
        return slot;
    }
};

template <class Json>
JsonValueSinkOf<Json>::JsonValueSinkOf() : state_(std::make_unique<State>()) {}
template <class Json>
JsonValueSinkOf<Json>::~JsonValueSinkOf() = default;

template <class Json>
void JsonValueSinkOf<Json>::begin_object() {
    state_->open.push_back(&state_->place(Json::object()));
}

template <class Json>
void JsonValueSinkOf<Json>::end_object() {
    state_->open.pop_back();
}

template <class Json>
void JsonValueSinkOf<Json>::begin_array() {
    state_->open.push_back(&state_->place(Json::array()));
}

template <class Json>
void JsonValueSinkOf<Json>::end_array() {
    state_->open.pop_back();
}

template <class Json>
void JsonValueSinkOf<Json>::key(std::string_view name) {
    state_->key.assign(name);
}

template <class Json>
void JsonValueSinkOf<Json>::null() {
    state_->place(nullptr);
}

template <class Json>
void JsonValueSinkOf<Json>::boolean(bool value) {
    state_->place(value);
}

template <class Json>
void JsonValueSinkOf<Json>::text(std::string_view value) {
    state_->place(std::string(value));
}

template <class Json>
void JsonValueSinkOf<Json>::unsigned_integer(std::uint64_t value) {
    state_->place(value);
}

template <class Json>
void JsonValueSinkOf<Json>::signed_integer(std::int64_t value) {
    // Non-negative values travel as unsigned, like every other count of the tree.
    if (value >= 0) {
        state_->place(static_cast<std::uint64_t>(value));
    } else {
        state_->place(value);
    }
}

template <class Json>
void JsonValueSinkOf<Json>::decimal(double value) {
    if (std::isfinite(value)) {
        state_->place(value);
    } else {
        state_->place(nullptr);
    }
}

template <class Json>
Json JsonValueSinkOf<Json>::take() {
    Json out = std::move(state_->root);
    state_ = std::make_unique<State>();
    return out;
}

template class JsonValueSinkOf<nlohmann::json>;
template class JsonValueSinkOf<nlohmann::ordered_json>;

}  // namespace vorlaquin::engine
