#include "vorlaquin/base/file_io.hpp"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <memory>

namespace vorlaquin {

void UniqueFd::reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

Result<std::filesystem::path, int> real_path(const std::filesystem::path& path) {
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                         &std::free);
    if (!resolved) return unexpected(errno);
    return std::filesystem::path(resolved.get());
}

Result<std::string, int> read_at_most(int fd, std::uint64_t limit) {
    std::string bytes;
    std::array<char, 64 * 1024> chunk{};
    while (bytes.size() <= limit) {
        const ssize_t got = ::read(fd, chunk.data(), chunk.size());
        if (got < 0) {
            if (errno == EINTR) continue;
            return unexpected(errno);
        }
        if (got == 0) break;
        bytes.append(chunk.data(), static_cast<std::size_t>(got));
    }
    return bytes;
}

}  // namespace vorlaquin
