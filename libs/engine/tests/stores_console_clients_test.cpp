#include <gtest/gtest.h>

#include "engine_fixture.hpp"

namespace vorlaquin::engine {
namespace {

struct ConsoleClientsTest : testing::EngineFixture {
    std::vector<std::string> keys_of(const auto& cache) {
        return cache.with([](const auto& map) {
            std::vector<std::string> keys;
            for (const auto& [key, client] : map) keys.push_back(key);
            return keys;
        });
    }
};

TEST_F(ConsoleClientsTest, ForgettingAReferenceDropsItFromBothCachesOnly) {
    auto& clients = engine_->console_clients;
    for (const char* ref : {"ref.a", "ref.b"}) {
        clients.asc_clients.with([&](auto& map) { return map.emplace(ref, nullptr); });
        clients.play_clients.with([&](auto& map) { return map.emplace(ref, nullptr); });
    }
    forget_console_client(clients, "ref.a");
    forget_console_client(clients, "ref.unknown");
    EXPECT_EQ(keys_of(clients.asc_clients), (std::vector<std::string>{"ref.b"}));
    EXPECT_EQ(keys_of(clients.play_clients), (std::vector<std::string>{"ref.b"}));
}

}  // namespace
}  // namespace vorlaquin::engine
