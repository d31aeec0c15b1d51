#include "vorlaquin/ai/answers.hpp"

#include <set>

#include <nlohmann/json.hpp>

#include "vorlaquin/base/text.hpp"
#include "vorlaquin/rules/action_key.hpp"

namespace vorlaquin::ai {

nlohmann::json schema_string_max(std::uint64_t n) {
    return nlohmann::json{{"type", "string"}, {"maxLength", n}};
}

std::vector<std::string> check_phrase_list(const std::vector<std::string>& phrases) {
    std::vector<std::string> problems;
    std::set<std::string> seen;
    for (const std::string& phrase : phrases) {
        std::string normal = rules::normalize_phrase(phrase);
        if (normal.empty()) {
            problems.emplace_back("phrases: empty phrase");
        } else if (seen.count(normal) > 0) {
            problems.push_back("phrases: \"" + normal + "\" appears more than once");
        } else {
            seen.insert(std::move(normal));
        }
    }
    return problems;
}

std::optional<LocalizeWireItem> find_localized_item(const std::vector<LocalizeWireItem>& items,
                                                    std::string_view keyword,
                                                    std::string_view country) {
    const std::string wanted = rules::normalize_phrase(keyword);
    for (const LocalizeWireItem& item : items) {
        if (rules::normalize_phrase(item.keyword) == wanted &&
            iequals_ascii(item.country, country) && !trim_unicode(item.phrase).empty()) {
            return item;
        }
    }
    return std::nullopt;
}

}  // namespace vorlaquin::ai
