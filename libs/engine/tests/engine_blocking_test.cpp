// run_blocking: the work runs on the blocking pool with the engine, its outcome reaches `done`
// unchanged, and a work that throws answers `internal` instead of leaving its caller waiting.
#include <future>
#include <stdexcept>
#include <thread>

#include "engine_fixture.hpp"
#include "vorlaquin/engine/blocking.hpp"

namespace vorlaquin::engine::testing {
namespace {

class RunBlocking : public EngineFixture {
  protected:
    template <class Work>
    auto run(Work work) {
        using Outcome = decltype(work(*engine_));
        std::promise<Outcome> answered;
        auto got = answered.get_future();
        run_blocking(runtime_, engine_, std::move(work),
                     [&answered](Outcome outcome) { answered.set_value(std::move(outcome)); });
        EXPECT_EQ(got.wait_for(kPatience), std::future_status::ready);
        return got.get();
    }

    Runtime runtime_{2};
};

TEST_F(RunBlocking, GivesTheWorksOutcomeUnchangedFromAnotherThread) {
    const auto caller = std::this_thread::get_id();
    auto ok = run([&](Engine& engine) -> ApiResult<bool> {
        return &engine == engine_.get() && std::this_thread::get_id() != caller;
    });
    ASSERT_TRUE(ok.has_value());
    EXPECT_TRUE(*ok);

    auto refused = run([](Engine&) -> ApiResult<int> {
        return unexpected(api_error("not_found", "project 7 not found"));
    });
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), api_error("not_found", "project 7 not found"));
}

TEST_F(RunBlocking, AWorkThatThrowsAnswersInternal) {
    auto failed = run([](Engine&) -> ApiResult<int> { throw std::runtime_error("boom"); });
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().code, "internal");
    EXPECT_EQ(failed.error().message, "blocking database task failed: task panicked: boom");
    EXPECT_FALSE(failed.error().action.has_value());
}

}  // namespace
}  // namespace vorlaquin::engine::testing
