#include "vorlaquin/ai/run_dir.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <system_error>

#include "vorlaquin/ai/redact.hpp"

namespace vorlaquin::ai {

namespace {

AiError run_dir_error(AiProviderId provider, std::string_view what, const std::string& error) {
    return AiError{redact(std::string(what) + ": " + error, kDetailChars), false,
                   AiErrorKind::provider_error, provider};
}

std::string errno_text(int code) {
    return std::error_code(code, std::generic_category()).message();
}

}  // namespace

RunDir::~RunDir() {
    if (path_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

Result<RunDir, AiError> make_run_dir(AiProviderId provider,
                                     const std::optional<std::filesystem::path>& parent) {
    std::filesystem::path base;
    if (parent) {
        base = *parent;
    } else {
        std::error_code ec;
        base = std::filesystem::temp_directory_path(ec);
        if (ec) return unexpected(run_dir_error(provider, "temp dir", ec.message()));
    }
    std::string pattern = (base / "vorlaquin-ai-XXXXXX").native();
    // mkdtemp creates the folder with mode 0700.
    if (::mkdtemp(pattern.data()) == nullptr) {
        return unexpected(run_dir_error(provider, "temp dir", errno_text(errno)));
    }
    return RunDir(std::filesystem::path(pattern));
}

Result<std::filesystem::path, AiError> write_prompt_file(AiProviderId provider, const RunDir& dir,
                                                         std::string_view name,
                                                         std::string_view text) {
    const std::filesystem::path path = dir.path() / std::string(name);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return unexpected(run_dir_error(provider, "prompt file", errno_text(errno)));
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int code = errno;
            ::close(fd);
            return unexpected(run_dir_error(provider, "prompt file", errno_text(code)));
        }
        written += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0) {
        return unexpected(run_dir_error(provider, "prompt file", errno_text(errno)));
    }
    return path;
}

Result<void, AiError> write_cursor_lockdown(const RunDir& dir) {
    const std::filesystem::path folder = dir.path() / ".cursor";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        return unexpected(run_dir_error(AiProviderId::cursor, "lockdown config", ec.message()));
    }
    std::ofstream out(folder / "cli.json", std::ios::binary | std::ios::trunc);
    out << kCursorLockdown;
    out.close();
    if (!out) {
        return unexpected(
            run_dir_error(AiProviderId::cursor, "lockdown config", "cannot write cli.json"));
    }
    return {};
}

std::string combined_prompt(std::string_view system, std::string_view user) {
    std::string out = "<instructions>\n";
    out += system;
    out += "\n</instructions>\n\n";
    out += user;
    return out;
}

}  // namespace vorlaquin::ai
