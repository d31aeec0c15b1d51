#include "vorlaquin/engine/wire/credentials.hpp"

namespace vorlaquin::engine {

using wire::field;
using wire::Presence;

namespace {

constexpr auto kRequired = Presence::required;

using AppleAds = AppleAdsCredentials;
constexpr wire::FieldSpec kAppleAdsFields[] = {
    field<&AppleAds::client_id>("clientId", kRequired),
    field<&AppleAds::team_id>("teamId", kRequired),
    field<&AppleAds::key_id>("keyId", kRequired),
    field<&AppleAds::private_key_pem>("privateKeyPem", kRequired),
    field<&AppleAds::org_id>("orgId"),
};
using Planner = GoogleAdsPlannerCredentials;
constexpr wire::FieldSpec kPlannerFields[] = {
    field<&Planner::developer_token>("developerToken"),
    field<&Planner::customer_id>("customerId", kRequired),
    field<&Planner::refresh_token>("refreshToken"),
    field<&Planner::oauth_client_id>("oauthClientId"),
    field<&Planner::oauth_client_secret>("oauthClientSecret"),
    field<&Planner::login_customer_id>("loginCustomerId"),
    field<&Planner::from_sign_in>("fromSignIn"),
};
using Imported = ImportedPopularityFile;
constexpr wire::FieldSpec kImportedFields[] = {
    field<&Imported::file_name>("fileName", kRequired),
    field<&Imported::content>("content", kRequired),
    field<&Imported::store>("store"),
    field<&Imported::country>("country"),
};
constexpr wire::RecordSpec kPopularityVariants[] = {
    {"PopularityCredentials::AppleAds", kAppleAdsFields, wire::MemberRule::document_order, true},
    {"PopularityCredentials::GoogleAdsPlanner", kPlannerFields, wire::MemberRule::document_order,
     true},
    {"PopularityCredentials::Imported", kImportedFields, wire::MemberRule::document_order, true},
};
constexpr wire::TaggedSpec kPopularity{"PopularityCredentials", "source", kPopularitySourceNames,
                                       true};

constexpr wire::FieldSpec kAppleKeyFields[] = {
    field<&AppleConsoleKey::key_id>("keyId", kRequired),
    field<&AppleConsoleKey::issuer_id>("issuerId", kRequired),
    field<&AppleConsoleKey::private_key_pem>("privateKeyPem", kRequired),
    field<&AppleConsoleKey::label>("label"),
};
constexpr wire::FieldSpec kServiceAccountFields[] = {
    field<&GoogleServiceAccount::service_account_json>("serviceAccountJson", kRequired),
    field<&GoogleServiceAccount::package_names>("packageNames"),
    field<&GoogleServiceAccount::label>("label"),
};
constexpr wire::RecordSpec kConsoleVariants[] = {
    {"ConsoleCredentials::Apple", kAppleKeyFields, wire::MemberRule::document_order, true},
    {"ConsoleCredentials::Google", kServiceAccountFields, wire::MemberRule::document_order, true},
};
constexpr wire::TaggedSpec kConsole{"ConsoleCredentials", "store", wire::kStoreNames, true};

// Reads the variant the tag names into alternative `I` of `out`, or tries the next index.
template <std::size_t I, class Variant>
wire::Status read_alternative(const wire::Reader& r, const wire::TaggedPayload& payload,
                              std::span<const wire::RecordSpec> specs, Variant& out) {
    if constexpr (I < std::variant_size_v<Variant>) {
        if (payload.variant == I) {
            std::variant_alternative_t<I, Variant> alt{};
            wire::Status st = wire::read_variant(r, payload, specs[I], &alt);
            if (!st) return st;
            out = std::move(alt);
            return {};
        }
        return read_alternative<I + 1>(r, payload, specs, out);
    } else {
        return {};
    }
}

template <class Variant>
wire::Status read_tagged(const wire::Reader& r, const wire::TaggedSpec& spec,
                         std::span<const wire::RecordSpec> specs, Variant& out) {
    // Credentials never quote what they found: a misplaced secret must not reach an error text.
    const wire::Reader safe = r.with(wire::Disclosure::kinds_only);
    auto payload = wire::read_tag(safe, spec);
    if (!payload) return unexpected(std::move(payload).error());
    return read_alternative<0>(safe, *payload, specs, out);
}

template <class Variant>
wire::Value write_tagged(const wire::TaggedSpec& spec, std::span<const wire::RecordSpec> specs,
                         const Variant& v) {
    return std::visit(
        [&](const auto& alt) {
            return wire::write_variant(spec.tag_key, spec.variants[v.index()], specs[v.index()],
                                       &alt);
        },
        v);
}

void reveal(wire::Value& object, std::string_view key, const wire::SecretText& secret) {
    for (wire::Member& m : object.members()) {
        if (m.key == key) m.value = wire::Value::string(secret.expose());
    }
}

}  // namespace

wire::Status read(const wire::Reader& r, PopularityCredentials& out) {
    return read_tagged(r, kPopularity, kPopularityVariants, out.value);
}

wire::Status read(const wire::Reader& r, ConsoleCredentials& out) {
    return read_tagged(r, kConsole, kConsoleVariants, out.value);
}

wire::Value write(const PopularityCredentials& credentials) {
    return write_tagged(kPopularity, kPopularityVariants, credentials.value);
}

wire::Value write(const ConsoleCredentials& credentials) {
    return write_tagged(kConsole, kConsoleVariants, credentials.value);
}

std::string credentials_secret_text(const PopularityCredentials& credentials) {
    wire::Value v = write(credentials);
    if (const auto* a = std::get_if<AppleAdsCredentials>(&credentials.value)) {
        reveal(v, "privateKeyPem", a->private_key_pem);
    } else if (const auto* g = std::get_if<GoogleAdsPlannerCredentials>(&credentials.value)) {
        reveal(v, "developerToken", g->developer_token);
        reveal(v, "refreshToken", g->refresh_token);
        reveal(v, "oauthClientSecret", g->oauth_client_secret);
    }
    return wire::to_text(v);
}

std::string credentials_secret_text(const ConsoleCredentials& credentials) {
    wire::Value v = write(credentials);
    if (const auto* a = std::get_if<AppleConsoleKey>(&credentials.value)) {
        reveal(v, "privateKeyPem", a->private_key_pem);
    } else if (const auto* g = std::get_if<GoogleServiceAccount>(&credentials.value)) {
        reveal(v, "serviceAccountJson", g->service_account_json);
    }
    return wire::to_text(v);
}

std::optional<std::size_t> popularity_credentials_field(PopularitySource source,
                                                        std::string_view key) {
    return wire::field_index(kPopularityVariants[static_cast<std::size_t>(source)], key);
}

}  // namespace vorlaquin::engine
