#include "vorlaquin/store-apple/listing_page.hpp"

#include <charconv>

#include "vorlaquin/base/json.hpp"
#include "vorlaquin/base/text.hpp"

namespace vorlaquin::store_apple {

namespace {

constexpr std::string_view kContext = "public listing page";
constexpr std::string_view kSubtitleMarker = "class=\"subtitle";

// A trimmed, non-empty string member.
std::optional<std::string> text_at(const Json* v) {
    if (!v || !v->is_string()) return std::nullopt;
    std::string_view t = trim_unicode(v->get_ref<const std::string&>());
    if (t.empty()) return std::nullopt;
    return std::string(t);
}

const Json* path(const Json& root, std::initializer_list<std::string_view> keys) {
    const Json* at = &root;
    for (auto key : keys) {
        if (!at->is_object()) return nullptr;
        auto it = at->find(key);
        if (it == at->end()) return nullptr;
        at = &*it;
    }
    return at;
}

std::optional<Json> script_json(std::string_view html, std::string_view marker) {
    auto body = script_body(html, marker);
    if (!body) return std::nullopt;
    auto parsed = parse_json(*body);
    if (!parsed || !parsed->is_object()) return std::nullopt;
    return std::move(*parsed);
}

struct Found {
    std::optional<std::string> name, subtitle, description;
};

Found server_data(std::string_view html, std::string_view app_id) {
    Found f;
    auto doc = script_json(html, "serialized-server-data");
    if (!doc) return f;
    const Json* data = path(*doc, {"data"});
    if (!data || !data->is_array() || data->empty()) return f;
    const Json* chosen = nullptr;
    for (const auto& e : *data) {
        const Json* adam = path(e, {"data", "lockup", "adamId"});
        if (adam && adam->is_string() && adam->get_ref<const std::string&>() == app_id) {
            chosen = &e;
            break;
        }
    }
    if (!chosen) {
        for (const auto& e : *data) {
            const Json* title = path(e, {"data", "lockup", "title"});
            if (title && title->is_string()) {
                chosen = &e;
                break;
            }
        }
    }
    if (!chosen) return f;
    const Json* lockup_title = path(*chosen, {"data", "lockup", "title"});
    f.name = lockup_title && lockup_title->is_string() ? text_at(lockup_title)
                                                       : text_at(path(*chosen, {"data", "title"}));
    f.subtitle = text_at(path(*chosen, {"data", "lockup", "subtitle"}));
    const Json* items = path(*chosen, {"data", "shelfMapping", "description", "items"});
    if (items && items->is_array() && !items->empty()) {
        f.description = text_at(path((*items)[0], {"paragraph", "text"}));
    }
    return f;
}

// A numeric reference's code point, when it is a Unicode scalar value.
std::optional<char32_t> numeric_reference(std::string_view name) {
    if (name.size() < 2 || name[0] != '#') return std::nullopt;
    std::string_view digits = name.substr(1);
    int base = 10;
    if (digits[0] == 'x' || digits[0] == 'X') {
        base = 16;
        digits.remove_prefix(1);
    }
    if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    std::uint32_t value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    if (ec != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
    if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
    return static_cast<char32_t>(value);
}

}  // namespace

std::optional<std::string> script_body(std::string_view html, std::string_view marker) {
    std::size_t pos = 0;
    while (true) {
        const auto open = html.find("<script", pos);
        if (open == std::string_view::npos) return std::nullopt;
        const auto tag_end = html.find('>', open);
        if (tag_end == std::string_view::npos) return std::nullopt;
        const auto close = html.find("</script>", tag_end);
        if (close == std::string_view::npos) return std::nullopt;
        if (html.substr(open, tag_end - open).find(marker) != std::string_view::npos) {
            return std::string(html.substr(tag_end + 1, close - tag_end - 1));
        }
        pos = close;
    }
}

std::string decode_entities(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto amp = text.find('&', i);
        if (amp == std::string_view::npos) {
            out.append(text.substr(i));
            break;
        }
        out.append(text.substr(i, amp - i));
        const auto semi = text.find(';', amp + 1);
        if (semi == std::string_view::npos || semi - amp > 10) {
            out += '&';
            i = amp + 1;
            continue;
        }
        const std::string_view name = text.substr(amp + 1, semi - amp - 1);
        std::optional<std::string> decoded;
        if (name == "lt")
            decoded = "<";
        else if (name == "gt")
            decoded = ">";
        else if (name == "amp")
            decoded = "&";
        else if (name == "quot")
            decoded = "\"";
        else if (name == "apos")
            decoded = "'";
        else if (name == "nbsp")
            decoded = "\u00A0";
        else if (auto cp = numeric_reference(name)) {
            decoded.emplace();
            append_utf8(*decoded, *cp);
        }
        if (!decoded) {
            out += '&';
            i = amp + 1;
            continue;
        }
        out += *decoded;
        i = semi + 1;
    }
    return out;
}

std::optional<std::string> text_between(std::string_view html, std::string_view start,
                                        std::string_view end) {
    const auto at = html.find(start);
    if (at == std::string_view::npos) return std::nullopt;
    const auto gt = html.find('>', at);
    if (gt == std::string_view::npos) return std::nullopt;
    const std::string_view rest = html.substr(gt + 1);
    const auto stop = rest.find(end);
    if (stop == std::string_view::npos) return std::nullopt;
    std::string visible;
    bool in_tag = false;
    for (char c : rest.substr(0, stop)) {
        if (c == '<') {
            in_tag = true;
        } else if (c == '>' && in_tag) {
            visible += ' ';
            in_tag = false;
        } else if (!in_tag) {
            visible += c;
        }
    }
    const std::string decoded = decode_entities(visible);
    std::string out;
    std::string word;
    for (std::size_t pos = 0; pos < decoded.size();) {
        const std::size_t before = pos;
        const char32_t cp = decode_utf8(decoded, pos);
        if (is_unicode_whitespace(cp)) {
            if (!word.empty()) {
                if (!out.empty()) out += ' ';
                out += word;
                word.clear();
            }
        } else {
            word.append(decoded, before, pos - before);
        }
    }
    if (!word.empty()) {
        if (!out.empty()) out += ' ';
        out += word;
    }
    if (out.empty()) return std::nullopt;
    return out;
}

Result<rules::Listing, AppStoreError> parse_listing_page(std::string_view html,
                                                         std::string_view app_id,
                                                         std::string_view locale) {
    const Found a = server_data(html, app_id);
    Found b;
    if (auto doc = script_json(html, "software-application")) {
        b.name = text_at(path(*doc, {"name"}));
        b.description = text_at(path(*doc, {"description"}));
    }
    rules::Listing listing;
    listing.locale = std::string(locale);
    listing.title = a.name ? a.name : b.name ? b.name : text_between(html, "<h1", "</h1>");
    if (!listing.title) {
        return unexpected(AppStoreError::parse(std::string(kContext), "no app name found in page"));
    }
    listing.subtitle = a.subtitle ? a.subtitle : text_between(html, kSubtitleMarker, "</p>");
    listing.description = b.description ? b.description : a.description;
    return listing;
}

Result<rules::Listing, AppStoreError> fetch_listing_page(const AppStoreClient& client,
                                                         std::string_view country,
                                                         std::string_view app_id,
                                                         std::string_view locale,
                                                         std::stop_token stop) {
    const std::string code = VQ_TRY(normalize_country(country));
    const auto ids = VQ_TRY(normalize_app_ids({std::string(app_id)}));
    netkit::RequestSpec spec(client.config().web_base + "/" + code + "/app/id" + ids.at(0));
    spec = netkit::with_query_param(std::move(spec), "l", locale);
    spec = netkit::with_header(std::move(spec), "Accept-Language", locale);
    const std::string html = VQ_TRY(client.fetch(kWebHostKey, spec, kContext, stop));
    return parse_listing_page(html, ids.at(0), locale);
}

}  // namespace vorlaquin::store_apple
