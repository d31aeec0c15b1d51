// Payloads of the console and popularity connection, job, settings, import, export and AI commands
// (`console.connect` to `ai.calls.clear`), variants of `Action` (action.hpp).
//
// Secrets (credentials, API keys) are held in types that never print their text: see
// credentials.hpp and secret.hpp.
#pragma once

#include <optional>
#include <string>

#include "vorlaquin/base/store.hpp"
#include "vorlaquin/engine/wire/command_words.hpp"
#include "vorlaquin/engine/wire/credentials.hpp"
#include "vorlaquin/engine/wire/secret.hpp"
#include "vorlaquin/engine/wire/value.hpp"

namespace vorlaquin::engine {

struct ConsoleConnect {
    Store store = Store::apple;
    ConsoleCredentials credentials;
    friend bool operator==(const ConsoleConnect&, const ConsoleConnect&) = default;
};
struct ConsoleTest {
    std::string account_id;
    friend bool operator==(const ConsoleTest&, const ConsoleTest&) = default;
};
struct ConsoleDisconnect {
    std::string account_id;
    friend bool operator==(const ConsoleDisconnect&, const ConsoleDisconnect&) = default;
};
struct ConsolePackagesAdd {
    std::string account_id;
    std::string package_name;
    friend bool operator==(const ConsolePackagesAdd&, const ConsolePackagesAdd&) = default;
};
struct PopularityConnect {
    PopularitySource source = PopularitySource::apple_ads;
    PopularityCredentials credentials;
    friend bool operator==(const PopularityConnect&, const PopularityConnect&) = default;
};
struct PopularityDisconnect {
    PopularitySource source = PopularitySource::apple_ads;
    friend bool operator==(const PopularityDisconnect&, const PopularityDisconnect&) = default;
};

struct JobStop {
    std::string job_id;
    friend bool operator==(const JobStop&, const JobStop&) = default;
};
// Wake a job paused by an AI usage limit, optionally on another provider.
struct JobResume {
    std::string job_id;
    std::optional<AiProviderId> provider;
    friend bool operator==(const JobResume&, const JobResume&) = default;
};
struct JobsClear {
    friend bool operator==(const JobsClear&, const JobsClear&) = default;
};

// A partial settings change, any JSON value as sent; the handler accepts only an object.
struct SettingsSave {
    wire::Value settings;
    friend bool operator==(const SettingsSave&, const SettingsSave&) = default;
};

struct ImportFile {
    std::string path;
    ImportFormat format = ImportFormat::astro;
    std::optional<std::string> folder_id;  // carried, not used by the import
    std::optional<bool> preview;
    std::optional<std::string> project_id;
    std::optional<Store> store;
    friend bool operator==(const ImportFile&, const ImportFile&) = default;
};
struct ExportBoard {
    std::string project_id;
    ExportFormat format = ExportFormat::csv;
    friend bool operator==(const ExportBoard&, const ExportBoard&) = default;
};
struct ExportHistory {
    std::string project_id;
    ExportFormat format = ExportFormat::csv;
    friend bool operator==(const ExportHistory&, const ExportHistory&) = default;
};

struct AiSelect {
    AiProviderId provider = AiProviderId::claude_code;
    std::optional<std::string> model;
    std::optional<std::string> path;
    friend bool operator==(const AiSelect&, const AiSelect&) = default;
};
struct AiTest {
    AiProviderId provider = AiProviderId::claude_code;
    friend bool operator==(const AiTest&, const AiTest&) = default;
};
struct AiKeySet {
    AiProviderId provider = AiProviderId::anthropic_api;
    wire::SecretText key;
    friend bool operator==(const AiKeySet&, const AiKeySet&) = default;
};
struct AiKeyClear {
    AiProviderId provider = AiProviderId::anthropic_api;
    friend bool operator==(const AiKeyClear&, const AiKeyClear&) = default;
};
struct AiCallsClear {
    friend bool operator==(const AiCallsClear&, const AiCallsClear&) = default;
};

}  // namespace vorlaquin::engine
