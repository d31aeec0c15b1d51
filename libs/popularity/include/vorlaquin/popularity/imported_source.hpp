// The imported-file popularity source: serves popularity queries from a fixed snapshot of the
// stored imported rows, keyed by lower-cased country, store and phrase key. Never reaches the
// network, keeps no health and never fails. Safe to use from any number of threads: the table is
// built once and only read.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "vorlaquin/popularity/source.hpp"

namespace vorlaquin::popularity {

class ImportedPopularityProvider final : public PopularityProvider {
  public:
    // The stored current rows in order of store, country and phrase; of two rows with one key
    // the later is kept.
    explicit ImportedPopularityProvider(std::vector<PopularityRow> rows);

    std::string_view source_name() const override { return "imported"; }
    PopularitySource source() const override { return PopularitySource::imported; }
    // ok with "{n} imported keywords".
    SourceHealth status() const override;
    SourceHealth test() override { return status(); }
    // The stored rows of the query's unique phrases, each carrying the query's phrase text.
    Result<PopularityFetch, PopularityError> fetch(const PopularityQuery& query) override;

  private:
    using Table = std::unordered_map<std::string, PopularityRow>;
    std::shared_ptr<const Table> table_;
};

}  // namespace vorlaquin::popularity
