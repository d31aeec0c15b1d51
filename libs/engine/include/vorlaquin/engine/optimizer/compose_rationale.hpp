// The compose rationale as the owner reads it: the AI explains its options in its own numbering and
// may recommend one, while the optimizer shows only the options it kept, under its own numbers, and
// recommends from measured reach. `clean_rationale` renumbers the option mentions, drops every
// sentence that recommends and every sentence about an option that was not kept. Pure functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorlaquin::engine {

// A place that names an option by number: the byte range of its digits and their value.
struct OptionMention {
    std::size_t start = 0;
    std::size_t end = 0;
    std::uint64_t number = 0;
    friend bool operator==(const OptionMention&, const OptionMention&) = default;
};

// "option" (any ASCII case, also inside a longer word, optionally "options"), then at least one
// space or "#", then digits: "option 2", "Options #3", "adoption 3"; not "option2".
std::vector<OptionMention> option_mentions(std::string_view text);

// The sentences of a text, each trimmed: a sentence ends after ".", "!" or "?" followed by white
// space or the end of the text ("2.0" does not end one).
std::vector<std::string_view> split_sentences(std::string_view text);

// The sentence with its option numbers rewritten to the shown ones (the option at position M of
// `kept` is shown as base + M + 1), or nothing when it recommends or names an option not kept.
std::optional<std::string> renumber_sentence(std::string_view sentence, bool numbered_from_zero,
                                             std::span<const std::size_t> kept, std::size_t base);

// The rationale renumbered line by line; runs of blank lines become one, none at either end.
std::string clean_rationale(std::string_view rationale, std::span<const std::size_t> kept,
                            std::size_t base, std::size_t recommended);

}  // namespace vorlaquin::engine
