// Records (structs) and tagged records on the wire, described by field tables.
//
// A record reads from a JSON object (members matched to fields by exact name, unknown members
// skipped unread) or from a JSON array (elements fill the fields in declaration order). Adding a
// record takes a struct with default member values, a field table and two one-line overloads:
//
//     // .hpp
//     struct CropRect { std::uint8_t x = 10; std::uint8_t y = 15; ... };
//     wire::Status read(const wire::Reader& r, CropRect& out);
//     wire::Value write(const CropRect& crop);
//
//     // .cpp
//     constexpr wire::FieldSpec kCropFields[] = {
//         wire::field<&CropRect::x>("x"), wire::field<&CropRect::y>("y"), ...};
//     constexpr wire::RecordSpec kCrop{"CropRect", kCropFields};
//     wire::Status read(const wire::Reader& r, CropRect& out) { return wire::read_record(r, kCrop,
//     out); } wire::Value write(const CropRect& c) { return wire::write_record(kCrop, c); }
//
// Each field says whether it must be given (`Presence`) and whether the writer leaves it out when
// it holds its empty value (`Emit`). A field's value type picks its reader and writer overloads.
//
// Member rule, chosen per record by `RecordSpec::members`:
// - MemberRule::document_order (nested payload types): members are read in the order the text
//   gives them; a field named twice fails with "duplicate field `x`" before its second value is
//   read.
// - MemberRule::last_wins (command payloads): a repeated member counts once, with the value given
//   last, and members are read in ascending byte order of their keys, as a parsed JSON object
//   would present them.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "vorlaquin/engine/wire/codec.hpp"

namespace vorlaquin::engine::wire {

enum class Presence : std::uint8_t {
    // Must be given: "missing field `x`" in the object form, invalid length in the array form.
    required,
    // May be absent from an object (none); in the array form the element must be there (it may be
    // null).
    optional,
    // May be absent in both forms; the field keeps the value the record's struct starts with.
    defaulted,
};

enum class Emit : std::uint8_t {
    always,
    // Left out when equal to a value-initialised member (empty text or list, none, 0).
    unless_empty,
};

enum class MemberRule : std::uint8_t { document_order, last_wins };

struct FieldSpec {
    std::string_view name;
    Presence presence;
    Status (*read)(const Reader& r, void* record);
    void (*write)(Value& object, std::string_view name, const void* record);
};

struct RecordSpec {
    // "SlideBox", or for a variant of a tagged record "PopularityCredentials::AppleAds".
    std::string_view name;
    std::span<const FieldSpec> fields;
    MemberRule members = MemberRule::document_order;
    bool is_variant = false;

    // "struct SlideBox" / "struct variant Action::KeywordRemove".
    std::string expecting() const;
};

namespace detail {
template <class>
struct MemberPointer;
template <class C, class M>
struct MemberPointer<M C::*> {
    using Owner = C;
    using Type = M;
};

template <class T>
bool is_empty_value(const T& v) {
    if constexpr (requires { v.has_value(); }) {
        return !v.has_value();
    } else if constexpr (requires { v.empty(); }) {
        return v.empty();
    } else {
        return v == T{};
    }
}

template <auto Ptr>
Status read_member(const Reader& r, void* record) {
    using Owner = typename MemberPointer<decltype(Ptr)>::Owner;
    return read(r, static_cast<Owner*>(record)->*Ptr);
}

template <auto Ptr, Emit E>
void write_member(Value& object, std::string_view name, const void* record) {
    using MP = MemberPointer<decltype(Ptr)>;
    const auto& v = static_cast<const typename MP::Owner*>(record)->*Ptr;
    if constexpr (E == Emit::unless_empty) {
        if (is_empty_value(v)) return;
    }
    object.add(std::string(name), write(v));
}
}  // namespace detail

template <auto Ptr>
constexpr FieldSpec field(std::string_view name, Presence presence = Presence::defaulted,
                          Emit emit = Emit::always) {
    return FieldSpec{name, presence, &detail::read_member<Ptr>,
                     emit == Emit::always ? &detail::write_member<Ptr, Emit::always>
                                          : &detail::write_member<Ptr, Emit::unless_empty>};
}

// The index of the field `key` names exactly, or none for a key that a reader skips.
std::optional<std::size_t> field_index(const RecordSpec& spec, std::string_view key);

// Reads an object or array into `record` (which starts at the struct's defaults); any other value
// fails with "invalid type: ..., expected struct Name".
Status read_record(const Reader& r, const RecordSpec& spec, void* record);
// The payload of a record whose envelope was read elsewhere: its members or its elements.
Status read_fields(const Reader& r, const RecordSpec& spec, std::span<const Member* const> members,
                   void* record);
Status read_fields(const Reader& r, const RecordSpec& spec, std::span<const Value> elements,
                   void* record);
// An object with the fields in table order.
Value write_record(const RecordSpec& spec, const void* record);

template <class T>
Status read_record(const Reader& r, const RecordSpec& spec, T& record) {
    return read_record(r, spec, static_cast<void*>(&record));
}
template <class T>
Value write_record(const RecordSpec& spec, const T& record) {
    return write_record(spec, static_cast<const void*>(&record));
}

// ---- tagged records: an enum of records whose variant is named by a member of the same object
// (`{"source": "apple_ads", "clientId": ...}`) or by the first element of an array form.

struct TaggedSpec {
    // "PopularityCredentials": wrong kinds fail with "expected internally tagged enum <name>".
    std::string_view name;
    std::string_view tag_key;
    std::span<const std::string_view> variants;
    // Whether the tag may also be the variant's index (0, 1, ...).
    bool index_allowed = false;
    MemberRule members = MemberRule::document_order;
};

// The tag and what follows it, pointing into the value that was read.
struct TaggedPayload {
    std::size_t variant = 0;
    bool is_array = false;
    std::vector<const Member*> members;
    std::span<const Value> elements;
};

Decoded<TaggedPayload> read_tag(const Reader& r, const TaggedSpec& spec);
// Reads a struct variant's fields from the payload.
Status read_variant(const Reader& r, const TaggedPayload& payload, const RecordSpec& variant,
                    void* record);
// A variant without fields: any members are ignored; array elements are refused.
Status read_unit_variant(const TaggedPayload& payload);
// An object with the tag member first, then the variant's fields.
Value write_variant(std::string_view tag_key, std::string_view tag, const RecordSpec& variant,
                    const void* record);

}  // namespace vorlaquin::engine::wire
