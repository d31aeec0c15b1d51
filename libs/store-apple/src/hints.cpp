#include "vorlaquin/store-apple/hints.hpp"

#include <algorithm>

#include "vorlaquin/base/text.hpp"

namespace vorlaquin::store_apple {

namespace {

constexpr std::string_view kHintsPath = "/WebObjects/MZSearchHints.woa/wa/hints";
constexpr std::string_view kHintsKey = "<key>hints</key>";
constexpr std::string_view kTermKey = "<key>term</key>";
constexpr std::string_view kStringOpen = "<string>";
constexpr std::string_view kStringClose = "</string>";

// Each step works on the result of the previous one, so "&amp;amp;" decodes one level only.
constexpr std::pair<std::string_view, std::string_view> kEntities[] = {
    {"&lt;", "<"},   {"&gt;", ">"},  {"&quot;", "\""},
    {"&apos;", "'"}, {"&#39;", "'"}, {"&amp;", "&"}};

std::string replace_all(std::string text, std::string_view from, std::string_view to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

}  // namespace

Result<std::string, AppStoreError> store_front_header(const rules::MarketInfo& market) {
    if (!market.appleStorefrontId) {
        return unexpected(
            AppStoreError::invalid_input("invalid country code '" + market.country + "'"));
    }
    std::string value = std::to_string(*market.appleStorefrontId);
    if (market.appleLanguageId) value += "-" + std::to_string(*market.appleLanguageId);
    return value + ",29";
}

std::vector<std::string> parse_hint_terms(std::string_view answer) {
    std::vector<std::string> terms;
    std::size_t pos = 0;
    while (true) {
        const auto key = answer.find(kTermKey, pos);
        if (key == std::string_view::npos) break;
        const auto open = answer.find(kStringOpen, key + kTermKey.size());
        if (open == std::string_view::npos) break;
        const auto start = open + kStringOpen.size();
        const auto close = answer.find(kStringClose, start);
        if (close == std::string_view::npos) break;
        std::string term(trim_unicode(answer.substr(start, close - start)));
        for (auto [from, to] : kEntities) term = replace_all(std::move(term), from, to);
        if (!term.empty() && std::find(terms.begin(), terms.end(), term) == terms.end()) {
            terms.push_back(std::move(term));
        }
        pos = close + kStringClose.size();
    }
    return terms;
}

Result<std::vector<std::string>, AppStoreError> search_hints(const AppStoreClient& client,
                                                             const rules::MarketInfo& market,
                                                             std::string_view term,
                                                             std::stop_token stop) {
    const std::string trimmed(trim_unicode(term));
    if (trimmed.empty()) return unexpected(AppStoreError::invalid_input("search term is empty"));
    VQ_TRY(normalize_country(market.country));
    const std::string store_front = VQ_TRY(store_front_header(market));

    netkit::RequestSpec spec(client.config().search_base + std::string(kHintsPath));
    spec = netkit::with_query_param(std::move(spec), "clientApplication", "Software");
    spec = netkit::with_query_param(std::move(spec), "term", trimmed);
    spec = netkit::with_header(std::move(spec), "X-Apple-Store-Front", store_front);
    const std::string body = VQ_TRY(client.fetch(kSearchHostKey, spec, trimmed, std::move(stop)));
    if (body.find(kHintsKey) == std::string::npos) {
        return unexpected(AppStoreError::parse("search hints", "the answer has no hints list"));
    }
    return parse_hint_terms(body);
}

}  // namespace vorlaquin::store_apple
