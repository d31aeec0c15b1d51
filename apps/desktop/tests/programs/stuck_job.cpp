// vorlaquin-desktop as the quit tests need it: the program's own entry, with a `check` job body
// that ignores its stop token for as long as the process lives. The optional argument is the
// quit's grace in milliseconds.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "app_run.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/job_ctx.hpp"

namespace {

using namespace vorlaquin;

engine::ApiStatus stuck_check_body(engine::Engine&, engine::JobContext& ctx, engine::JobTask) {
    std::printf("stuck job body started job=%lld\n", static_cast<long long>(*ctx.job_id()));
    std::fflush(stdout);
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

}  // namespace

int main(int argc, char** argv) {
    desktop::RunOptions options;
    if (argc > 1) options.quit_grace = std::chrono::milliseconds(std::stoll(argv[1]));
    options.install_job_bodies = [](engine::Engine& engine) {
        engine.set_job_body(engine::JobTask{engine::tasks::Check{}}.index(), &stuck_check_body);
    };
    std::exit(desktop::run(options));
}
