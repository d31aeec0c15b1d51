// A JSON value shared read-only by every copy of its handle: either a tree given whole, or JSON
// text already checked to be valid whose tree is built on first use. Readers check a whole answer
// cheaply and pay for trees only where they read; the tree is built once, by whichever thread asks
// first, and copies of the handle share it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace vorlaquin::store_google {

class LazyJson {
  public:
    LazyJson() = default;
    LazyJson(std::nullptr_t) {}
    LazyJson(std::shared_ptr<const nlohmann::json> tree);
    // `text` must be one JSON document the library's readers accepted (see json_text.hpp).
    static LazyJson from_checked_text(std::string text);

    // The tree, built here on first use; null when the handle is empty.
    const nlohmann::json* get() const;
    const nlohmann::json& operator*() const { return *get(); }
    const nlohmann::json* operator->() const { return get(); }
    explicit operator bool() const { return state_ != nullptr; }
    friend bool operator==(const LazyJson& value, std::nullptr_t) { return !value.state_; }

  private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace vorlaquin::store_google
