// The optimizer commands that edit drafts directly: a locale draft's listing and its phrase picks,
// the listing copy to publish and the listing links.
#include <algorithm>
#include <functional>

#include "vorlaquin/base/text.hpp"
#include "vorlaquin/engine/commands/optimizer.hpp"
#include "vorlaquin/engine/jobs.hpp"
#include "vorlaquin/engine/optimizer/document.hpp"
#include "vorlaquin/engine/optimizer/field_edits.hpp"
#include "vorlaquin/engine/optimizer/links.hpp"
#include "vorlaquin/rules/action_key.hpp"

namespace vorlaquin::engine {

namespace {

using rules::ListingField;

constexpr std::size_t kMaxTargetPhrases = 8;
constexpr std::size_t kDescriptionLimit = 4000;
constexpr std::size_t kPromotionalTextLimit = 170;
constexpr std::size_t kWhatsNewLimit = 4000;

HandlerResult edit_project_drafts(Engine& engine, std::string_view project_id,
                                  const std::function<ApiStatus(OptimizerDoc&)>& change) {
    const std::int64_t id = VQ_TRY(parse_id("project", project_id));
    VQ_TRY(change_optimizer_doc(engine, id, change));
    return changed({id});
}

ApiResult<LocaleDraft*> draft_for_locale(OptimizerDoc& doc, std::string_view locale) {
    auto& drafts = doc.state.locales;
    auto it = std::ranges::find_if(
        drafts, [&](const LocaleDraft& d) { return iequals_ascii(d.locale, locale); });
    if (it == drafts.end()) {
        return unexpected(
            api_error(codes::not_found, "locale " + std::string(locale) + " not found"));
    }
    return &*it;
}

const std::optional<std::string>& patch_text(const ListingPatch& patch, ListingField field) {
    switch (field) {
        case ListingField::title:
            return patch.title;
        case ListingField::subtitle:
            return patch.subtitle;
        case ListingField::keywords:
            return patch.keywords;
        case ListingField::short_description:
            return patch.short_description;
        case ListingField::description:
            return patch.description;
        case ListingField::promotional_text:
            break;
    }
    return patch.promotional_text;
}

// A given text overrides, a blank one clears, an absent one keeps.
void overlay_text(std::optional<std::string>& home, const std::optional<std::string>& given,
                  bool trim) {
    if (!given) return;
    const std::string_view text = trim ? trim_unicode(*given) : std::string_view(*given);
    if (trim_unicode(text).empty()) {
        home.reset();
    } else {
        home = std::string(text);
    }
}

std::string_view short_store_name(Store store) {
    return store == Store::google ? "Google" : "Apple";
}

// The stored value of the description or promotional text draft.
ApiResult<std::optional<std::string>> normalize_copy_text(CopyField field, Store store,
                                                          const std::optional<std::string>& given,
                                                          const std::optional<std::string>& current) {
    if (!given) return current;
    const std::string_view trimmed = trim_unicode(*given);
    if (trimmed.empty()) return std::optional<std::string>();
    const bool promo = field == CopyField::promotional_text;
    if (promo && store == Store::google) {
        return unexpected(api_error(codes::invalid_input, std::string(short_store_name(store)) +
                                                              " listings have no promotional text"));
    }
    const std::size_t count = char_count(*given);
    const std::size_t limit = promo ? kPromotionalTextLimit : kDescriptionLimit;
    if (count > limit) {
        const std::string_view label = promo                    ? "promotional text"
                                       : store == Store::google ? "full description"
                                                                : "description";
        return unexpected(api_error(codes::invalid_input,
                                    "the " + std::string(label) + " is " + std::to_string(count) +
                                        " characters (max " + std::to_string(limit) + ")"));
    }
    return std::optional<std::string>(std::string(trimmed));
}

ApiStatus check_links(const ListingLinks& links) {
    if (links.whats_new && char_count(*links.whats_new) > kWhatsNewLimit) {
        return unexpected(api_error(codes::invalid_input, "What's New is limited to " +
                                                              std::to_string(kWhatsNewLimit) +
                                                              " characters"));
    }
    const std::pair<const std::optional<std::string>*, std::string_view> urls[] = {
        {&links.marketing_url, "marketing URL"},
        {&links.support_url, "support URL"},
        {&links.privacy_url, "privacy policy URL"}};
    for (const auto& [url, label] : urls) {
        if (*url) VQ_TRY(check_listing_link(label, **url));
    }
    if (links.contact_email && !contact_email_looks_right(*links.contact_email)) {
        return unexpected(api_error(codes::invalid_input, "the contact email looks wrong"));
    }
    return {};
}

}  // namespace

HandlerResult run_command(Engine& engine, const OptimizerLocaleSet& command) {
    return edit_project_drafts(engine, command.project_id, [&](OptimizerDoc& doc) -> ApiStatus {
        LocaleDraft* draft = VQ_TRY(draft_for_locale(doc, command.locale));
        const rules::Listing before = draft->listing;
        for (const ListingField field : rules::kListingFields) {
            overlay_text(rules::listing_field_text(draft->listing, field),
                         patch_text(command.fields, field), false);
        }
        draft->status = LocaleStatus::edited;
        std::vector<FieldEdit> edits;
        for (const ListingField field : rules::kListingFields) {
            const auto& was = rules::listing_field_text(before, field);
            const auto& now = rules::listing_field_text(draft->listing, field);
            if (was == now) continue;
            edits.push_back(FieldEdit{draft->locale, field, was, now});
            if (std::ranges::find(draft->edited_fields, field) == draft->edited_fields.end()) {
                draft->edited_fields.push_back(field);
            }
        }
        doc.state.history = record_history_step(std::move(doc.state.history),
                                                "Edit " + draft->locale, std::move(edits));
        return {};
    });
}

HandlerResult run_command(Engine& engine, const OptimizerLocalePick& command) {
    return edit_project_drafts(engine, command.project_id, [&](OptimizerDoc& doc) -> ApiStatus {
        LocaleDraft* draft = VQ_TRY(draft_for_locale(doc, command.locale));
        auto set = std::ranges::find_if(draft->candidates, [&](const LocaleCandidates& c) {
            return iequals_ascii(c.keyword, command.keyword);
        });
        if (set == draft->candidates.end()) {
            return unexpected(
                api_error(codes::not_found, "core phrase " + command.keyword + " not found"));
        }
        if (std::ranges::find(set->options, command.phrase, &LocaleCandidate::phrase) ==
            set->options.end()) {
            return unexpected(
                api_error(codes::not_found, "candidate " + command.phrase + " not found"));
        }
        for (LocaleCandidate& candidate : set->options) {
            candidate.picked = candidate.phrase == command.phrase;
        }
        draft->stale = true;
        return {};
    });
}

HandlerResult run_command(Engine& engine, const OptimizerCopySet& command) {
    return edit_project_drafts(engine, command.project_id, [&](OptimizerDoc& doc) -> ApiStatus {
        const Store store = doc.state.store;
        if (command.publish_promotional_text == true && store == Store::google) {
            return unexpected(api_error(codes::invalid_input,
                                        "Google Play listings have no promotional text"));
        }
        const ListingCopy previous = doc.state.copy;
        ListingCopy copy = previous;
        if (command.publish_description) copy.description_held = !*command.publish_description;
        if (command.publish_promotional_text) {
            copy.promotional_text_held = !*command.publish_promotional_text;
        }
        copy.description = VQ_TRY(normalize_copy_text(CopyField::description, store,
                                                       command.description, previous.description));
        copy.promotional_text =
            VQ_TRY(normalize_copy_text(CopyField::promotional_text, store,
                                       command.promotional_text, previous.promotional_text));
        if (command.target_phrases) {
            copy.target_phrases.clear();
            for (const std::string& entry : *command.target_phrases) {
                if (copy.target_phrases.size() == kMaxTargetPhrases) break;
                std::string phrase = rules::normalize_phrase(entry);
                if (phrase.empty() || std::ranges::find(copy.target_phrases, phrase) !=
                                          copy.target_phrases.end()) {
                    continue;
                }
                copy.target_phrases.push_back(std::move(phrase));
            }
        }
        copy = update_copy_publish_flags(store, previous, std::move(copy));
        if (command.publish_description) copy.publish_description = *command.publish_description;
        if (command.publish_promotional_text) {
            copy.publish_promotional_text = *command.publish_promotional_text;
        }
        doc.state.copy = std::move(copy);
        refresh_english_drafts(doc, previous);
        return {};
    });
}

HandlerResult run_command(Engine& engine, const OptimizerLinksSet& command) {
    return edit_project_drafts(engine, command.project_id, [&](OptimizerDoc& doc) -> ApiStatus {
        ListingLinks links = doc.state.links;
        overlay_text(links.whats_new, command.whats_new, true);
        overlay_text(links.marketing_url, command.marketing_url, true);
        overlay_text(links.support_url, command.support_url, true);
        overlay_text(links.privacy_url, command.privacy_url, true);
        overlay_text(links.contact_email, command.contact_email, true);
        if (command.all_languages) links.all_languages = *command.all_languages;
        if (command.publish) links.publish = *command.publish;
        VQ_TRY(check_links(links));
        doc.state.links = std::move(links);
        return {};
    });
}

}  // namespace vorlaquin::engine
