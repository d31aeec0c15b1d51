// RAII owners of libcurl's handles. Private to the kit: curl headers never reach public headers.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <curl/curl.h>

namespace vorlaquin::netkit::detail {

// curl_global_init once per process, before the first handle.
void ensure_curl_initialized();

class CurlEasy {
  public:
    CurlEasy() : handle_((ensure_curl_initialized(), curl_easy_init())) {}
    ~CurlEasy() {
        if (handle_) curl_easy_cleanup(handle_);
    }
    CurlEasy(const CurlEasy&) = delete;
    CurlEasy& operator=(const CurlEasy&) = delete;
    CURL* get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

  private:
    CURL* handle_;
};

class CurlHeaders {
  public:
    CurlHeaders() = default;
    ~CurlHeaders() { curl_slist_free_all(list_); }
    CurlHeaders(const CurlHeaders&) = delete;
    CurlHeaders& operator=(const CurlHeaders&) = delete;
    // False when curl could not allocate.
    bool append(const std::string& line) {
        curl_slist* next = curl_slist_append(list_, line.c_str());
        if (!next) return false;
        list_ = next;
        return true;
    }
    curl_slist* get() const { return list_; }

  private:
    curl_slist* list_ = nullptr;
};

class CurlUrl {
  public:
    CurlUrl() : handle_((ensure_curl_initialized(), curl_url())) {}
    ~CurlUrl() {
        if (handle_) curl_url_cleanup(handle_);
    }
    CurlUrl(const CurlUrl&) = delete;
    CurlUrl& operator=(const CurlUrl&) = delete;
    CURLU* get() const { return handle_; }

    CURLUcode set(CURLUPart part, const std::string& value, unsigned flags = 0) {
        return curl_url_set(handle_, part, value.c_str(), flags);
    }
    // The part's text, or an empty text with the code when it has none.
    CURLUcode get(CURLUPart part, std::string& out, unsigned flags = 0) const {
        char* value = nullptr;
        CURLUcode rc = curl_url_get(handle_, part, &value, flags);
        out = rc == CURLUE_OK && value ? value : "";
        curl_free(value);
        return rc;
    }

  private:
    CURLU* handle_;
};

// A multi handle: here the holder of one connection cache, driving one transfer at a time.
class CurlMulti {
  public:
    CurlMulti() : handle_((ensure_curl_initialized(), curl_multi_init())) {}
    ~CurlMulti() {
        if (handle_) curl_multi_cleanup(handle_);
    }
    CurlMulti(const CurlMulti&) = delete;
    CurlMulti& operator=(const CurlMulti&) = delete;
    CURLM* get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

  private:
    CURLM* handle_;
};

// The connection caches of one HttpClient. curl cannot share a connection cache between threads
// safely (its share interface documents connection sharing as unsafe across concurrent threads),
// so each transfer borrows a whole cache for its run and gives it back: a cache is only ever
// used by one thread at a time, and idle connections are still reused by later requests.
class ConnectionPool {
  public:
    // An idle cache, or a new one; null only when curl cannot allocate.
    std::unique_ptr<CurlMulti> take() {
        {
            std::lock_guard lock(mutex_);
            if (!idle_.empty()) {
                auto multi = std::move(idle_.back());
                idle_.pop_back();
                return multi;
            }
        }
        auto multi = std::make_unique<CurlMulti>();
        if (!*multi) return nullptr;
        return multi;
    }
    // Keeps the cache for the next transfer; past kMaxIdle caches it is closed instead.
    void give_back(std::unique_ptr<CurlMulti> multi) {
        std::lock_guard lock(mutex_);
        if (idle_.size() < kMaxIdle) idle_.push_back(std::move(multi));
    }

  private:
    static constexpr std::size_t kMaxIdle = 8;
    std::mutex mutex_;
    std::vector<std::unique_ptr<CurlMulti>> idle_;
};

// The DNS cache, TLS sessions and cookie jar shared by every easy handle of one HttpClient, with
// the locks curl asks for. Connections are not shared here (see ConnectionPool).
class CurlShare {
  public:
    CurlShare();
    ~CurlShare();
    CurlShare(const CurlShare&) = delete;
    CurlShare& operator=(const CurlShare&) = delete;
    CURLSH* get() const { return handle_; }

  private:
    static void lock(CURL*, curl_lock_data data, curl_lock_access, void* self);
    static void unlock(CURL*, curl_lock_data data, void* self);
    CURLSH* handle_;
    std::mutex mutexes_[CURL_LOCK_DATA_LAST];
};

}  // namespace vorlaquin::netkit::detail
