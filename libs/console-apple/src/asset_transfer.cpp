#include "vorlaquin/console-apple/asset_transfer.hpp"

#include <cmath>
#include <limits>
#include <memory>
#include <mutex>

#include "vorlaquin/base/json.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/console-apple/request.hpp"
#include "vorlaquin/netkit/api.hpp"
#include "vorlaquin/netkit/url.hpp"

namespace vorlaquin::console_apple {

namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;

constexpr milliseconds kLongestRetryWait{60'000};

std::string ascii_upper_text(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

Result<std::string, std::string> required_string(const Json& object, const char* name) {
    auto it = object.find(name);
    if (it == object.end()) return unexpected("missing field `" + std::string(name) + "`");
    if (!it->is_string()) {
        return unexpected("invalid type: " + std::string(it->type_name()) +
                          ", expected a string for `" + name + "`");
    }
    return it->get<std::string>();
}

Result<std::uint64_t, std::string> required_count(const Json& object, const char* name) {
    auto it = object.find(name);
    if (it == object.end()) return unexpected("missing field `" + std::string(name) + "`");
    if (it->is_number_unsigned()) return it->get<std::uint64_t>();
    if (it->is_number_integer() && it->get<std::int64_t>() >= 0) {
        return static_cast<std::uint64_t>(it->get<std::int64_t>());
    }
    return unexpected("invalid value: " + it->dump() + ", expected an unsigned integer for `" +
                      name + "`");
}

Result<UploadOperation, std::string> read_operation(const Json& item) {
    if (!item.is_object()) {
        return unexpected("invalid type: " + std::string(item.type_name()) +
                          ", expected an upload operation");
    }
    UploadOperation operation;
    operation.method = VQ_TRY(required_string(item, "method"));
    operation.url = VQ_TRY(required_string(item, "url"));
    operation.length = VQ_TRY(required_count(item, "length"));
    operation.offset = VQ_TRY(required_count(item, "offset"));
    auto headers = item.find("requestHeaders");
    if (headers == item.end()) return operation;
    if (!headers->is_array()) {
        return unexpected("invalid type: " + std::string(headers->type_name()) +
                          ", expected a list of headers for `requestHeaders`");
    }
    for (const auto& header : *headers) {
        if (!header.is_object()) {
            return unexpected("invalid type: " + std::string(header.type_name()) +
                              ", expected a header");
        }
        UploadHeader read;
        read.name = VQ_TRY(required_string(header, "name"));
        read.value = VQ_TRY(required_string(header, "value"));
        operation.request_headers.push_back(std::move(read));
    }
    return operation;
}

// The host rule of upload operations: https under Apple's domain, or the base URL's origin.
Result<void, AscError> check_upload_host(const AscClient& client, const std::string& url,
                                         const netkit::UrlParts& parts) {
    const std::string host = ascii_lower(parts.host.value_or(""));
    if (parts.scheme == "https" && host.size() > kAppleUploadDomain.size() &&
        host.ends_with(kAppleUploadDomain)) {
        return {};
    }
    if (netkit::same_origin(url, client.base_url())) return {};
    return unexpected(AscError::of(AscError::Kind::RefusedHost, host));
}

bool dropped_upload_header(std::string_view name) {
    const std::string lower = ascii_lower(name);
    return lower == "host" || lower == "content-length" || lower == "authorization";
}

Result<void, AscError> send_upload_operation(const AscClient& client,
                                             const UploadOperation& operation,
                                             std::string_view bytes) {
    auto parts = netkit::parse_url(operation.url);
    if (!parts) {
        return unexpected(
            AscError::unexpected_response("bad upload operation url: " + parts.error()));
    }
    VQ_TRY(check_upload_host(client, operation.url, *parts));
    const std::string method = ascii_upper_text(operation.method);
    netkit::RequestSpec spec(operation.url);
    if (method == "PUT") {
        spec.method = netkit::HttpMethod::Put;
    } else if (method == "POST") {
        spec.method = netkit::HttpMethod::Post;
    } else if (method == "PATCH") {
        spec.method = netkit::HttpMethod::Patch;
    } else {
        return unexpected(
            AscError::unexpected_response("unsupported upload method '" + method + "'"));
    }
    if (operation.offset > std::numeric_limits<std::uint64_t>::max() - operation.length ||
        operation.offset + operation.length > bytes.size()) {
        return unexpected(AscError::unexpected_response("upload operation is outside the file"));
    }
    spec.body = std::string(bytes.substr(operation.offset, operation.length));
    for (const UploadHeader& header : operation.request_headers) {
        if (dropped_upload_header(header.name)) continue;
        spec.headers.emplace_back(header.name, header.value);
    }
    auto sent = netkit::send_raw(client.upload_client(), spec);
    if (!sent) return unexpected(asc_network_error(sent.error()));
    if (sent->status < 200 || sent->status > 299) {
        return unexpected(AscError::api("asset upload operation failed", sent->status));
    }
    return {};
}

}  // namespace

std::vector<nanoseconds> poll_delays(const TransferOptions& options) {
    const PollSchedule& poll = options.poll;
    std::vector<nanoseconds> waits;
    nanoseconds wait = poll.first_delay;
    nanoseconds sum{0};
    while (waits.size() < kMaxPollWaits) {
        sum += wait;
        if (sum > poll.total) break;
        waits.push_back(wait);
        const double next_seconds = static_cast<double>(wait.count()) / 1e9 * poll.factor;
        const double next_ns = std::nearbyint(next_seconds * 1e9);
        const double cap = static_cast<double>(poll.max_delay.count());
        wait = nanoseconds{static_cast<std::int64_t>(std::min(next_ns, cap))};
        if (wait.count() < 0) wait = nanoseconds{0};
    }
    return waits;
}

bool transfer_stopped(const TransferOptions& options) {
    return options.stop && options.stop();
}

void report_transfer_progress(const TransferOptions& options,
                              const ScreenshotUploadProgress& event) {
    if (options.progress) options.progress(event);
}

void serialize_transfer_callbacks(TransferOptions& options) {
    auto lock = std::make_shared<std::mutex>();
    if (options.progress) {
        options.progress =
            [lock, inner = std::move(options.progress)](const ScreenshotUploadProgress& event) {
                std::lock_guard guard(*lock);
                inner(event);
            };
    }
    if (options.stop) {
        options.stop = [lock, inner = std::move(options.stop)] {
            std::lock_guard guard(*lock);
            return inner();
        };
    }
}

std::optional<milliseconds> transfer_retry_wait(const TransferOptions& options,
                                                const AscError& error, std::uint32_t attempt,
                                                milliseconds backoff) {
    if (attempt >= options.retries) return std::nullopt;
    if (transfer_stopped(options)) return std::nullopt;
    using Kind = AscError::Kind;
    const bool repeatable = error.kind == Kind::Network || error.kind == Kind::RateLimited ||
                            (error.kind == Kind::Api && error.status >= 500);
    if (!repeatable) return std::nullopt;
    milliseconds wait = backoff;
    if (error.kind == Kind::RateLimited && error.retry_after_s) {
        wait = *error.retry_after_s >= 60 ? kLongestRetryWait
                                          : milliseconds{*error.retry_after_s * 1000};
    }
    return std::min(wait, kLongestRetryWait);
}

Result<std::vector<UploadOperation>, std::string> read_upload_operations(const Json& operations) {
    if (!operations.is_array()) {
        return unexpected("invalid type: " + std::string(operations.type_name()) +
                          ", expected a list of upload operations");
    }
    std::vector<UploadOperation> out;
    out.reserve(operations.size());
    for (const auto& item : operations) out.push_back(VQ_TRY(read_operation(item)));
    return out;
}

Result<void, AscError> perform_upload_operations(const AscClient& client,
                                                 const TransferOptions& options,
                                                 const Json& reservation, std::string_view bytes) {
    const Json::json_pointer at("/attributes/uploadOperations");
    if (!reservation.is_object() || !reservation.contains(at)) {
        return unexpected(
            AscError::unexpected_response("asset reservation without uploadOperations"));
    }
    auto operations = read_upload_operations(reservation.at(at));
    if (!operations) {
        return unexpected(
            AscError::unexpected_response("bad uploadOperations: " + operations.error()));
    }
    for (const UploadOperation& operation : *operations) {
        VQ_TRY(with_transfer_retry(options, client.clock(), [&] {
            return send_upload_operation(client, operation, bytes);
        }));
    }
    return {};
}

Result<std::string, AscError> path_safe_resource_id(const Json& resource) {
    auto id = resource.is_object() ? resource.find("id") : resource.end();
    if (!resource.is_object() || id == resource.end() || !id->is_string()) {
        return unexpected(AscError::unexpected_response("resource without id"));
    }
    std::string text = id->get<std::string>();
    VQ_TRY(check_resource_id(text));
    return text;
}

}  // namespace vorlaquin::console_apple
