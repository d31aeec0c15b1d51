// The campaigns of an app and the search-term report of one campaign, decoded strictly.
#include <algorithm>

#include "report_wire.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/popularity/apple_ads_reads.hpp"
#include "vorlaquin/popularity/apple_ads_search_terms.hpp"
#include "wire.hpp"

namespace vorlaquin::popularity {

namespace {

constexpr std::uint32_t kMaxCampaignPage = 1000;
constexpr std::size_t kCampaignLimit = 5000;

ReportCampaign report_campaign(wire::CampaignWire campaign) {
    ReportCampaign out{
        campaign.id, std::move(campaign.name),   std::move(campaign.promoted_object_id),
        {},          std::move(campaign.status), std::move(campaign.display_status)};
    if (campaign.targeting && campaign.targeting->country_or_region) {
        for (const std::string& country : campaign.targeting->country_or_region->include) {
            out.countries.push_back(ascii_lower(country));
        }
    }
    return out;
}

std::optional<std::string> trimmed_text(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    const std::string_view trimmed = trim_unicode(*text);
    if (trimmed.empty()) return std::nullopt;
    return std::string(trimmed);
}

std::optional<SearchTermReportRow> report_row(wire::SearchTermRowWire row) {
    const auto& meta = row.metadata;
    if (!meta.country_or_region) return std::nullopt;
    const std::string_view country = trim_unicode(*meta.country_or_region);
    if (country.size() != 2) return std::nullopt;
    SearchTermReportRow out;
    out.campaign_id = meta.campaign_id;
    out.country = ascii_lower(country);
    out.term = trimmed_text(meta.search_term_text);
    out.source = trimmed_text(meta.search_term_source);
    if (meta.keyword) {
        out.keyword = trimmed_text(meta.keyword->text);
        out.match_type = trimmed_text(meta.keyword->match_type);
    }
    out.impressions = row.total_metrics.impressions;
    out.taps = row.total_metrics.taps;
    out.tap_installs = row.total_metrics.tap_installs;
    out.total_installs = row.total_metrics.total_installs;
    return out;
}

}  // namespace

Result<std::vector<ReportCampaign>, PopularityError> list_report_campaigns(
    AppleAdsClient& client, std::string_view app_id) {
    const std::string adam_id = VQ_TRY(parse_adam_id(app_id));
    const std::uint64_t account = VQ_TRY(client.ad_account_id());
    const std::uint32_t page_size = std::clamp(client.config().page_size, 1u, kMaxCampaignPage);
    std::vector<ReportCampaign> campaigns;
    for (std::uint64_t offset = 0;;) {
        const Json body = campaign_query_body(adam_id, offset, page_size);
        const Json response = VQ_TRY(client.send_ads_request(
            netkit::HttpMethod::Post, "/campaigns/query", account, &body, AdsDecode::strict));
        auto page = wire::read_campaign_list_response(response);
        if (!page) return unexpected(ads_response_error(page.error()));
        const std::size_t n = page->result.size();
        for (wire::CampaignWire& campaign : page->result) {
            if (campaign.deleted || campaign.promoted_object_type != "APPSTORE_APP" ||
                trim_unicode(campaign.promoted_object_id) != adam_id) {
                continue;
            }
            campaigns.push_back(report_campaign(std::move(campaign)));
        }
        offset += n;
        if (n == 0) break;
        const auto total = page->pagination ? page->pagination->total_count : std::nullopt;
        const bool more = total ? offset < *total : n >= page_size;
        if (!more || campaigns.size() >= kCampaignLimit) break;
    }
    return campaigns;
}

Result<std::vector<SearchTermReportRow>, PopularityError> read_search_term_report(
    AppleAdsClient& client, std::uint64_t campaign_id, Day first, Day last) {
    const auto span = (last - first).count();
    if (span < 0 || span >= kSearchTermMaxDays) {
        return unexpected(PopularityError::invalid_input("search-terms range must be 1–90 days"));
    }
    const std::uint64_t account = VQ_TRY(client.ad_account_id());
    const Json body = {{"filters", Json::array({{{"field", "campaignId"},
                                                 {"operator", "EQUALS"},
                                                 {"value", std::to_string(campaign_id)}}})},
                       {"groupBy", Json::array({"countryOrRegion"})},
                       {"timeRange", report_time_range(first, last)}};
    std::vector<wire::SearchTermRowWire> wire_rows;
    VQ_TRY(client.query_paged("/reports/apps/searchterms/query", body, account,
                              [&](const Json& row) -> Result<void, std::string> {
                                  wire_rows.push_back(VQ_TRY(wire::read_search_term_row_wire(row)));
                                  return {};
                              }));
    std::vector<SearchTermReportRow> rows;
    rows.reserve(wire_rows.size());
    for (wire::SearchTermRowWire& row : wire_rows) {
        auto read = report_row(std::move(row));
        if (!read) {
            return unexpected(PopularityError::unexpected_response(
                "Apple Ads search-terms row came back without a country (countryOrRegion)"));
        }
        rows.push_back(std::move(*read));
    }
    return rows;
}

}  // namespace vorlaquin::popularity
