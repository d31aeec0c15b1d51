// The one error of every AI call, whatever the provider, and the user-facing texts derived from it:
// a one-sentence message, an optional next-step hint and, for structured calls, the failure record
// with its coarser class.
//
// Whoever makes an `AiError` redacts and cuts its detail first (`redact`, 800 characters); the
// user sees only the message and the hint. Pure values and functions; safe on any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "vorlaquin/ai/provider_id.hpp"

namespace vorlaquin::ai {

// In this order; the stored names are what the call log keeps in `error_kind`.
enum class AiErrorKind : std::uint8_t {
    not_installed,
    not_signed_in,
    out_of_usage,
    timeout,
    invalid_output,
    empty_answer,
    model_unavailable,
    cli_outdated,
    provider_error,
    cancelled,
};
inline constexpr std::size_t kAiErrorKindCount = 10;

// "not_installed", "not_signed_in", "out_of_usage", "timeout", "invalid_output", "empty_answer",
// "model_unavailable", "cli_outdated", "provider_error", "cancelled".
std::string_view ai_error_kind_name(AiErrorKind kind);

struct AiError {
    std::string detail;          // technical text, already redacted and cut
    bool default_model = false;  // the model in question was the provider's default
    AiErrorKind kind = AiErrorKind::provider_error;
    // None when the failure was made below the provider level (the process runner) and no
    // provider has stamped its id yet.
    std::optional<AiProviderId> provider;
    friend bool operator==(const AiError&, const AiError&) = default;
};

enum class AiFailureClass : std::uint8_t {
    not_installed,
    not_signed_in,
    out_of_usage,
    timeout,
    bad_answer,
    model_unavailable,
    cli_outdated,
    cancelled,
};

// The failure record of a structured AI call.
struct AiFailure {
    std::string message;
    std::string detail;
    std::optional<std::string> hint;
    AiFailureClass failure_class = AiFailureClass::bad_answer;
    AiErrorKind kind = AiErrorKind::provider_error;
    std::optional<AiProviderId> provider;
    friend bool operator==(const AiFailure&, const AiFailure&) = default;
};

// The user-facing sentence, e.g. "Claude Code has reached its usage or rate limit for now."; an
// `invalid_output` error lists up to three problems of its detail (cut to 200 characters + "…").
std::string ai_error_message(const AiError& error);
// The next step without a final full stop, e.g. "Sign in to Codex"; none only for `cancelled`.
std::optional<std::string> ai_error_hint(AiErrorKind kind, std::optional<AiProviderId> provider);
AiFailure ai_failure(const AiError& error);

}  // namespace vorlaquin::ai
