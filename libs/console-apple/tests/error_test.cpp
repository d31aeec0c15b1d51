#include "vorlaquin/console-apple/error.hpp"

#include <gtest/gtest.h>

namespace vorlaquin::console_apple {
namespace {

using K = AscError::Kind;

TEST(DisplayAscError, GivesEachKindItsText) {
    struct Case {
        AscError error;
        const char* want;
    } cases[] = {
        {AscError::of(K::KeyRejected),
         "App Store Connect rejected the API key (401). Check issuer ID, key ID and that the key "
         "is not revoked."},
        {AscError::denied("A; B", "Ask the admin."),
         "App Store Connect denied access (403): A; B. Ask the admin."},
        {AscError::rate_limited(60), "App Store Connect rate limit hit; retry after 60s"},
        {AscError::rate_limited(std::nullopt), "App Store Connect rate limit hit; retry later"},
        {AscError::api("boom", 500), "App Store Connect API error 500: boom"},
        {AscError::of(K::NameTaken, "in use"),
         "App Store Connect: another app already uses this name (in use)"},
        {AscError::pagination_exceeded(50), "pagination exceeded 50 pages"},
        {AscError::of(K::Token, "bad key"), "failed to sign token: bad key"},
        {AscError::version_busy("2.1", "IN_REVIEW"),
         "App Store Connect cannot take a new version while version 2.1 is in review. Wait until "
         "the review ends, or remove it from review in App Store Connect (the version becomes "
         "editable and the next publish writes into it)."},
        {AscError::version_busy("2.1", "WAITING_FOR_EXPORT_COMPLIANCE"),
         "App Store Connect cannot take a new version while version 2.1 is waiting for review. "
         "Remove it from review in App Store Connect (the version becomes editable and the next "
         "publish writes into it), or wait until it is approved and released."},
        {AscError::version_busy("2.1", "PENDING_DEVELOPER_RELEASE"),
         "App Store Connect cannot take a new version while version 2.1 is approved and waiting "
         "for you to release it. Release it in App Store Connect, then publish again."},
        {AscError::version_busy("2.1", "PROCESSING_FOR_APP_STORE"),
         "App Store Connect cannot take a new version while version 2.1 is being released. Wait "
         "until it is live, then publish again."},
    };
    for (const auto& c : cases) EXPECT_EQ(display_asc_error(c.error), c.want);
}

}  // namespace
}  // namespace vorlaquin::console_apple
