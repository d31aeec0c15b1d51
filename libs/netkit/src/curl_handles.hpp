// RAII owners of libcurl's handles. Private to the kit: curl headers never reach public headers.
#pragma once

#include <mutex>
#include <string>
#include <string_view>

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

// The connection pool, DNS cache, TLS sessions and cookie jar shared by every easy handle of one
// HttpClient, with the locks curl asks for.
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
