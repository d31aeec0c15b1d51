// StorageError: the error of every storage operation. Its variants come in a fixed order (the
// engine maps them to its own error kinds) and each has one display text, given by `message()`.
//
// `Database` covers both SQLite failures (result codes and SQLite's own text) and the failures of
// our statement layer when a row or column cannot be read as the caller asked.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace vorlaquin::storage {

// What kind of failure a `StorageError::Database` carries.
enum class DbFailure {
    sqlite,           // a SQLite call failed: code, extended_code, text
    no_row,           // a statement gave no row where exactly one was expected
    column_index,     // column index out of range: column
    column_type,      // column of an unexpected SQL type: column, column_name, sql_type
    conversion,       // column value not convertible: column, sql_type, text (inner message)
    integral_range,   // integer out of range for the target type: column, value
    parameter_count,  // wrong number of statement parameters: expected, given
};

struct StorageError {
    struct Database {
        DbFailure failure = DbFailure::sqlite;
        int code = 0;           // primary SQLite result code (sqlite only)
        int extended_code = 0;  // extended SQLite result code (sqlite only)
        std::string text;       // SQLite's message, or the conversion's inner message
        int column = -1;
        std::string column_name;
        std::string sql_type;
        std::int64_t value = 0;
        int expected = 0;
        int given = 0;
    };
    struct Json {
        std::string text;  // the JSON reader's or writer's message
    };
    struct Io {
        std::string text;  // the operating system's message
    };
    struct NotFound {
        std::string entity;  // "project", "job", ...
        std::string id;      // the looked-up key; numeric ids in decimal
    };
    struct Conflict {
        std::string text;
    };
    struct InvalidInput {
        std::string text;
    };
    struct SchemaTooNew {
        std::uint32_t found = 0;
        std::uint32_t supported = 0;
    };
    struct LockPoisoned {};
    struct Background {
        std::string text;
    };

    // Alternatives in the fixed variant order.
    using Value = std::variant<Database, Json, Io, NotFound, Conflict, InvalidInput, SchemaTooNew,
                               LockPoisoned, Background>;
    Value value;

    template <class V>
    bool is() const {
        return std::holds_alternative<V>(value);
    }
    template <class V>
    const V* get() const {
        return std::get_if<V>(&value);
    }

    // The display text, e.g. "invalid input: bad user_version -1".
    std::string message() const;

    // True for a failed statement whose primary SQLite result code is CONSTRAINT (unique, check,
    // not null, foreign key ...).
    bool is_constraint_violation() const;
    // The same, narrowed to a UNIQUE index or constraint, or to a FOREIGN KEY.
    bool is_unique_violation() const;
    bool is_foreign_key_violation() const;

    static StorageError sqlite(int extended_code, std::string text);
    static StorageError access(Database failure);
    static StorageError json(std::string text);
    static StorageError io(std::string text);
    static StorageError not_found(std::string entity, std::string id);
    static StorageError not_found(std::string entity, std::int64_t id);
    static StorageError conflict(std::string text);
    static StorageError invalid_input(std::string text);
    static StorageError schema_too_new(std::uint32_t found, std::uint32_t supported);
    static StorageError lock_poisoned();
    static StorageError background(std::string text);
};

// "{label} must not be empty": the message of every required text that is blank after trimming.
StorageError empty_text_error(std::string_view label);

// Replaces the first "{}" of `pattern` with `value`: the one way message templates are filled.
std::string fill_message(std::string_view pattern, std::string_view value);

}  // namespace vorlaquin::storage
