#include "vorlaquin/ai/discovery.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <system_error>

#include "vorlaquin/base/text.hpp"

namespace vorlaquin::ai {

namespace {

namespace fs = std::filesystem;

enum class Base { home, root };

struct FolderPattern {
    Base base;
    std::string_view rest;  // relative to the base; "*" components expand
    AiInstallSource source;
};

constexpr FolderPattern kCommonFolders[] = {
    {Base::home, ".local/bin", AiInstallSource::common_dir},
    {Base::home, ".npm-global/bin", AiInstallSource::common_dir},
    {Base::home, ".bun/bin", AiInstallSource::common_dir},
    {Base::home, ".volta/bin", AiInstallSource::common_dir},
    {Base::home, "bin", AiInstallSource::common_dir},
    {Base::home, ".nvm/versions/node/*/bin", AiInstallSource::common_dir},
    {Base::root, "opt/homebrew/bin", AiInstallSource::common_dir},
    {Base::root, "usr/local/bin", AiInstallSource::common_dir},
    {Base::root, "usr/bin", AiInstallSource::common_dir},
};

std::vector<FolderPattern> own_folders(AiProviderId provider) {
    switch (provider) {
        case AiProviderId::claude_code:
            return {{Base::home, ".claude/local", AiInstallSource::common_dir},
                    {Base::home, ".local/share/claude/versions/*", AiInstallSource::common_dir},
                    {Base::home,
                     "Library/Application Support/Claude/claude-code/*/*/claude.app/Contents/MacOS",
                     AiInstallSource::desktop_app}};
        case AiProviderId::codex:
            return {{Base::root, "Applications/ChatGPT.app/Contents/Resources",
                     AiInstallSource::desktop_app},
                    {Base::root, "Applications/Codex.app/Contents/Resources",
                     AiInstallSource::desktop_app},
                    {Base::home, "Applications/ChatGPT.app/Contents/Resources",
                     AiInstallSource::desktop_app}};
        case AiProviderId::opencode:
            return {{Base::home, ".opencode/bin", AiInstallSource::common_dir},
                    {Base::root, "Applications/OpenCode.app/Contents/Resources/bin",
                     AiInstallSource::desktop_app}};
        case AiProviderId::ollama:
            return {{Base::root, "Applications/Ollama.app/Contents/Resources",
                     AiInstallSource::desktop_app}};
        case AiProviderId::grok:
            return {{Base::home, ".grok/bin", AiInstallSource::common_dir}};
        default:
            return {};
    }
}

std::vector<std::string> split(std::string_view text, char separator) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        pieces.emplace_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) return pieces;
        start = end + 1;
    }
}

// The entries of a folder, every name but "." and "..", by path in descending byte order.
std::vector<fs::path> entries_descending(const fs::path& folder) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        out.push_back(it->path());
    }
    std::sort(out.begin(), out.end(),
              [](const fs::path& a, const fs::path& b) { return a.native() > b.native(); });
    return out;
}

// The folders of one absolute pattern, "*" components expanded; doubled and trailing slashes
// disappear because the folders are rebuilt component by component.
std::vector<fs::path> expand(const fs::path& pattern) {
    std::vector<fs::path> prefixes{fs::path()};
    for (const auto& component : pattern) {
        const std::string& name = component.native();
        if (name.empty()) continue;
        std::vector<fs::path> next;
        for (const fs::path& prefix : prefixes) {
            if (name == "*") {
                for (auto& entry : entries_descending(prefix)) next.push_back(std::move(entry));
            } else {
                next.push_back(prefix / component);
            }
        }
        prefixes = std::move(next);
    }
    return prefixes;
}

bool is_executable_file(const fs::path& candidate) {
    std::error_code ec;
    const fs::file_status st = fs::status(candidate, ec);
    if (ec || !fs::is_regular_file(st)) return false;
    using fs::perms;
    return (st.permissions() & (perms::owner_exec | perms::group_exec | perms::others_exec)) !=
           perms::none;
}

}  // namespace

DiscoveryContext read_discovery_context() {
    DiscoveryContext context;
    if (const char* path = std::getenv("PATH"); path && is_valid_utf8(path)) {
        context.search_path = path;
    }
    if (const char* home = std::getenv("HOME")) context.home = home;
    return context;
}

std::optional<std::string_view> program_name(AiProviderId provider) {
    switch (provider) {
        case AiProviderId::claude_code:
            return "claude";
        case AiProviderId::codex:
            return "codex";
        case AiProviderId::opencode:
            return "opencode";
        case AiProviderId::ollama:
            return "ollama";
        case AiProviderId::gemini:
            return "gemini";
        case AiProviderId::cursor:
            return "cursor-agent";
        case AiProviderId::grok:
            return "grok";
        case AiProviderId::antigravity:
            return "agy";
        case AiProviderId::anthropic_api:
        case AiProviderId::openrouter:
            return std::nullopt;
    }
    return std::nullopt;
}

std::vector<AiInstallation> find_installations(AiProviderId provider,
                                               const DiscoveryContext& context) {
    const auto program = program_name(provider);
    if (!program) return {};

    std::vector<std::pair<fs::path, AiInstallSource>> patterns;
    for (const std::string& piece : split(context.search_path, ':')) {
        // Only absolute folders: an empty or relative piece would search the working folder.
        if (!piece.empty() && piece.front() == '/')
            patterns.emplace_back(piece, AiInstallSource::path);
    }
    auto add = [&](const FolderPattern& p) {
        if (p.base == Base::home) {
            if (!context.home) return;
            patterns.emplace_back(fs::path(*context.home) / p.rest, p.source);
        } else {
            patterns.emplace_back(fs::path(context.root) / p.rest, p.source);
        }
    };
    for (const FolderPattern& p : kCommonFolders) add(p);
    for (const FolderPattern& p : own_folders(provider)) add(p);

    std::vector<AiInstallation> found;
    std::set<std::string> seen;
    for (const auto& [pattern, source] : patterns) {
        if (!pattern.is_absolute()) continue;
        for (const fs::path& folder : expand(pattern)) {
            const fs::path candidate = folder / *program;
            if (!is_executable_file(candidate)) continue;
            std::error_code ec;
            fs::path canonical = fs::canonical(candidate, ec);
            if (ec) canonical = candidate;
            if (!seen.insert(canonical.native()).second) continue;
            found.push_back(AiInstallation{candidate.native(), std::nullopt, source});
        }
    }
    return found;
}

}  // namespace vorlaquin::ai
