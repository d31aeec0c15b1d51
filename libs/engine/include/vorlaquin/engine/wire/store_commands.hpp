// Payloads of the pricing, Apple Ads, custom product page, MCP, update and feedback commands
// (`pricing.plan` to `feedback.send`), variants of `Action` (action.hpp).
//
// `approval` is the owner's go-ahead as text, read as sent; command dispatch decides whether it
// is enough (trimmed, at least three characters) for the change it guards.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vorlaquin/engine/wire/command_words.hpp"
#include "vorlaquin/engine/wire/payload_records.hpp"
#include "vorlaquin/engine/wire/pricing_patch.hpp"

namespace vorlaquin::engine {

struct PricingPlanSet {
    std::string project_id;
    PricingPlanPatch patch;
    friend bool operator==(const PricingPlanSet&, const PricingPlanSet&) = default;
};
struct PricingPublish {
    std::string project_id;
    std::optional<std::vector<std::string>> product_ids;  // none: every changed product
    std::optional<std::string> approval;
    friend bool operator==(const PricingPublish&, const PricingPublish&) = default;
};
struct AdsAccountSelect {
    std::string project_id;
    std::string account_id;
    friend bool operator==(const AdsAccountSelect&, const AdsAccountSelect&) = default;
};
struct AdsCampaignCreate {
    std::string project_id;
    AdsCampaignDraft draft;
    std::optional<std::string> approval;
    friend bool operator==(const AdsCampaignCreate&, const AdsCampaignCreate&) = default;
};

struct ProductPagesSave {
    std::string project_id;
    ProductPageInput page;
    friend bool operator==(const ProductPagesSave&, const ProductPagesSave&) = default;
};
struct ProductPagesDelete {
    std::string project_id;
    std::string page_id;
    std::optional<std::string> approval;
    friend bool operator==(const ProductPagesDelete&, const ProductPagesDelete&) = default;
};
struct ProductPagesPublish {
    std::string project_id;
    std::optional<std::vector<std::string>> page_ids;  // none: every page with changes
    std::optional<bool> dry_run;
    std::optional<std::string> approval;
    friend bool operator==(const ProductPagesPublish&, const ProductPagesPublish&) = default;
};

struct McpInstall {
    McpClientId client = McpClientId::claude_code;
    friend bool operator==(const McpInstall&, const McpInstall&) = default;
};
struct McpUninstall {
    McpClientId client = McpClientId::claude_code;
    friend bool operator==(const McpUninstall&, const McpUninstall&) = default;
};
struct McpHttpSet {
    bool enabled = false;
    std::optional<std::uint16_t> port;  // none: an automatic port
    friend bool operator==(const McpHttpSet&, const McpHttpSet&) = default;
};
struct McpHttpRotate {
    friend bool operator==(const McpHttpRotate&, const McpHttpRotate&) = default;
};
struct UpdatesCheck {
    friend bool operator==(const UpdatesCheck&, const UpdatesCheck&) = default;
};
struct UpdatesInstall {
    friend bool operator==(const UpdatesInstall&, const UpdatesInstall&) = default;
};

struct FeedbackSend {
    FeedbackKind kind = FeedbackKind::bug;
    std::string message;
    std::optional<std::string> email;
    std::optional<std::string> screenshot;  // data URL or Base64 PNG
    std::optional<bool> diagnostics;
    friend bool operator==(const FeedbackSend&, const FeedbackSend&) = default;
};

}  // namespace vorlaquin::engine
