// Small text functions of the Google Play client: HTML fragments of listings to plain text,
// installs figures to numbers, lookup keys to their normal form, and the test that tells a refusal
// page ("sorry", captcha) from data. Pure functions, callable from any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorlaquin::store_google {

// Line breaks ("<br>", "<br/>", "<br />", "<BR>", "</p>") become line feeds, every other tag is
// removed (an unclosed "<" removes the rest), the entities lt, gt, amp, quot, apos, #39, nbsp and
// numeric references are decoded after that (so "&lt;b&gt;" stays as text "<b>"), and white space
// is trimmed at both ends. Interior runs of white space are kept.
std::string clean_html_text(std::string_view text);

// The ASCII digits of the text read as one number ("1,000,000+" gives 1000000, "10M+" gives 10);
// none without digits or beyond 64 bits.
std::optional<std::uint64_t> parse_installs(std::string_view text);

// Trimmed of Unicode white space, ASCII letters lower-cased, everything else unchanged.
std::string trim_ascii_lower(std::string_view text);

// Whether a success response of Google Play is a refusal: a "/sorry/" URL, or a body that is
// neither a batch RPC answer nor a page with data blocks and mentions "/sorry/", "g-recaptcha" or
// "unusual traffic". Case-sensitive substring tests.
bool is_block_page(std::string_view url, std::string_view body);

}  // namespace vorlaquin::store_google
