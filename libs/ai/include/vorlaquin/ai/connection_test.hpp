// The connection test of an AI provider: one tiny structured task with a known answer ("What is
// 2 + 3?") that proves, end to end, that the provider runs, is signed in, answers within 90
// seconds and can produce JSON that fits a schema. It is every provider's default
// `test_connection`; on a `ProviderChain` it goes through the chain's fallback run.
//
// Blocks its thread for the provider calls (one, or two with the repair round); never fails:
// every problem is carried in the result's failure, stamped with the tested provider.
#pragma once

#include <chrono>
#include <stop_token>

#include "vorlaquin/ai/provider.hpp"

namespace vorlaquin::ai {

inline constexpr std::chrono::seconds kConnectionTestTimeLimit{90};

// The request the test sends: task "connection_test", no ids, no model or effort, 90 seconds, and
// a schema of one required string property "answer".
AiRequest connection_test_request();

ConnectionTest run_connection_test(const AiProvider& provider, std::stop_token cancel);

}  // namespace vorlaquin::ai
