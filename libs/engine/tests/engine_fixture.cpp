// The fixture's bodies, compiled once for every test unit that uses it.
#include "engine_fixture.hpp"

#include "vorlaquin/storage/db.hpp"
#include "vorlaquin/storage/projects.hpp"
#include "vorlaquin/storage/settings.hpp"

namespace vorlaquin::engine::testing {

storage::DbHandle memory_db() {
    auto conn = storage::Connection::open_memory();
    EXPECT_TRUE(conn.has_value());
    auto handle = storage::open_and_migrate(std::move(*conn), std::nullopt);
    EXPECT_TRUE(handle.has_value());
    return std::move(*handle);
}

void EngineFixture::SetUp() {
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

std::int64_t EngineFixture::add_project(const std::string& name, std::string app_id, Store store) {
    return db([&](storage::Connection& conn) -> storage::StorageResult<std::int64_t> {
        auto row = storage::new_project_row(store, storage::ProjectKind::mine, name, "us");
        row.store_app_id = std::move(app_id);
        return VQ_TRY(storage::insert_project(conn, row, clock_->now())).id;
    });
}

void EngineFixture::save_settings(const nlohmann::json& doc) {
    db([&](storage::Connection& conn) {
        return storage::save_setting(conn, "app.settings", doc, clock_->now());
    });
}

}  // namespace vorlaquin::engine::testing
