// The selection behind the English-only schema step: from each project's markets sorted into
// English-searching and other countries, and each keyword's term countries within its project's
// markets, the keywords to mark. Pure: reads and writes nothing.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace vorlaquin::storage::schema {

using CountrySet = std::set<std::string>;

struct ProjectMarketSets {
    CountrySet english;
    CountrySet other;
};

struct KeywordTermCountries {
    std::int64_t project_id = 0;
    CountrySet countries;  // term countries that are markets of the project
};

// A keyword is chosen when its project has both English and other markets and its countries are
// exactly the project's English markets. Ids in ascending order.
std::vector<std::int64_t> select_english_only_keywords(
    const std::map<std::int64_t, ProjectMarketSets>& projects,
    const std::map<std::int64_t, KeywordTermCountries>& keywords);

}  // namespace vorlaquin::storage::schema
