// Private readers and writers shared by the resource operations of the client.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/base/json.hpp"
#include "vorlaquin/base/result.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/console-apple/client.hpp"
#include "vorlaquin/console-apple/error.hpp"

namespace vorlaquin::console_apple {

// Every item read by `parse`, in order; the first failure fails the whole list.
template <class Parse>
auto parse_each(const std::vector<Json>& items, Parse parse)
    -> Result<std::vector<typename decltype(parse(items.front()))::value_type>, AscError> {
    std::vector<typename decltype(parse(items.front()))::value_type> out;
    out.reserve(items.size());
    for (const auto& item : items) out.push_back(VQ_TRY(parse(item)));
    return out;
}

// The first localization whose locale equals `locale` ignoring ASCII case, or nullptr.
template <class Localization>
const Localization* find_by_locale(const std::vector<Localization>& localizations,
                                   std::string_view locale) {
    auto it = std::find_if(localizations.begin(), localizations.end(),
                           [&](const auto& l) { return iequals_ascii(l.locale, locale); });
    return it == localizations.end() ? nullptr : &*it;
}

// The string at a JSON pointer ("/source/pointer"); none when missing or of another type.
std::optional<std::string> string_at(const Json& value, const char* pointer);

// A string attribute the record cannot do without: UnexpectedResponse "missing attribute '{}'".
Result<std::string, AscError> required_attribute(const Json& resource, std::string_view name);

// Sets `object[name]` when the value is present (the empty text included).
void put_present(Json& object, const char* name, const std::optional<std::string>& value);

// The resource type of a localization and the parent it is created under.
struct LocalizationWrite {
    std::string type;          // "appInfoLocalizations"
    std::string relationship;  // "appInfo"
    std::string parent_type;   // "appInfos"
    std::string parent_id;
};

// PATCH v1/{type}/{existing id} with the attributes, or, without an existing id, POST v1/{type}
// with the attributes and `locale`, related to the parent. Both ids are checked before sending.
// Gives the answer document.
Result<Json, AscError> save_localization(const AscClient& client, const LocalizationWrite& write,
                                         std::string_view locale, Json attributes,
                                         const std::optional<std::string>& existing_id);

}  // namespace vorlaquin::console_apple
