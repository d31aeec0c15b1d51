#include "vorlaquin/engine/wire/store_commands.hpp"

#include "action_codecs.hpp"

namespace vorlaquin::engine::detail {

namespace {

using wire::field;
constexpr auto kRequired = wire::Presence::required;

constexpr wire::FieldSpec kPricingPlanSet[] = {
    field<&PricingPlanSet::project_id>("projectId", kRequired),
    field<&PricingPlanSet::patch>("patch", kRequired),
};
constexpr wire::FieldSpec kPricingPublish[] = {
    field<&PricingPublish::project_id>("projectId", kRequired),
    field<&PricingPublish::product_ids>("productIds"),
    field<&PricingPublish::approval>("approval"),
};
constexpr wire::FieldSpec kAdsAccountSelect[] = {
    field<&AdsAccountSelect::project_id>("projectId", kRequired),
    field<&AdsAccountSelect::account_id>("accountId", kRequired),
};
constexpr wire::FieldSpec kAdsCampaignCreate[] = {
    field<&AdsCampaignCreate::project_id>("projectId", kRequired),
    field<&AdsCampaignCreate::draft>("draft", kRequired),
    field<&AdsCampaignCreate::approval>("approval"),
};
constexpr wire::FieldSpec kProductPagesSave[] = {
    field<&ProductPagesSave::project_id>("projectId", kRequired),
    field<&ProductPagesSave::page>("page", kRequired),
};
constexpr wire::FieldSpec kProductPagesDelete[] = {
    field<&ProductPagesDelete::project_id>("projectId", kRequired),
    field<&ProductPagesDelete::page_id>("pageId", kRequired),
    field<&ProductPagesDelete::approval>("approval"),
};
constexpr wire::FieldSpec kProductPagesPublish[] = {
    field<&ProductPagesPublish::project_id>("projectId", kRequired),
    field<&ProductPagesPublish::page_ids>("pageIds"),
    field<&ProductPagesPublish::dry_run>("dryRun"),
    field<&ProductPagesPublish::approval>("approval"),
};
constexpr wire::FieldSpec kMcpInstall[] = {
    field<&McpInstall::client>("client", kRequired),
};
constexpr wire::FieldSpec kMcpUninstall[] = {
    field<&McpUninstall::client>("client", kRequired),
};
constexpr wire::FieldSpec kMcpHttpSet[] = {
    field<&McpHttpSet::enabled>("enabled", kRequired),
    field<&McpHttpSet::port>("port"),
};
constexpr wire::FieldSpec kFeedbackSend[] = {
    field<&FeedbackSend::kind>("kind", kRequired),
    field<&FeedbackSend::message>("message", kRequired),
    field<&FeedbackSend::email>("email"),
    field<&FeedbackSend::screenshot>("screenshot"),
    field<&FeedbackSend::diagnostics>("diagnostics"),
};

constexpr PayloadCodec kCodecs[] = {
    codec<PricingPlanSet, kPricingPlanSet>(),
    codec<PricingPublish, kPricingPublish>(),
    codec<AdsAccountSelect, kAdsAccountSelect>(),
    codec<AdsCampaignCreate, kAdsCampaignCreate>(),
    codec<ProductPagesSave, kProductPagesSave>(),
    codec<ProductPagesDelete, kProductPagesDelete>(),
    codec<ProductPagesPublish, kProductPagesPublish>(),
    codec<McpInstall, kMcpInstall>(),
    codec<McpUninstall, kMcpUninstall>(),
    codec<McpHttpSet, kMcpHttpSet>(),
    codec<FeedbackSend, kFeedbackSend>(),
};

}  // namespace

std::span<const PayloadCodec> store_codecs() {
    return kCodecs;
}

}  // namespace vorlaquin::engine::detail
