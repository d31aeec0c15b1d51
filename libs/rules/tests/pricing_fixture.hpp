// A small hand-made pricing record for the price rule tests. The figures are made up to give round
// ratios; they describe no real country.
#pragma once

#include <gtest/gtest.h>

#include "vorlaquin/rules/pricing_data.hpp"

namespace vorlaquin::rules::testing {

inline constexpr const char* kPricingFixture = R"({
  "version": "test-1",
  "tiers": [
    {"tier": 1, "share": 1.0, "min_index": 10000},
    {"tier": 2, "share": 0.5, "min_index": 3000},
    {"tier": 3, "share": 0.25, "min_index": 0}
  ],
  "countries": {
    "US": {"iso3": "USA", "name": "United States", "tier": 1, "ppp": 80, "atlas": 80,
           "big_mac_usd": 5.0, "stream_usd": 10.0},
    "DE": {"iso3": "DEU", "name": "Germany", "tier": 1, "ppp": 60, "atlas": 50,
           "big_mac_usd": 4.0, "stream_usd": null},
    "BR": {"iso3": "BRA", "name": "Brazil", "tier": 2, "ppp": 20, "atlas": 10},
    "CL": {"iso3": "CHL", "name": "Chile", "tier": 2, "ppp": 36},
    "IN": {"iso3": "IND", "name": "India", "tier": 3},
    "AQ": {"iso3": "ATA", "name": "Antarctica"}
  },
  "reference": "US",
  "price_styles": {
    "default": "cents99",
    "default_whole": "round",
    "by_currency": {"BRL": "cents90"},
    "whole_currencies": ["JPY", "KRW"]
  },
  "sources": [
    {"id": "test", "title": "Test figures", "publisher": "Tests", "url": "https://example.org",
     "licence": "none", "licence_url": null, "retrieved": "2024-05-01"}
  ]
})";

inline PricingData pricing_fixture() {
    auto data = parse_pricing_data(kPricingFixture);
    EXPECT_TRUE(data) << (data ? "" : data.error());
    return data.value_or(PricingData{});
}

}  // namespace vorlaquin::rules::testing
