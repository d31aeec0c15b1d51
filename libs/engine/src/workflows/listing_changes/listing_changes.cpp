#include "vorlaquin/engine/projects/listing_changes.hpp"

#include <nlohmann/json.hpp>

#include "vorlaquin/base/text.hpp"
#include "vorlaquin/base/time.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/events.hpp"
#include "vorlaquin/engine/settings.hpp"
#include "vorlaquin/storage/listing_changes.hpp"

namespace vorlaquin::engine {

namespace {

constexpr std::uint32_t kListingChangesShown = 50;

struct FieldChange {
    const char* field;
    std::optional<std::string> old_value;
    std::string new_value;
};

std::optional<std::string> trimmed_text(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    const std::string_view t = trim_unicode(*text);
    if (t.empty()) return std::nullopt;
    return std::string(t);
}

}  // namespace

ApiStatus log_listing_changes(Engine& engine, const storage::ProjectRow& project,
                              const std::optional<rules::Listing>& before,
                              const rules::Listing& after) {
    if (project.kind != storage::ProjectKind::competitor || !before) return {};
    std::vector<FieldChange> changes;
    const std::pair<const char*, const std::optional<std::string> rules::Listing::*> fields[] = {
        {"title", &rules::Listing::title}, {"subtitle", &rules::Listing::subtitle}};
    for (const auto& [name, member] : fields) {
        auto now_text = trimmed_text(after.*member);
        if (!now_text) continue;
        auto old_text = trimmed_text((*before).*member);
        if (old_text == now_text) continue;
        changes.push_back({name, std::move(old_text), std::move(*now_text)});
    }
    if (changes.empty()) return {};

    const UtcTime now = engine.clock().now();
    VQ_TRY(with_db_transaction(engine, [&](storage::Connection& conn) -> storage::Status {
        for (const auto& c : changes) {
            VQ_TRY(storage::insert_listing_change(conn, project.id, after.locale, c.field,
                                                  c.old_value, c.new_value, now));
        }
        return {};
    }));

    const Settings settings = VQ_TRY(load_settings(engine));
    if (settings.alerts.os_notifications && engine.host) {
        const bool title = changes.front().field == std::string_view("title");
        const char* label = changes.size() == 2 ? "name and subtitle" : title ? "name" : "subtitle";
        std::string body;
        for (const auto& c : changes) {
            if (!body.empty()) body += " \u00b7 ";
            body += c.new_value;
        }
        engine.host->notify(project.name + " changed its " + label, body);
    }
    engine.send_event(StateChanged{std::vector<std::int64_t>{project.id}});
    return {};
}

nlohmann::ordered_json listing_change_json(const ListingChangeView& change) {
    nlohmann::ordered_json o;
    o["id"] = change.id;
    o["projectId"] = change.project_id;
    o["appName"] = change.app_name;
    o["locale"] = change.locale;
    o["field"] = change.field;
    o["from"] = change.from ? nlohmann::ordered_json(*change.from) : nlohmann::ordered_json();
    o["to"] = change.to ? nlohmann::ordered_json(*change.to) : nlohmann::ordered_json();
    o["at"] = change.at;
    o["read"] = change.read;
    return o;
}

ApiResult<std::vector<ListingChangeView>> listing_changes_view(Engine& engine) {
    using Read = std::pair<std::vector<storage::ProjectRow>, std::vector<storage::ListingChange>>;
    auto read = with_db(engine, [](storage::Connection& conn) -> storage::StorageResult<Read> {
        auto projects = VQ_TRY(storage::list_projects(conn));
        auto changes = VQ_TRY(storage::list_recent_listing_changes(conn, kListingChangesShown));
        return Read{std::move(projects), std::move(changes)};
    });
    if (!read) return unexpected(std::move(read).error());
    const auto& [projects, changes] = *read;
    std::vector<ListingChangeView> out;
    out.reserve(changes.size());
    for (const auto& c : changes) {
        ListingChangeView v;
        v.id = std::to_string(c.id);
        v.project_id = std::to_string(c.project_id);
        for (const auto& p : projects) {
            if (p.id == c.project_id) {
                v.app_name = p.name;
                break;
            }
        }
        v.locale = c.locale;
        v.field = c.field;
        v.from = c.old_value;
        v.to = c.new_value;
        v.at = format_rfc3339_seconds(c.created_at);
        v.read = c.seen_at.has_value();
        out.push_back(std::move(v));
    }
    return out;
}

}  // namespace vorlaquin::engine
