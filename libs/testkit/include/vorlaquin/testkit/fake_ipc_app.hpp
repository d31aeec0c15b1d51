// A stand-in for the desktop app's socket in tests: listens on a Unix socket, writes the token
// file, answers `auth` and hands every other request to the test's handler. Used where the real
// app can't show the case: an app that never answers, or one that drops the connection.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace vorlaquin::testkit {

class FakeAppServer {
public:
    // The handler's reply object holds "result" or "error"; none means the app stays silent.
    using Handler = std::function<std::optional<nlohmann::json>(const std::string& method, const nlohmann::json& params)>;

    FakeAppServer(std::filesystem::path socket_path, std::filesystem::path token_path, Handler handler)
        : socket_path_(std::move(socket_path)), handler_(std::move(handler)) {
        std::ofstream(token_path) << "  secret-token\n";
        listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socket_path_.c_str(), sizeof(address.sun_path) - 1);
        ::unlink(socket_path_.c_str());
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 16);
        acceptor_ = std::thread([this] { accept_loop(); });
    }

    ~FakeAppServer() { stop(); }

    // Closes the listener and every connection, as an app that quits.
    void stop() {
        if (stopped_.exchange(true)) return;
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        acceptor_.join();
        drop_connections();
        for (auto& t : sessions_) t.join();
        ::unlink(socket_path_.c_str());
    }

    void drop_connections() {
        std::lock_guard lock(mutex_);
        for (int fd : fds_) ::shutdown(fd, SHUT_RDWR);
    }

    // Writes one notification line, such as an event, to every open connection.
    void broadcast(const nlohmann::json& notification) {
        const auto line = notification.dump() + "\n";
        std::lock_guard lock(mutex_);
        std::lock_guard write_lock(write_mutex_);
        for (int fd : fds_) ::send(fd, line.data(), line.size(), MSG_NOSIGNAL);
    }

    int auth_count() const { return auths_.load(); }
    int connection_count() const { return connections_.load(); }
    std::vector<nlohmann::json> requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    void accept_loop() {
        for (;;) {
            const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) return;
            ++connections_;
            std::lock_guard lock(mutex_);
            fds_.push_back(fd);
            sessions_.emplace_back([this, fd] { serve(fd); });
        }
    }

    void serve(int fd) {
        std::string buffer;
        char chunk[4096];
        for (;;) {
            const auto n = ::read(fd, chunk, sizeof chunk);
            if (n <= 0) break;
            buffer.append(chunk, static_cast<std::size_t>(n));
            for (auto nl = buffer.find('\n'); nl != std::string::npos; nl = buffer.find('\n')) {
                auto request = nlohmann::json::parse(buffer.substr(0, nl));
                buffer.erase(0, nl + 1);
                {
                    std::lock_guard lock(mutex_);
                    requests_.push_back(request);
                    ++in_flight_;
                }
                std::thread([this, fd, request] {
                    answer(fd, request);
                    std::lock_guard lock(mutex_);
                    --in_flight_;
                    idle_.notify_all();
                }).detach();
            }
        }
        {
            std::unique_lock lock(mutex_);
            idle_.wait(lock, [&] { return in_flight_ == 0; });
            fds_.erase(std::find(fds_.begin(), fds_.end(), fd));
        }
        ::close(fd);
    }

    void answer(int fd, const nlohmann::json& request) {
        const auto method = request.value("method", std::string());
        std::optional<nlohmann::json> reply;
        if (method == "auth") {
            ++auths_;
            if (request["params"].value("token", "") == "secret-token") {
                reply = nlohmann::json{{"result", {{"ok", true}}}};
            } else {
                reply = nlohmann::json{{"error", {{"code", -32000}, {"message", "bad token"},
                                                  {"data", {{"code", "unauthorized"}, {"message", "bad token"}}}}}};
            }
        } else {
            reply = handler_(method, request.value("params", nlohmann::json()));
        }
        if (!reply) return;
        (*reply)["id"] = request["id"];
        (*reply)["jsonrpc"] = "2.0";
        const auto line = reply->dump() + "\n";
        std::lock_guard lock(write_mutex_);
        ::send(fd, line.data(), line.size(), MSG_NOSIGNAL);
    }

    std::filesystem::path socket_path_;
    Handler handler_;
    int listener_ = -1;
    std::atomic<bool> stopped_{false};
    std::atomic<int> auths_{0};
    std::atomic<int> connections_{0};
    std::mutex mutex_;
    std::mutex write_mutex_;
    std::condition_variable idle_;
    int in_flight_ = 0;  // answers being written, under mutex_
    std::vector<int> fds_;
    std::vector<std::thread> sessions_;
    std::vector<nlohmann::json> requests_;
    std::thread acceptor_;
};

}  // namespace vorlaquin::testkit
