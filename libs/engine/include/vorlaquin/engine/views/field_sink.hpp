// Where a result record is written. Each record has one writer (records.hpp) that names its keys
// in declared order and hands every value to a `FieldSink`; the sink decides the form:
//   - `JsonTextSink` streams JSON text in that order, with no tree in between (the UI commands);
//   - `JsonValueSink` builds a `nlohmann::json` value, whose objects keep their keys in ascending
//     byte order (the IPC server's query results).
// The keys, types and values are the same either way.
//
// A writer calls the structural members in a well-formed order (a key before every member value,
// balanced begins and ends); the sinks do not check it. A sink is used by one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace vorlaquin::engine {

class FieldSink {
  public:
    virtual ~FieldSink() = default;

    virtual void begin_object() = 0;
    virtual void end_object() = 0;
    virtual void begin_array() = 0;
    virtual void end_array() = 0;
    // The key of the next member of the open object.
    virtual void key(std::string_view name) = 0;

    virtual void null() = 0;
    virtual void boolean(bool value) = 0;
    virtual void text(std::string_view value) = 0;
    virtual void unsigned_integer(std::uint64_t value) = 0;
    virtual void signed_integer(std::int64_t value) = 0;
    // A finite value, written in its shortest form with a fraction (12.0).
    virtual void decimal(double value) = 0;

    // ---- the number kinds of the result forms, over the members above

    // Rounded to one decimal (base/numbers.hpp); never null.
    void one_decimal(double value);
    // Rounded half away from zero to a whole number; never null.
    void whole(double value);
    // As held; a value that is not finite is written null.
    void number(double value);

    // ---- conveniences for optional values: null when absent
    void text(const std::optional<std::string>& value);
    void unsigned_integer(const std::optional<std::uint64_t>& value);
    void unsigned_integer(const std::optional<std::uint32_t>& value);
    void unsigned_integer(const std::optional<std::uint8_t>& value);
    void one_decimal(const std::optional<double>& value);
    void whole(const std::optional<double>& value);
    void number(const std::optional<double>& value);
    // Needed so that string literals pick the text member, not the optional overload.
    void text(const char* value) { text(std::string_view(value)); }
    void text(const std::string& value) { text(std::string_view(value)); }
};

// JSON text without white space, members in the order written. Text that is not valid UTF-8
// cannot be written: the first such value marks the sink failed (`error()`), the output is then
// incomplete and must be dropped.
class JsonTextSink final : public FieldSink {
  public:
    JsonTextSink();
    ~JsonTextSink() override;

    void begin_object() override;
    void end_object() override;
    void begin_array() override;
    void end_array() override;
    void key(std::string_view name) override;
    void null() override;
    void boolean(bool value) override;
    void text(std::string_view value) override;
    void unsigned_integer(std::uint64_t value) override;
    void signed_integer(std::int64_t value) override;
    void decimal(double value) override;
    using FieldSink::text;
    using FieldSink::unsigned_integer;

    // The writer's failure, when one happened.
    const std::optional<std::string>& error() const { return error_; }
    // The text written so far.
    const std::string& str() const { return out_; }
    std::string take() { return std::move(out_); }

  private:
    void before_value();
    void append_string(std::string_view value);

    std::string out_;
    // One entry per open array: whether a value was written in it yet. Objects need none: a
    // member's comma goes before its key.
    std::string open_;  // 'a' array without value, 'A' array with one, 'o' object empty, 'O'
    bool after_key_ = false;
    std::optional<std::string> error_;
};

// A JSON value tree. `Json` is `nlohmann::json`, whose objects keep their keys in ascending byte
// order (the IPC server's results), or `nlohmann::ordered_json`, which keeps the declared order
// (event payloads). `take` gives the finished value. Defined for those two types only.
template <class Json>
class JsonValueSinkOf final : public FieldSink {
  public:
    JsonValueSinkOf();
    ~JsonValueSinkOf() override;

    void begin_object() override;
    void end_object() override;
    void begin_array() override;
    void end_array() override;
    void key(std::string_view name) override;
    void null() override;
    void boolean(bool value) override;
    void text(std::string_view value) override;
    void unsigned_integer(std::uint64_t value) override;
    void signed_integer(std::int64_t value) override;
    void decimal(double value) override;
    using FieldSink::text;
    using FieldSink::unsigned_integer;

    Json take();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

using JsonValueSink = JsonValueSinkOf<nlohmann::json>;
using OrderedJsonValueSink = JsonValueSinkOf<nlohmann::ordered_json>;

extern template class JsonValueSinkOf<nlohmann::json>;
extern template class JsonValueSinkOf<nlohmann::ordered_json>;

}  // namespace vorlaquin::engine
