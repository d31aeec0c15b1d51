#include "vorlaquin/store-google/lazy_json.hpp"

#include <mutex>

#include "fast_json.hpp"

namespace vorlaquin::store_google {

struct LazyJson::State {
    std::string text;  // until the tree is built
    std::once_flag built;
    std::shared_ptr<const Json> tree;
};

LazyJson::LazyJson(std::shared_ptr<const nlohmann::json> tree) {
    if (!tree) return;
    state_ = std::make_shared<State>();
    state_->tree = std::move(tree);
}

LazyJson LazyJson::from_checked_text(std::string text) {
    LazyJson value;
    value.state_ = std::make_shared<State>();
    value.state_->text = std::move(text);
    return value;
}

const nlohmann::json* LazyJson::get() const {
    if (!state_) return nullptr;
    State& state = *state_;
    std::call_once(state.built, [&state] {
        if (state.tree) return;
        state.tree = std::make_shared<const Json>(
            detail::build_checked_json(state.text, state.text.capacity() - state.text.size()));
        std::string().swap(state.text);
    });
    return state.tree.get();
}

}  // namespace vorlaquin::store_google
