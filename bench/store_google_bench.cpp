// Reading Google Play answers: parse_batchexecute over a details RPC answer of ten records, and
// collect_data_blocks plus the search reader over a 1 MB search page, both generated here in the
// shapes the store sends.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "vorlaquin/store-google/batchexecute.hpp"
#include "vorlaquin/store-google/page_data.hpp"

namespace {

using nlohmann::json;
using namespace vorlaquin::store_google;

json image(const std::string& url) {
    return json::array({nullptr, nullptr, nullptr, json::array({nullptr, nullptr, url})});
}

// A details record of about 2 KB at the positions the readers use.
json details_record(int i) {
    const std::string id = "com.example.app" + std::to_string(i);
    json r = json(std::vector<json>(97, nullptr));
    r[0] = json::array({"Example App " + std::to_string(i)});
    r[13] = json::array({"1,000,000+", 1234567});
    r[51] = json::array({json::array({nullptr, 4.4}), nullptr, json::array({nullptr, 98765})});
    r[68] = json::array({"Example Developer"});
    r[72] = json::array({json::array({nullptr, std::string(1200, 'd') + "<br>More &amp; more"})});
    r[73] = json::array({json::array({nullptr, "The <b>best</b> app for examples"})});
    json shots = json::array();
    for (int s = 0; s < 8; ++s)
        shots.push_back(image("https://img/" + id + "/" + std::to_string(s)));
    r[78] = json::array({shots});
    r[77] = json::array({id});
    r[79] = json::array({json::array({json::array({"Productivity"})})});
    r[95] = json::array({image("https://img/" + id + "/icon")});
    r[96] = json::array({image("https://img/" + id + "/header")});
    return r;
}

std::string details_answer() {
    json records = json::array();
    for (int i = 1; i <= 10; ++i) {
        const json payload =
            json::array({nullptr, json::array({nullptr, nullptr, details_record(i)})});
        records.push_back(json::array(
            {"wrb.fr", "Ws7gDc", payload.dump(), nullptr, nullptr, nullptr, std::to_string(i)}));
    }
    const std::string line = records.dump();
    return ")]}'\n\n" + std::to_string(line.size()) + "\n" + line +
           "\n25\n[[\"e\",4,null,null,123]]\n";
}

// A search page of about 1 MB: script and markup filler around keyed data blocks, the largest
// holding 200 result items.
std::string search_page() {
    json items = json::array();
    for (int i = 0; i < 200; ++i) {
        json item = json(std::vector<json>(24, nullptr));
        item[3] = json::array({"main"});
        item[23] = json(std::vector<json>(17, nullptr));
        item[23][16] = json::array({nullptr, nullptr, details_record(i)});
        items.push_back(item);
    }
    const json data = json::array({json::array({nullptr, items})});
    std::string page = "<!doctype html><html><head>";
    auto block = [](const std::string& key, const std::string& data) {
        return "<script nonce=\"n\">AF_initDataCallback({key: '" + key +
               "', hash: '1', data:" + data + ", sideChannel: {}});</script>";
    };
    for (int k = 0; k < 20; ++k) page += block("ds:" + std::to_string(k + 10), "[1,[\"x\"],null]");
    page += block("ds:4", data.dump());
    const std::string filler =
        "<div class=\"VfPpkd-RLmnJb\"><span jsname=\"x\">filler markup and script "
        "text</span></div>";
    while (page.size() < 1'000'000) page += filler;
    return page + "</body></html>";
}

void BM_ParseBatchexecute(benchmark::State& state) {
    const std::string answer = details_answer();
    for (auto _ : state) {
        auto envelopes = parse_batchexecute(answer);
        benchmark::DoNotOptimize(envelopes);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * answer.size()));
}
BENCHMARK(BM_ParseBatchexecute);

void BM_CollectDataBlocks1MB(benchmark::State& state) {
    const std::string page = search_page();
    for (auto _ : state) {
        auto blocks = collect_data_blocks(page, "search");
        benchmark::DoNotOptimize(blocks);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_CollectDataBlocks1MB);

void BM_ParseSearchPage1MB(benchmark::State& state) {
    const std::string page = search_page();
    for (auto _ : state) {
        auto apps = parse_search_page(page);
        benchmark::DoNotOptimize(apps);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_ParseSearchPage1MB);

}  // namespace
