#include "vorlaquin/engine/actions/text_checks.hpp"

#include <algorithm>
#include <limits>
#include <utility>

#include "vorlaquin/base/log.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/projects/rivals.hpp"
#include "vorlaquin/engine/views/board.hpp"
#include "vorlaquin/rules/brand_search.hpp"
#include "vorlaquin/storage/keywords.hpp"
#include "vorlaquin/storage/terms.hpp"

namespace vorlaquin::engine {
namespace {

constexpr std::string_view kTextChecksTarget = "engine::workflows::optimizer::text_checks";

void add_distinct(std::vector<std::string>& list, const std::string& text) {
    distinct_nonblank_phrases(list, std::span<const std::string>(&text, 1));
}

struct TrackedReads {
    std::vector<storage::KeywordRow> keywords;
    std::vector<storage::TermRow> terms;
};

}  // namespace

void distinct_nonblank_phrases(std::vector<std::string>& list, std::span<const std::string> texts) {
    for (const auto& text : texts) {
        if (trim_unicode(text).empty()) continue;
        if (std::find(list.begin(), list.end(), text) != list.end()) continue;
        list.push_back(text);
    }
}

TextCheckInputs text_check_inputs(Engine& engine, const storage::ProjectRow& project,
                                  std::span<const std::string> extra_names) {
    TextCheckInputs inputs;
    if (engine.data_bundle) inputs.claim_words = audit_table_words(*engine.data_bundle);
    if (std::find(inputs.claim_words.begin(), inputs.claim_words.end(), "best") ==
        inputs.claim_words.end()) {
        inputs.claim_words.emplace_back("best");
    }
    (void)scoring_bundle(engine);  // installs the current generic words for the copy checks
    // The engine's audit tables carry no keyword room of their own: the default applies.
    inputs.keyword_free_chars = kDefaultKeywordFreeChars;

    inputs.own_names.push_back(project.name);
    inputs.own_names.push_back(rules::brand_from_app_name(project.name));
    distinct_nonblank_phrases(inputs.own_names, extra_names);

    auto reads = with_db(engine, [&](storage::Connection& conn)
                                     -> storage::StorageResult<TrackedReads> {
        TrackedReads r;
        r.keywords = VQ_TRY(storage::list_keywords(conn, project.id));
        r.terms = VQ_TRY(storage::list_project_terms(conn, project.id));
        return r;
    });
    if (!reads) {
        log_event(LogLevel::warn, kTextChecksTarget, "text checks: could not read the tracked phrases",
                  {{"project", std::to_string(project.id)}, {"error", reads.error().message}});
    } else {
        std::map<std::int64_t, const storage::KeywordRow*> included;
        for (const auto& k : reads->keywords) {
            if (!k.hidden && k.section == storage::Section::listing) included.emplace(k.id, &k);
        }
        for (const auto& term : reads->terms) {
            if (!included.contains(term.keyword_id)) continue;
            add_distinct(inputs.market_phrases[term.country], term.phrase);
        }
        if (auto it = inputs.market_phrases.find(project.main_country);
            it != inputs.market_phrases.end()) {
            distinct_nonblank_phrases(inputs.phrases, it->second);
        }
        for (const auto& [id, keyword] : included) add_distinct(inputs.phrases, keyword->label);
    }

    for (const auto& rival : project_rivals(engine, project, project.main_country).rivals) {
        add_distinct(inputs.rival_brands, rules::brand_from_app_name(rival.name));
    }
    return inputs;
}

rules::CopyContext copy_context(const TextCheckInputs& inputs, Store store,
                                std::vector<std::string> phrases) {
    rules::CopyContext context;
    context.tracked_phrases = std::move(phrases);
    context.competitor_brands = inputs.rival_brands;
    context.own_names = inputs.own_names;
    context.keyword_filler_words = inputs.claim_words;
    context.min_keyword_room = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(inputs.keyword_free_chars, std::numeric_limits<std::uint32_t>::max()));
    context.store = store;
    return context;
}

}  // namespace vorlaquin::engine
