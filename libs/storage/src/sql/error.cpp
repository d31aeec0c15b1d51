#include "vorlaquin/storage/error.hpp"

#include <sqlite3.h>

namespace vorlaquin::storage {

namespace {

std::string database_text(const StorageError::Database& d) {
    const std::string col = std::to_string(d.column);
    switch (d.failure) {
        case DbFailure::sqlite:
            return d.text;
        case DbFailure::no_row:
            return "Query returned no rows";
        case DbFailure::column_index:
            return "invalid column index: " + col;
        case DbFailure::column_type:
            return "invalid column type " + d.sql_type + " at index " + col + ", name " +
                   d.column_name;
        case DbFailure::conversion:
            return "conversion error from type " + d.sql_type + " at index " + col + ": " + d.text;
        case DbFailure::integral_range:
            return "integral value out of range at index " + col + ": " + std::to_string(d.value);
        case DbFailure::parameter_count:
            return "wrong number of parameters: got " + std::to_string(d.given) + ", expected " +
                   std::to_string(d.expected);
    }
    return d.text;
}

template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace

std::string StorageError::message() const {
    return std::visit(Overloaded{
                          [](const Database& d) { return "database error: " + database_text(d); },
                          [](const Json& j) { return "json error: " + j.text; },
                          [](const Io& e) { return "io error: " + e.text; },
                          [](const NotFound& n) { return n.entity + " " + n.id + " not found"; },
                          [](const Conflict& c) { return "conflict: " + c.text; },
                          [](const InvalidInput& i) { return "invalid input: " + i.text; },
                          [](const SchemaTooNew& s) {
                              return "database schema version " + std::to_string(s.found) +
                                     " is newer than this app supports (" +
                                     std::to_string(s.supported) + ")";
                          },
                          [](const LockPoisoned&) { return std::string("database lock poisoned"); },
                          [](const Background& b) { return "background task failed: " + b.text; },
                      },
                      value);
}

bool StorageError::is_constraint_violation() const {
    const auto* d = get<Database>();
    return d != nullptr && d->failure == DbFailure::sqlite && d->code == SQLITE_CONSTRAINT;
}

bool StorageError::is_unique_violation() const {
    const auto* d = get<Database>();
    return is_constraint_violation() && d->extended_code == SQLITE_CONSTRAINT_UNIQUE;
}

bool StorageError::is_foreign_key_violation() const {
    const auto* d = get<Database>();
    return is_constraint_violation() && d->extended_code == SQLITE_CONSTRAINT_FOREIGNKEY;
}

StorageError StorageError::sqlite(int extended_code, std::string text) {
    Database d;
    d.failure = DbFailure::sqlite;
    d.code = extended_code & 0xff;
    d.extended_code = extended_code;
    d.text = std::move(text);
    return {std::move(d)};
}

StorageError StorageError::access(Database failure) {
    return {std::move(failure)};
}
StorageError StorageError::json(std::string text) {
    return {Json{std::move(text)}};
}
StorageError StorageError::io(std::string text) {
    return {Io{std::move(text)}};
}
StorageError StorageError::not_found(std::string entity, std::string id) {
    return {NotFound{std::move(entity), std::move(id)}};
}
StorageError StorageError::not_found(std::string entity, std::int64_t id) {
    return not_found(std::move(entity), std::to_string(id));
}
StorageError StorageError::conflict(std::string text) {
    return {Conflict{std::move(text)}};
}
StorageError StorageError::invalid_input(std::string text) {
    return {InvalidInput{std::move(text)}};
}
StorageError StorageError::schema_too_new(std::uint32_t found, std::uint32_t supported) {
    return {SchemaTooNew{found, supported}};
}
StorageError StorageError::lock_poisoned() {
    return {LockPoisoned{}};
}
StorageError StorageError::background(std::string text) {
    return {Background{std::move(text)}};
}

StorageError empty_text_error(std::string_view label) {
    return StorageError::invalid_input(std::string(label) + " must not be empty");
}

std::string fill_message(std::string_view pattern, std::string_view value) {
    std::string out(pattern);
    if (auto at = out.find("{}"); at != std::string::npos) out.replace(at, 2, value);
    return out;
}

}  // namespace vorlaquin::storage
