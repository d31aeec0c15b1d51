// Reading App Store lookup and search answers (the iTunes lookup/search service): 200 results of
// the full size the service sends, with screenshots and a long description each.
#include <benchmark/benchmark.h>

#include <string>

#include <nlohmann/json.hpp>

#include "vorlaquin/store-apple/itunes.hpp"

namespace {

using nlohmann::json;

std::string itunes_answer(int count) {
    json results = json::array();
    for (int i = 0; i < count; ++i) {
        const std::string id = std::to_string(1'000'000'000 + i);
        json shots = json::array();
        for (int s = 0; s < 8; ++s) {
            shots.push_back("https://is1-ssl.mzstatic.test/image/thumb/Purple/v4/ab/cd/" + id +
                            "/shot-0-0-" + std::to_string(s) + ".png/392x696bb.png");
        }
        results.push_back(
            {{"wrapperType", "software"},
             {"kind", "software"},
             {"trackId", 1'000'000'000 + i},
             {"trackName", "Photo Editor Pro " + std::to_string(i)},
             {"artistName", "Studio " + std::to_string(i % 17)},
             {"sellerName", "Studio Ltd"},
             {"artworkUrl512", "https://is1-ssl.mzstatic.test/image/thumb/" + id +
                                   "/AppIcon-0-0-1x.png/512x512bb.jpg"},
             {"artworkUrl100", "https://is1-ssl.mzstatic.test/image/thumb/" + id +
                                   "/AppIcon-0-0-1x.png/100x100bb.jpg"},
             {"trackViewUrl", "https://apps.apple.test/us/app/photo/id" + id + "?uo=4"},
             {"primaryGenreName", "Photo & Video"},
             {"genres", {"Photo & Video", "Entertainment"}},
             {"averageUserRating", 4.71234},
             {"userRatingCount", 1000 + i * 37},
             {"releaseDate", "2019-05-01T07:00:00Z"},
             {"currentVersionReleaseDate", "2024-02-01T08:00:00Z"},
             {"version", "5.2." + std::to_string(i)},
             {"formattedPrice", "Free"},
             {"price", 0.0},
             {"description", std::string(2500, 'd') + "\n\u2022 More"},
             {"screenshotUrls", shots},
             {"ipadScreenshotUrls", shots}});
    }
    return json{{"resultCount", count}, {"results", results}}.dump();
}

void BM_ParseItunesSummaries200(benchmark::State& state) {
    const std::string body = itunes_answer(200);
    for (auto _ : state) {
        auto apps = vorlaquin::store_apple::parse_itunes_summaries(body);
        if (!apps || apps->size() != 200) state.SkipWithError("unexpected parse result");
        benchmark::DoNotOptimize(apps);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_ParseItunesSummaries200)->Unit(benchmark::kMillisecond);

}  // namespace
