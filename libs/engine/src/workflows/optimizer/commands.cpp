#include "vorlaquin/engine/commands/optimizer.hpp"

#include <algorithm>
#include <functional>

#include "vorlaquin/engine/ai/ai_task.hpp"
#include "vorlaquin/engine/commands/dispatch.hpp"
#include "vorlaquin/engine/jobs.hpp"
#include "vorlaquin/engine/optimizer/document.hpp"
#include "vorlaquin/engine/optimizer/field_edits.hpp"
#include "vorlaquin/engine/optimizer/listing_option.hpp"
#include "vorlaquin/engine/optimizer/name_upload.hpp"
#include "vorlaquin/engine/projects/project_services.hpp"
#include "vorlaquin/engine/wire/action.hpp"
#include "vorlaquin/rules/action_key.hpp"

namespace vorlaquin::engine {

namespace {

constexpr std::string_view kDefaultMainLocale = "en-US";
constexpr std::size_t kMaxCorePhrases = 4;

ApiError optimizer_item_not_found(std::string_view what, std::string_view id) {
    return api_error(codes::not_found, std::string(what) + " " + std::string(id) + " not found");
}

// One document transaction for the command's project; the project is handed to the dispatcher.
HandlerResult change_project_doc(Engine& engine, std::string_view project_id,
                                 const std::function<ApiStatus(OptimizerDoc&)>& change) {
    const std::int64_t id = VQ_TRY(parse_id("project", project_id));
    VQ_TRY(change_optimizer_doc(engine, id, change));
    return changed({id});
}

// The command's listing in the document's main locale.
rules::Listing in_main_locale(const OptimizerDoc& doc, rules::Listing listing) {
    listing.locale = doc.state.main_locale.value_or(std::string(kDefaultMainLocale));
    return listing;
}

void mark_drafts_stale(OptimizerState& state) {
    for (LocaleDraft& draft : state.locales) draft.stale = true;
}

ListingOption* find_option(OptimizerState& state, std::string_view option_id) {
    auto it = std::ranges::find(state.options, option_id, &ListingOption::id);
    return it == state.options.end() ? nullptr : &*it;
}

std::string_view store_short_name(Store store) {
    return store == Store::google ? "Google" : "Apple";
}

std::string_view copy_field_label(Store store, CopyField field) {
    if (field == CopyField::promotional_text) return "promotional text";
    return store == Store::google ? "full description" : "description";
}

}  // namespace

// ---- job commands

HandlerResult run_command(Engine& engine, const OptimizerStart& command) {
    VQ_TRY(prepare_ai_task(engine, command.ai));
    const auto project = VQ_TRY(resolve_project(engine, command.project_id));
    VQ_TRY(enqueue_job(engine, JobTask{tasks::OptimizerStart{project.id, command.locale,
                                                             command.directions, command.ai}}));
    return changed({project.id});
}

HandlerResult run_command(Engine& engine, const OptimizerMore& command) {
    VQ_TRY(prepare_ai_task(engine, std::nullopt));
    const auto project = VQ_TRY(resolve_project(engine, command.project_id));
    VQ_TRY(enqueue_job(engine, JobTask{tasks::OptimizerMore{project.id, command.count,
                                                            command.directions}}));
    return changed({project.id});
}

HandlerResult run_command(Engine& engine, const OptimizerLocalize& command) {
    VQ_TRY(prepare_ai_task(engine, std::nullopt));
    const auto project = VQ_TRY(resolve_project(engine, command.project_id));
    const OptimizerDoc doc = VQ_TRY(load_optimizer_doc(engine, project.id));
    if (!doc.state.chosen_option_id || doc.state.core_phrases.empty()) {
        return unexpected(api_error(codes::invalid_input,
                                    "choose a listing option and its core phrases first"));
    }
    VQ_TRY(enqueue_job(
        engine, JobTask{tasks::OptimizerLocalize{
                    project.id, command.locales, command.directions,
                    command.remaining.value_or(false),
                    command.scope.value_or(LocalizeScope::markets),
                    command.redo_edited.value_or(false)}}));
    return changed({project.id});
}

HandlerResult run_command(Engine& engine, const OptimizerReview& command) {
    VQ_TRY(prepare_ai_task(engine, std::nullopt));
    const auto project = VQ_TRY(resolve_project(engine, command.project_id));
    VQ_TRY(enqueue_job(engine, JobTask{tasks::OptimizerReview{
                                   project.id, command.parts.value_or(std::vector<ReviewPart>{})}}));
    return changed({project.id});
}

HandlerResult run_command(Engine& engine, const OptimizerCopyRewrite& command) {
    VQ_TRY(prepare_ai_task(engine, command.ai));
    const auto project = VQ_TRY(resolve_project(engine, command.project_id));
    VQ_TRY(check_copy_fields(project.store, command.fields));
    // The job checks the fields again and works on the list that check gives.
    VQ_TRY(enqueue_job(engine, JobTask{tasks::OptimizerCopy{project.id, command.fields,
                                                            command.directions, command.ai}}));
    return changed({project.id});
}

ApiResult<std::vector<CopyField>> check_copy_fields(
    Store store, const std::optional<std::vector<CopyField>>& requested) {
    std::vector<CopyField> fields{CopyField::description};
    if (store != Store::google) fields.push_back(CopyField::promotional_text);
    if (!requested || requested->empty()) return fields;
    for (const CopyField field : *requested) {
        if (std::ranges::find(fields, field) == fields.end()) {
            return unexpected(api_error(codes::invalid_input,
                                        std::string(store_short_name(store)) +
                                            " listings have no " +
                                            std::string(copy_field_label(store, field))));
        }
    }
    std::erase_if(fields, [&](CopyField field) {
        return std::ranges::find(*requested, field) == requested->end();
    });
    return fields;
}

ApiResult<std::string> check_name_upload(Engine& engine, std::int64_t project_id, Store store,
                                         std::string_view locale, std::string_view name) {
    if (store == Store::google) {
        return unexpected(
            api_error(codes::invalid_input, "only App Store Connect refuses taken names"));
    }
    const OptimizerDoc doc = VQ_TRY(load_optimizer_doc(engine, project_id));
    ReplacementName checked = VQ_TRY(check_replacement_name(doc.state.renames, locale, name));
    return std::move(checked.name);
}

// ---- options and the choice

HandlerResult run_command(Engine& engine, const OptimizerOptionAdd& command) {
    return change_project_doc(engine, command.project_id, [&](OptimizerDoc& doc) -> ApiStatus {
        const rules::Listing listing = in_main_locale(doc, command.listing);
        const std::uint32_t n = std::max<std::uint32_t>(doc.next_option, 1);
        doc.next_option = n + 1;
        const std::string number = std::to_string(n);
        ListingOption option =
            build_listing_option(doc, listing, "opt-" + number,
                                 command.label.value_or("Option " + number), "Custom option", true);
        doc.state.options.push_back(std::move(option));
        if (doc.state.step == OptimizerStep::idle) doc.state.step = OptimizerStep::options;
        return {};
    });
}

HandlerResult run_command(Engine& engine, const OptimizerOptionUpdate& command) {
    return change_project_doc(engine, command.project_id, [&](OptimizerDoc& doc) -> ApiStatus {
        ListingOption* old = find_option(doc.state, command.option_id);
        if (old == nullptr) return unexpected(optimizer_item_not_found("option", command.option_id));
        const rules::Listing listing = in_main_locale(doc, command.listing);
        ListingOption rebuilt =
            build_listing_option(doc, listing, old->id, old->label, old->rationale, old->custom);
        rebuilt.recommended = old->recommended;
        const rules::Listing previous = std::exchange(*old, std::move(rebuilt)).listing;
        if (doc.state.chosen_option_id == command.option_id) {
            mark_drafts_stale(doc.state);
            doc.state.stale = true;
            sync_copy_from_option(doc, previous, listing);
        }
        return {};
    });
}

HandlerResult run_command(Engine& engine, const OptimizerOptionRemove& command) {
    return change_project_doc(engine, command.project_id, [&](OptimizerDoc& doc) -> ApiStatus {
        std::erase_if(doc.state.options,
                      [&](const ListingOption& o) { return o.id == command.option_id; });
        if (doc.state.chosen_option_id == command.option_id) {
            doc.state.chosen_option_id.reset();
            doc.state.step = OptimizerStep::options;
        }
        return {};
    });
}

HandlerResult run_command(Engine& engine, const OptimizerChoose& command) {
    const std::int64_t id = VQ_TRY(parse_id("project", command.project_id));
    std::vector<std::string> phrases;
    for (const std::string& entry : command.core_phrases) {
        std::string phrase = rules::normalize_phrase(entry);
        if (!phrase.empty()) phrases.push_back(std::move(phrase));
    }
    if (phrases.empty() || phrases.size() > kMaxCorePhrases) {
        return unexpected(api_error(codes::invalid_input, "pick between 1 and 4 core phrases"));
    }
    VQ_TRY(change_optimizer_doc(engine, id, [&](OptimizerDoc& doc) -> ApiStatus {
        OptimizerState& state = doc.state;
        const ListingOption* option = find_option(state, command.option_id);
        if (option == nullptr) {
            return unexpected(optimizer_item_not_found("option", command.option_id));
        }
        const bool newly_chosen = state.chosen_option_id != command.option_id;
        const bool choice_changed = newly_chosen || state.core_phrases != phrases;
        state.chosen_option_id = command.option_id;
        state.core_phrases = phrases;
        state.step = OptimizerStep::chosen;
        if (newly_chosen) {
            const rules::Listing listing = option->listing;
            sync_copy_from_option(doc, rules::Listing{listing.locale}, listing);
        }
        if (choice_changed) {
            mark_drafts_stale(state);
            state.history = EditHistory{};
        }
        return {};
    }));
    return changed({id});
}

// ---- reset, review undo, undo and redo

HandlerResult run_command(Engine& engine, const OptimizerClear& command) {
    const std::int64_t id = VQ_TRY(parse_id("project", command.project_id));
    VQ_TRY(reset_optimizer_doc(engine, id));
    return changed({id});
}

HandlerResult run_command(Engine& engine, const OptimizerReviewUndo& command) {
    return change_project_doc(engine, command.project_id, [&](OptimizerDoc& doc) -> ApiStatus {
        auto& changes = doc.state.review.changes;
        auto it = std::ranges::find(changes, command.change_id, &ReviewChange::id);
        if (it == changes.end()) {
            return unexpected(optimizer_item_not_found("review change", command.change_id));
        }
        if (!it->applied || it->undone) {
            return unexpected(api_error(codes::invalid_input, "this change is not in the draft"));
        }
        const ReviewChange change = *it;
        if (field_text_for_locale(doc, change.locale, change.field).value_or("") != change.after) {
            return unexpected(api_error(codes::invalid_input,
                                        "this field changed after the review; edit it directly"));
        }
        VQ_TRY(apply_field_edit(doc, change.locale, change.field, change.before));
        doc.state.history =
            record_history_step(std::move(doc.state.history), "Undo review change",
                                {FieldEdit{change.locale, change.field, change.after, change.before}});
        for (ReviewChange& c : changes) {
            if (c.id == command.change_id) c.undone = true;
        }
        return {};
    });
}

HandlerResult run_command(Engine& engine, const OptimizerUndo& command) {
    return changed({VQ_TRY(undo_redo_step(engine, command.project_id, HistoryDirection::undo))});
}

HandlerResult run_command(Engine& engine, const OptimizerRedo& command) {
    return changed({VQ_TRY(undo_redo_step(engine, command.project_id, HistoryDirection::redo))});
}

// ---- routing

HandlerResult dispatch_optimizer_action(Engine& engine, const Action& action) {
    const ActionPayload& p = action.value;
    using enum ActionKind;
    switch (action.kind()) {
        case optimizer_start:
            return run_command(engine, std::get<OptimizerStart>(p));
        case optimizer_more:
            return run_command(engine, std::get<OptimizerMore>(p));
        case optimizer_localize:
            return run_command(engine, std::get<OptimizerLocalize>(p));
        case optimizer_review:
            return run_command(engine, std::get<OptimizerReview>(p));
        case optimizer_copy_rewrite:
            return run_command(engine, std::get<OptimizerCopyRewrite>(p));
        case optimizer_option_add:
            return run_command(engine, std::get<OptimizerOptionAdd>(p));
        case optimizer_option_update:
            return run_command(engine, std::get<OptimizerOptionUpdate>(p));
        case optimizer_option_remove:
            return run_command(engine, std::get<OptimizerOptionRemove>(p));
        case optimizer_choose:
            return run_command(engine, std::get<OptimizerChoose>(p));
        case optimizer_clear:
            return run_command(engine, std::get<OptimizerClear>(p));
        case optimizer_review_undo:
            return run_command(engine, std::get<OptimizerReviewUndo>(p));
        case optimizer_undo:
            return run_command(engine, std::get<OptimizerUndo>(p));
        case optimizer_redo:
            return run_command(engine, std::get<OptimizerRedo>(p));
        case optimizer_locale_set:
            return run_command(engine, std::get<OptimizerLocaleSet>(p));
        case optimizer_locale_pick:
            return run_command(engine, std::get<OptimizerLocalePick>(p));
        case optimizer_copy_set:
            return run_command(engine, std::get<OptimizerCopySet>(p));
        case optimizer_links_set:
            return run_command(engine, std::get<OptimizerLinksSet>(p));
        default:
            return unexpected(wrong_handler_error(action.kind()));
    }
}

}  // namespace vorlaquin::engine
