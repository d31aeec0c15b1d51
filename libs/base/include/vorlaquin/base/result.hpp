// Errors are values: every fallible operation returns Result<T, E>, and VQ_TRY propagates a failure
// in one word so that the happy path reads straight down.
#pragma once

#include <type_traits>
#include <utility>

#include <tl/expected.hpp>

namespace vorlaquin {

template <class T, class E>
using Result = tl::expected<T, E>;

using tl::unexpected;

namespace detail {
// The value of a successful Result, moved out (nothing for Result<void, E>).
template <class R>
typename std::remove_cvref_t<R>::value_type try_value(R&& result) {
    if constexpr (!std::is_void_v<typename std::remove_cvref_t<R>::value_type>) {
        return std::move(*result);
    }
}
}  // namespace detail

}  // namespace vorlaquin

// VQ_TRY(expr): evaluates a Result; on failure returns its error from the enclosing function
// (converted to that function's error type), otherwise yields the value. A GNU statement
// expression, supported by g++ and clang.
#define VQ_TRY(expr)                                                          \
    ({                                                                        \
        auto&& vq_try_result_ = (expr);                                       \
        if (!vq_try_result_) {                                                \
            return ::tl::unexpected(std::move(vq_try_result_).error());       \
        }                                                                     \
        ::vorlaquin::detail::try_value(vq_try_result_);                       \
    })
