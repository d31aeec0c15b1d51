#include "vorlaquin/base/log.hpp"

#include <gtest/gtest.h>

#include "vorlaquin/testkit/log_capture.hpp"

using namespace vorlaquin;

TEST(Log, CaptureSeesEventsWithFields) {
    testkit::LogCapture capture;
    log_event(LogLevel::info, "storage::schema", "applied storage migration", {{"version", "3"}});
    auto events = capture.with_message("applied storage migration");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].target, "storage::schema");
    ASSERT_NE(events[0].field("version"), nullptr);
    EXPECT_EQ(*events[0].field("version"), "3");
    EXPECT_EQ(events[0].field("missing"), nullptr);
}
