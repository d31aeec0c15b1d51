// The application's end and the owner's stop: a job the owner stopped stays stopped, one that the
// end only interrupted is queued again for the next start.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include "jobs_test_support.hpp"
#include "vorlaquin/engine/job_control.hpp"
#include "vorlaquin/engine/job_ctx.hpp"
#include "vorlaquin/engine/runner.hpp"
#include "vorlaquin/engine/runtime.hpp"
#include "vorlaquin/testkit/log_capture.hpp"

namespace vorlaquin::engine {
namespace {

using tasks::AddAll;
using testing::kPatience;

// Bodies that, once their token is triggered, end "stopped" only when the test lets them.
class QuitLateBodies {
  public:
    JobBody body() {
        return [this](Engine&, JobContext& ctx, JobTask) -> ApiStatus {
            std::unique_lock lock(mutex_);
            started_.insert(*ctx.job_id());
            changed_.notify_all();
            changed_.wait(lock, ctx.token(), [] { return false; });
            changed_.wait(lock, [&] { return released_; });
            return unexpected(cancelled_error());
        };
    }
    bool wait_started(std::size_t n) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, kPatience, [&] { return started_.size() >= n; });
    }
    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::set<std::int64_t> started_;
    bool released_ = false;
};

class JobQuitTest : public testing::EngineFixture {
  protected:
    JobRow read(std::int64_t id) { return testing::read_job_row(*engine_, id); }
    bool wait_not_running(std::int64_t id) {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (read(id).state == JobState::running) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
};

TEST_F(JobQuitTest, AJobTheOwnerStoppedStaysCancelledAndAnInterruptedOneIsQueuedAgain) {
    struct Case {
        std::string name;
        bool bodies_end_in_grace;  // else the process ends while they still run
    };
    const Case cases[] = {
        {"bodies that end after the quit began", true},
        {"bodies that outlive the quit's grace", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();  // a new engine for each case
        save_settings({{"parallelApps", 2}});
        testkit::LogCapture logs;
        QuitLateBodies bodies;
        engine_->set_job_body(JobTask{AddAll{}}.index(), bodies.body());
        const auto stopped = enqueue_job(*engine_, {AddAll{Store::apple}});
        const auto interrupted = enqueue_job(*engine_, {AddAll{Store::google}});
        ASSERT_TRUE(stopped && interrupted);
        {
            Runtime runtime(2);
            start_job_pump(engine_, runtime);
            ASSERT_TRUE(bodies.wait_started(2));
            ASSERT_TRUE(cancel_job(*engine_, std::to_string(stopped->id)));
            // The quit, as the desktop's exit handling does it.
            engine_->request_shutdown();
            cancel_running_jobs(*engine_);
            engine_->job_wake.notify();
            if (c.bodies_end_in_grace) {
                bodies.release();
                ASSERT_TRUE(wait_not_running(stopped->id));
                ASSERT_TRUE(wait_not_running(interrupted->id));
            } else {
                EXPECT_EQ(finish_owner_stopped_jobs(*engine_), 1u);
            }
            // The next start.
            ASSERT_TRUE(requeue_interrupted_jobs(*engine_));
            EXPECT_EQ(read(stopped->id).state, JobState::cancelled);
            EXPECT_FALSE(read(stopped->id).error);
            const JobRow queued = read(interrupted->id);
            EXPECT_EQ(queued.state, JobState::queued);
            EXPECT_FALSE(queued.started_at);
            bodies.release();
        }
    }
}

}  // namespace
}  // namespace vorlaquin::engine
