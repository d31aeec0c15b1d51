#include "vorlaquin/base/text.hpp"
#include "vorlaquin/popularity/imported_source.hpp"
#include "vorlaquin/popularity/phrases.hpp"

namespace vorlaquin::popularity {

namespace {

// Country lower-cased (not trimmed), store and phrase key, joined by characters that neither a
// country code nor a phrase key can hold.
std::string import_key(std::string_view country, Store store, std::string_view phrase) {
    std::string key = unicode_lower(country);
    key += '\n';
    key += store_wire_name(store);
    key += '\n';
    key += collapse_whitespace(phrase);
    return key;
}

}  // namespace

ImportedPopularityProvider::ImportedPopularityProvider(std::vector<PopularityRow> rows) {
    auto table = std::make_shared<Table>();
    for (auto& row : rows) {
        std::string key = import_key(row.country, row.store, row.phrase);
        table->insert_or_assign(std::move(key), std::move(row));
    }
    table_ = std::move(table);
}

SourceHealth ImportedPopularityProvider::status() const {
    return {SourceHealth::State::ok, std::to_string(table_->size()) + " imported keywords"};
}

Result<PopularityFetch, PopularityError> ImportedPopularityProvider::fetch(
    const PopularityQuery& query) {
    PopularityFetch fetch;
    fetch.source = fetch.source_kind = PopularitySource::imported;
    const std::vector<std::string> phrases = unique_query_phrases(query.phrases);
    for (const auto& phrase : phrases) {
        auto hit = table_->find(import_key(query.country, query.store, phrase));
        if (hit == table_->end()) continue;
        PopularityRow row = hit->second;
        row.phrase = phrase;
        fetch.rows.push_back(std::move(row));
    }
    fetch.unreported = unreported_phrases(phrases, fetch.rows);
    return fetch;
}

}  // namespace vorlaquin::popularity
