// The AI layer the program runs with: `AiProviderServices` over libs/ai (its provider objects,
// error sentences, reset times and redaction). The desktop program installs it in
// `EngineConfig::ai_providers`; tests install their own fakes instead.
#pragma once

#include <memory>

#include "vorlaquin/engine/ai_provider.hpp"

namespace vorlaquin::engine {

std::shared_ptr<AiProviderServices> ai_layer_services();

}  // namespace vorlaquin::engine
