// The JSON value that every command payload is read from and every record is written to.
//
// Unlike nlohmann::json it keeps an object's members exactly as the text gave them: in document
// order, duplicates included. That lets each reader apply its own member rule: command payloads
// take the last of repeated members and walk them in key order, nested payload types walk them in
// document order and refuse a repeated field (see record.hpp). Numbers keep the three kinds the
// error texts tell apart: non-negative integers, negative integers and fractions.
//
// A Value is a plain value type; it is safe to share read-only between threads.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/base/result.hpp"

namespace vorlaquin::engine::wire {

struct Member;

class Value {
  public:
    enum class Kind : std::uint8_t {
        null,
        boolean,
        unsigned_int,
        negative_int,
        fraction,
        string,
        array,
        object
    };

    // Declared here and defaulted below Member: clang needs Member complete before it builds them.
    Value();
    Value(const Value&);
    Value(Value&&) noexcept;
    Value& operator=(const Value&);
    Value& operator=(Value&&) noexcept;
    ~Value();

    static Value null() { return Value(); }
    static Value boolean(bool b);
    static Value unsigned_int(std::uint64_t n);
    // Any signed integer; a non-negative one is held as unsigned, as the parser would give it.
    static Value integer(std::int64_t n);
    static Value fraction(double d);
    static Value string(std::string s);
    static Value array(std::vector<Value> items = {});
    static Value object();

    Kind kind() const { return kind_; }
    bool is_null() const { return kind_ == Kind::null; }
    bool is_object() const { return kind_ == Kind::object; }
    bool is_array() const { return kind_ == Kind::array; }
    bool is_string() const { return kind_ == Kind::string; }

    // Accessors; each is valid only for its own kind.
    bool as_bool() const { return bool_; }
    std::uint64_t as_unsigned() const { return unsigned_; }
    std::int64_t as_negative() const { return negative_; }
    double as_fraction() const { return fraction_; }
    const std::string& as_string() const { return string_; }
    const std::vector<Value>& items() const { return items_; }
    const std::vector<Member>& members() const { return members_; }
    std::vector<Member>& members() { return members_; }

    // Builders for arrays and objects. `add` appends a member even when the key is already there.
    Value& push(Value v);
    Value& add(std::string key, Value v);

    // Deep equality, members compared in order.
    friend bool operator==(const Value& a, const Value& b);

  private:
    Kind kind_ = Kind::null;
    bool bool_ = false;
    std::uint64_t unsigned_ = 0;
    std::int64_t negative_ = 0;
    double fraction_ = 0;
    std::string string_;
    std::vector<Value> items_;
    std::vector<Member> members_;
};

struct Member {
    std::string key;
    Value value;
    friend bool operator==(const Member&, const Member&) = default;
};

inline Value::Value() = default;
inline Value::Value(const Value&) = default;
inline Value::Value(Value&&) noexcept = default;
inline Value& Value::operator=(const Value&) = default;
inline Value& Value::operator=(Value&&) noexcept = default;
inline Value::~Value() = default;

// Parses JSON text, keeping member order and repeated members. The error is a parser message, or
// the refusal of text nested deeper than the limit every reader of outside JSON keeps
// (`json_max_depth`, base/json.hpp).
Result<Value, std::string> parse_value(std::string_view text);

// Compact JSON text (no white space), members in the Value's order.
std::string to_text(const Value& value);

// Bridges to nlohmann for callers that already hold parsed JSON. A parsed nlohmann object has
// unique keys in ascending order, so a Value made from it has them too. `from_json` refuses a value
// nested deeper than `json_max_depth` with the same text as `parse_value`.
Result<Value, std::string> from_json(const nlohmann::json& json);
nlohmann::ordered_json to_ordered_json(const Value& value);

}  // namespace vorlaquin::engine::wire
