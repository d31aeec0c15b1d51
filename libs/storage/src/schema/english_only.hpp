// The selection behind the English-only schema step lives in the public english_only.hpp; the step
// and its tests name it from here.
#pragma once

#include "vorlaquin/storage/english_only.hpp"

namespace vorlaquin::storage::schema {

using storage::CountrySet;
using storage::KeywordTermCountries;
using storage::ProjectMarketSets;
using storage::select_english_only_keywords;

}  // namespace vorlaquin::storage::schema
