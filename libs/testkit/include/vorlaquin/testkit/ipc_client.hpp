// A blocking client of the local IPC socket for tests: sends raw lines, reads answer lines with a
// time limit, and tells when the server has closed the connection.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace vorlaquin::testkit {

class IpcClient {
public:
    // Connects to the Unix socket at `path`; `connected()` tells whether that worked.
    explicit IpcClient(const std::string& path);
    ~IpcClient();
    IpcClient(const IpcClient&) = delete;
    IpcClient& operator=(const IpcClient&) = delete;

    bool connected() const { return fd_ >= 0; }
    // Sends the bytes as they are (add the line feed yourself).
    bool send_raw(std::string_view bytes);
    bool send_line(std::string_view line) { return send_raw(std::string(line) + "\n"); }
    // The next line without its line feed; none on time-out or when the server closed.
    std::optional<std::string> read_line(std::chrono::milliseconds limit = std::chrono::seconds(20));
    // True once the server has closed and every line was read (waits up to `limit`).
    bool closed_by_server(std::chrono::milliseconds limit = std::chrono::seconds(20));
    // Closes the sending side only.
    void finish_sending();
    // Closes the receiving side only: the server's next write to this client fails.
    void stop_receiving();

private:
    int fd_ = -1;
    std::string pending_;
    bool eof_ = false;
};

}  // namespace vorlaquin::testkit
