#include "vorlaquin/store-google/text.hpp"

#include <array>
#include <limits>

#include "vorlaquin/base/text.hpp"

namespace vorlaquin::store_google {

namespace {

struct NamedEntity {
    std::string_view name;
    std::string_view text;
};

constexpr std::array<NamedEntity, 7> kNamedEntities = {{
    {"lt", "<"},
    {"gt", ">"},
    {"amp", "&"},
    {"#39", "'"},
    {"quot", "\""},
    {"apos", "'"},
    {"nbsp", "\u00A0"},
}};

constexpr std::array<std::string_view, 5> kLineBreaks = {"<br>", "<br/>", "<br />", "<BR>", "</p>"};

// An entity that reaches beyond this many bytes from its "&" is left as written.
constexpr std::size_t kEntityReach = 12;

void replace_all(std::string& text, std::string_view from, std::string_view to) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (true) {
        const std::size_t hit = text.find(from, pos);
        if (hit == std::string::npos) break;
        out.append(text, pos, hit - pos);
        out += to;
        pos = hit + from.size();
    }
    out.append(text, pos, std::string::npos);
    text = std::move(out);
}

std::optional<char32_t> parse_code_point(std::string_view digits, unsigned base) {
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : digits) {
        unsigned d = 0;
        if (c >= '0' && c <= '9') {
            d = static_cast<unsigned>(c - '0');
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            d = static_cast<unsigned>(c - 'a' + 10);
        } else if (base == 16 && c >= 'A' && c <= 'F') {
            d = static_cast<unsigned>(c - 'A' + 10);
        } else {
            return std::nullopt;
        }
        value = value * base + d;
        if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    }
    if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
    return static_cast<char32_t>(value);
}

// The text of an entity name (what lies between "&" and ";"), or none when it is not one.
std::optional<std::string> decode_entity(std::string_view name) {
    for (const auto& entity : kNamedEntities) {
        if (entity.name == name) return std::string(entity.text);
    }
    if (name.size() < 2 || name[0] != '#') return std::nullopt;
    std::optional<char32_t> cp;
    if (name[1] == 'x' || name[1] == 'X') {
        cp = parse_code_point(name.substr(2), 16);
    } else {
        cp = parse_code_point(name.substr(1), 10);
    }
    if (!cp) return std::nullopt;
    std::string out;
    append_utf8(out, *cp);
    return out;
}

std::string strip_tags(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool in_tag = false;
    for (char c : text) {
        if (in_tag) {
            if (c == '>') in_tag = false;
        } else if (c == '<') {
            in_tag = true;
        } else {
            out += c;
        }
    }
    return out;
}

std::string decode_entities(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t amp = text.find('&', pos);
        if (amp == std::string_view::npos) break;
        out.append(text.substr(pos, amp - pos));
        const std::string_view window = text.substr(amp, kEntityReach);
        const std::size_t semi = window.find(';');
        std::optional<std::string> decoded;
        if (semi != std::string_view::npos) decoded = decode_entity(window.substr(1, semi - 1));
        if (decoded) {
            out += *decoded;
            pos = amp + semi + 1;
        } else {
            out += '&';
            pos = amp + 1;
        }
    }
    if (pos < text.size()) out.append(text.substr(pos));
    return out;
}

}  // namespace

std::string clean_html_text(std::string_view text) {
    std::string work(text);
    for (std::string_view form : kLineBreaks) replace_all(work, form, "\n");
    return std::string(trim_unicode(decode_entities(strip_tags(work))));
}

std::optional<std::uint64_t> parse_installs(std::string_view text) {
    bool any = false;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') continue;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
        any = true;
    }
    if (!any) return std::nullopt;
    return value;
}

std::string trim_ascii_lower(std::string_view text) {
    return ascii_lower(trim_unicode(text));
}

bool is_block_page(std::string_view url, std::string_view body) {
    if (url.find("/sorry/") != std::string_view::npos) return true;
    std::size_t start = 0;
    while (start < body.size()) {
        std::size_t next = start;
        if (!is_unicode_whitespace(decode_utf8(body, next))) break;
        start = next;
    }
    if (body.substr(start).starts_with(")]}'")) return false;
    if (body.find("AF_initDataCallback") != std::string_view::npos) return false;
    for (std::string_view mark : {"/sorry/", "g-recaptcha", "unusual traffic"}) {
        if (body.find(mark) != std::string_view::npos) return true;
    }
    return false;
}

}  // namespace vorlaquin::store_google
