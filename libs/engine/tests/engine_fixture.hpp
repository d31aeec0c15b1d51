// An engine over a migrated in-memory database with a manual clock and an in-memory keychain, plus
// helpers that wait on conditions with generous timeouts (never on real time alone).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include <nlohmann/json.hpp>

#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/storage/db.hpp"
#include "vorlaquin/storage/projects.hpp"
#include "vorlaquin/storage/settings.hpp"

namespace vorlaquin::engine::testing {

inline constexpr std::chrono::seconds kPatience{20};

storage::DbHandle memory_db();

class EngineFixture : public ::testing::Test {
  protected:
    void SetUp() override;

    // Lets a test change the configuration (a host, time limits) before the engine is built.
    virtual void configure(EngineConfig&) {}

    template <class F>
    auto db(F&& step) {
        auto result = with_db(*engine_, std::forward<F>(step));
        EXPECT_TRUE(result.has_value()) << (result ? "" : result.error().message);
        if constexpr (!std::is_void_v<typename decltype(result)::value_type>) {
            return std::move(*result);
        }
    }

    std::int64_t add_project(const std::string& name, std::string app_id,
                             Store store = Store::apple);
    void save_settings(const nlohmann::json& doc);

    storage::DbHandle db_;
    std::shared_ptr<ManualClock> clock_;
    std::shared_ptr<MemoryKeychain> keychain_;
    std::shared_ptr<Engine> engine_;
};

}  // namespace vorlaquin::engine::testing
