#include "api/printer.hpp"

namespace vorlaquin::engine::api {
namespace {

void append_map_open(std::string& out, const PrintSettings& settings) {
    out += "{ [key in string]";
    if (settings.map_values_optional) out += '?';
    out += ": ";
}

// Replaces every " } & { " of `body`, from `from` on, by one space. The declarations of this
// program never hold the sequence; the rule stays so that a body that does is still printed as one
// object.
void merge_intersections(std::string& body, std::size_t from) {
    constexpr std::string_view joint = " } & { ";
    for (auto pos = body.find(joint, from); pos != std::string::npos;
         pos = body.find(joint, pos + 1)) {
        body.replace(pos, joint.size(), " ");
    }
}

void append_fields_joined(std::string& out, std::span<const Field> fields,
                          const PrintSettings& settings) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) out += ' ';
        append_field(out, fields[i], settings);
    }
}

}  // namespace

void append_type(std::string& out, TypeRef type, const PrintSettings& settings) {
    switch (type.form) {
        case TypeForm::plain:
            out += type.name;
            return;
        case TypeForm::nullable:
            out += type.name;
            out += " | null";
            return;
        case TypeForm::list:
            out += "Array<";
            out += type.name;
            out += '>';
            return;
        case TypeForm::nullable_list:
            out += "Array<";
            out += type.name;
            out += "> | null";
            return;
        case TypeForm::map:
            append_map_open(out, settings);
            out += type.name;
            out += " }";
            return;
        case TypeForm::map_of_list:
            append_map_open(out, settings);
            out += "Array<";
            out += type.name;
            out += "> }";
            return;
        case TypeForm::big:
            out += settings.large_integer;
            return;
        case TypeForm::nullable_big:
            out += settings.large_integer;
            out += " | null";
            return;
    }
}

void append_doc_block(std::string& out, std::string_view doc) {
    if (doc.find('\n') == std::string_view::npos) {
        out += "/** ";
        out += doc;
        out += "*/\n";
        return;
    }
    out += "/**\n";
    for (std::size_t start = 0;;) {
        const auto end = doc.find('\n', start);
        out += " * ";
        out += doc.substr(start, end - start);
        if (end == std::string_view::npos) break;
        out += '\n';
        start = end + 1;
    }
    out += "\n */\n";
}

void append_field(std::string& out, const Field& field, const PrintSettings& settings) {
    if (!field.doc.empty()) {
        out += '\n';
        append_doc_block(out, field.doc);
    }
    out += field.name;
    if (field.optional) out += '?';
    out += ": ";
    append_type(out, field.type, settings);
    out += ',';
}

void append_object_body(std::string& out, std::span<const Field> fields,
                        const PrintSettings& settings) {
    const auto start = out.size();
    out += "{ ";
    append_fields_joined(out, fields, settings);
    out += " }";
    merge_intersections(out, start);
}

void append_string_union_body(std::string& out, std::span<const std::string_view> values) {
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) out += " | ";
        out += '"';
        out += values[i];
        out += '"';
    }
}

void append_tagged_union_body(std::string& out, std::string_view tag,
                              std::span<const Variant> variants, const PrintSettings& settings) {
    for (std::size_t i = 0; i < variants.size(); ++i) {
        if (i > 0) out += " | ";
        const auto start = out.size();
        out += "{ \"";
        out += tag;
        out += "\": \"";
        out += variants[i].tag_value;
        out += '"';
        if (!variants[i].fields.empty()) {
            out += ", ";
            append_fields_joined(out, variants[i].fields, settings);
        }
        out += " }";
        merge_intersections(out, start);
    }
}

void append_declaration(std::string& out, const Declaration& declaration,
                        const PrintSettings& settings) {
    out += "export type ";
    out += declaration.name;
    out += " = ";
    switch (declaration.kind) {
        case DeclarationKind::object:
            append_object_body(out, declaration.fields, settings);
            break;
        case DeclarationKind::string_union:
            append_string_union_body(out, declaration.values);
            break;
        case DeclarationKind::tagged_union:
            append_tagged_union_body(out, declaration.tag, declaration.variants, settings);
            break;
    }
    out += ";\n";
}

void append_declaration(std::string& out, std::string_view name, std::string_view body) {
    out += "export type ";
    out += name;
    out += " = ";
    out += body;
    out += ";\n";
}

}  // namespace vorlaquin::engine::api
