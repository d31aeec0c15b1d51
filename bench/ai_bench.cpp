// The AI core's hot paths: redacting a call-log answer, normalising a batch of phrases, the
// pool's acquire/release under contention, and finding the JSON object in a long prose reply.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <string>
#include <vector>

#include "vorlaquin/ai/pool.hpp"
#include "vorlaquin/ai/redact.hpp"
#include "vorlaquin/ai/structured.hpp"
#include "vorlaquin/rules/action_key.hpp"

namespace {

using namespace vorlaquin;

// 20,000 characters of provider output with a secret every few hundred characters.
std::string provider_output() {
    std::string text;
    int i = 0;
    while (text.size() < 20000) {
        text += "line " + std::to_string(i++) + ": the model said something useful here. ";
        if (i % 8 == 0) text += "Authorization: Bearer abcdefghijklmnop0123 ";
        if (i % 13 == 0) text += R"({"apiKey": "sk-ant-api03-0123456789abcdef"} )";
    }
    text.resize(20000);
    return text;
}

void BM_Redact20000(benchmark::State& state) {
    const std::string text = provider_output();
    for (auto _ : state) benchmark::DoNotOptimize(ai::redact(text, ai::kLoggedAnswerChars));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_Redact20000);

void BM_NormalizePhrase10000(benchmark::State& state) {
    std::vector<std::string> phrases;
    phrases.reserve(10000);
    for (int i = 0; i < 10000; ++i) {
        phrases.push_back(i % 3 == 0
                              ? "  Sleep\tSounds  " + std::to_string(i)
                              : "Schlafger\u00c4usche\u00a0f\u00fcr Babys " + std::to_string(i));
    }
    for (auto _ : state) {
        for (const auto& phrase : phrases) {
            benchmark::DoNotOptimize(rules::normalize_phrase(phrase));
        }
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_NormalizePhrase10000);

ai::AiPool& shared_pool() {
    static ai::AiPool pool(4);
    return pool;
}

void BM_PoolAcquireRelease(benchmark::State& state) {
    ai::AiPool& pool = shared_pool();
    for (auto _ : state) {
        auto permit = ai::acquire_ai_slot(pool, 1, {});
        benchmark::DoNotOptimize(permit);
    }
}
BENCHMARK(BM_PoolAcquireRelease)->Threads(8)->UseRealTime();

// A 200 KB reply of prose full of unmatched and stray braces, quotes and fences, with the
// answer's object at its very end (20 KB in the smoke run).
std::string brace_prose() {
    const std::size_t size = std::getenv("VQ_BENCH_SMOKE") ? 20'000 : 200'000;
    std::string text;
    int i = 0;
    while (text.size() < size) {
        switch (i++ % 5) {
            case 0:
                text += "Consider {option " + std::to_string(i) + " and the \"quoted { part\" ";
                break;
            case 1:
                text += "then {{ nested { but never closed ";
                break;
            case 2:
                text += "a group {that: closes} here } and a stray } brace ";
                break;
            case 3:
                text += "\"an odd quote { opens a string ";
                break;
            default:
                text += "```text\nno json { in this fence\n``` ";
                break;
        }
    }
    text += "\nFinally: {\"answer\": \"5\", \"notes\": \"done } here\"}";
    return text;
}

void BM_ExtractAnswerFromBraceProse(benchmark::State& state) {
    ai::AiAnswer reply;
    reply.text = brace_prose();
    for (auto _ : state) {
        auto value = ai::extract_answer_value(reply);
        if (!value) state.SkipWithError("no object found");
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(reply.text.size()));
}
BENCHMARK(BM_ExtractAnswerFromBraceProse)->Unit(benchmark::kMillisecond);

}  // namespace
