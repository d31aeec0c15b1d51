// Declarations of the event payloads that follow `Action`.
#include "api/tables.hpp"

namespace vorlaquin::engine::api {
namespace {

constexpr Field kStateChangedFields[] = {
    {"projectIds", nullable_list("string"),
     "Projects whose board changed; empty/absent = refetch the snapshot."},
};
constexpr std::string_view kRankAlertKindValues[] = {"entered_top3", "left_top3", "entered_top10",
                                                     "left_top10",   "up",        "down"};
constexpr Field kRankAlertEventFields[] = {
    {"projectId", plain("string")},
    {"keyword", plain("string")},
    {"market", plain("string")},
    {"from", nullable("number")},
    {"to", nullable("number")},
    {"alertId", plain("string"), "Stored alert id (matches `list_alerts`)."},
    {"projectName", plain("string")},
    {"phrase", plain("string"), "Phrase checked in `market` (may differ from the keyword label)."},
    {"kind", plain("RankAlertKind")},
    {"title", plain("string"),
     "OS-notification-ready title, e.g. \"Habit Tracker · habit tracker\"."},
    {"body", plain("string"),
     "OS-notification-ready body, e.g. \"Entered the top 3: #5 → #2 in US\"."},
    {"osNotification", plain("boolean"),
     "The user wants OS notifications for alerts (settings.alerts.osNotifications).\n"
     "The engine has already called `HostServices::notify` when true."},
    {"at", plain("string"), "RFC 3339 time the alert was recorded."},
};

constexpr Declaration kEventDeclarations[] = {
    object("StateChanged", kStateChangedFields),
    string_union("RankAlertKind", kRankAlertKindValues),
    object("RankAlertEvent", kRankAlertEventFields),
};

}  // namespace

std::span<const Declaration> event_declarations() {
    return kEventDeclarations;
}

}  // namespace vorlaquin::engine::api
