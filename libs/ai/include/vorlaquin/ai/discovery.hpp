// Finding the installed copies of a provider's command-line program without running any: the
// search path, the well-known installer folders (npm, Bun, Volta, nvm, Homebrew ...) and the
// provider's own folders, in a fixed order of preference. Only absolute folders are searched: an
// empty or relative piece of PATH would mean the app's working folder, where a planted program
// could stand in for the real one.
//
// Touches only the file system (folder listings, metadata, canonical paths); blocks its thread;
// never fails: what cannot be read is skipped.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/ai/provider.hpp"
#include "vorlaquin/ai/provider_id.hpp"

namespace vorlaquin::ai {

struct DiscoveryContext {
    std::string search_path;          // PATH; empty when unset or not UTF-8
    std::optional<std::string> home;  // HOME; none when unset
    std::string root = "/";           // every absolute well-known folder is built under it
};

DiscoveryContext read_discovery_context();

// "claude", "codex", "opencode", "ollama", "gemini", "cursor-agent", "grok", "agy"; none for the
// two HTTP API providers.
std::optional<std::string_view> program_name(AiProviderId provider);

// Regular files with an execute bit, named after the provider's program, in preference order;
// a file reached twice (same canonical path) is listed once, at its first place.
std::vector<AiInstallation> find_installations(AiProviderId provider,
                                               const DiscoveryContext& context);

}  // namespace vorlaquin::ai
