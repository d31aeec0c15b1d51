// The AI layer as the engine uses it. The provider interface (`AiProvider`), its error
// (`AiError`), the identities (`AiProviderId`, `ProviderKind`), the fallback chain
// (`ProviderChain`), the cool-down record (`ProviderLimits`), the concurrency pool (`AiPool`) and
// the call-log wrapper (`CallLogProvider`) and what one provider object is built from
// (`AiProviderSetup`) belong to libs/ai; the engine names them here. What stays is the engine's
// side: the services that build back ends and read their errors (`AiProviderServices`), which
// `ai_layer_services` (ai/ai_layer.hpp) implements over libs/ai.
//
// Every type here is safe to share between threads; handles are shared by reference count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "vorlaquin/ai/call_log.hpp"
#include "vorlaquin/ai/pool.hpp"
#include "vorlaquin/ai/provider.hpp"
#include "vorlaquin/ai/provider_factory.hpp"
#include "vorlaquin/base/clock.hpp"
#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/engine/wire/command_words.hpp"

namespace vorlaquin::engine {

using ai::AiError;
using ai::AiErrorKind;
using ai::AiPool;
using ai::AiProvider;
using ai::AiProviderSetup;
using ai::CallLogProvider;
using ai::kProviderKindCount;
using ai::provider_display_name;
using ai::provider_id_of;
using ai::provider_kind_of;
using ai::ProviderChain;
using ai::ProviderKind;
using ai::ProviderLimits;

// What the engine asks of the AI layer. Thread-safe.
class AiProviderServices {
  public:
    virtual ~AiProviderServices() = default;
    // The back end of one provider, built from its setup (an absent key of a pay-per-use provider
    // makes a back end that fails its calls as not installed).
    virtual ApiResult<std::shared_ptr<AiProvider>> make_provider(const AiProviderSetup& setup) = 0;
    // The user-facing sentence of an error, e.g. "Claude Code has reached its usage or rate limit
    // for now."
    virtual std::string ai_error_message(const AiError& error) const = 0;
    // When the provider says its limit resets, read from its error text; none when it does not.
    virtual std::optional<UtcTime> parse_limit_reset(std::string_view detail,
                                                     UtcTime now) const = 0;
    // The text with secrets replaced by "[redacted]" and cut to `max_chars` characters.
    virtual std::string redact(std::string_view text, std::size_t max_chars) const = 0;
};

}  // namespace vorlaquin::engine
