#include "vorlaquin/engine/wire/payload_records.hpp"

namespace vorlaquin::engine {

using wire::field;
using wire::Presence;

namespace {

constexpr auto kRequired = Presence::required;

using Audit = AuditRunOptions;
constexpr wire::FieldSpec kAuditFields[] = {
    field<&Audit::countries>("countries"),
    field<&Audit::refetch>("refetch"),
    field<&Audit::more_keywords>("moreKeywords"),
    field<&Audit::recheck>("recheck"),
    field<&Audit::note>("note"),
    field<&Audit::ai>("ai"),
    field<&Audit::use_ai>("useAi"),
};
constexpr wire::RecordSpec kAudit{"AuditRunOptions", kAuditFields};

constexpr wire::FieldSpec kEventFields[] = {
    field<&CreativeEvent::name>("name", kRequired),
    field<&CreativeEvent::short_description>("shortDescription", kRequired),
    field<&CreativeEvent::long_description>("longDescription", kRequired),
};
constexpr wire::RecordSpec kEvent{"CreativeEvent", kEventFields};

using Page = ProductPageInput;
constexpr wire::FieldSpec kPageFields[] = {
    field<&Page::id>("id"),
    field<&Page::name>("name", kRequired),
    field<&Page::deep_link>("deepLink"),
    field<&Page::promo>("promo"),
    field<&Page::keywords>("keywords"),
    field<&Page::screenshot_slots>("screenshotSlots"),
};
constexpr wire::RecordSpec kPage{"ProductPageInput", kPageFields};

using Draft = AdsCampaignDraft;
constexpr wire::FieldSpec kDraftFields[] = {
    field<&Draft::account_id>("accountId", kRequired),
    field<&Draft::country>("country", kRequired),
    field<&Draft::name>("name", kRequired),
    field<&Draft::currency>("currency", kRequired),
    field<&Draft::bid>("bid", kRequired),
    field<&Draft::daily_budget>("dailyBudget", kRequired),
    field<&Draft::match_type>("matchType", kRequired),
    field<&Draft::search_match>("searchMatch"),
    field<&Draft::keywords>("keywords", kRequired),
};
constexpr wire::RecordSpec kDraft{"AdsCampaignDraft", kDraftFields};

}  // namespace

wire::Status read(const wire::Reader& r, AuditRunOptions& out) {
    return wire::read_record(r, kAudit, out);
}
wire::Status read(const wire::Reader& r, CreativeEvent& out) {
    return wire::read_record(r, kEvent, out);
}
wire::Status read(const wire::Reader& r, ProductPageInput& out) {
    return wire::read_record(r, kPage, out);
}
wire::Status read(const wire::Reader& r, AdsCampaignDraft& out) {
    return wire::read_record(r, kDraft, out);
}

wire::Value write(const AuditRunOptions& options) {
    return wire::write_record(kAudit, options);
}
wire::Value write(const CreativeEvent& event) {
    return wire::write_record(kEvent, event);
}
wire::Value write(const ProductPageInput& page) {
    return wire::write_record(kPage, page);
}
wire::Value write(const AdsCampaignDraft& draft) {
    return wire::write_record(kDraft, draft);
}

std::optional<std::size_t> audit_run_options_field(std::string_view key) {
    return wire::field_index(kAudit, key);
}

}  // namespace vorlaquin::engine
