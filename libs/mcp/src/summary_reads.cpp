#include <cmath>

#include <nlohmann/json.hpp>

#include "vorlaquin/mcp/json_shape.hpp"
#include "vorlaquin/mcp/summaries.hpp"
#include "vorlaquin/mcp/tool_args.hpp"

namespace vorlaquin::mcp {

using Json = nlohmann::json;

namespace {

const Json& reads_member(const Json& object, std::string_view key) {
    static const Json absent;
    if (!object.is_object()) return absent;
    const auto it = object.find(key);
    return it == object.end() ? absent : *it;
}

bool market_is_featured(const Json& market) {
    return reads_member(market, "featured") == true;
}

// The market's users on the store's platform, when both figures are numbers.
std::optional<double> market_platform_users(const Json& market) {
    const Json& users = reads_member(market, "smartphoneUsersM");
    const Json& share = reads_member(market, "platformSharePct");
    if (!users.is_number() || !share.is_number()) return std::nullopt;
    return users.get<double>() * share.get<double>() / 100.0;
}

}  // namespace

Json summarize_market(const Json& market, double featured_total) {
    static const FieldMap market_fields{
        {"country", "country"},
        {"name", "name"},
        {"searchLanguage", "searchLanguage"},
        {"listingLocales", "listingLocales"},
        {"englishSearch", "englishSearch"},
        {"keywordLocale", "keywordLocale"},
        {"featured", "featured"},
        {"accessNote", "accessNote"},
    };
    Json out = pick_fields(market, market_fields);
    out["potential"] = round1(reads_member(market, "potential"));
    const auto platform_users = market_platform_users(market);
    if (!platform_users) return out;
    Json size = Json::object();
    size["smartphoneUsersM"] = round1(reads_member(market, "smartphoneUsersM"));
    size["platformSharePct"] = round1(reads_member(market, "platformSharePct"));
    size["platformUsersM"] = round1(*platform_users);
    size["populationM"] = round1(reads_member(market, "populationM"));
    size["accessPct"] = round1(reads_member(market, "accessPct"));
    // A market without a GDP figure has none: 0.0 would read as a real (and very poor) value.
    const Json& gdp = reads_member(market, "gdpPppPerCapita");
    size["gdpPppK"] = gdp.is_number() ? round1(gdp.get<double>() / 1000.0) : Json();
    if (featured_total > 0 && market_is_featured(market)) {
        size["sharePct"] = round1(*platform_users / featured_total * 100.0);
    }
    out["size"] = std::move(size);
    return out;
}

Json summarize_markets(const Json& markets, bool featured_only) {
    static const Json none = Json::array();
    const Json& list = markets.is_array() ? markets : none;
    double featured_total = 0;
    for (const Json& market : list) {
        if (!market_is_featured(market)) continue;
        if (const auto users = market_platform_users(market)) featured_total += *users;
    }
    Json out = Json::array();
    for (const Json& market : list) {
        if (featured_only && !market_is_featured(market)) continue;
        out.push_back(summarize_market(market, featured_total));
    }
    const std::size_t count = out.size();
    return Json{
        {"count", count},
        {"markets", std::move(out)},
        {"note",
         "potential = 0..10 market size/value score (US = 10). size: rounded estimates in "
         "millions (population, smartphone users, iPhone/Android users for the store), platform "
         "share %, GDP per person at PPP in thousand $, accessPct (% of people who can buy; "
         "accessNote says why), sharePct = this market's users as % of all featured markets. "
         "Estimates, not measurements."}};
}

Json summarize_ai_status(const Json& statuses) {
    static const FieldMap provider_fields{
        {"id", "id"},
        {"name", "name"},
        {"ready", "ready"},
        {"installed", "installed"},
        {"signedIn", "signedIn"},
        {"version", "version"},
        {"model", "model"},
        {"latencyMs", "latencyMs"},
        {"error", "error"},
    };
    static const FieldMap step_fields{{"title", "title"}, {"command", "command"}};
    Json providers = Json::array();
    if (statuses.is_array()) {
        for (const Json& status : statuses) {
            Json provider = pick_fields(status, provider_fields);
            const Json& models = reads_member(status, "models");
            if (models.is_array() && !models.empty()) {
                Json first = Json::array();
                for (std::size_t i = 0; i < models.size() && i < 12; ++i)
                    first.push_back(models[i]);
                provider["models"] = std::move(first);
            }
            const Json& steps = reads_member(status, "steps");
            if (steps.is_array()) {
                for (const Json& step : steps) {
                    if (reads_member(step, "done") == false) {
                        provider["nextSetupStep"] = pick_fields(step, step_fields);
                        break;
                    }
                }
            }
            providers.push_back(std::move(provider));
        }
    }
    return Json{{"providers", std::move(providers)}};
}

Json summarize_rank_alerts(const Json& alerts, bool unread_only,
                           const std::optional<std::string>& project_id, std::uint64_t limit) {
    Json selected = Json::array();
    std::uint64_t total = 0;
    if (alerts.is_array()) {
        for (const Json& alert : alerts) {
            if (unread_only && reads_member(alert, "read") != false) continue;
            if (project_id) {
                const Json& project = reads_member(alert, "projectId");
                if (!project.is_string() || project.get_ref<const std::string&>() != *project_id)
                    continue;
            }
            ++total;
            if (selected.size() < limit) selected.push_back(strip_nulls(alert));
        }
    }
    return Json{{"alerts", std::move(selected)},
                {"note", "from/to are store ranks (null = not ranked)."},
                {"total", total}};
}

Json summarize_assistant_thread(const Json& thread, std::uint64_t last_messages) {
    static const FieldMap message_fields{{"at", "at"},           {"changes", "changes"},
                                         {"id", "id"},           {"keywords", "keywords"},
                                         {"pending", "pending"}, {"role", "role"}};
    const Json& messages = reads_member(thread, "messages");
    const std::size_t n = messages.is_array() ? messages.size() : 0;
    const std::size_t start = last_messages >= n ? 0 : n - static_cast<std::size_t>(last_messages);
    Json out = Json::array();
    for (std::size_t i = start; i < n; ++i) {
        const Json& message = messages[i];
        Json condensed = pick_fields(message, message_fields);
        const Json& text = reads_member(message, "text");
        condensed["text"] = truncate_text(
            text.is_string() ? text.get_ref<const std::string&>() : std::string(), 4000);
        out.push_back(std::move(condensed));
    }
    return Json{{"messages", std::move(out)},
                {"projectId", reads_member(thread, "projectId")},
                {"scope", reads_member(thread, "scope")},
                {"totalMessages", static_cast<std::uint64_t>(n)}};
}

}  // namespace vorlaquin::mcp
