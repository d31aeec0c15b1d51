#include "vorlaquin/engine/wire/action.hpp"

#include <array>
#include <cstdlib>

#include "action_codecs.hpp"

namespace vorlaquin::engine {

namespace {

using detail::PayloadCodec;

constexpr std::size_t kKinds = std::size(kActionNames);

constexpr wire::TaggedSpec kActionTag{"Action", "type", kActionNames, false,
                                      wire::MemberRule::last_wins};

// Codecs by ActionKind; null for the unit commands.
const std::array<const PayloadCodec*, kKinds>& codecs_by_kind() {
    static const auto table = [] {
        std::array<const PayloadCodec*, kKinds> out{};
        const std::span<const PayloadCodec> families[] = {
            detail::project_codecs(),    detail::optimizer_codecs(), detail::audit_codecs(),
            detail::connection_codecs(), detail::alert_codecs(),     detail::creative_codecs(),
            detail::store_codecs(),
        };
        for (const auto& family : families) {
            for (const PayloadCodec& c : family) {
                // Two tables for one variant would make reading depend on registration order.
                if (out[c.index] != nullptr) std::abort();
                out[c.index] = &c;
            }
        }
        return out;
    }();
    return table;
}

template <class T>
constexpr bool is_unit = std::is_empty_v<T>;

template <std::size_t... I>
constexpr std::array<bool, kKinds> unit_kinds(std::index_sequence<I...>) {
    return {is_unit<std::variant_alternative_t<I, ActionPayload>>...};
}
// Unit commands are the payloads without members; every other variant must have a codec.
constexpr auto kUnit = unit_kinds(std::make_index_sequence<kKinds>{});

template <std::size_t... I>
constexpr std::array<void (*)(Action&), kKinds> unit_makers(std::index_sequence<I...>) {
    return {[](Action& a) { a.value.template emplace<I>(); }...};
}
constexpr auto kMakeUnit = unit_makers(std::make_index_sequence<kKinds>{});

}  // namespace

wire::Decoded<ActionKind> read_action_tag(const wire::Value& tag) {
    auto index = wire::read_tag_name(wire::Reader(tag), kActionTag);
    if (!index) return unexpected(std::move(index).error());
    return static_cast<ActionKind>(*index);
}

wire::Decoded<Action> read_action(const wire::Value& value) {
    const wire::Reader r(value);
    auto payload = wire::read_tag(r, kActionTag);
    if (!payload) return unexpected(std::move(payload).error());
    Action out;
    const std::size_t kind = payload->variant;
    if (kUnit[kind]) {
        wire::Status st = wire::read_unit_variant(*payload);
        if (!st) return unexpected(std::move(st).error());
        kMakeUnit[kind](out);
        return out;
    }
    const PayloadCodec* c = codecs_by_kind()[kind];
    if (c == nullptr) std::abort();  // a struct variant without a table: a build fault
    wire::Status st = c->read(r, *payload, *c->spec, out);
    if (!st) return unexpected(std::move(st).error());
    return out;
}

wire::Value encode_action(const Action& action) {
    const std::size_t kind = action.value.index();
    const std::string_view name = kActionNames[kind];
    if (kUnit[kind]) {
        wire::Value out = wire::Value::object();
        out.add(std::string(kActionTag.tag_key), wire::Value::string(std::string(name)));
        return out;
    }
    const void* payload =
        std::visit([](const auto& alt) { return static_cast<const void*>(&alt); }, action.value);
    return wire::write_variant(kActionTag.tag_key, name, *codecs_by_kind()[kind]->spec, payload);
}

std::string_view action_wire_name(const Action& action) {
    return action_wire_name(action.kind());
}

std::string_view action_variant_name(ActionKind kind) {
    return detail::kActionVariantNames[static_cast<std::size_t>(kind)].substr(
        detail::kVariantPrefix);
}

std::size_t action_field_count(ActionKind kind) {
    const wire::RecordSpec* spec = detail::action_payload_spec(kind);
    return spec == nullptr ? 0 : spec->fields.size();
}

const wire::RecordSpec* detail::action_payload_spec(ActionKind kind) {
    const PayloadCodec* c = codecs_by_kind()[static_cast<std::size_t>(kind)];
    return c == nullptr ? nullptr : c->spec;
}

std::string prefix_action_error(const ActionEntry& entry, std::string_view message) {
    switch (entry.kind) {
        case ActionEntry::Kind::ui_dispatch:
            return "\"action\": " + std::string(message);
        case ActionEntry::Kind::ipc_dispatch:
            return "param \"action\": " + std::string(message);
        case ActionEntry::Kind::ipc_method:
            return std::string(entry.method) + ": " + std::string(message);
    }
    return std::string(message);
}

}  // namespace vorlaquin::engine
