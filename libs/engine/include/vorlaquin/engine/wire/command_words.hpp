// The fixed word lists that command members carry (AI providers, export formats, keyword
// sections ...), each an enum whose wire names are listed in declaration order.
//
// As a member value a word reads from its name, exactly, or from a one-member object whose key is
// the name and whose value is null or {}; never from its number. An unknown word fails with
// "unknown variant `x`, expected ..." listing the names in this order.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "vorlaquin/ai/provider_id.hpp"
#include "vorlaquin/base/store.hpp"
#include "vorlaquin/engine/wire/codec.hpp"
#include "vorlaquin/rules/apple_ads.hpp"

namespace vorlaquin::engine {

// The AI providers' wire words belong to the AI layer (its `wire_names` sits below, in its own
// namespace).
using ai::AiProviderId;

// The two providers billed per use through the owner's own API key.
constexpr bool is_pay_per_use(AiProviderId id) {
    return id == AiProviderId::anthropic_api || id == AiProviderId::openrouter;
}

// The provider whose wire value equals `text` exactly, or the unknown-variant error.
wire::Decoded<AiProviderId> parse_ai_provider_id(std::string_view text);

// The AI client whose MCP configuration `mcp.install` and `mcp.uninstall` change. Shares four
// words with AiProviderId but is its own list, numbered its own way.
enum class McpClientId : std::uint8_t {
    claude_code,
    codex,
    opencode,
    cursor,
    claude_desktop,
    windsurf
};
inline constexpr std::string_view kMcpClientIdNames[] = {
    "claude_code", "codex", "opencode", "cursor", "claude_desktop", "windsurf"};
constexpr std::span<const std::string_view> wire_names(McpClientId) {
    return kMcpClientIdNames;
}

enum class FeedbackKind : std::uint8_t { bug, idea };
inline constexpr std::string_view kFeedbackKindNames[] = {"bug", "idea"};
constexpr std::span<const std::string_view> wire_names(FeedbackKind) {
    return kFeedbackKindNames;
}

enum class PopularitySource : std::uint8_t { apple_ads, google_ads_planner, imported };
inline constexpr std::string_view kPopularitySourceNames[] = {"apple_ads", "google_ads_planner",
                                                              "imported"};
constexpr std::span<const std::string_view> wire_names(PopularitySource) {
    return kPopularitySourceNames;
}

// The kind a command gives a tracked app. Projects also have a stored third kind, brainstorm,
// which only `project.brainstorm` makes; commands cannot name it.
enum class AppKind : std::uint8_t { mine, competitor };
inline constexpr std::string_view kAppKindNames[] = {"mine", "competitor"};
constexpr std::span<const std::string_view> wire_names(AppKind) {
    return kAppKindNames;
}

// How often a project's ranks are checked; the app-wide setting takes every word but `inherit`.
enum class CheckSchedule : std::uint8_t { inherit, off, daily, weekly, biweekly, monthly };
inline constexpr std::string_view kCheckScheduleNames[] = {"inherit", "off",      "daily",
                                                           "weekly",  "biweekly", "monthly"};
constexpr std::span<const std::string_view> wire_names(CheckSchedule) {
    return kCheckScheduleNames;
}

enum class KeywordSection : std::uint8_t { listing, idea };
inline constexpr std::string_view kKeywordSectionNames[] = {"listing", "idea"};
constexpr std::span<const std::string_view> wire_names(KeywordSection) {
    return kKeywordSectionNames;
}

enum class LocalizeScope : std::uint8_t { markets, all };
inline constexpr std::string_view kLocalizeScopeNames[] = {"markets", "all"};
constexpr std::span<const std::string_view> wire_names(LocalizeScope) {
    return kLocalizeScopeNames;
}

enum class ReviewPart : std::uint8_t { names, keywords, copy };
inline constexpr std::string_view kReviewPartNames[] = {"names", "keywords", "copy"};
constexpr std::span<const std::string_view> wire_names(ReviewPart) {
    return kReviewPartNames;
}

// Copy fields the optimizer's AI rewrite may write (snake_case words, unlike listing keys).
enum class CopyField : std::uint8_t { description, promotional_text };
inline constexpr std::string_view kCopyFieldNames[] = {"description", "promotional_text"};
constexpr std::span<const std::string_view> wire_names(CopyField) {
    return kCopyFieldNames;
}

enum class ExportFormat : std::uint8_t { csv, xlsx, json, fastlane };
inline constexpr std::string_view kExportFormatNames[] = {"csv", "xlsx", "json", "fastlane"};
constexpr std::span<const std::string_view> wire_names(ExportFormat) {
    return kExportFormatNames;
}

enum class AssistantScope : std::uint8_t { keywords, optimizer };
inline constexpr std::string_view kAssistantScopeNames[] = {"keywords", "optimizer"};
constexpr std::span<const std::string_view> wire_names(AssistantScope) {
    return kAssistantScopeNames;
}

enum class ImportFormat : std::uint8_t { astro, csv };
inline constexpr std::string_view kImportFormatNames[] = {"astro", "csv"};
constexpr std::span<const std::string_view> wire_names(ImportFormat) {
    return kImportFormatNames;
}

enum class AlertChannelId : std::uint8_t { slack, email };
inline constexpr std::string_view kAlertChannelIdNames[] = {"slack", "email"};
constexpr std::span<const std::string_view> wire_names(AlertChannelId) {
    return kAlertChannelIdNames;
}

enum class AlertDigest : std::uint8_t { instant, daily };
inline constexpr std::string_view kAlertDigestNames[] = {"instant", "daily"};
constexpr std::span<const std::string_view> wire_names(AlertDigest) {
    return kAlertDigestNames;
}

enum class ActionStatus : std::uint8_t { open, snoozed, done, dismissed, resolved };
inline constexpr std::string_view kActionStatusNames[] = {"open", "snoozed", "done", "dismissed",
                                                          "resolved"};
constexpr std::span<const std::string_view> wire_names(ActionStatus) {
    return kActionStatusNames;
}

}  // namespace vorlaquin::engine

// Words of types owned by lower libraries. Their `wire_names` sit in the types' own namespaces, so
// argument-dependent lookup finds them and the enum readers and writers above apply unchanged.
namespace vorlaquin::engine::wire {
inline constexpr std::string_view kStoreNames[] = {"apple", "google"};
inline constexpr std::string_view kAdsMatchTypeNames[] = {"exact", "broad"};
}  // namespace vorlaquin::engine::wire

namespace vorlaquin {
constexpr std::span<const std::string_view> wire_names(Store) {
    return engine::wire::kStoreNames;
}
}  // namespace vorlaquin

namespace vorlaquin::ai {
constexpr std::span<const std::string_view> wire_names(AiProviderId) {
    return kAiProviderIdNames;
}
}  // namespace vorlaquin::ai

namespace vorlaquin::rules {
constexpr std::span<const std::string_view> wire_names(AdsMatchType) {
    return engine::wire::kAdsMatchTypeNames;
}
}  // namespace vorlaquin::rules
