// The checksum every uploaded screenshot carries, and the reuse plan that compares a set's images
// with the screenshots App Store Connect already holds: ten 8 MB images (1 MB under the smoke run
// of `make test`), half of them already current.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "vorlaquin/console-apple/screenshot_upload.hpp"
#include "vorlaquin/console-apple/screenshots.hpp"

namespace {

using namespace vorlaquin;

std::size_t reuse_bench_image_bytes() {
    return std::getenv("VQ_BENCH_SMOKE") != nullptr ? (std::size_t{1} << 20)
                                                    : (std::size_t{8} << 20);
}

const std::vector<console_apple::ScreenshotImage>& reuse_bench_images() {
    static const auto images = [] {
        std::mt19937_64 random(69);
        std::vector<console_apple::ScreenshotImage> out;
        for (int i = 0; i < 10; ++i) {
            std::string bytes(reuse_bench_image_bytes(), '\0');
            for (std::size_t at = 0; at + 8 <= bytes.size(); at += 8) {
                const std::uint64_t word = random();
                std::memcpy(bytes.data() + at, &word, 8);
            }
            out.push_back({"shot-" + std::to_string(i) + ".png", std::move(bytes)});
        }
        return out;
    }();
    return images;
}

// Ten current screenshots: the first five hold images 0 to 4, the others something else.
std::vector<nlohmann::json> reuse_bench_current() {
    const auto& images = reuse_bench_images();
    std::vector<nlohmann::json> current;
    for (int i = 0; i < 10; ++i) {
        const std::string checksum =
            i < 5 ? console_apple::md5_hex(images[i].bytes) : "0123456789abcdef0123456789abcdef";
        current.push_back({{"id", "S" + std::to_string(i)},
                           {"attributes",
                            {{"sourceFileChecksum", checksum},
                             {"assetDeliveryState", {{"state", "COMPLETE"}}}}}});
    }
    return current;
}

void BM_ScreenshotMd5(benchmark::State& state) {
    const auto& image = reuse_bench_images().front();
    for (auto _ : state) {
        auto digest = console_apple::md5_hex(image.bytes);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.bytes.size()));
}
BENCHMARK(BM_ScreenshotMd5)->Unit(benchmark::kMillisecond);

void BM_ScreenshotReusePlanTenImages(benchmark::State& state) {
    const auto& images = reuse_bench_images();
    const auto current = reuse_bench_current();
    for (auto _ : state) {
        auto plan = console_apple::plan_screenshot_reuse(current, images);
        if (!plan || plan->kept.size() != 5) state.SkipWithError("unexpected plan");
        benchmark::DoNotOptimize(plan);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * images.size() *
                                                      images.front().bytes.size()));
}
BENCHMARK(BM_ScreenshotReusePlanTenImages)->Unit(benchmark::kMillisecond);

}  // namespace
