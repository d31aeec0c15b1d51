// Nested records of the audit, creative, product page and Apple Ads commands.
//
// Each reads from an object (keys in document order, a repeated key refused, unknown keys skipped
// unread) or an array in declaration order, and checks JSON form and number widths only; lengths,
// counts and amounts are judged by the commands' handlers.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "vorlaquin/engine/wire/command_words.hpp"
#include "vorlaquin/engine/wire/record.hpp"
#include "vorlaquin/rules/apple_ads.hpp"

namespace vorlaquin::engine {

// Options of one `audit.run`; the audit keeps the same record in its job input.
struct AuditRunOptions {
    std::optional<std::vector<std::string>> countries;  // none: every tracked market
    bool refetch = false;
    bool more_keywords = false;
    bool recheck = false;
    std::optional<std::string> note;
    std::optional<AiProviderId> ai;
    bool use_ai = true;
    friend bool operator==(const AuditRunOptions&, const AuditRunOptions&) = default;
};

// The in-app event texts of `creative.save`.
struct CreativeEvent {
    std::string name;
    std::string short_description;
    std::string long_description;
    friend bool operator==(const CreativeEvent&, const CreativeEvent&) = default;
};

// One edit of a custom product page (`productPages.save`).
struct ProductPageInput {
    std::optional<std::string> id;  // none or empty: a new page
    std::string name;
    std::optional<std::string> deep_link;
    std::map<std::string, std::string> promo;                  // language -> text
    std::map<std::string, std::vector<std::string>> keywords;  // language -> phrases
    std::vector<std::uint32_t> screenshot_slots;
    friend bool operator==(const ProductPageInput&, const ProductPageInput&) = default;
};

// The campaign request of `ads.campaign.create`.
struct AdsCampaignDraft {
    std::string account_id;
    std::string country;
    std::string name;
    std::string currency;
    double bid = 0;
    double daily_budget = 0;
    rules::AdsMatchType match_type = rules::AdsMatchType::exact;
    bool search_match = false;
    std::vector<std::string> keywords;
    friend bool operator==(const AdsCampaignDraft&, const AdsCampaignDraft&) = default;
};

wire::Status read(const wire::Reader& r, AuditRunOptions& out);
wire::Status read(const wire::Reader& r, CreativeEvent& out);
wire::Status read(const wire::Reader& r, ProductPageInput& out);
wire::Status read(const wire::Reader& r, AdsCampaignDraft& out);
wire::Value write(const AuditRunOptions& options);
wire::Value write(const CreativeEvent& event);
wire::Value write(const ProductPageInput& page);
// Not-finite `bid` and `dailyBudget` are written as null.
wire::Value write(const AdsCampaignDraft& draft);

// Key matching shared with the audit's job input: field number in declaration order.
std::optional<std::size_t> audit_run_options_field(std::string_view key);

}  // namespace vorlaquin::engine
