// Small POSIX file helpers shared by the code that reads files users or agents name: an owned
// descriptor, the canonical path, and a read with a size limit. Failures are errno values.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>

#include "vorlaquin/base/result.hpp"

namespace vorlaquin {

// Owns one file descriptor (-1: none) and closes it; movable, not copyable.
class UniqueFd {
  public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { reset(); }

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    void reset();

  private:
    int fd_ = -1;
};

// The canonical absolute form of `path`: every link followed, "." and ".." removed; the file must
// exist.
Result<std::filesystem::path, int> real_path(const std::filesystem::path& path);

// Reads `fd` to its end, but stops once more than `limit` bytes are in hand, so a result longer
// than `limit` tells the caller the file is too large without reading all of it. EINTR is retried.
Result<std::string, int> read_at_most(int fd, std::uint64_t limit);

}  // namespace vorlaquin
