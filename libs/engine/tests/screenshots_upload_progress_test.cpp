#include <gtest/gtest.h>

#include <limits>

#include "jobs_test_support.hpp"
#include "vorlaquin/console-apple/asset_library.hpp"
#include "vorlaquin/engine/consoles/console_clients.hpp"
#include "vorlaquin/engine/consoles/credentials.hpp"
#include "vorlaquin/engine/screenshots/upload_progress.hpp"
#include "vorlaquin/testkit/fake_asset_library.hpp"
#include "vorlaquin/testkit/paths.hpp"

namespace vorlaquin::engine {
namespace {

using testing::memory_db;

// An engine on a manual clock whose App Store Connect is `asc`, with an API key saved as
// "console.asc".
std::shared_ptr<Engine> upload_progress_engine(const testkit::FakeHttpServer& asc) {
    EngineConfig config;
    config.db = memory_db();
    config.clock_override = std::make_shared<ManualClock>();
    config.pump_interval = std::chrono::hours(1);
    auto keychain = std::make_shared<MemoryKeychain>();
    const AppleSecret secret{"57246542-96fe-1a63-e053-0824d011072a", "ABC123DEF4",
                             testkit::read_source_file("libs/netkit/tests/data/p256_pkcs8.pem")};
    EXPECT_TRUE(keychain->write("console.asc", write_apple_secret_json(secret)));
    config.secrets = std::make_shared<KeychainSecretStore>(keychain);
    config.endpoints.asc_base_url = asc.base_url();
    auto engine = new_engine(std::move(config));
    EXPECT_TRUE(engine.has_value()) << (engine ? "" : engine.error().message);
    return engine ? *engine : nullptr;
}

// A PNG header of an iPhone Duo image, made distinct by `tail`.
std::string upload_progress_duo_png(const std::string& tail) {
    std::string out = "\x89PNG\r\n\x1a\n";
    for (std::uint32_t value : {13u}) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out += static_cast<char>((value >> shift) & 0xFF);
    }
    out += "IHDR";
    for (std::uint32_t value : {1398u, 2034u}) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out += static_cast<char>((value >> shift) & 0xFF);
    }
    out += std::string{'\x08', '\x02', '\0', '\0', '\0'} + "CRC!" + tail;
    return out;
}

TEST(UploadProgressToJob, AnAssetLibraryUploadShowsProcessingAndImagesSentOnTheJob) {
    testkit::FakeHttpServer asc;
    testkit::script_fake_asset_library(asc, 3);
    auto engine = upload_progress_engine(asc);
    ASSERT_TRUE(engine);
    auto client = apple_console_client(*engine, "console.asc");
    ASSERT_TRUE(client) << client.error().message;
    const auto job = testing::start_running_job(*engine);
    const JobContext ctx(*engine, job, {});

    console_apple::TransferOptions options;
    const auto to_job = asset_upload_progress_to_job(ctx, 5, 12);
    std::vector<std::string> shown;
    options.progress = [&](const console_apple::ScreenshotUploadProgress& event) {
        to_job(event);
        shown.push_back(testing::read_job_row(*engine, job).message.value_or(""));
    };
    std::vector<console_apple::ScreenshotImage> images;
    for (const char* tail : {"a", "b", "c"}) {
        images.push_back({std::string("duo-") + tail + ".png", upload_progress_duo_png(tail)});
    }
    auto outcomes = console_apple::upload_asset_library_sets(
        options, **client, "A1", {{"en-US", images, console_apple::AssetKind::IphoneDuo}});
    ASSERT_TRUE(outcomes);
    EXPECT_EQ(outcomes->at(0).error, std::nullopt);
    EXPECT_EQ(shown,
              (std::vector<std::string>{
                  "6 of 12 images sent", "7 of 12 images sent", "8 of 12 images sent",
                  "Apple is processing en-US iPhone Duo screenshots", "8 of 12 images sent"}));
    const JobRow row = testing::read_job_row(*engine, job);
    EXPECT_EQ(row.done_units, 8u);
    EXPECT_EQ(row.total_units, 12u);
}

TEST(UploadProgressToJob, ReportsSaturateAndAStoppedJobNeverInterruptsTheTransfer) {
    testkit::FakeHttpServer unused;
    auto engine = upload_progress_engine(unused);
    ASSERT_TRUE(engine);
    const auto job = testing::start_running_job(*engine);
    const std::uint64_t huge = std::uint64_t{1} << 40;
    console_apple::ScreenshotUploadProgress event;
    event.done = 1;
    asset_upload_progress_to_job(JobContext(*engine, job, {}), huge, huge)(event);
    JobRow row = testing::read_job_row(*engine, job);
    EXPECT_EQ(row.done_units, std::numeric_limits<std::uint32_t>::max());
    EXPECT_EQ(row.message,
              std::to_string(huge + 1) + " of " + std::to_string(huge) + " images sent");

    image_count_progress_to_job(JobContext(*engine, job, {}))(3, 7);
    row = testing::read_job_row(*engine, job);
    EXPECT_EQ(row.message, "3 of 7 images");
    EXPECT_EQ(row.done_units, 3u);

    std::stop_source stop;
    stop.request_stop();
    const JobContext stopped(*engine, job, stop.get_token());
    asset_upload_progress_to_job(stopped, 0, 9)(event);
    image_count_progress_to_job(stopped)(1, 2);
    EXPECT_EQ(testing::read_job_row(*engine, job).message, "3 of 7 images");
}

TEST(UploadProgressPlayGroups, KeepsGooglePlayDevicesInKeyOrder) {
    RenderedScreenshots rendered;
    rendered[{"en-US", ScreenshotDevice::tablet}] = {{"t", "c", "T1"}};
    rendered[{"de-DE", ScreenshotDevice::phone}] = {{"a", "c", "P1"}, {"b", "c", "P2"}};
    rendered[{"de-DE", ScreenshotDevice::iphone}] = {{"i", "c", "I1"}};
    rendered[{"de-DE", ScreenshotDevice::feature}] = {{"f", "c", "F1"}};
    EXPECT_EQ(play_image_groups(std::move(rendered)),
              (std::vector<PlayImageGroup>{{"de-DE", {"P1", "P2"}, "phoneScreenshots"},
                                           {"de-DE", {"F1"}, "featureGraphic"},
                                           {"en-US", {"T1"}, "tenInchScreenshots"}}));
    EXPECT_TRUE(play_image_groups({}).empty());
}

}  // namespace
}  // namespace vorlaquin::engine
