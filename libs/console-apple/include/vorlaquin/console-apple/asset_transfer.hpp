// What every transfer of screenshots and asset-library images shares: its options (time-outs,
// retries, the poll schedule while Apple processes an upload, the caller's progress callable and
// stop check), the retry rule, the poll schedule, and the upload operations that carry a file's
// bytes to the hosts Apple names.
//
// Blocking. Waits go through the client's clock, so tests on a ManualClock never sleep. The
// batches run their sets on threads of their own and call the two callables under one lock
// (`serialize_transfer_callbacks`), so a caller's callables never run twice at once.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/base/clock.hpp"
#include "vorlaquin/base/result.hpp"
#include "vorlaquin/console-apple/client.hpp"
#include "vorlaquin/console-apple/error.hpp"

namespace vorlaquin::console_apple {

enum class ScreenshotUploadPhase : std::uint8_t {
    ImageDone = 0,   // an image of the set was kept, reused, or uploaded and committed
    Processing = 1,  // every image is up; Apple is processing them
    SetDone = 2,     // the set has finished, with or without an error
};

// One progress event of a screenshot or asset-library transfer.
struct ScreenshotUploadProgress {
    std::string locale;        // the set's locale, trimmed
    std::string display_type;  // the display type, or the asset kind's label
    std::size_t set_index = 0;
    std::size_t set_count = 0;
    std::uint64_t uploaded = 0;  // new items created in this set so far
    std::size_t set_images = 0;
    std::uint64_t done = 0;  // images finished in the whole transfer when the event was made
    std::uint64_t total = 0;
    ScreenshotUploadPhase phase = ScreenshotUploadPhase::ImageDone;
    friend bool operator==(const ScreenshotUploadProgress&,
                           const ScreenshotUploadProgress&) = default;
};

struct PollSchedule {
    double factor = 1.6;
    std::chrono::nanoseconds first_delay = std::chrono::milliseconds{1500};
    std::chrono::nanoseconds max_delay = std::chrono::seconds{15};
    std::chrono::nanoseconds total = std::chrono::seconds{600};
};

struct TransferOptions {
    std::chrono::milliseconds operation_timeout{120'000};
    std::chrono::milliseconds retry_delay{500};
    PollSchedule poll;
    // Empty: no progress is reported.
    std::function<void(const ScreenshotUploadProgress&)> progress;
    // Empty: never stopped.
    std::function<bool()> stop;
    std::size_t concurrency = 4;  // sets of a batch at once; 0 counts as 1
    std::uint32_t retries = 3;
    bool skip_unchanged = true;
};

// The most waits a poll schedule holds, whatever its values (a factor below 1 or a zero first
// delay would otherwise never reach the total).
inline constexpr std::size_t kMaxPollWaits = 4096;

// The waits of the poll schedule: first_delay, then each times `factor` (rounded to the
// nanosecond, ties to even) capped at max_delay, for as long as their sum stays within `total`.
std::vector<std::chrono::nanoseconds> poll_delays(const TransferOptions& options);

// Whether the stop check says stop.
bool transfer_stopped(const TransferOptions& options);
// Calls the progress callable, when there is one.
void report_transfer_progress(const TransferOptions& options,
                              const ScreenshotUploadProgress& event);

// Replaces the two callables with ones that call the caller's under one shared lock.
void serialize_transfer_callbacks(TransferOptions& options);

// The wait before attempt `attempt` + 1 after `error` ended attempt `attempt`, or none when the
// error is the result: the attempts are used up, the stop check says stop, or the error is not
// worth repeating (only Network, Api with a status of 500 or more, and RateLimited are). The wait
// is the Retry-After of a RateLimited error, else `backoff`; at most 60 s.
std::optional<std::chrono::milliseconds> transfer_retry_wait(const TransferOptions& options,
                                                             const AscError& error,
                                                             std::uint32_t attempt,
                                                             std::chrono::milliseconds backoff);

// Runs `unit` (a callable giving Result<T, AscError>) until it succeeds or the rule above ends it;
// the back-off starts at `retry_delay` and doubles after every wait. Gives the last outcome.
template <class Unit>
auto with_transfer_retry(const TransferOptions& options, Clock& clock, Unit&& unit)
    -> decltype(unit()) {
    std::chrono::milliseconds backoff = options.retry_delay;
    for (std::uint32_t attempt = 0;; ++attempt) {
        auto outcome = unit();
        if (outcome) return outcome;
        const auto wait = transfer_retry_wait(options, outcome.error(), attempt, backoff);
        if (!wait) return outcome;
        clock.sleep_for(*wait);
        if (backoff < std::chrono::hours{24}) backoff *= 2;
    }
}

struct UploadHeader {
    std::string name;
    std::string value;
    friend bool operator==(const UploadHeader&, const UploadHeader&) = default;
};

// One element of a reservation's "uploadOperations".
struct UploadOperation {
    std::string method;
    std::string url;
    std::uint64_t length = 0;
    std::uint64_t offset = 0;
    std::vector<UploadHeader> request_headers;
    friend bool operator==(const UploadOperation&, const UploadOperation&) = default;
};

// The operations of a reservation, or the reader's reason.
Result<std::vector<UploadOperation>, std::string> read_upload_operations(
    const nlohmann::json& operations);

// Sends the byte ranges the reservation's upload operations ask for, one after the other, each
// under the retry rule, on the client's upload handle (no redirects), without Host,
// Content-Length or Authorization and with no header of its own. Only https hosts under Apple's
// domain, or the base URL's own origin, are sent to (RefusedHost otherwise). Errors:
// UnexpectedResponse ("asset reservation without uploadOperations", "bad uploadOperations: {}",
// "bad upload operation url: {}", "unsupported upload method '{}'", "upload operation is outside
// the file"), RefusedHost, Network, Api (status, "asset upload operation failed").
Result<void, AscError> perform_upload_operations(const AscClient& client,
                                                 const TransferOptions& options,
                                                 const nlohmann::json& reservation,
                                                 std::string_view bytes);

// The resource's "id" when it is a string that check_resource_id accepts; else UnexpectedResponse
// "resource without id" or check_resource_id's error.
Result<std::string, AscError> path_safe_resource_id(const nlohmann::json& resource);

}  // namespace vorlaquin::console_apple
