// The printing rules of the API declaration text: how a type, a field with its doc comment, an
// object, a string union, a tagged union and a whole declaration are written. One printer for every
// generated declaration and for the `Action` union; the declaration data lives in tables
// (tables.hpp) and the fixed header and trailer in fixed_text.cpp.
//
// Everything here is pure text building: no state, any thread, and nothing fails.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vorlaquin::engine::api {

// The generator's two settings, fixed in this program.
struct PrintSettings {
    // What a 64-bit integer prints as.
    std::string_view large_integer = "number";
    // Whether map types print "?" after their key clause.
    bool map_values_optional = false;
};

// How a field's type text is made from its named part.
enum class TypeForm : std::uint8_t {
    plain,          // the name itself: "string", "Store", or a literal text printed unchanged
    nullable,       // name | null
    list,           // Array<name>
    nullable_list,  // Array<name> | null
    map,            // { [key in string]: name }
    map_of_list,    // { [key in string]: Array<name> }
    big,            // the large-integer text
    nullable_big,   // the large-integer text | null
};

struct TypeRef {
    TypeForm form = TypeForm::plain;
    std::string_view name;
};

constexpr TypeRef plain(std::string_view name) {
    return {TypeForm::plain, name};
}
// A type text given whole with its field (an inline union, `Partial<Settings>`, `string[]` forms).
constexpr TypeRef literal(std::string_view text) {
    return {TypeForm::plain, text};
}
constexpr TypeRef nullable(std::string_view name) {
    return {TypeForm::nullable, name};
}
constexpr TypeRef list(std::string_view name) {
    return {TypeForm::list, name};
}
constexpr TypeRef nullable_list(std::string_view name) {
    return {TypeForm::nullable_list, name};
}
constexpr TypeRef map_of(std::string_view name) {
    return {TypeForm::map, name};
}
constexpr TypeRef map_of_list(std::string_view name) {
    return {TypeForm::map_of_list, name};
}
constexpr TypeRef big() {
    return {TypeForm::big, {}};
}
constexpr TypeRef nullable_big() {
    return {TypeForm::nullable_big, {}};
}

// One field of an object or of a tagged-union variant. `doc` holds the doc lines separated by line
// feeds, each without the one space that the printed comment puts in front of it; empty: no doc.
struct Field {
    std::string_view name;
    TypeRef type;
    std::string_view doc = {};
    bool optional = false;
};

// A field that may be left out: printed `name?: type`, never with " | null".
constexpr Field optional_field(std::string_view name, TypeRef type, std::string_view doc = {}) {
    return {name, type, doc, true};
}

// One variant of a tagged union: its tag value and its fields after the tag item.
struct Variant {
    std::string_view tag_value;
    std::span<const Field> fields;
};

enum class DeclarationKind : std::uint8_t { object, string_union, tagged_union };

struct Declaration {
    std::string_view name;
    DeclarationKind kind = DeclarationKind::object;
    std::span<const Field> fields;             // object
    std::span<const std::string_view> values;  // string union
    std::string_view tag;                      // tagged union: the tag's name
    std::span<const Variant> variants;         // tagged union
};

constexpr Declaration object(std::string_view name, std::span<const Field> fields) {
    return {name, DeclarationKind::object, fields, {}, {}, {}};
}
constexpr Declaration string_union(std::string_view name,
                                   std::span<const std::string_view> values) {
    return {name, DeclarationKind::string_union, {}, values, {}, {}};
}
constexpr Declaration tagged_union(std::string_view name, std::string_view tag,
                                   std::span<const Variant> variants) {
    return {name, DeclarationKind::tagged_union, {}, {}, tag, variants};
}

// ---- the rules, each appending to `out`

void append_type(std::string& out, TypeRef type, const PrintSettings& settings);
// The comment block of a field's doc lines, ending with its line feed.
void append_doc_block(std::string& out, std::string_view doc);
// The field text: doc prefix, name, "?" when optional, ": ", type and ",".
void append_field(std::string& out, const Field& field, const PrintSettings& settings);
// "{ ", the field texts joined with one space, " }" (then " } & { " becomes one space).
void append_object_body(std::string& out, std::span<const Field> fields,
                        const PrintSettings& settings);
// The quoted values joined with " | ".
void append_string_union_body(std::string& out, std::span<const std::string_view> values);
// The variants joined with " | "; a variant with fields is an object body that opens with the tag
// item and its comma, one without fields prints its tag item alone: `{ "type": "jobs.clear" }`.
void append_tagged_union_body(std::string& out, std::string_view tag,
                              std::span<const Variant> variants, const PrintSettings& settings);
// "export type ", the name, " = ", the body of its kind, ";" and a line feed.
void append_declaration(std::string& out, const Declaration& declaration,
                        const PrintSettings& settings);
// The same with a body given whole (the `Action` union).
void append_declaration(std::string& out, std::string_view name, std::string_view body);

}  // namespace vorlaquin::engine::api
