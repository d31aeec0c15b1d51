// Payloads of the alert, analytics, change-marker, next-action and review commands
// (`alerts.read` to `rival_reviews.fetch`), variants of `Action` (action.hpp).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vorlaquin/engine/wire/command_words.hpp"
#include "vorlaquin/engine/wire/secret.hpp"

namespace vorlaquin::engine {

// `ids` none: every alert of the current list; an empty list marks none.
struct AlertsRead {
    std::optional<std::vector<std::string>> ids;
    friend bool operator==(const AlertsRead&, const AlertsRead&) = default;
};
struct ListingChangesRead {
    friend bool operator==(const ListingChangesRead&, const ListingChangesRead&) = default;
};
struct AlertsClear {
    friend bool operator==(const AlertsClear&, const AlertsClear&) = default;
};
// The Slack address is a secret kept in the keychain: none keeps the stored one, a blank text
// removes it.
struct AlertChannelsSave {
    std::optional<wire::SecretText> slack_webhook;
    bool email = false;
    AlertDigest digest = AlertDigest::instant;
    friend bool operator==(const AlertChannelsSave&, const AlertChannelsSave&) = default;
};
struct AlertChannelsTest {
    AlertChannelId channel = AlertChannelId::slack;
    friend bool operator==(const AlertChannelsTest&, const AlertChannelsTest&) = default;
};

struct AnalyticsRefresh {
    std::string project_id;
    friend bool operator==(const AnalyticsRefresh&, const AnalyticsRefresh&) = default;
};
struct AnalyticsConnect {
    std::string project_id;
    std::string bucket;
    friend bool operator==(const AnalyticsConnect&, const AnalyticsConnect&) = default;
};

struct ChangeAdd {
    std::string project_id;
    std::string day;  // "YYYY-MM-DD", checked by the handler
    std::string label;
    std::optional<std::string> note;
    friend bool operator==(const ChangeAdd&, const ChangeAdd&) = default;
};
struct ChangeUpdate {
    std::string id;
    std::string day;
    std::string label;
    std::optional<std::string> note;
    friend bool operator==(const ChangeUpdate&, const ChangeUpdate&) = default;
};
struct ChangeRemove {
    std::string id;
    friend bool operator==(const ChangeRemove&, const ChangeRemove&) = default;
};

// The owner's choice on one next action, named by its fingerprint.
struct ActionsSetStatus {
    std::string id;
    ActionStatus status = ActionStatus::open;
    std::optional<std::uint32_t> snooze_days;  // none: 7
    friend bool operator==(const ActionsSetStatus&, const ActionsSetStatus&) = default;
};

struct ReviewsSync {
    std::string project_id;
    friend bool operator==(const ReviewsSync&, const ReviewsSync&) = default;
};
struct ReviewsDraft {
    std::string project_id;
    std::string review_id;
    std::optional<std::string> directions;
    std::optional<AiProviderId> ai;
    friend bool operator==(const ReviewsDraft&, const ReviewsDraft&) = default;
};
struct ReviewsDraftSave {
    std::string project_id;
    std::string review_id;
    std::string text;
    friend bool operator==(const ReviewsDraftSave&, const ReviewsDraftSave&) = default;
};
struct ReviewsReply {
    std::string project_id;
    std::string review_id;
    std::string text;
    friend bool operator==(const ReviewsReply&, const ReviewsReply&) = default;
};
struct ReviewsReplyDelete {
    std::string project_id;
    std::string review_id;
    friend bool operator==(const ReviewsReplyDelete&, const ReviewsReplyDelete&) = default;
};
struct ReviewsSettings {
    std::string project_id;
    std::string support_url;  // blank removes the link
    friend bool operator==(const ReviewsSettings&, const ReviewsSettings&) = default;
};
struct RivalReviewsFetch {
    std::string project_id;
    std::optional<std::string> country;  // none: the project's main market
    friend bool operator==(const RivalReviewsFetch&, const RivalReviewsFetch&) = default;
};

}  // namespace vorlaquin::engine
