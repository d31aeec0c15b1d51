// Popular searches: what people type into the App Store search box when they start with a seed
// word, from the store's public search hints for the seed and a few fixed endings, merged into
// one ranked list and marked where the project already tracks the phrase. Google Play has no such
// source: its list is empty and marked unsupported.
//
// The hint requests are sent one after another from the caller's thread; the database lock is
// taken once, for the project's keywords, never across a request. Writes nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/base/store.hpp"
#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/storage/keywords.hpp"

namespace vorlaquin::engine {

class Engine;

inline constexpr std::size_t kPopularSeedMaxChars = 60;
inline constexpr std::size_t kPopularSearchesMax = 60;

struct PopularSearch {
    std::string phrase;          // trimmed, lower-cased
    std::uint32_t position = 0;  // from 1
    bool tracked = false;
    friend bool operator==(const PopularSearch&, const PopularSearch&) = default;
};

struct PopularSearches {
    std::string seed;     // trimmed, lower-cased
    std::string country;  // ASCII letters lower-cased, not trimmed
    bool supported = false;
    std::vector<PopularSearch> searches;
    friend bool operator==(const PopularSearches&, const PopularSearches&) = default;
};

// The eight texts appended to the seed, in request order: "", " ", " a", " f", " s", " t", " p",
// " m".
const std::vector<std::string_view>& popular_search_endings();

// Every text of every list in order, trimmed and lower-cased, without blanks and repeats; at most
// 60.
std::vector<std::string> unique_phrases(const std::vector<std::vector<std::string>>& lists);

// The keywords' labels lower-cased (not trimmed), in order.
std::vector<std::string> lowercase_all(const std::vector<storage::KeywordRow>& keywords);

// invalid_input "no App Store storefront for this market" without one.
ApiResult<std::uint32_t> require_storefront_id(std::optional<std::uint32_t> storefront_id);

// The popular searches of `seed` in the market. Failures: invalid_input "type a seed word (1–60
// characters)", the market errors, the converted error of the first hint request (a later one is
// only logged as "hint request skipped"), the project id's error, storage failures.
ApiResult<PopularSearches> popular_searches(Engine& engine,
                                            std::optional<std::string_view> project_id, Store store,
                                            std::string_view country, std::string_view seed,
                                            std::stop_token stop = {});

}  // namespace vorlaquin::engine
