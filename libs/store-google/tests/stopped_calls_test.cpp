// Every blocking Google Play call ends within moments of its stop, however long the store is
// silent, and asks nothing more after it.
#include <functional>
#include <future>
#include <stop_token>

#include <gtest/gtest.h>

#include "play_fixture.hpp"
#include "vorlaquin/store-google/client.hpp"
#include "vorlaquin/store-google/completion.hpp"

namespace vorlaquin::store_google {
namespace {

using namespace std::chrono_literals;
using namespace testing;

using StoppedPlayCall =
    std::function<std::optional<PlayStoreError>(const PlayStoreClient&, std::stop_token)>;

template <class T>
std::optional<PlayStoreError> stopped_call_error(const Result<T, PlayStoreError>& result) {
    if (result) return std::nullopt;
    return result.error();
}

Serp stopped_call_serp() {
    Serp serp;
    serp.phrase = "notes";
    serp.country = "us";
    AppSummary app;
    app.store = Store::google;
    app.id = "com.notes.app";
    app.name = "Notes";
    serp.result_ids.push_back(app.id);
    serp.results.push_back(app);
    return serp;
}

struct StoppedPlayCallTest : PlayFixture {};

TEST_F(StoppedPlayCallTest, AStopEndsEachCallTheStoreNeverAnswers) {
    const struct {
        const char* name;
        bool use_rpc;
        StoppedPlayCall call;
    } cases[] = {
        {"search through the RPC", true,
         [](const PlayStoreClient& c, std::stop_token stop) {
             return stopped_call_error(play_search(c, "us", "en", "notes", stop));
         }},
        {"search through the page", false,
         [](const PlayStoreClient& c, std::stop_token stop) {
             return stopped_call_error(play_search(c, "us", "en", "notes", stop));
         }},
        {"details", true,
         [](const PlayStoreClient& c, std::stop_token stop) {
             return stopped_call_error(play_app_details(c, "com.notes.app", "us", "en", stop));
         }},
        {"completion", true,
         [](const PlayStoreClient& c, std::stop_token stop) {
             return stopped_call_error(play_details_batch(c, stopped_call_serp(), "en", stop));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testkit::FakeHttpServer silent;
        for (const char* method : {"GET", "POST"}) {
            for (const char* path :
                 {"/_/PlayStoreUi/data/batchexecute", "/store/search", "/store/apps/details"}) {
                silent.hold(method, path);
            }
        }
        PlayStoreConfig config = this->config(c.use_rpc);
        config.base_url = silent.base_url();
        auto pacer = std::make_shared<netkit::Pacer>(config.pacing, http.shared_clock());
        const PlayStoreClient client = new_store_google_client(http, config, pacer);

        std::stop_source stop;
        auto pending =
            std::async(std::launch::async, [&] { return c.call(client, stop.get_token()); });
        ASSERT_TRUE(silent.wait_for_requests(1, 5s));
        const auto asked = std::chrono::steady_clock::now();
        stop.request_stop();
        ASSERT_EQ(pending.wait_for(1s), std::future_status::ready);
        EXPECT_LT(std::chrono::steady_clock::now() - asked, 1s);
        const auto error = pending.get();
        ASSERT_TRUE(error);
        EXPECT_EQ(display_store_google_error(*error), "transport error: request cancelled");
        EXPECT_EQ(silent.request_count(), 1u);
        EXPECT_EQ(pacer->counts().in_flight, 0u);
    }
}

}  // namespace
}  // namespace vorlaquin::store_google
