// The App Store Connect bearer token as requests take it: a cached token handed out to many
// threads of one client at once (the path every request goes through), beside one signing.
#include <benchmark/benchmark.h>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "vorlaquin/console-apple/client.hpp"

namespace {

using namespace vorlaquin;

// A fresh P-256 key as the PKCS#8 PEM text of an App Store Connect .p8 file.
std::string new_p8_key() {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    std::string pem(data, static_cast<std::size_t>(size));
    BIO_free(bio);
    EVP_PKEY_free(key);
    return pem;
}

const console_apple::AscClient& shared_client() {
    static const auto client = [] {
        auto built = console_apple::build_asc_client("57246542-96fe-1a63-e053-0824d011072a",
                                                     "ABC123DEF4", new_p8_key(), std::nullopt);
        if (!built) throw std::runtime_error(console_apple::display_asc_error(built.error()));
        return *built;
    }();
    return *client;
}

void BM_AscTokenCached(benchmark::State& state) {
    const auto& client = shared_client();
    if (!console_apple::asc_token(client)) state.SkipWithError("signing failed");
    for (auto _ : state) {
        auto token = console_apple::asc_token(client);
        benchmark::DoNotOptimize(token);
    }
}
BENCHMARK(BM_AscTokenCached)->Threads(1)->Threads(8)->UseRealTime();

void BM_AscTokenSigned(benchmark::State& state) {
    const auto& client = shared_client();
    for (auto _ : state) {
        console_apple::invalidate_asc_token(client);
        auto token = console_apple::asc_token(client);
        benchmark::DoNotOptimize(token);
    }
}
BENCHMARK(BM_AscTokenSigned);

}  // namespace
