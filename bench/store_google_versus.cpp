// The side-by-side timing of the Google Play readers against the Node peer (bench/peer): writes the
// generated answers of store_google_pages.hpp into the folder given, times our readers on them and
// prints the figures as one JSON object: processor time in milliseconds per answer (the median of
// timed rounds), so other work on a shared machine does not count.
// bench/peer/store_google_peer.mjs runs this, times the peer on the same files and prints both.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "store_google_pages.hpp"
#include "vorlaquin/store-google/batchexecute.hpp"
#include "vorlaquin/store-google/page_data.hpp"

namespace {

using namespace vorlaquin::store_google;
namespace pages = vorlaquin::bench_pages;
// The processor time of this process, so the figures hold on a busy machine; the peer script
// counts its process's processor time too (its collector's and compiler's threads included).
struct VersusClock {
    using duration = std::chrono::nanoseconds;
    using time_point = std::chrono::time_point<VersusClock>;
    static time_point now() {
        timespec ts{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
        return time_point(std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec));
    }
};

// The median over rounds of the time per call, each round at least `round` long, after a warm-up.
// The peer script measures the same way.
template <class F>
double versus_median_ms(F&& call, std::chrono::milliseconds round, int rounds) {
    const auto warm_until = VersusClock::now() + round * 5;
    while (VersusClock::now() < warm_until) call();
    std::vector<double> per_call;
    for (int r = 0; r < rounds; ++r) {
        const auto start = VersusClock::now();
        long calls = 0;
        do {
            call();
            ++calls;
        } while (VersusClock::now() - start < round);
        const std::chrono::duration<double, std::milli> took = VersusClock::now() - start;
        per_call.push_back(took.count() / static_cast<double>(calls));
    }
    std::sort(per_call.begin(), per_call.end());
    return per_call[per_call.size() / 2];
}

void versus_write(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out) {
        std::cerr << "cannot write " << path << "\n";
        std::exit(1);
    }
}

template <class T>
auto versus_expect(T&& result, const char* what) {
    if (!result) {
        std::cerr << what << " failed: " << display_store_google_error(result.error()) << "\n";
        std::exit(1);
    }
    return std::move(*result);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: store_google_versus <folder for the generated answers>\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    const bool quick = std::getenv("VQ_BENCH_SMOKE") != nullptr;
    const auto round = std::chrono::milliseconds(quick ? 1 : 40);
    const int rounds = quick ? 1 : 25;

    const std::string search = pages::search_page();
    const std::string details = pages::details_page();
    const std::string answer = pages::details_answer();
    versus_write(folder / "search.html", search);
    versus_write(folder / "details.html", details);
    versus_write(folder / "batchexecute.txt", answer);

    // Each reader once first: a generated answer that stopped reading fails the run.
    versus_expect(parse_search_page(search), "search page");
    versus_expect(parse_details_page(details, "com.example.app1"), "details page");
    const auto envelopes = versus_expect(parse_batchexecute(answer), "batchexecute answer");
    if (envelopes.size() != 10 || !envelopes[9].payload) {
        std::cerr << "batchexecute answer: " << envelopes.size() << " envelopes\n";
        return 1;
    }

    auto time = [&](auto&& call) { return versus_median_ms(call, round, rounds); };
    const double search_collect = time([&] { (void)collect_data_blocks(search, "search"); });
    const double search_read = time([&] { (void)parse_search_page(search); });
    const double details_collect = time([&] { (void)collect_data_blocks(details, "details"); });
    const double details_read =
        time([&] { (void)parse_details_page(details, "com.example.app1"); });
    const double batch_read = time([&] { (void)parse_batchexecute(answer); });
    const double batch_trees = time([&] {
        auto read = parse_batchexecute(answer);
        for (const auto& envelope : *read) (void)envelope.payload.get();
    });

    std::cout << "{\"search\":{\"bytes\":" << search.size() << ",\"collect_ms\":" << search_collect
              << ",\"read_ms\":" << search_read << "},\"details\":{\"bytes\":" << details.size()
              << ",\"collect_ms\":" << details_collect << ",\"read_ms\":" << details_read
              << "},\"batchexecute\":{\"bytes\":" << answer.size() << ",\"read_ms\":" << batch_read
              << ",\"trees_ms\":" << batch_trees << "}}\n";
    return 0;
}
