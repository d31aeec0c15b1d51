// Analytics report requests: listing and creating them, and the fetch that picks the standard
// engagement and download reports, their unread daily instances and reads every segment.
#include <algorithm>

#include "resources.hpp"
#include "vorlaquin/console-apple/analytics.hpp"
#include "vorlaquin/console-apple/jsonapi.hpp"
#include "vorlaquin/console-apple/request.hpp"

namespace vorlaquin::console_apple {

namespace {

constexpr std::string_view kListLimit = "limit=200";

struct CategoryInfo {
    ReportCategory category;
    std::string_view wire;
    std::string_view keyword;
};

constexpr CategoryInfo kCategories[] = {
    {ReportCategory::Engagement, "APP_STORE_ENGAGEMENT", "discovery and engagement"},
    {ReportCategory::Commerce, "COMMERCE", "download"},
};

struct PendingInstance {
    ReportCategory category;
    std::string id;
    std::optional<Day> processed;
};

Result<std::vector<Json>, AscError> list_all(const AscClient& client, const std::string& path) {
    ResourcePages pages = VQ_TRY(get_all_pages(client, path));
    return std::move(pages.data);
}

Result<ReportRequest, AscError> parse_report_request(const Json& resource) {
    ReportRequest request;
    request.id = VQ_TRY(resource_id(resource));
    const auto access = string_attribute(resource, "accessType");
    if (access == "ONE_TIME_SNAPSHOT") {
        request.access = ReportAccess::OneTimeSnapshot;
    } else if (access == "ONGOING") {
        request.access = ReportAccess::Ongoing;
    }
    const Json* stopped = nullptr;
    if (resource.is_object()) {
        auto attributes = resource.find("attributes");
        if (attributes != resource.end() && attributes->is_object()) {
            auto it = attributes->find("stoppedDueToInactivity");
            if (it != attributes->end()) stopped = &*it;
        }
    }
    request.stopped_due_to_inactivity =
        stopped != nullptr && stopped->is_boolean() && stopped->get<bool>();
    return request;
}

bool is_wire_category(std::string_view wire) {
    return std::all_of(wire.begin(), wire.end(),
                       [](char c) { return (c >= 'A' && c <= 'Z') || c == '_'; });
}

// The first report whose name, ASCII-lower-cased, holds the keyword and "standard" but not
// "pre-order".
Result<std::optional<std::string>, AscError> choose_report(const std::vector<Json>& reports,
                                                           std::string_view keyword) {
    for (const auto& report : reports) {
        std::string id = VQ_TRY(resource_id(report));
        const auto name = string_attribute(report, "name");
        if (!name) continue;
        const std::string lower = ascii_lower(*name);
        if (lower.find(keyword) != std::string::npos &&
            lower.find("standard") != std::string::npos &&
            lower.find("pre-order") == std::string::npos) {
            return std::optional<std::string>(std::move(id));
        }
    }
    return std::optional<std::string>();
}

}  // namespace

Result<std::vector<ReportRequest>, AscError> list_report_requests(const AscClient& client,
                                                                  std::string_view app_id) {
    VQ_TRY(check_resource_id(app_id));
    const auto items =
        VQ_TRY(list_all(client, "v1/apps/" + std::string(app_id) + "/analyticsReportRequests?" +
                                    std::string(kListLimit)));
    return parse_each(items, parse_report_request);
}

Result<ReportRequest, AscError> create_report_request(const AscClient& client,
                                                      std::string_view app_id,
                                                      ReportAccess access) {
    VQ_TRY(check_resource_id(app_id));
    if (access == ReportAccess::Other) {
        return unexpected(
            AscError::invalid_input("a report request is ongoing or a one-time snapshot"));
    }
    const std::string wire = access == ReportAccess::Ongoing ? "ONGOING" : "ONE_TIME_SNAPSHOT";
    const Json body = {
        {"data",
         {{"attributes", {{"accessType", wire}}},
          {"relationships", {{"app", {{"data", {{"id", app_id}, {"type", "apps"}}}}}}},
          {"type", "analyticsReportRequests"}}}};
    const std::string url = VQ_TRY(join_api_path(client, "v1/analyticsReportRequests"));
    const Json answer = VQ_TRY(send_asc_request(client, netkit::HttpMethod::Post, url, &body));
    const Json data =
        answer.is_object() && answer.contains("data") ? answer.at("data") : Json(nullptr);
    ReportRequest request;
    request.id = VQ_TRY(resource_id(data));
    request.access = access;
    return request;
}

Result<ReportFetch, AscError> fetch_report_rows(const AscClient& client,
                                                std::string_view request_id,
                                                const std::set<std::string>& read_instance_ids,
                                                std::optional<Day> since,
                                                std::uint64_t max_instances) {
    ReportFetch fetch;
    std::vector<PendingInstance> pending;
    for (const auto& info : kCategories) {
        if (!is_wire_category(info.wire)) {
            return unexpected(AscError::invalid_input("invalid report category '" +
                                                      std::string(info.wire) + "'"));
        }
        VQ_TRY(check_resource_id(request_id));
        const auto reports =
            VQ_TRY(list_all(client, "v1/analyticsReportRequests/" + std::string(request_id) +
                                        "/reports?filter[category]=" + std::string(info.wire) +
                                        "&" + std::string(kListLimit)));
        const auto report_id = VQ_TRY(choose_report(reports, info.keyword));
        if (!report_id) continue;
        VQ_TRY(check_resource_id(*report_id));
        const auto instances = VQ_TRY(list_all(client, "v1/analyticsReports/" + *report_id +
                                                           "/instances?filter[granularity]=DAILY&" +
                                                           std::string(kListLimit)));
        if (!instances.empty()) fetch.saw_instances = true;
        for (const auto& instance : instances) {
            PendingInstance item{info.category, VQ_TRY(resource_id(instance)), std::nullopt};
            if (auto date = string_attribute(instance, "processingDate")) {
                item.processed = parse_report_day(*date);
            }
            if (read_instance_ids.contains(item.id)) continue;
            if (since && (!item.processed || *item.processed < *since)) continue;
            pending.push_back(std::move(item));
        }
    }
    // Undated instances first, then oldest first; equal days keep the gathering order.
    std::stable_sort(pending.begin(), pending.end(),
                     [](const PendingInstance& a, const PendingInstance& b) {
                         return a.processed < b.processed;
                     });
    const std::uint64_t gathered = pending.size();
    fetch.remaining = gathered > max_instances ? gathered - max_instances : 0;

    AnalyticsTotals totals;
    const std::uint64_t take = std::min(gathered, max_instances);
    for (std::uint64_t i = 0; i < take; ++i) {
        const PendingInstance& instance = pending[i];
        VQ_TRY(check_resource_id(instance.id));
        const auto segments = VQ_TRY(list_all(client, "v1/analyticsReportInstances/" + instance.id +
                                                          "/segments?" + std::string(kListLimit)));
        for (const auto& segment : segments) {
            const auto url = string_attribute(segment, "url");
            if (!url) continue;
            VQ_TRY(read_segment(client, *url, instance.category, totals));
        }
        fetch.instance_ids.push_back(instance.id);
    }
    fetch.rows = rows_from_totals(totals);
    return fetch;
}

}  // namespace vorlaquin::console_apple
