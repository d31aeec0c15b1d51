// English-only keywords: a keyword tracked in exactly its project's English-searching markets
// while the project also has markets searched in another language needs no translation for those
// other markets. This is the selection of such keywords from the project market sets and the term
// countries of each keyword; it is pure (reads and writes nothing) and runs in the schema step that
// added `keywords.english_only`.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace vorlaquin::storage {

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
// exactly the project's English markets (compared as exact texts). A keyword whose project has no
// entry is skipped. Ids in ascending order.
std::vector<std::int64_t> select_english_only_keywords(
    const std::map<std::int64_t, ProjectMarketSets>& projects,
    const std::map<std::int64_t, KeywordTermCountries>& keywords);

}  // namespace vorlaquin::storage
