// Reading a Play traffic-source report at the download limit: 32 MiB of CSV (a month of days,
// the four source kinds, quoted search terms with runs of blanks and letter case that merge, and
// counts written with thousands separators), decoded and parsed as one download is. Also the same
// text as UTF-16 little-endian, the form Play Console writes some reports in. The quick run of the
// test suite (VQ_BENCH_SMOKE set) builds 1 MiB instead.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "vorlaquin/console-google/reports.hpp"

namespace {

using namespace vorlaquin;

std::size_t report_size() {
    return std::getenv("VQ_BENCH_SMOKE") ? 1u << 20 : console_google::kMaxReportBytes;
}

const std::string& traffic_report() {
    static const std::string text = [] {
        const std::size_t size = report_size();
        const char* sources[] = {"Google Play search", "Google Play explore",
                                 "Third-party referrals", "Google Ads"};
        std::string out =
            "Date,Package name,Traffic source,Search term,Store listing visitors,Store listing "
            "acquisitions\n";
        out.reserve(size);
        char line[256];
        for (std::size_t i = 0;; ++i) {
            const unsigned day = 1 + static_cast<unsigned>(i % 28);
            const char* source = sources[i % 4];
            // About 2,000 distinct terms, each written in several spellings.
            const std::size_t term = (i / 4) % 2'000;
            const int n = std::snprintf(line, sizeof line,
                                        "2024-03-%02u,com.example.app,%s,\"%s  Photo editor %zu\","
                                        "\"%zu,%03zu\",%zu\n",
                                        day, source, i % 3 == 0 ? "the" : "The", term, i % 7,
                                        i % 1000, i % 50);
            if (out.size() + static_cast<std::size_t>(n) > size) break;
            out.append(line, static_cast<std::size_t>(n));
        }
        return out;
    }();
    return text;
}

const std::string& utf16_traffic_report() {
    static const std::string bytes = [] {
        const std::string& text = traffic_report();
        std::string out = "\xFF\xFE";
        out.reserve(2 + text.size() * 2);
        // The report is ASCII, so each byte is one UTF-16 code unit.
        for (char c : text) {
            out += c;
            out += '\0';
        }
        return out;
    }();
    return bytes;
}

void read_report(benchmark::State& state, const std::string& bytes) {
    std::size_t rows = 0;
    for (auto _ : state) {
        auto text = console_google::decode_report_text(bytes);
        if (!text) {
            state.SkipWithError(console_google::display_play_error(text.error()).c_str());
            break;
        }
        auto parsed = console_google::parse_traffic_report(*text);
        rows = parsed.size();
        benchmark::DoNotOptimize(parsed);
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void BM_TrafficReportUtf8(benchmark::State& state) {
    read_report(state, traffic_report());
}
BENCHMARK(BM_TrafficReportUtf8)->Unit(benchmark::kMillisecond);

void BM_TrafficReportUtf16(benchmark::State& state) {
    read_report(state, utf16_traffic_report());
}
BENCHMARK(BM_TrafficReportUtf16)->Unit(benchmark::kMillisecond);

}  // namespace
