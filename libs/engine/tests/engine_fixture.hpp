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

inline storage::DbHandle memory_db() {
    auto conn = storage::Connection::open_memory();
    EXPECT_TRUE(conn.has_value());
    auto handle = storage::open_and_migrate(std::move(*conn), std::nullopt);
    EXPECT_TRUE(handle.has_value());
    return std::move(*handle);
}

class EngineFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        db_ = memory_db();
        clock_ = std::make_shared<ManualClock>();
        keychain_ = std::make_shared<MemoryKeychain>();
        EngineConfig config;
        config.db = db_;
        config.clock_override = clock_;
        config.secrets = std::make_shared<KeychainSecretStore>(keychain_);
        // The pump must move only on wake-ups in tests.
        config.pump_interval = std::chrono::hours(1);
        config.utc_offset_override = 0;
        configure(config);
        auto engine = new_engine(std::move(config));
        ASSERT_TRUE(engine.has_value()) << engine.error().message;
        engine_ = std::move(*engine);
    }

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
                             Store store = Store::apple) {
        return db([&](storage::Connection& conn) -> storage::StorageResult<std::int64_t> {
            auto row = storage::new_project_row(store, storage::ProjectKind::mine, name, "us");
            row.store_app_id = std::move(app_id);
            return VQ_TRY(storage::insert_project(conn, row, clock_->now())).id;
        });
    }

    void save_settings(const nlohmann::json& doc) {
        db([&](storage::Connection& conn) {
            return storage::save_setting(conn, "app.settings", doc, clock_->now());
        });
    }

    storage::DbHandle db_;
    std::shared_ptr<ManualClock> clock_;
    std::shared_ptr<MemoryKeychain> keychain_;
    std::shared_ptr<Engine> engine_;
};

}  // namespace vorlaquin::engine::testing
