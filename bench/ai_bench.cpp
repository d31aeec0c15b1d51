// The AI core's hot paths: redacting a call-log answer, normalising a batch of phrases, and the
// pool's acquire/release under contention.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "vorlaquin/ai/pool.hpp"
#include "vorlaquin/ai/redact.hpp"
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

}  // namespace
