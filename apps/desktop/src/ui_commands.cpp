#include "ui_commands.hpp"

#include <atomic>
#include <charconv>
#include <exception>

#include <nlohmann/json.hpp>

#include "asc_keys.hpp"
#include "command_args.hpp"
#include "mcp_install.hpp"
#include "query_commands.hpp"
#include "ui_args.hpp"
#include "vorlaquin/base/json.hpp"
#include "vorlaquin/base/log.hpp"
#include "vorlaquin/console-apple/key_folders.hpp"
#include "vorlaquin/engine/blocking.hpp"
#include "vorlaquin/engine/commands/entry.hpp"
#include "vorlaquin/engine/consoles/accounts_view.hpp"
#include "vorlaquin/engine/consoles/console_apps.hpp"
#include "vorlaquin/engine/events.hpp"
#include "vorlaquin/engine/mcp_http/control.hpp"
#include "vorlaquin/engine/wire/action.hpp"
#include "vorlaquin/engine/wire/command_words.hpp"
#include "vorlaquin/engine/wire/screenshot_targets.hpp"

namespace vorlaquin::desktop {

namespace {

using K = ArgKind;

// ---- argument lists, in declaration order

constexpr ArgSpec project_id[] = {{"projectId", K::id}};
constexpr ArgSpec store_only[] = {{"store", K::store}};
constexpr ArgSpec get_term_args[] = {
    {"projectId", K::id}, {"keywordId", K::id}, {"market", K::country}};
constexpr ArgSpec search_store_args[] = {{"store", K::store},
                                         {"term", K::bounded_text, false, 300},
                                         {"country", K::country},
                                         {"limit", K::count, true}};
constexpr ArgSpec ai_calls_args[] = {{"query", K::typed, true, 0, "AiCallsQuery"}};
constexpr ArgSpec ai_models_args[] = {{"provider", K::typed, false, 0, "AiProviderId"}};
constexpr ArgSpec dispatch_args[] = {{"action", K::typed, false, 0, "Action"}};
constexpr ArgSpec localize_estimate_args[] = {{"projectId", K::id},
                                              {"scope", K::typed, true, 0, "LocalizeScope", true}};
constexpr ArgSpec check_estimate_args[] = {
    {"projectId", K::id}, {"markets", K::country_list, true}, {"force", K::flag, true}};
constexpr ArgSpec get_analytics_args[] = {
    {"projectId", K::id}, {"days", K::count}, {"country", K::text, true}};
constexpr ArgSpec export_data_args[] = {{"projectId", K::id},
                                        {"what", K::bounded_text, false, 16},
                                        {"format", K::typed, false, 0, "ExportFormat"}};
constexpr ArgSpec import_preview_args[] = {{"fileName", K::bounded_text, false, 255},
                                           {"content", K::data, false, 20971520},
                                           {"format", K::typed, false, 0, "ImportFormat"}};
constexpr ArgSpec get_assistant_args[] = {{"projectId", K::id},
                                          {"scope", K::typed, false, 0, "AssistantScope"}};
constexpr ArgSpec project_days[] = {{"projectId", K::id}, {"days", K::count, true}};
constexpr ArgSpec popular_searches_args[] = {{"store", K::store},
                                             {"country", K::country},
                                             {"seed", K::bounded_text, false, 60},
                                             {"projectId", K::text, true}};
constexpr ArgSpec public_reviews_args[] = {{"store", K::store},
                                           {"country", K::text},
                                           {"appIds", K::text_list},
                                           {"query", K::typed, true, 0, "PublicReviewsQuery"}};
constexpr ArgSpec review_insights_args[] = {{"store", K::store},
                                            {"country", K::text, true},
                                            {"appIds", K::text_list, true},
                                            {"againstProjectId", K::text, true}};
constexpr ArgSpec rival_reviews_args[] = {
    {"projectId", K::id}, {"country", K::text, true}, {"appId", K::text, true}};
constexpr ArgSpec get_reviews_args[] = {{"projectId", K::id},
                                        {"query", K::typed, true, 0, "ReviewsQuery"}};
constexpr ArgSpec optional_project_id[] = {{"projectId", K::id, true}};
constexpr ArgSpec product_page_searches_args[] = {
    {"projectId", K::id}, {"locale", K::bounded_text, false, 16}, {"keywords", K::text_list}};
constexpr ArgSpec project_refresh[] = {{"projectId", K::id}, {"refresh", K::flag, true}};
constexpr ArgSpec ads_bids_args[] = {{"projectId", K::id},
                                     {"country", K::country},
                                     {"keywords", K::text_list, true},
                                     {"accountId", K::text, true}};
constexpr ArgSpec apple_ads_args[] = {
    {"projectId", K::id}, {"days", K::count, true}, {"accountId", K::text, true}};
constexpr ArgSpec app_facts_args[] = {
    {"store", K::store}, {"ids", K::text_list}, {"country", K::country}};
constexpr ArgSpec google_ads_sign_in_args[] = {{"clientJson", K::bounded_text, false, 16384}};
constexpr ArgSpec screenshot_image_args[] = {{"projectId", K::id}, {"imageId", K::id}};
constexpr ArgSpec screenshot_image_add_args[] = {{"projectId", K::id},
                                                 {"data", K::data, false, 22020096}};
constexpr ArgSpec render_save_args[] = {{"projectId", K::id},
                                        {"fingerprint", K::id},
                                        {"locale", K::bounded_text, false, 16},
                                        {"device", K::typed, false, 0, "ScreenshotDevice"},
                                        {"slot", K::count},
                                        {"data", K::data, false, render_max_bytes}};
constexpr ArgSpec screenshots_import_args[] = {{"projectId", K::id}, {"locale", K::text, true}};
constexpr ArgSpec export_screenshots_args[] = {
    {"projectId", K::id},
    {"layout", K::typed, true, 0, "ScreenshotExportLayout"},
    {"pickFolder", K::flag, true}};
constexpr ArgSpec screenshot_capture_args[] = {{"projectId", K::id},
                                               {"source", K::typed, false, 0, "CaptureSource"}};
constexpr ArgSpec path_arg[] = {{"path", K::bounded_text, false, 4096}};
constexpr ArgSpec url_arg[] = {{"url", K::bounded_text, false, 2048}};
constexpr ArgSpec run_ai_setup_args[] = {{"provider", K::typed, false, 0, "AiProviderId"},
                                         {"step", K::typed, false, 0, "AiSetupStep"}};

constexpr std::span<const ArgSpec> no_args{};

constexpr UiCommandSpec commands[] = {
    {"get_snapshot", no_args},
    {"get_board", project_id},
    {"get_term", get_term_args},
    {"get_optimizer", project_id},
    {"list_markets", store_only},
    {"search_store", search_store_args},
    {"console_apps", store_only},
    {"console_accounts", no_args},
    {"ai_status", no_args},
    {"ai_calls", ai_calls_args},
    {"ai_models", ai_models_args},
    {"dispatch", dispatch_args},
    {"localize_estimate", localize_estimate_args},
    {"check_estimate", check_estimate_args},
    {"get_creative", project_id},
    {"alert_channels", no_args},
    {"get_analytics", get_analytics_args},
    {"export_data", export_data_args},
    {"import_preview", import_preview_args},
    {"update_status", no_args},
    {"get_assistant", get_assistant_args},
    {"mcp_http_status", no_args},
    {"mcp_clients", no_args},
    {"list_alerts", no_args},
    {"get_search_terms", project_days},
    {"popular_searches", popular_searches_args},
    {"get_public_reviews", public_reviews_args},
    {"get_review_insights", review_insights_args},
    {"get_rival_reviews", rival_reviews_args},
    {"get_reviews", get_reviews_args},
    {"get_app_insights", project_days},
    {"get_dashboard", no_args},
    {"get_actions", optional_project_id},
    {"get_change_impact", project_days},
    {"get_ratings", project_days},
    {"volume_calibration", no_args},
    {"get_product_page_searches", product_page_searches_args},
    {"get_product_pages", project_refresh},
    {"get_ads_bids", ads_bids_args},
    {"get_apple_ads", apple_ads_args},
    {"get_pricing", project_refresh},
    {"get_audit", project_id},
    {"list_listing_changes", no_args},
    {"app_facts", app_facts_args},
    {"publish_preview", project_id},
    {"next_version", project_id},
    {"google_ads_sign_in", google_ads_sign_in_args},
    {"popularity_status", no_args},
    {"get_screenshots", project_id},
    {"screenshot_image", screenshot_image_args},
    {"screenshot_image_add", screenshot_image_add_args},
    {"screenshot_render_save", render_save_args},
    {"screenshot_render_put", no_args, true, true, true},
    {"screenshots_import", screenshots_import_args},
    {"export_screenshots", export_screenshots_args},
    {"screenshot_capture", screenshot_capture_args},
    {"app_info", no_args, true, true},
    {"capture_window", no_args, false, true},
    {"reveal_path", path_arg, true, true},
    {"open_external", url_arg, false, true},
    {"pick_import_file", no_args, false, true},
    {"run_ai_setup", run_ai_setup_args, false, true},
    {"find_asc_keys", no_args, false, true},
    {"read_asc_key", path_arg, false, true},
};
static_assert(std::size(commands) == 64);

// ---- word lists of typed arguments that only UI commands carry

constexpr std::string_view export_layout_words[] = {"zip", "fastlane"};
constexpr std::string_view capture_source_words[] = {"simulator", "android"};
constexpr std::string_view ai_setup_step_words[] = {"install", "sign_in", "finish"};

std::span<const std::string_view> words_of(std::string_view type_name) {
    if (type_name == "AiProviderId") return ai::kAiProviderIdNames;
    if (type_name == "LocalizeScope") return engine::kLocalizeScopeNames;
    if (type_name == "ExportFormat") return engine::kExportFormatNames;
    if (type_name == "ImportFormat") return engine::kImportFormatNames;
    if (type_name == "AssistantScope") return engine::kAssistantScopeNames;
    if (type_name == "ScreenshotDevice") return engine::kScreenshotDeviceNames;
    if (type_name == "ScreenshotExportLayout") return export_layout_words;
    if (type_name == "CaptureSource") return capture_source_words;
    if (type_name == "AiSetupStep") return ai_setup_step_words;
    return {};
}

// The typed argument, read and normalised (a word as its text, a record as given).
engine::ApiResult<nlohmann::json> read_typed(const ArgSpec& spec, const nlohmann::json* value) {
    if (value == nullptr || value->is_null()) {
        return unexpected(
            engine::api_error_invalid_input("\"" + std::string(spec.name) + "\" is required"));
    }
    // An Action is read whole by the `dispatch` body, with the reader's own texts.
    if (spec.type_name == "Action") return *value;
    if (spec.type_name == "AiCallsQuery") {
        VQ_TRY(read_ai_calls_query(spec.name, *value));
        return *value;
    }
    if (auto words = words_of(spec.type_name); !words.empty()) {
        return VQ_TRY(required_word_arg(spec.name, value, words));
    }
    VQ_TRY(required_record_arg(spec.name, value, spec.type_name));
    return *value;
}

engine::ApiResult<nlohmann::json> read_arg(const ArgSpec& spec, const nlohmann::json* value) {
    switch (spec.kind) {
        case K::id:
            return VQ_TRY(required_id_arg(spec.name, value));
        case K::country:
            return VQ_TRY(required_country_arg(spec.name, value));
        case K::bounded_text:
            return VQ_TRY(bounded_string_arg(spec.name, value, spec.limit));
        case K::text:
            return VQ_TRY(required_string_arg(spec.name, value));
        case K::data:
            return VQ_TRY(size_limited_string_arg(spec.name, value, spec.limit));
        case K::text_list:
            return VQ_TRY(required_string_list_arg(spec.name, value));
        case K::country_list: {
            auto items = VQ_TRY(required_string_list_arg(spec.name, value));
            nlohmann::json out = nlohmann::json::array();
            for (const auto& item : items) {
                const nlohmann::json text(item);
                out.push_back(VQ_TRY(required_country_arg(spec.name, &text)));
            }
            return out;
        }
        case K::flag:
            return VQ_TRY(required_bool_arg(spec.name, value));
        case K::count:
            return VQ_TRY(required_u32_arg(spec.name, value));
        case K::store:
            return std::string(
                engine::wire::wire_name(VQ_TRY(required_store_arg(spec.name, value))));
        case K::typed:
            return read_typed(spec, value);
    }
    return unexpected(engine::internal_error("unknown argument kind"));
}

}  // namespace

namespace {

// ---- the raw render

constexpr std::string_view render_headers[] = {"x-project-id", "x-fingerprint", "x-locale",
                                               "x-device", "x-slot"};

const std::string* header_value(const RawPayload& raw, std::string_view name) {
    for (const auto& [key, value] : raw.headers) {
        if (key == name) return &value;
    }
    return nullptr;
}

bool is_good_header(const std::string* value) {
    if (value == nullptr || value->empty() || value->size() > 64) return false;
    for (unsigned char c : *value) {
        if (c != '\t' && (c < 0x20 || c > 0x7e)) return false;
    }
    return true;
}

// The arguments of `screenshot_render_put`, read from the headers and the body.
engine::ApiResult<nlohmann::json> read_render_put(RawPayload& raw) {
    nlohmann::json args = nlohmann::json::object();
    const std::string_view names[] = {"projectId", "fingerprint", "locale", "device", "slot"};
    std::string values[5];
    for (std::size_t i = 0; i < 5; ++i) {
        const std::string* value = header_value(raw, render_headers[i]);
        if (!is_good_header(value)) {
            return unexpected(engine::api_error_invalid_input("missing or bad header " +
                                                              std::string(render_headers[i])));
        }
        values[i] = *value;
    }
    const auto devices = std::span<const std::string_view>(engine::kScreenshotDeviceNames);
    if (std::find(devices.begin(), devices.end(), values[3]) == devices.end()) {
        return unexpected(engine::api_error_invalid_input("unknown device"));
    }
    std::uint32_t slot = 0;
    const std::string& slot_text = values[4];
    auto [end, ec] = std::from_chars(slot_text.data(), slot_text.data() + slot_text.size(), slot);
    if (ec != std::errc() || end != slot_text.data() + slot_text.size() || slot_text[0] == '-' ||
        slot_text[0] == '+') {
        return unexpected(engine::api_error_invalid_input("bad slot"));
    }
    if (raw.body.size() > render_max_bytes) {
        return unexpected(engine::api_error_invalid_input("the render is too large"));
    }
    for (std::size_t i = 0; i < 4; ++i) args[std::string(names[i])] = values[i];
    args["slot"] = slot;
    args["data"] = std::move(raw.body);
    return args;
}

// ---- the bodies built so far

void answer(const UiReply& reply, const engine::ApiResult<std::string>& outcome) {
    if (outcome) {
        reply.ok(*outcome);
    } else {
        reply.fail(outcome.error());
    }
}

// A result written as JSON text; when the writer fails, its error text as a JSON string.
template <class Json>
void answer(const UiReply& reply, const engine::ApiResult<Json>& outcome) {
    if (!outcome) return reply.fail(outcome.error());
    std::string text;
    try {
        text = outcome->dump();
    } catch (const std::exception& e) {
        return reply.fail_text(e.what());
    }
    reply.ok(std::move(text));
}

// Blocking file work without the engine, guarded like run_blocking.
template <class Work>
void run_file_work(engine::Runtime& runtime, UiReply reply, Work work) {
    runtime.spawn_blocking([reply = std::move(reply), work = std::move(work)]() mutable {
        try {
            answer(reply, work());
        } catch (...) {
            reply.fail(engine::blocking_task_failed(engine::current_failure_text()));
        }
    });
}

// One "state://changed" without project ids (so that the settings view reloads the clients'
// status); a failure to emit is only logged.
void emit_state_changed(WindowShell& shell) {
    const engine::EngineEvent event{engine::StateChanged{}};
    const auto payload = engine::event_payload(event);
    auto emitted = payload ? shell.emit_to_all(engine::event_channel(event), payload->dump())
                           : Result<void, std::string>(unexpected(payload.error()));
    if (!emitted) {
        log_event(LogLevel::warn, "vorlaquin_desktop_lib::state", "cannot emit state://changed",
                  {{"error", emitted.error()}});
    }
}

// `mcp.install` runs here: the desktop registers its own MCP server program. Every other action,
// `mcp.uninstall` included, goes to the engine with origin App.
void install_mcp_body(const UiBodyContext& context, engine::McpClientId client, UiReply reply) {
    const auto& engine = context.state->backend()->engine;
    McpBridgeSources sources{engine->home_dir, engine->mcp_binary, engine->data_dir};
    WindowShell* shell = &context.shell;
    run_file_work(
        context.runtime, std::move(reply),
        [sources = std::move(sources), client, shell]() -> engine::ApiResult<std::string> {
            VQ_TRY(install_mcp_bridge(sources, client, ClientCliHost::system()));
            emit_state_changed(*shell);
            return std::string("null");
        });
}

void dispatch_body(const UiBodyContext& context, const nlohmann::json& args, UiReply reply) {
    auto action = engine::read_window_action(args.at("action"));
    if (!action) return reply.fail(std::move(action).error());
    if (const auto* install = std::get_if<engine::McpInstall>(&action->value)) {
        return install_mcp_body(context, install->client, std::move(reply));
    }
    engine::run_blocking(
        context.runtime, context.state->backend()->engine,
        [action = std::move(*action)](engine::Engine& engine) -> engine::ApiResult<std::string> {
            VQ_TRY(engine::run_action(engine, action, engine::CommandOrigin::app));
            return std::string("null");
        },
        [reply](engine::ApiResult<std::string> outcome) { answer(reply, outcome); });
}

void ai_calls_body(const UiBodyContext& context, const nlohmann::json& args, UiReply reply) {
    engine::AiCallsQuery query;
    if (auto it = args.find("query"); it != args.end()) {
        auto read = read_ai_calls_query("query", *it);
        if (!read) return reply.fail(std::move(read).error());
        query = std::move(*read);
    }
    engine::run_blocking(
        context.runtime, context.state->backend()->engine,
        [query](engine::Engine& engine) -> engine::ApiResult<nlohmann::ordered_json> {
            return engine::ai_call_log_json(VQ_TRY(engine::query_ai_calls(engine, query)));
        },
        [reply](engine::ApiResult<nlohmann::ordered_json> outcome) { answer(reply, outcome); });
}

void console_accounts_body(const UiBodyContext& context, const nlohmann::json&, UiReply reply) {
    engine::run_blocking(
        context.runtime, context.state->backend()->engine,
        [](engine::Engine& engine) -> engine::ApiResult<nlohmann::ordered_json> {
            return engine::console_accounts_json(VQ_TRY(engine::console_accounts_view(engine)));
        },
        [reply](engine::ApiResult<nlohmann::ordered_json> outcome) { answer(reply, outcome); });
}

void mcp_http_status_body(const UiBodyContext& context, const nlohmann::json&, UiReply reply) {
    engine::run_blocking(
        context.runtime, context.state->backend()->engine,
        [](engine::Engine& engine) -> engine::ApiResult<nlohmann::ordered_json> {
            return engine::mcp_http_status_json(engine::current_mcp_http_status(engine));
        },
        [reply](engine::ApiResult<nlohmann::ordered_json> outcome) { answer(reply, outcome); });
}

void console_apps_body(const UiBodyContext& context, const nlohmann::json& args, UiReply reply) {
    const Store store = parse_store(args.at("store").get<std::string>()).value_or(Store::apple);
    engine::run_blocking(
        context.runtime, context.state->backend()->engine,
        [store](engine::Engine& engine) -> engine::ApiResult<nlohmann::ordered_json> {
            return engine::console_apps_json(
                VQ_TRY(engine::collect_console_apps(engine, store)).apps);
        },
        [reply](engine::ApiResult<nlohmann::ordered_json> outcome) { answer(reply, outcome); });
}

void find_asc_keys_body(const UiBodyContext& context, const nlohmann::json&, UiReply reply) {
    run_file_work(context.runtime, std::move(reply),
                  []() -> engine::ApiResult<nlohmann::ordered_json> {
                      return find_asc_keys(console_apple::asc_key_folders());
                  });
}

void read_asc_key_body(const UiBodyContext& context, const nlohmann::json& args, UiReply reply) {
    run_file_work(context.runtime, std::move(reply),
                  [path = args.at("path")]() -> engine::ApiResult<nlohmann::ordered_json> {
                      return read_asc_key(&path, console_apple::asc_key_folders());
                  });
}

}  // namespace

std::span<const UiCommandSpec> ui_command_specs() {
    return commands;
}

const UiCommandSpec* find_ui_command(std::string_view name) {
    for (const auto& spec : commands) {
        if (spec.name == name) return &spec;
    }
    return nullptr;
}

std::string raw_payload_refusal(std::string_view command, std::string_view key) {
    const std::string c(command);
    const std::string k(key);
    return "invalid args `" + k + "` for command `" + c + "`: command " + c +
           " expected a value for key " + k + " but the IPC call used a bytes payload";
}

std::string state_not_managed(std::string_view command) {
    return "state not managed for field `state` on command `" + std::string(command) +
           "`. You must call `.manage()` before using this command";
}

std::string not_available_yet(std::string_view command) {
    return std::string(command) + " is not available yet";
}

// ---- UiReply

struct UiReply::Shared {
    std::function<void(UiAnswer)> respond;
    std::atomic<bool> answered{false};

    void send(UiAnswer a) {
        if (answered.exchange(true)) return;
        respond(std::move(a));
    }
};

UiReply::UiReply(std::function<void(UiAnswer)> respond) : shared_(std::make_shared<Shared>()) {
    shared_->respond = std::move(respond);
}

void UiReply::ok(std::string result_json) const {
    shared_->send({true, std::move(result_json)});
}

// Failure values never fail to write: bytes that are not UTF-8 (a path, a reader's quote) are
// replaced, so a refusal always reaches the page.
void UiReply::fail(engine::ApiError error) const {
    shared_->send({false, api_error_to_json(std::move(error))
                              .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)});
}

void UiReply::fail_text(std::string text) const {
    shared_->send({false, nlohmann::json(std::move(text))
                              .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)});
}

bool UiReply::answered() const {
    return shared_->answered.load();
}

// ---- ManagedState

void ManagedState::manage(std::shared_ptr<AppState> state) {
    std::lock_guard lock(mutex_);
    state_ = std::move(state);
}

std::shared_ptr<AppState> ManagedState::get() const {
    std::lock_guard lock(mutex_);
    return state_;
}

// ---- UiCommands

struct UiCommands::Shared {
    engine::Runtime& runtime;
    WindowShell& shell;
    const ManagedState& state;
    std::map<std::string_view, UiBody> bodies;

    void run_task(const UiCommandSpec& spec, UiCall& call) const;
};

UiCommands::UiCommands(engine::Runtime& runtime, WindowShell& shell, const ManagedState& state)
    : shared_(std::make_shared<Shared>(Shared{runtime, shell, state, {}})) {
    shared_->bodies.emplace("dispatch", &dispatch_body);
    shared_->bodies.emplace("ai_calls", &ai_calls_body);
    shared_->bodies.emplace("console_accounts", &console_accounts_body);
    shared_->bodies.emplace("console_apps", &console_apps_body);
    shared_->bodies.emplace("list_markets", &list_markets_body);
    shared_->bodies.emplace("search_store", &search_store_body);
    shared_->bodies.emplace("get_snapshot", &get_snapshot_body);
    shared_->bodies.emplace("get_board", &get_board_body);
    shared_->bodies.emplace("get_term", &get_term_body);
    shared_->bodies.emplace("find_asc_keys", &find_asc_keys_body);
    shared_->bodies.emplace("read_asc_key", &read_asc_key_body);
    shared_->bodies.emplace("mcp_http_status", &mcp_http_status_body);
    shared_->bodies.emplace("get_dashboard", &get_dashboard_body);
    shared_->bodies.emplace("get_app_insights", &get_app_insights_body);
}

void UiCommands::set_body(std::string_view command, UiBody body) {
    const UiCommandSpec* spec = find_ui_command(command);
    if (spec == nullptr) return;
    shared_->bodies.insert_or_assign(spec->name, std::move(body));
}

bool UiCommands::take(UiCall call) {
    const UiCommandSpec* spec = find_ui_command(call.name);
    if (spec == nullptr) return false;
    auto owned = std::make_shared<UiCall>(std::move(call));
    shared_->runtime.post([shared = shared_, spec, owned] { shared->run_task(*spec, *owned); });
    return true;
}

void UiCommands::Shared::run_task(const UiCommandSpec& spec, UiCall& call) const {
    const UiReply reply(std::move(call.respond));
    try {
        std::shared_ptr<AppState> app_state;
        if (spec.takes_engine) {
            app_state = state.get();
            if (!app_state) return reply.fail_text(state_not_managed(spec.name));
        }
        nlohmann::json args = nlohmann::json::object();
        if (spec.raw) {
            auto* raw = std::get_if<RawPayload>(&call.payload);
            if (raw == nullptr) {
                return reply.fail(engine::api_error_invalid_input("send the PNG as raw bytes"));
            }
            auto read = read_render_put(*raw);
            if (!read) return reply.fail(std::move(read).error());
            args = std::move(*read);
        } else {
            if (std::holds_alternative<RawPayload>(call.payload)) {
                if (!spec.args.empty()) {
                    return reply.fail_text(raw_payload_refusal(spec.name, spec.args.front().name));
                }
            } else {
                const std::string& text = std::get<std::string>(call.payload);
                // Arguments are copied and read recursively: a deeper body is refused whole.
                if (json_too_deep(text)) {
                    return reply.fail(engine::api_error_invalid_input(json_too_deep_text()));
                }
                auto given = nlohmann::json::parse(text, nullptr, false);
                if (!given.is_object()) given = nlohmann::json::object();
                for (const ArgSpec& arg : spec.args) {
                    auto it = given.find(arg.name);
                    const nlohmann::json* value = it == given.end() ? nullptr : &*it;
                    if (arg.optional && (value == nullptr || value->is_null())) {
                        if (arg.null_refused && value != nullptr) {
                            return reply.fail(engine::api_error_invalid_input(
                                "\"" + std::string(arg.name) + "\" is required"));
                        }
                        continue;
                    }
                    auto read = read_arg(arg, value);
                    if (!read) return reply.fail(std::move(read).error());
                    args[std::string(arg.name)] = std::move(*read);
                }
            }
        }
        auto body = bodies.find(spec.name);
        if (body == bodies.end()) {
            return reply.fail(
                engine::api_error(engine::codes::unsupported, not_available_yet(spec.name)));
        }
        const UiBodyContext context{spec.name, std::move(app_state), runtime, shell};
        body->second(context, args, reply);
    } catch (...) {
        reply.fail(engine::internal_error(std::string(spec.name) +
                                          " failed: " + engine::current_failure_text()));
    }
}

}  // namespace vorlaquin::desktop
