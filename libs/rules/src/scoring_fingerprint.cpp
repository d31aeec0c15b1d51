#include "vorlaquin/rules/scoring_fingerprint.hpp"

#include <algorithm>
#include <bit>
#include <string>
#include <vector>

#include "vorlaquin/base/text.hpp"
#include "vorlaquin/rules/text_fold.hpp"

namespace vorlaquin::rules {
namespace {

// FNV-1a with its own start state, so that a fingerprint never equals a plain FNV hash.
constexpr std::uint64_t kStartState = 0x2f12bad711b37a6dULL;
constexpr std::uint64_t kPrime = 0x100000001b3ULL;

class Fnv1a {
  public:
    void byte(std::uint8_t b) { state_ = (state_ ^ b) * kPrime; }
    void bytes(std::string_view text) {
        for (const char c : text) byte(static_cast<std::uint8_t>(c));
    }
    // Both zeros are written as eight zero bytes; every other value, NaN included, with its bits.
    void number(double value) {
        const std::uint64_t bits = value == 0.0 ? 0 : std::bit_cast<std::uint64_t>(value);
        for (int i = 0; i < 8; ++i) byte(static_cast<std::uint8_t>(bits >> (8 * i)));
    }
    std::uint64_t state() const { return state_; }

  private:
    std::uint64_t state_ = kStartState;
};

void curve(Fnv1a& hash, std::string_view name, const std::optional<AutocompleteCurve>& curve) {
    hash.bytes(name);
    hash.byte(0xFF);
    if (!curve) {
        hash.byte(0x00);
        return;
    }
    hash.byte(0x01);
    hash.number(curve->position_weight);
    hash.number(curve->decay);
    hash.byte(curve->extended);
    hash.byte(curve->unsuggested);
    hash.number(curve->weight);
}

}  // namespace

std::uint64_t scoring_fingerprint(const ScoringTables& tables) {
    std::vector<std::string> words;
    words.reserve(tables.generic_words.size());
    for (const auto& word : tables.generic_words) {
        std::string singular = singularize(fold_text(word));
        if (!singular.empty()) words.push_back(std::move(singular));
    }
    std::sort(words.begin(), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());

    Fnv1a hash;
    for (const auto& word : words) {
        hash.bytes(word);
        hash.byte(0x00);
    }
    const auto& autocomplete = tables.autocomplete;
    curve(hash, "autocomplete.apple", autocomplete ? autocomplete->apple : std::nullopt);
    curve(hash, "autocomplete.google", autocomplete ? autocomplete->google : std::nullopt);
    return hash.state();
}

std::optional<std::uint64_t> parse_scoring_fingerprint(std::string_view text) {
    if (text.size() != 16) return std::nullopt;
    if (text.front() == '+') text.remove_prefix(1);
    std::uint64_t value = 0;
    for (const char c : text) {
        const int digit = hex_digit_value(c);
        if (digit < 0) return std::nullopt;
        value = (value << 4) | static_cast<std::uint64_t>(digit);
    }
    return value;
}

}  // namespace vorlaquin::rules
