// The kit's hot paths: reading a full App Store web search answer and taking limiter slots from
// many threads at once.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "vorlaquin/base/clock.hpp"
#include "vorlaquin/netkit/limiter.hpp"
#include "vorlaquin/store-apple/web_search.hpp"

namespace {

using namespace vorlaquin;

// A web search answer of `count` results, each with a full lockup, as the store sends them.
std::string search_answer(int count) {
    std::string results;
    std::string lockups;
    for (int i = 0; i < count; ++i) {
        const std::string id = std::to_string(1'000'000'000 + i);
        if (i) {
            results += ",";
            lockups += ",";
        }
        results += R"({"id":")" + id + R"(","type":"software","entity":"software"})";
        lockups +=
            "\"" + id + R"(":{"id":")" + id + R"(","name":"Photo Editor Pro )" + std::to_string(i) +
            R"(","subtitle":"Filters, collage and retouch","artistName":"Studio )" +
            std::to_string(i % 17) +
            R"(","artwork":{"url":"https://is1-ssl.mzstatic.test/image/thumb/Purple/v4/ab/cd/ef/AppIcon-0-0-1x_U007emarketing-0-0-0-7-0-0-sRGB-0-0-0-GLES2_U002c0-512MB-85-220-0-0.png/{w}x{h}{c}.{f}","width":1024,"height":1024},"genreNames":["Photo & Video","Entertainment"],"userRating":{"value":4.7,"ratingCount":)" +
            std::to_string(1000 + i * 37) +
            R"(},"url":"https://apps.apple.test/us/app/photo-editor-pro/id)" + id +
            R"(","kind":"iosSoftware","releaseDate":"2019-05-01","offers":[{"type":"get","price":0}]})";
    }
    return R"({"pageData":{"componentName":"search_page","bubbles":[{"name":"software","totalCount":)" +
           std::to_string(count) + R"(,"results":[)" + results +
           R"(]}]},"storePlatformData":{"native-search-lockup":{"results":{)" + lockups +
           R"(}},"lockup":{"results":{}}}})";
}

void BM_ParseStoreSearch200(benchmark::State& state) {
    const std::string body = search_answer(200);
    for (auto _ : state) {
        auto parsed = store_apple::parse_store_search(body);
        if (!parsed || parsed->ids.size() != 200) state.SkipWithError("unexpected parse result");
        benchmark::DoNotOptimize(parsed);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_ParseStoreSearch200)->Unit(benchmark::kMillisecond);

// One limiter shared by all threads, as the HttpClient's is; keys spread over a few hosts and the
// App Store group.
void BM_LimiterAcquire(benchmark::State& state) {
    static std::shared_ptr<Clock> clock(std::shared_ptr<Clock>{}, &system_clock());
    static netkit::Limiter limiter(netkit::LimiterSettings{}, clock);
    if (state.thread_index() == 0) {
        limiter.set_group_policy(
            "apple", netkit::HostPolicy{0.0, netkit::Duration{600}, netkit::Duration{425}});
        limiter.join_group("apple-itunes", "apple");
        limiter.join_group("apple-search", "apple");
        limiter.set_host_policy(
            "jittered", netkit::HostPolicy{0.25, netkit::Duration{1000}, netkit::Duration{500}});
    }
    static const char* keys[] = {"apple-itunes", "apple-search", "jittered", "plain"};
    std::size_t i = static_cast<std::size_t>(state.thread_index());
    for (auto _ : state) {
        benchmark::DoNotOptimize(limiter.acquire(keys[i++ % 4]));
    }
}
BENCHMARK(BM_LimiterAcquire)->Threads(1)->Threads(8)->UseRealTime();

}  // namespace
