#include "vorlaquin/engine/wire/alert_commands.hpp"

#include "action_codecs.hpp"

namespace vorlaquin::engine::detail {

namespace {

using wire::field;
constexpr auto kRequired = wire::Presence::required;

constexpr wire::FieldSpec kAlertsRead[] = {
    field<&AlertsRead::ids>("ids"),
};
constexpr wire::FieldSpec kAlertChannelsSave[] = {
    field<&AlertChannelsSave::slack_webhook>("slackWebhook"),
    field<&AlertChannelsSave::email>("email", kRequired),
    field<&AlertChannelsSave::digest>("digest", kRequired),
};
constexpr wire::FieldSpec kAlertChannelsTest[] = {
    field<&AlertChannelsTest::channel>("channel", kRequired),
};
constexpr wire::FieldSpec kAnalyticsRefresh[] = {
    field<&AnalyticsRefresh::project_id>("projectId", kRequired),
};
constexpr wire::FieldSpec kAnalyticsConnect[] = {
    field<&AnalyticsConnect::project_id>("projectId", kRequired),
    field<&AnalyticsConnect::bucket>("bucket", kRequired),
};
constexpr wire::FieldSpec kChangeAdd[] = {
    field<&ChangeAdd::project_id>("projectId", kRequired),
    field<&ChangeAdd::day>("day", kRequired),
    field<&ChangeAdd::label>("label", kRequired),
    field<&ChangeAdd::note>("note"),
};
constexpr wire::FieldSpec kChangeUpdate[] = {
    field<&ChangeUpdate::id>("id", kRequired),
    field<&ChangeUpdate::day>("day", kRequired),
    field<&ChangeUpdate::label>("label", kRequired),
    field<&ChangeUpdate::note>("note"),
};
constexpr wire::FieldSpec kChangeRemove[] = {
    field<&ChangeRemove::id>("id", kRequired),
};
constexpr wire::FieldSpec kActionsSetStatus[] = {
    field<&ActionsSetStatus::id>("id", kRequired),
    field<&ActionsSetStatus::status>("status", kRequired),
    field<&ActionsSetStatus::snooze_days>("snoozeDays"),
};
constexpr wire::FieldSpec kReviewsSync[] = {
    field<&ReviewsSync::project_id>("projectId", kRequired),
};
constexpr wire::FieldSpec kReviewsDraft[] = {
    field<&ReviewsDraft::project_id>("projectId", kRequired),
    field<&ReviewsDraft::review_id>("reviewId", kRequired),
    field<&ReviewsDraft::directions>("directions"),
    field<&ReviewsDraft::ai>("ai"),
};
constexpr wire::FieldSpec kReviewsDraftSave[] = {
    field<&ReviewsDraftSave::project_id>("projectId", kRequired),
    field<&ReviewsDraftSave::review_id>("reviewId", kRequired),
    field<&ReviewsDraftSave::text>("text", kRequired),
};
constexpr wire::FieldSpec kReviewsReply[] = {
    field<&ReviewsReply::project_id>("projectId", kRequired),
    field<&ReviewsReply::review_id>("reviewId", kRequired),
    field<&ReviewsReply::text>("text", kRequired),
};
constexpr wire::FieldSpec kReviewsReplyDelete[] = {
    field<&ReviewsReplyDelete::project_id>("projectId", kRequired),
    field<&ReviewsReplyDelete::review_id>("reviewId", kRequired),
};
constexpr wire::FieldSpec kReviewsSettings[] = {
    field<&ReviewsSettings::project_id>("projectId", kRequired),
    field<&ReviewsSettings::support_url>("supportUrl", kRequired),
};
constexpr wire::FieldSpec kRivalReviewsFetch[] = {
    field<&RivalReviewsFetch::project_id>("projectId", kRequired),
    field<&RivalReviewsFetch::country>("country"),
};

constexpr PayloadCodec kCodecs[] = {
    codec<AlertsRead, kAlertsRead>(),
    codec<AlertChannelsSave, kAlertChannelsSave>(),
    codec<AlertChannelsTest, kAlertChannelsTest>(),
    codec<AnalyticsRefresh, kAnalyticsRefresh>(),
    codec<AnalyticsConnect, kAnalyticsConnect>(),
    codec<ChangeAdd, kChangeAdd>(),
    codec<ChangeUpdate, kChangeUpdate>(),
    codec<ChangeRemove, kChangeRemove>(),
    codec<ActionsSetStatus, kActionsSetStatus>(),
    codec<ReviewsSync, kReviewsSync>(),
    codec<ReviewsDraft, kReviewsDraft>(),
    codec<ReviewsDraftSave, kReviewsDraftSave>(),
    codec<ReviewsReply, kReviewsReply>(),
    codec<ReviewsReplyDelete, kReviewsReplyDelete>(),
    codec<ReviewsSettings, kReviewsSettings>(),
    codec<RivalReviewsFetch, kRivalReviewsFetch>(),
};

}  // namespace

std::span<const PayloadCodec> alert_codecs() {
    return kCodecs;
}

}  // namespace vorlaquin::engine::detail
