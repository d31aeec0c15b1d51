#include "vorlaquin/engine/publish/app_names.hpp"

#include <nlohmann/json.hpp>

#include "vorlaquin/ai/name_check.hpp"
#include "vorlaquin/ai/task_call.hpp"
#include "vorlaquin/engine/ai/ai_task.hpp"
#include "vorlaquin/engine/ai/ai_tasks.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/projects/app_context.hpp"

namespace vorlaquin::engine {

namespace {

using nlohmann::json;

NameRename taken_record(const NameAlternativesRequest& request, std::string note) {
    NameRename rename;
    rename.locale = request.locale;
    rename.from = request.taken_name;
    rename.note = std::move(note);
    return rename;
}

NameRename failed_record(const NameAlternativesRequest& request, const std::string& why) {
    return taken_record(request,
                        "another app uses the name; no names proposed (" + why + "); type one to upload");
}

}  // namespace

Result<std::vector<std::string>, std::string> decode_names_answer(const json& value) {
    const json* list = nullptr;
    if (value.is_object()) {
        const auto it = value.find("names");
        if (it == value.end()) return unexpected(std::string("missing field `names`"));
        list = &*it;
    } else if (value.is_array()) {
        if (value.size() != 1) {
            return unexpected("invalid length " + std::to_string(value.size()) +
                              ", expected struct Wire with 1 element");
        }
        list = &value[0];
    } else {
        return unexpected(std::string("invalid type: ") + value.type_name() +
                          ", expected struct Wire");
    }
    if (!list->is_array()) {
        return unexpected(std::string("invalid type: ") + list->type_name() + ", expected a sequence");
    }
    std::vector<std::string> names;
    for (const json& name : *list) {
        if (!name.is_string()) {
            return unexpected(std::string("invalid type: ") + name.type_name() +
                              ", expected a string");
        }
        names.push_back(name.get<std::string>());
    }
    return names;
}

NameRename propose_app_names(const JobContext& ctx, const storage::ProjectRow& project,
                             const NameAlternativesRequest& request) {
    Engine& engine = ctx.engine();
    auto task = prepare_ai_task(engine, std::nullopt);
    if (!task) return failed_record(request, task.error().message);
    auto context = load_project_listings(engine, project);
    if (!context) return failed_record(request, context.error().message);

    const ai::NameAlternativesInput input{request.locale,   request.taken_name,
                                          request.brand_terms, request.subtitle,
                                          request.keyword_field, request.limit};
    const ai::AiCallOptions options = job_ai_options(ctx);
    ai::TaskRequestParts parts =
        ai::build_name_alternatives_request(*task->prompts, *context, input, request.count);
    const ai::AiRequest ai_request =
        ai::new_ai_request(options, parts.task_label, std::move(parts.system_prompt),
                           std::move(parts.user_prompt), std::move(parts.schema));
    const ai::AnswerReader<std::vector<std::string>> reader{
        decode_names_answer, [&](const std::vector<std::string>& names) {
            return ai::check_name_alternatives(input, names);
        }};
    std::vector<std::string> names;
    auto done = ai::run_ai_attempts(
        *task->client, *task->pool, options,
        [&](const ai::AiProvider& provider) -> Result<void, AiError> {
            auto outcome = ai::ask_domain_outcome(provider, ai_request, options.cancel, reader);
            if (!outcome) return unexpected(std::move(outcome).error());
            names = std::move(outcome->answer);
            return {};
        });
    if (!done) return failed_record(request, ai_error_to_api(done.error()).message);
    if (names.empty()) {
        return taken_record(
            request, "another app uses the name and the AI found no other that fits; type one to upload");
    }
    NameRename rename = taken_record(request, "another app uses the name; pick a name to upload");
    rename.proposals = std::move(names);
    return rename;
}

}  // namespace vorlaquin::engine
