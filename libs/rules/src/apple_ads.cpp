#include "vorlaquin/rules/apple_ads.hpp"

#include <algorithm>
#include <cmath>
#include <compare>
#include <cstdio>
#include <set>

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include "vorlaquin/base/text.hpp"
#include "vorlaquin/base/text_words.hpp"
#include "vorlaquin/rules/store_locales.hpp"
#include "vorlaquin/rules/text_fold.hpp"

namespace vorlaquin::rules {
namespace {

constexpr double kTolerance = 1e-9;

double minor_unit(std::string_view currency) {
    return currency_decimals(currency) == 0 ? 1.0 : 0.01;
}

// Rounded to the currency's minor unit, halves away from zero, and never below one unit.
double round_to_unit(double amount, double unit) {
    return std::max(std::round(amount / unit) * unit, unit);
}

bool is_whole_positive_amount(double amount, double unit) {
    return std::isfinite(amount) && amount > 0.0 &&
           std::abs(round_to_unit(amount, unit) - amount) < kTolerance;
}

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (const auto& part : parts) {
        if (!out.empty()) out += separator;
        out += part;
    }
    return out;
}

std::string nfkc(const std::string& text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer = icu::Normalizer2::getNFKCInstance(status);
    if (U_FAILURE(status)) return text;
    icu::UnicodeString normalized =
        normalizer->normalize(icu::UnicodeString::fromUTF8(text), status);
    if (U_FAILURE(status)) return text;
    std::string out;
    normalized.toUTF8String(out);
    return out;
}

std::string ascii_upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

std::string storefront_problem(AdsAvailability status) {
    switch (status) {
        case AdsAvailability::approval_required:
            return "This storefront needs Apple's approval first; create it in Apple Ads.";
        case AdsAvailability::suspended:
            return "Apple has suspended Apple Ads in this storefront.";
        case AdsAvailability::unsupported:
            return "This storefront isn't on Apple's list of Apple Ads countries.";
        case AdsAvailability::available:
            break;
    }
    return {};
}

}  // namespace

std::optional<double> median(std::vector<double> values) {
    if (values.empty()) return std::nullopt;
    std::sort(values.begin(), values.end(),
              [](double a, double b) { return std::strong_order(a, b) < 0; });
    const std::size_t mid = values.size() / 2;
    if (values.size() % 2 == 1) return values[mid];
    return (values[mid - 1] + values[mid]) / 2.0;
}

std::optional<double> bid_from_history(const std::vector<std::pair<double, double>>& history,
                                       double target_score) {
    const auto weight = [](double score) {
        return 0.25 + 0.75 * std::clamp(score / 10.0, 0.0, 1.0);
    };
    std::vector<double> normalized;
    for (const auto& [score, cost_per_tap] : history) {
        if (cost_per_tap > 0.0) normalized.push_back(cost_per_tap / weight(score));
    }
    auto middle = median(std::move(normalized));
    if (!middle) return std::nullopt;
    return weight(target_score) * *middle;
}

AdsBidOptions ads_bid_options(AdsBidSource source, std::string_view basis,
                              const std::array<double, 3>& factors, std::string_view currency,
                              double base_cost_per_tap) {
    const double unit = minor_unit(currency);
    AdsBidOptions options;
    options.standard = round_to_unit(factors[1] * base_cost_per_tap, unit);
    const double low = round_to_unit(factors[0] * base_cost_per_tap, unit);
    const double high = round_to_unit(factors[2] * base_cost_per_tap, unit);
    if (low < options.standard) options.low = low;
    if (high > options.standard) options.high = high;
    options.basis = basis;
    options.currency = currency;
    options.base_cost_per_tap = base_cost_per_tap;
    options.source = source;
    return options;
}

Result<ValidatedCampaign, std::vector<std::string>> validate_campaign_draft(
    const CampaignDraftCheck& draft) {
    std::vector<std::string> problems;
    ValidatedCampaign campaign;

    campaign.storefront = ascii_lower(trim_unicode(draft.storefront));
    const auto status = apple_ads_storefront_status(campaign.storefront);
    if (status != AdsAvailability::available) problems.push_back(storefront_problem(status));

    campaign.name = std::string(trim_unicode(draft.name));
    const std::size_t name_chars = char_count(campaign.name);
    if (name_chars == 0 || name_chars > kCampaignNameMaxChars) {
        problems.push_back("The campaign name must be 1-" + std::to_string(kCampaignNameMaxChars) +
                           " characters.");
    }
    const bool name_taken = std::any_of(
        draft.existing_names.begin(), draft.existing_names.end(), [&](const std::string& existing) {
            return iequals_ascii(trim_unicode(existing), campaign.name);
        });
    if (name_taken)
        problems.push_back("A campaign with this name already exists in the ad account.");

    if (!iequals_ascii(draft.currency, draft.account_currency)) {
        problems.push_back("The draft is in " + draft.currency + " but the ad account bills in " +
                           draft.account_currency + ".");
    }
    campaign.currency = ascii_upper(draft.account_currency);

    const double unit = minor_unit(draft.account_currency);
    if (!is_whole_positive_amount(draft.bid, unit)) {
        problems.push_back("The bid must be a positive amount in the account's currency units.");
    }
    if (!is_whole_positive_amount(draft.daily_budget, unit)) {
        problems.push_back(
            "The daily budget must be a positive amount in the account's currency units.");
    } else if (draft.bid > draft.daily_budget + kTolerance) {
        problems.push_back("The daily budget must be at least the bid.");
    }

    std::set<std::string> seen;
    for (const auto& raw : draft.keywords) {
        std::string keyword = nfkc(join(split_unicode_whitespace(raw), " "));
        if (keyword.empty()) continue;
        if (!seen.insert(unicode_lower(keyword)).second) continue;
        if (char_count(keyword) > kKeywordMaxChars) {
            problems.push_back("\"" + keyword + "\" is longer than " +
                               std::to_string(kKeywordMaxChars) + " characters.");
            continue;
        }
        campaign.keywords.push_back(std::move(keyword));
    }
    if (campaign.keywords.size() > kMaxKeywordsPerCampaign) {
        problems.push_back("At most " + std::to_string(kMaxKeywordsPerCampaign) +
                           " keywords per campaign.");
    }
    if (campaign.keywords.empty() && !draft.search_match) {
        problems.push_back("Pick at least one keyword.");
    } else if (!campaign.keywords.empty() && draft.search_match) {
        problems.push_back(
            "Search Match and your own keywords can't share an ad group; turn Search Match off or "
            "drop the keywords.");
    }

    if (!problems.empty()) return unexpected(std::move(problems));
    campaign.bid = draft.bid;
    campaign.daily_budget = draft.daily_budget;
    campaign.match_type = draft.match_type;
    campaign.search_match = draft.search_match;
    return campaign;
}

std::string suggest_campaign_name(std::string_view app_name, std::string_view country,
                                  std::optional<std::string_view> extra,
                                  const std::vector<std::string>& existing_names) {
    std::vector<std::string> words = split_unicode_whitespace(app_name);
    if (words.size() > 2) words.resize(2);
    std::vector<std::string> parts;
    if (!words.empty()) parts.push_back(join(words, " "));
    parts.push_back(ascii_upper(trim_unicode(country)));
    if (extra && !trim_unicode(*extra).empty()) parts.emplace_back(trim_unicode(*extra));
    const std::string name(truncate_chars(join(parts, " - "), kSuggestedNameMaxChars));

    std::set<std::string> taken;
    for (const auto& existing : existing_names) taken.insert(unicode_lower(existing));
    if (!taken.contains(unicode_lower(name))) return name;
    for (std::size_t n = 2;; ++n) {
        std::string candidate = name + " (" + std::to_string(n) + ")";
        if (!taken.contains(unicode_lower(candidate))) return candidate;
    }
}

std::string format_amount(double amount, std::string_view currency) {
    const double cents = std::round(amount * 100.0) / 100.0;
    std::string text(static_cast<std::size_t>(std::snprintf(nullptr, 0, "%.2f", cents)), '\0');
    std::snprintf(text.data(), text.size() + 1, "%.2f", cents);
    return text + " " + std::string(currency);
}

}  // namespace vorlaquin::rules
