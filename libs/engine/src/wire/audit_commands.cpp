#include "vorlaquin/engine/wire/audit_commands.hpp"

#include "action_codecs.hpp"

namespace vorlaquin::engine::detail {

namespace {

using wire::field;
constexpr auto kRequired = wire::Presence::required;

constexpr wire::FieldSpec kAuditRun[] = {
    field<&AuditRun::project_id>("projectId", kRequired),
    field<&AuditRun::options>("options"),
};
constexpr wire::FieldSpec kAuditDismiss[] = {
    field<&AuditDismiss::project_id>("projectId", kRequired),
    field<&AuditDismiss::app_id>("appId", kRequired),
    field<&AuditDismiss::name>("name"),
    field<&AuditDismiss::icon_url>("iconUrl"),
};
constexpr wire::FieldSpec kAuditRestore[] = {
    field<&AuditRestore::project_id>("projectId", kRequired),
    field<&AuditRestore::app_id>("appId", kRequired),
};
constexpr wire::FieldSpec kAuditCompetitorAdd[] = {
    field<&AuditCompetitorAdd::project_id>("projectId", kRequired),
    field<&AuditCompetitorAdd::app_id>("appId", kRequired),
    field<&AuditCompetitorAdd::name>("name"),
    field<&AuditCompetitorAdd::subtitle>("subtitle"),
    field<&AuditCompetitorAdd::developer>("developer"),
    field<&AuditCompetitorAdd::icon_url>("iconUrl"),
    field<&AuditCompetitorAdd::store_url>("storeUrl"),
    field<&AuditCompetitorAdd::genre>("genre"),
    field<&AuditCompetitorAdd::rating>("rating"),
    field<&AuditCompetitorAdd::rating_count>("ratingCount"),
    field<&AuditCompetitorAdd::installs>("installs"),
};
constexpr wire::FieldSpec kAuditCompetitorRemove[] = {
    field<&AuditCompetitorRemove::project_id>("projectId", kRequired),
    field<&AuditCompetitorRemove::app_id>("appId", kRequired),
};
constexpr wire::FieldSpec kAssistantAsk[] = {
    field<&AssistantAsk::project_id>("projectId", kRequired),
    field<&AssistantAsk::text>("text", kRequired),
    field<&AssistantAsk::scope>("scope", kRequired),
    field<&AssistantAsk::ai>("ai"),
};
constexpr wire::FieldSpec kAssistantClear[] = {
    field<&AssistantClear::project_id>("projectId", kRequired),
};
constexpr wire::FieldSpec kAssistantApply[] = {
    field<&AssistantApply::project_id>("projectId", kRequired),
    field<&AssistantApply::message_id>("messageId", kRequired),
    field<&AssistantApply::action_ids>("actionIds"),
};
constexpr wire::FieldSpec kAssistantDismiss[] = {
    field<&AssistantDismiss::project_id>("projectId", kRequired),
    field<&AssistantDismiss::message_id>("messageId", kRequired),
    field<&AssistantDismiss::action_ids>("actionIds"),
};

constexpr PayloadCodec kCodecs[] = {
    codec<AuditRun, kAuditRun>(),
    codec<AuditDismiss, kAuditDismiss>(),
    codec<AuditRestore, kAuditRestore>(),
    codec<AuditCompetitorAdd, kAuditCompetitorAdd>(),
    codec<AuditCompetitorRemove, kAuditCompetitorRemove>(),
    codec<AssistantAsk, kAssistantAsk>(),
    codec<AssistantClear, kAssistantClear>(),
    codec<AssistantApply, kAssistantApply>(),
    codec<AssistantDismiss, kAssistantDismiss>(),
};

}  // namespace

std::span<const PayloadCodec> audit_codecs() {
    return kCodecs;
}

}  // namespace vorlaquin::engine::detail
