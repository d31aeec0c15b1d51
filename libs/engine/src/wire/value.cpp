#include "vorlaquin/engine/wire/value.hpp"

#include <charconv>

#include "vorlaquin/base/json.hpp"

namespace vorlaquin::engine::wire {

Value Value::boolean(bool b) {
    Value v;
    v.kind_ = Kind::boolean;
    v.bool_ = b;
    return v;
}

Value Value::unsigned_int(std::uint64_t n) {
    Value v;
    v.kind_ = Kind::unsigned_int;
    v.unsigned_ = n;
    return v;
}

Value Value::integer(std::int64_t n) {
    if (n >= 0) return unsigned_int(static_cast<std::uint64_t>(n));
    Value v;
    v.kind_ = Kind::negative_int;
    v.negative_ = n;
    return v;
}

Value Value::fraction(double d) {
    Value v;
    v.kind_ = Kind::fraction;
    v.fraction_ = d;
    return v;
}

Value Value::string(std::string s) {
    Value v;
    v.kind_ = Kind::string;
    v.string_ = std::move(s);
    return v;
}

Value Value::array(std::vector<Value> items) {
    Value v;
    v.kind_ = Kind::array;
    v.items_ = std::move(items);
    return v;
}

Value Value::object() {
    Value v;
    v.kind_ = Kind::object;
    return v;
}

Value& Value::push(Value v) {
    items_.push_back(std::move(v));
    return items_.back();
}

Value& Value::add(std::string key, Value v) {
    members_.push_back(Member{std::move(key), std::move(v)});
    return members_.back().value;
}

bool operator==(const Value& a, const Value& b) {
    if (a.kind_ != b.kind_) return false;
    switch (a.kind_) {
        case Value::Kind::null:
            return true;
        case Value::Kind::boolean:
            return a.bool_ == b.bool_;
        case Value::Kind::unsigned_int:
            return a.unsigned_ == b.unsigned_;
        case Value::Kind::negative_int:
            return a.negative_ == b.negative_;
        case Value::Kind::fraction:
            return a.fraction_ == b.fraction_;
        case Value::Kind::string:
            return a.string_ == b.string_;
        case Value::Kind::array:
            return a.items_ == b.items_;
        case Value::Kind::object:
            return a.members_ == b.members_;
    }
    return false;
}

namespace {

// Builds a Value from nlohmann's SAX events, so that member order and repeated keys survive.
class Builder final : public nlohmann::json_sax<nlohmann::json> {
  public:
    bool null() override { return put(Value::null()); }
    bool boolean(bool b) override { return put(Value::boolean(b)); }
    bool number_integer(number_integer_t n) override { return put(Value::integer(n)); }
    bool number_unsigned(number_unsigned_t n) override { return put(Value::unsigned_int(n)); }
    bool number_float(number_float_t d, const string_t&) override {
        return put(Value::fraction(d));
    }
    bool string(string_t& s) override { return put(Value::string(std::move(s))); }
    bool binary(binary_t&) override { return fail("binary values are not JSON"); }
    bool start_object(std::size_t) override { return open(Value::object()); }
    bool key(string_t& k) override {
        keys_.back() = std::move(k);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(Value::array()); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&,
                     const nlohmann::detail::exception& e) override {
        return fail(e.what());
    }

    Value take() { return std::move(root_); }
    const std::string& error() const { return error_; }

  private:
    bool put(Value v) {
        if (open_.empty()) {
            root_ = std::move(v);
        } else if (open_.back().is_array()) {
            open_.back().push(std::move(v));
        } else {
            open_.back().add(std::move(keys_.back()), std::move(v));
        }
        return true;
    }
    bool open(Value container) {
        open_.push_back(std::move(container));
        keys_.emplace_back();
        return true;
    }
    bool close() {
        Value done = std::move(open_.back());
        open_.pop_back();
        keys_.pop_back();
        return put(std::move(done));
    }
    bool fail(std::string message) {
        error_ = std::move(message);
        return false;
    }

    std::vector<Value> open_;
    std::vector<std::string> keys_;
    Value root_;
    std::string error_;
};

void append_escaped(std::string& out, const std::string& s) {
    static constexpr char kHex[] = "0123456789abcdef";
    out.push_back('"');
    for (char c : s) {
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (u < 0x20) {
                    out += "\\u00";
                    out.push_back(kHex[u >> 4]);
                    out.push_back(kHex[u & 0xf]);
                } else {
                    out.push_back(c);
                }
        }
    }
    out.push_back('"');
}

template <class N>
void append_number(std::string& out, N n) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, n);
    out.append(buf, end);
}

void append_text(std::string& out, const Value& v) {
    switch (v.kind()) {
        case Value::Kind::null:
            out += "null";
            break;
        case Value::Kind::boolean:
            out += v.as_bool() ? "true" : "false";
            break;
        case Value::Kind::unsigned_int:
            append_number(out, v.as_unsigned());
            break;
        case Value::Kind::negative_int:
            append_number(out, v.as_negative());
            break;
        // nlohmann's shortest form, so numbers read the same as elsewhere in the program.
        case Value::Kind::fraction:
            out += nlohmann::json(v.as_fraction()).dump();
            break;
        case Value::Kind::string:
            append_escaped(out, v.as_string());
            break;
        case Value::Kind::array: {
            out.push_back('[');
            bool first = true;
            for (const Value& item : v.items()) {
                if (!first) out.push_back(',');
                first = false;
                append_text(out, item);
            }
            out.push_back(']');
            break;
        }
        case Value::Kind::object: {
            out.push_back('{');
            bool first = true;
            for (const Member& m : v.members()) {
                if (!first) out.push_back(',');
                first = false;
                append_escaped(out, m.key);
                out.push_back(':');
                append_text(out, m.value);
            }
            out.push_back('}');
            break;
        }
    }
}

}  // namespace

Result<Value, std::string> parse_value(std::string_view text) {
    // Readers and destructors of a Value recurse once per level.
    if (json_too_deep(text)) return unexpected(json_too_deep_text());
    Builder builder;
    bool ok = false;
    try {
        ok = nlohmann::json::sax_parse(text, &builder);
    } catch (const nlohmann::json::exception& e) {
        return unexpected(std::string(e.what()));
    }
    if (!ok) return unexpected(builder.error());
    return builder.take();
}

std::string to_text(const Value& value) {
    std::string out;
    append_text(out, value);
    return out;
}

namespace {

Result<Value, std::string> value_of(const nlohmann::json& json, std::size_t depth) {
    switch (json.type()) {
        case nlohmann::json::value_t::boolean:
            return Value::boolean(json.get<bool>());
        case nlohmann::json::value_t::number_unsigned:
            return Value::unsigned_int(json.get<std::uint64_t>());
        case nlohmann::json::value_t::number_integer:
            return Value::integer(json.get<std::int64_t>());
        case nlohmann::json::value_t::number_float:
            return Value::fraction(json.get<double>());
        case nlohmann::json::value_t::string:
            return Value::string(json.get<std::string>());
        case nlohmann::json::value_t::array: {
            if (depth >= json_max_depth) return unexpected(json_too_deep_text());
            Value out = Value::array();
            for (const auto& item : json) out.push(VQ_TRY(value_of(item, depth + 1)));
            return out;
        }
        case nlohmann::json::value_t::object: {
            if (depth >= json_max_depth) return unexpected(json_too_deep_text());
            Value out = Value::object();
            for (const auto& [key, item] : json.items()) {
                out.add(key, VQ_TRY(value_of(item, depth + 1)));
            }
            return out;
        }
        default:
            return Value::null();
    }
}

}  // namespace

Result<Value, std::string> from_json(const nlohmann::json& json) {
    return value_of(json, 0);
}

nlohmann::ordered_json to_ordered_json(const Value& value) {
    switch (value.kind()) {
        case Value::Kind::null:
            return nullptr;
        case Value::Kind::boolean:
            return value.as_bool();
        case Value::Kind::unsigned_int:
            return value.as_unsigned();
        case Value::Kind::negative_int:
            return value.as_negative();
        case Value::Kind::fraction:
            return value.as_fraction();
        case Value::Kind::string:
            return value.as_string();
        case Value::Kind::array: {
            auto out = nlohmann::ordered_json::array();
            for (const Value& item : value.items()) out.push_back(to_ordered_json(item));
            return out;
        }
        case Value::Kind::object: {
            // A repeated key keeps its first place and its last value.
            auto out = nlohmann::ordered_json::object();
            for (const Member& m : value.members()) out[m.key] = to_ordered_json(m.value);
            return out;
        }
    }
    return nullptr;
}

}  // namespace vorlaquin::engine::wire
