#include "vorlaquin/engine/wire/record.hpp"

#include <algorithm>

namespace vorlaquin::engine::wire {

std::string RecordSpec::expecting() const {
    return (is_variant ? "struct variant " : "struct ") + std::string(name);
}

namespace {

std::string expecting_elements(const RecordSpec& spec) {
    const std::size_t n = spec.fields.size();
    return spec.expecting() + " with " + std::to_string(n) + (n == 1 ? " element" : " elements");
}

const FieldSpec* find_field(const RecordSpec& spec, std::string_view key, std::size_t& index) {
    for (std::size_t i = 0; i < spec.fields.size(); ++i) {
        if (spec.fields[i].name == key) {
            index = i;
            return &spec.fields[i];
        }
    }
    return nullptr;
}

// The members a last-wins record reads: one per key, the last given, in ascending key order.
std::vector<const Member*> last_wins_order(std::span<const Member* const> members) {
    std::vector<const Member*> sorted(members.begin(), members.end());
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Member* a, const Member* b) { return a->key < b->key; });
    std::vector<const Member*> out;
    out.reserve(sorted.size());
    for (const Member* m : sorted) {
        if (!out.empty() && out.back()->key == m->key) {
            out.back() = m;
        } else {
            out.push_back(m);
        }
    }
    return out;
}

std::vector<const Member*> member_pointers(const Value& object) {
    std::vector<const Member*> out;
    out.reserve(object.members().size());
    for (const Member& m : object.members()) out.push_back(&m);
    return out;
}

Status read_members_in_order(const Reader& r, const RecordSpec& spec,
                             std::span<const Member* const> members, void* record) {
    // Records have at most a few dozen fields; a small bitmap avoids an allocation per record.
    std::uint64_t seen_small = 0;
    std::vector<bool> seen_large(spec.fields.size() > 64 ? spec.fields.size() : 0);
    auto seen = [&](std::size_t i) {
        return spec.fields.size() > 64 ? bool(seen_large[i]) : ((seen_small >> i) & 1u) != 0;
    };
    auto mark = [&](std::size_t i) {
        if (spec.fields.size() > 64) {
            seen_large[i] = true;
        } else {
            seen_small |= std::uint64_t{1} << i;
        }
    };
    for (const Member* m : members) {
        std::size_t index = 0;
        const FieldSpec* f = find_field(spec, m->key, index);
        if (f == nullptr) continue;
        if (seen(index)) return unexpected(duplicate_field(f->name));
        mark(index);
        Status st = f->read(r.at(m->value), record);
        if (!st) return st;
    }
    for (std::size_t i = 0; i < spec.fields.size(); ++i) {
        if (!seen(i) && spec.fields[i].presence == Presence::required) {
            return unexpected(missing_field(spec.fields[i].name));
        }
    }
    return {};
}

}  // namespace

std::optional<std::size_t> field_index(const RecordSpec& spec, std::string_view key) {
    std::size_t index = 0;
    if (find_field(spec, key, index) == nullptr) return std::nullopt;
    return index;
}

Status read_fields(const Reader& r, const RecordSpec& spec, std::span<const Member* const> members,
                   void* record) {
    if (spec.members == MemberRule::last_wins) {
        const auto ordered = last_wins_order(members);
        return read_members_in_order(r, spec, ordered, record);
    }
    return read_members_in_order(r, spec, members, record);
}

Status read_fields(const Reader& r, const RecordSpec& spec, std::span<const Value> elements,
                   void* record) {
    for (std::size_t i = 0; i < spec.fields.size(); ++i) {
        const FieldSpec& f = spec.fields[i];
        if (i < elements.size()) {
            Status st = f.read(r.at(elements[i]), record);
            if (!st) return st;
        } else if (f.presence != Presence::defaulted) {
            return unexpected(invalid_length(i, expecting_elements(spec)));
        }
    }
    if (elements.size() > spec.fields.size()) {
        return unexpected(
            invalid_length(elements.size(), elements_in_sequence(spec.fields.size())));
    }
    return {};
}

Status read_record(const Reader& r, const RecordSpec& spec, void* record) {
    const Value& v = r.value();
    if (v.is_object()) {
        if (spec.members == MemberRule::document_order) {
            // Walk the members in place; only last-wins needs a reordered copy.
            std::vector<const Member*> members = member_pointers(v);
            return read_members_in_order(r, spec, members, record);
        }
        return read_fields(r, spec, member_pointers(v), record);
    }
    if (v.is_array()) return read_fields(r, spec, std::span<const Value>(v.items()), record);
    return unexpected(r.invalid_type(spec.expecting()));
}

Value write_record(const RecordSpec& spec, const void* record) {
    Value out = Value::object();
    out.members().reserve(spec.fields.size());
    for (const FieldSpec& f : spec.fields) f.write(out, f.name, record);
    return out;
}

namespace {

Result<std::size_t, DecodeError> read_tag_value(const Reader& r, const TaggedSpec& spec) {
    const Value& v = r.value();
    if (v.is_string()) {
        for (std::size_t i = 0; i < spec.variants.size(); ++i) {
            if (spec.variants[i] == v.as_string()) return i;
        }
        return unexpected(r.unknown_variant(v.as_string(), spec.variants));
    }
    if (spec.index_allowed && v.kind() == Value::Kind::unsigned_int) {
        if (v.as_unsigned() < spec.variants.size()) return v.as_unsigned();
        return unexpected(
            r.invalid_value("variant index 0 <= i < " + std::to_string(spec.variants.size())));
    }
    return unexpected(r.invalid_type("variant identifier"));
}

}  // namespace

Decoded<TaggedPayload> read_tag(const Reader& r, const TaggedSpec& spec) {
    const Value& v = r.value();
    TaggedPayload out;
    if (v.is_array()) {
        if (v.items().empty()) return unexpected(missing_field(spec.tag_key));
        auto variant = read_tag_value(r.at(v.items().front()), spec);
        if (!variant) return unexpected(std::move(variant).error());
        out.variant = *variant;
        out.is_array = true;
        out.elements = std::span<const Value>(v.items()).subspan(1);
        return out;
    }
    if (!v.is_object()) {
        return unexpected(r.invalid_type("internally tagged enum " + std::string(spec.name)));
    }
    std::vector<const Member*> members = member_pointers(v);
    if (spec.members == MemberRule::last_wins) members = last_wins_order(members);
    const Member* tag = nullptr;
    for (const Member* m : members) {
        if (m->key != spec.tag_key) {
            out.members.push_back(m);
            continue;
        }
        if (tag != nullptr) return unexpected(duplicate_field(spec.tag_key));
        tag = m;
        auto variant = read_tag_value(r.at(m->value), spec);
        if (!variant) return unexpected(std::move(variant).error());
        out.variant = *variant;
    }
    if (tag == nullptr) return unexpected(missing_field(spec.tag_key));
    return out;
}

Status read_variant(const Reader& r, const TaggedPayload& payload, const RecordSpec& variant,
                    void* record) {
    if (payload.is_array) return read_fields(r, variant, payload.elements, record);
    return read_fields(r, variant, payload.members, record);
}

Status read_unit_variant(const TaggedPayload& payload) {
    if (payload.is_array && !payload.elements.empty()) {
        return unexpected(invalid_length(payload.elements.size(), elements_in_sequence(0)));
    }
    return {};
}

Value write_variant(std::string_view tag_key, std::string_view tag, const RecordSpec& variant,
                    const void* record) {
    Value out = Value::object();
    out.add(std::string(tag_key), Value::string(std::string(tag)));
    for (const FieldSpec& f : variant.fields) f.write(out, f.name, record);
    return out;
}

}  // namespace vorlaquin::engine::wire
