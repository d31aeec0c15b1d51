#include "vorlaquin/rules/text_fold.hpp"

#include <algorithm>
#include <array>
#include <mutex>
#include <shared_mutex>

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include "vorlaquin/base/text.hpp"

namespace vorlaquin::rules {
namespace {

// Letters without a decomposition that still fold to ASCII.
struct SpecialLetter {
    char32_t letter;
    std::string_view ascii;
};
constexpr std::array<SpecialLetter, 9> kSpecialLetters{{
    {U'\u00DF', "ss"},
    {U'\u00E6', "ae"},
    {U'\u00F8', "o"},
    {U'\u0153', "oe"},
    {U'\u0142', "l"},
    {U'\u0111', "d"},
    {U'\u00F0', "d"},
    {U'\u00FE', "th"},
    {U'\u0131', "i"},
}};

constexpr std::array<std::string_view, 13> kSingularExceptions{
    "news",   "plus",   "this",   "lens",    "chess",   "atlas",  "maths",
    "series", "always", "canvas", "species", "perhaps", "physics"};

struct ScriptRange {
    char32_t first;
    char32_t last;
};
constexpr std::array<ScriptRange, 13> kAsianScripts{{
    {0x0E00, 0x0EFF},    // Thai and Lao
    {0x1000, 0x109F},    // Myanmar
    {0x1100, 0x11FF},    // Hangul Jamo
    {0x1780, 0x17FF},    // Khmer
    {0x3040, 0x30FF},    // Hiragana and Katakana
    {0x3130, 0x318F},    // Hangul Compatibility Jamo
    {0x31F0, 0x31FF},    // Katakana Phonetic Extensions
    {0x3400, 0x4DBF},    // CJK Extension A
    {0x4E00, 0x9FFF},    // CJK Unified Ideographs
    {0xAC00, 0xD7AF},    // Hangul Syllables
    {0xF900, 0xFAFF},    // CJK Compatibility Ideographs
    {0xFF66, 0xFF9F},    // Half-width Katakana
    {0x20000, 0x2FA1F},  // CJK Extensions B and later, Compatibility Supplement
}};

bool is_apostrophe(char32_t c) {
    return c == U'\'' || c == U'\u02BC' || c == U'\u2019';
}

struct Normalizers {
    const icu::Normalizer2* nfkd = nullptr;
    const icu::Normalizer2* nfc = nullptr;
};

// ICU hands out process-wide singletons; looking them up once keeps the per-character path free
// of lock and lookup costs.
const Normalizers& normalizers() {
    static const Normalizers instance = [] {
        Normalizers n;
        UErrorCode status = U_ZERO_ERROR;
        n.nfkd = icu::Normalizer2::getNFKDInstance(status);
        status = U_ZERO_ERROR;
        n.nfc = icu::Normalizer2::getNFCInstance(status);
        return n;
    }();
    return instance;
}

// The code points that one source character folds to. No single character expands beyond a few
// dozen code points (the longest compatibility decomposition has 18), so a fixed buffer serves.
class CodePoints {
  public:
    void clear() { size_ = 0; }
    void push(char32_t c) {
        if (size_ < data_.size()) data_[size_++] = c;
    }
    void push_ascii(std::string_view s) {
        for (char ch : s) push(static_cast<char32_t>(ch));
    }
    std::size_t size() const { return size_; }
    const char32_t* begin() const { return data_.data(); }
    const char32_t* end() const { return data_.data() + size_; }

  private:
    std::array<char32_t, 128> data_;  // only the first size_ entries are meaningful
    std::size_t size_ = 0;
};

bool is_mark(int8_t category) {
    return category == U_NON_SPACING_MARK || category == U_COMBINING_SPACING_MARK ||
           category == U_ENCLOSING_MARK;
}

bool is_letter_or_number(char32_t c, int8_t category) {
    return category == U_DECIMAL_DIGIT_NUMBER || category == U_LETTER_NUMBER ||
           category == U_OTHER_NUMBER || u_hasBinaryProperty(c, UCHAR_ALPHABETIC);
}

// Accents are dropped only after Latin and Greek letters: other scripts' marks carry meaning.
bool drops_mark(char32_t mark, char32_t last_base) {
    if (mark < 0x0300 || mark > 0x036F || last_base == 0) return false;
    return last_base < 0x0250 || (last_base >= 0x0370 && last_base <= 0x03FF) ||
           (last_base >= 0x1E00 && last_base <= 0x1EFF);
}

// Step 4 of folding: one decomposed code point, filtered against the last base. An apostrophe
// that a decomposition yields (U+0149 gives U+02BC n, U+FF07 gives ') is removed like a written
// one: kept as a letter it would be removed on refolding, and folding must be idempotent.
void filter_code_point(char32_t c, char32_t& last_base, CodePoints& out) {
    if (is_apostrophe(c)) return;
    const int8_t category = u_charType(static_cast<UChar32>(c));
    if (is_mark(category)) {
        if (!drops_mark(c, last_base)) out.push(c);
        return;
    }
    if (is_letter_or_number(c, category)) {
        last_base = c;
        for (const auto& special : kSpecialLetters) {
            if (special.letter == c) {
                out.push_ascii(special.ascii);
                return;
            }
        }
        out.push(c);
        return;
    }
    last_base = 0;
    out.push(U' ');
}

constexpr char32_t kHangulFirst = 0xAC00;
constexpr char32_t kHangulLast = 0xD7A3;

void decompose_hangul(char32_t c, char32_t& last_base, CodePoints& out) {
    const char32_t index = c - kHangulFirst;
    filter_code_point(0x1100 + index / (21 * 28), last_base, out);
    filter_code_point(0x1161 + (index % (21 * 28)) / 28, last_base, out);
    if (index % 28 != 0) filter_code_point(0x11A7 + index % 28, last_base, out);
}

// Step 3 and 4 for one lower-case character.
void decompose_and_filter(char32_t c, char32_t& last_base, CodePoints& out) {
    if (c < 0x80) {
        filter_code_point(c, last_base, out);
        return;
    }
    if (c >= kHangulFirst && c <= kHangulLast) {
        decompose_hangul(c, last_base, out);
        return;
    }
    thread_local icu::UnicodeString decomposition;
    if (!normalizers().nfkd->getDecomposition(static_cast<UChar32>(c), decomposition)) {
        filter_code_point(c, last_base, out);
        return;
    }
    for (int32_t i = 0; i < decomposition.length();) {
        auto d = static_cast<char32_t>(decomposition.char32At(i));
        i += U16_LENGTH(d);
        // A few compatibility forms decompose to capitals (U+2121 gives "TEL"); folded text is
        // lower case throughout, otherwise folding would not be stable under refolding.
        if (u_isupper(static_cast<UChar32>(d))) d = static_cast<char32_t>(u_tolower(d));
        if (d >= kHangulFirst && d <= kHangulLast) {
            decompose_hangul(d, last_base, out);
        } else {
            filter_code_point(d, last_base, out);
        }
    }
}

// Steps 1 to 4 for one non-ASCII source character.
void fold_code_point(char32_t c, char32_t& last_base, CodePoints& out) {
    if (is_apostrophe(c)) return;
    // A precomposed Hangul syllable has no case and its jamo recompose to itself (step 5): skip
    // the round trip, which would cost a normalisation per syllable.
    if (c >= kHangulFirst && c <= kHangulLast) {
        last_base = c;
        out.push(c);
        return;
    }
    if (!u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_CHANGES_WHEN_LOWERCASED)) {
        decompose_and_filter(c, last_base, out);
        return;
    }
    std::array<UChar, 2> source{};
    int32_t source_length = 0;
    U16_APPEND_UNSAFE(source.data(), source_length, static_cast<UChar32>(c));
    std::array<UChar, 16> lower{};
    UErrorCode status = U_ZERO_ERROR;
    const int32_t lower_length = u_strToLower(lower.data(), static_cast<int32_t>(lower.size()),
                                              source.data(), source_length, "", &status);
    if (U_FAILURE(status)) {
        decompose_and_filter(c, last_base, out);
        return;
    }
    for (int32_t i = 0; i < lower_length;) {
        UChar32 l = 0;
        U16_NEXT(lower.data(), i, lower_length, l);
        decompose_and_filter(static_cast<char32_t>(l), last_base, out);
    }
}

// Step 5: canonical composition within the output of one source character. Only a piece with a
// combining mark or Hangul jamo can compose.
template <class Emit>
void compose_and_emit(const CodePoints& cps, Emit&& emit) {
    bool may_compose = false;
    if (cps.size() > 1) {
        for (char32_t c : cps) {
            if (c >= 0x0300) {
                may_compose = true;
                break;
            }
        }
    }
    if (!may_compose) {
        for (char32_t c : cps) emit(c);
        return;
    }
    thread_local icu::UnicodeString source;
    thread_local icu::UnicodeString composed;
    source.remove();
    for (char32_t c : cps) source.append(static_cast<UChar32>(c));
    UErrorCode status = U_ZERO_ERROR;
    normalizers().nfc->normalize(source, composed, status);
    if (U_FAILURE(status)) {
        for (char32_t c : cps) emit(c);
        return;
    }
    for (int32_t i = 0; i < composed.length();) {
        const UChar32 c = composed.char32At(i);
        i += U16_LENGTH(c);
        emit(static_cast<char32_t>(c));
    }
}

// Appends folded characters to `out`, collapsing runs of spaces and leaving none at either end
// (a trailing separator stays pending until a word follows).
class CollapsingWriter {
  public:
    explicit CollapsingWriter(std::string& out) : out_(out) {}
    void put_ascii(char c) {
        if (c == ' ') {
            pending_space_ = !out_.empty();
            return;
        }
        flush_space();
        out_.push_back(c);
    }
    void put(char32_t c) {
        if (c < 0x80) {
            put_ascii(static_cast<char>(c));
            return;
        }
        flush_space();
        append_utf8(out_, c);
    }

  private:
    void flush_space() {
        if (pending_space_) {
            out_.push_back(' ');
            pending_space_ = false;
        }
    }
    std::string& out_;
    bool pending_space_ = false;
};

// Calls on_word for every word of the folded text, in order, without building the whole text.
template <class OnWord>
void for_each_folded_word(std::string_view text, OnWord&& on_word) {
    const std::string folded = fold_text(text);
    std::size_t pos = 0;
    while (pos < folded.size()) {
        std::size_t space = folded.find(' ', pos);
        if (space == std::string::npos) space = folded.size();
        on_word(std::string_view(folded).substr(pos, space - pos));
        pos = space + 1;
    }
}

bool singularize_applies(std::string_view word) {
    if (word.size() < 4) return false;
    for (char c : word) {
        if (c < 'a' || c > 'z') return false;
    }
    for (std::string_view exception : kSingularExceptions) {
        if (word == exception) return false;
    }
    return true;
}

struct GenericState {
    std::shared_mutex mutex;
    std::shared_ptr<const GenericWordSet> installed;
};

GenericState& generic_state() {
    static GenericState state;
    return state;
}

}  // namespace

std::string fold_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    CollapsingWriter writer(out);
    char32_t last_base = 0;
    CodePoints cps;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto byte = static_cast<unsigned char>(text[pos]);
        if (byte < 0x80) {
            ++pos;
            if (byte >= 'A' && byte <= 'Z') {
                last_base = byte + ('a' - 'A');
                writer.put_ascii(static_cast<char>(last_base));
            } else if ((byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9')) {
                last_base = byte;
                writer.put_ascii(static_cast<char>(byte));
            } else if (byte != '\'') {
                last_base = 0;
                writer.put_ascii(' ');
            }
            continue;
        }
        const char32_t c = decode_utf8(text, pos);
        cps.clear();
        fold_code_point(c, last_base, cps);
        compose_and_emit(cps, [&](char32_t f) { writer.put(f); });
    }
    return out;
}

std::vector<FoldedPiece> fold_text_with_offsets(std::string_view text) {
    std::vector<FoldedPiece> pieces;
    char32_t last_base = 0;
    CodePoints cps;
    std::size_t pos = 0;
    while (pos < text.size()) {
        FoldedPiece piece;
        piece.start = pos;
        const char32_t c = decode_utf8(text, pos);
        piece.end = pos;
        cps.clear();
        if (c < 0x80) {
            if (c != U'\'') {
                const char32_t lower = (c >= U'A' && c <= U'Z') ? c + 32 : c;
                filter_code_point(lower, last_base, cps);
            }
        } else {
            fold_code_point(c, last_base, cps);
        }
        compose_and_emit(cps, [&](char32_t f) { append_utf8(piece.text, f); });
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

std::vector<FoldedChar> folded_chars(std::span<const FoldedPiece> pieces) {
    std::vector<FoldedChar> chars;
    for (const auto& piece : pieces) {
        std::size_t pos = 0;
        while (pos < piece.text.size()) {
            chars.push_back({decode_utf8(piece.text, pos), piece.start, piece.end});
        }
    }
    return chars;
}

std::vector<FoldedChar> fold_chars_with_spans(std::string_view text) {
    return folded_chars(fold_text_with_offsets(text));
}

std::string singularize(std::string_view word) {
    if (!singularize_applies(word)) return std::string(word);
    const auto ends_with = [&](std::string_view suffix) { return word.ends_with(suffix); };
    if (ends_with("ies") && word.size() >= 5) {
        return std::string(word.substr(0, word.size() - 3)) + "y";
    }
    if (ends_with("sses") || ends_with("shes") || ends_with("ches") || ends_with("xes") ||
        ends_with("zes")) {
        return std::string(word.substr(0, word.size() - 2));
    }
    if (ends_with("ss") || ends_with("us") || ends_with("is")) return std::string(word);
    if (ends_with("s")) return std::string(word.substr(0, word.size() - 1));
    return std::string(word);
}

std::vector<std::string> singular_words(std::span<const std::string> words) {
    std::vector<std::string> out;
    out.reserve(words.size());
    for (const auto& word : words) out.push_back(singularize(word));
    return out;
}

std::vector<std::string> folded_words(std::string_view text) {
    std::vector<std::string> words;
    for_each_folded_word(text, [&](std::string_view word) { words.emplace_back(word); });
    return words;
}

std::vector<std::string> phrase_tokens(std::string_view text) {
    std::vector<std::string> tokens;
    for_each_folded_word(text, [&](std::string_view word) { tokens.push_back(singularize(word)); });
    return tokens;
}

TextIndex index_text(std::string_view text) {
    TextIndex index;
    index.tokens = phrase_tokens(text);
    std::size_t size = 0;
    for (const auto& token : index.tokens) size += token.size();
    index.joined.reserve(size);
    for (const auto& token : index.tokens) index.joined += token;
    return index;
}

TextIndex index_texts(std::span<const std::optional<std::string_view>> texts) {
    std::string combined;
    bool first = true;
    for (const auto& text : texts) {
        if (!text) continue;
        if (!first) combined.push_back(' ');
        combined.append(*text);
        first = false;
    }
    return index_text(combined);
}

PhraseTerms non_generic_tokens(std::string_view text) {
    PhraseTerms terms;
    TextIndex index = index_text(text);
    terms.tokens = std::move(index.tokens);
    terms.joined = std::move(index.joined);
    const auto generic = generic_set();
    for (const auto& token : terms.tokens) {
        // A token is folded and singular already: refolding would leave it unchanged.
        if (!generic || !generic->contains_token(token)) terms.non_generic.push_back(token);
    }
    return terms;
}

GenericWordSet::GenericWordSet(std::vector<std::string> source) : source_(std::move(source)) {
    for (const auto& entry : source_) {
        std::string word = singularize(fold_text(entry));
        if (!word.empty()) words_.insert(std::move(word));
    }
}

void set_generic_words(std::span<const std::string> words) {
    auto& state = generic_state();
    {
        std::shared_lock lock(state.mutex);
        if (state.installed && std::ranges::equal(state.installed->source(), words)) return;
    }
    auto replacement = std::make_shared<const GenericWordSet>(
        std::vector<std::string>(words.begin(), words.end()));
    std::unique_lock lock(state.mutex);
    state.installed.swap(replacement);
    lock.unlock();
    // The previous set is released here, outside the lock, unless a reader still holds it.
}

std::shared_ptr<const GenericWordSet> generic_set() {
    auto& state = generic_state();
    std::shared_lock lock(state.mutex);
    return state.installed;
}

bool is_generic_word(std::string_view text) {
    const auto set = generic_set();
    if (!set) return false;
    return set->contains_token(singularize(fold_text(text)));
}

bool is_asian_script_char(char32_t c) {
    if (c < 0x0E00) return false;
    for (const auto& range : kAsianScripts) {
        if (c >= range.first && c <= range.last) return true;
    }
    return false;
}

bool has_asian_script(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (static_cast<unsigned char>(text[pos]) < 0x80) {
            ++pos;
            continue;
        }
        if (is_asian_script_char(decode_utf8(text, pos))) return true;
    }
    return false;
}

}  // namespace vorlaquin::rules
