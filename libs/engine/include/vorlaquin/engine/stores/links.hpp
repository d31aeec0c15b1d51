// Web links in listing text: finding them, and reducing one to the host that identifies it, so the
// listing review can tell a rewritten or localized listing's links from the main listing's.
//
// A link is "http://" or "https://" (lower case) followed by the longest run of characters that
// are neither white space nor one of < > " ' ) ]; trailing . , ! : ; ? are not part of it. Pure
// functions; the expression is compiled once and shared by all threads.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorlaquin::engine {

// Every link in the text, in order of appearance.
std::vector<std::string> find_urls(std::string_view text);

// The next link at or after byte `from`: the link and the byte just past its match (before the
// trailing punctuation was removed), or none.
struct FoundLink {
    std::string url;
    std::size_t end = 0;
};
std::optional<FoundLink> next_link(std::string_view text, std::size_t from);

// The comparable host: the text between the first "://" and the next one (the whole text without
// "://"), cut at the first '/', '?' or '#', without leading "www." repeats, ASCII lower-cased. A
// user name or a port stays part of it.
std::string link_host(std::string_view link);

}  // namespace vorlaquin::engine
