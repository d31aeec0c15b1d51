// Writers of the optimizer document's records, in declared key order, every key every time.
#include <cmath>

#include <nlohmann/json.hpp>

#include "vorlaquin/engine/optimizer/records.hpp"

namespace vorlaquin::engine {

namespace {

template <class E>
void enum_value(FieldSink& sink, E value) {
    sink.text(wire::wire_name(value));
}

void text_list(FieldSink& sink, const std::vector<std::string>& items) {
    sink.begin_array();
    for (const std::string& item : items) sink.text(item);
    sink.end_array();
}

template <class T, class F>
void list(FieldSink& sink, const std::vector<T>& items, F&& write_one) {
    sink.begin_array();
    for (const T& item : items) write_one(sink, item);
    sink.end_array();
}

void check_list(FieldSink& sink, const std::vector<rules::ListingCheck>& checks) {
    list(sink, checks, write_listing_check);
}

void check_map(FieldSink& sink, const std::map<std::string, std::vector<rules::ListingCheck>>& map) {
    sink.begin_object();
    for (const auto& [key, checks] : map) {
        sink.key(key);
        check_list(sink, checks);
    }
    sink.end_object();
}

// A value kept as it was read, written back member for member.
void raw_value(FieldSink& sink, const wire::Value& value) {
    switch (value.kind()) {
        case wire::Value::Kind::null:
            sink.null();
            return;
        case wire::Value::Kind::boolean:
            sink.boolean(value.as_bool());
            return;
        case wire::Value::Kind::unsigned_int:
            sink.unsigned_integer(value.as_unsigned());
            return;
        case wire::Value::Kind::negative_int:
            sink.signed_integer(value.as_negative());
            return;
        case wire::Value::Kind::fraction:
            sink.number(value.as_fraction());
            return;
        case wire::Value::Kind::string:
            sink.text(value.as_string());
            return;
        case wire::Value::Kind::array:
            sink.begin_array();
            for (const wire::Value& item : value.items()) raw_value(sink, item);
            sink.end_array();
            return;
        case wire::Value::Kind::object:
            sink.begin_object();
            for (const wire::Member& m : value.members()) {
                sink.key(m.key);
                raw_value(sink, m.value);
            }
            sink.end_object();
            return;
    }
}

void field_edit(FieldSink& sink, const FieldEdit& edit) {
    sink.begin_object();
    sink.key("locale");
    sink.text(edit.locale);
    sink.key("field");
    enum_value(sink, edit.field);
    sink.key("before");
    sink.text(edit.before);
    sink.key("after");
    sink.text(edit.after);
    sink.end_object();
}

void history_step(FieldSink& sink, const HistoryStep& step) {
    sink.begin_object();
    sink.key("label");
    sink.text(step.label);
    sink.key("edits");
    list(sink, step.edits, field_edit);
    sink.end_object();
}

void review_change(FieldSink& sink, const ReviewChange& c) {
    sink.begin_object();
    sink.key("id");
    sink.text(c.id);
    sink.key("source");
    enum_value(sink, c.source);
    sink.key("part");
    enum_value(sink, c.part);
    sink.key("locale");
    sink.text(c.locale);
    sink.key("field");
    enum_value(sink, c.field);
    sink.key("before");
    sink.text(c.before);
    sink.key("after");
    sink.text(c.after);
    sink.key("reason");
    sink.text(c.reason);
    sink.key("severity");
    enum_value(sink, c.severity);
    sink.key("applied");
    sink.boolean(c.applied);
    sink.key("undone");
    sink.boolean(c.undone);
    sink.end_object();
}

void review_look(FieldSink& sink, const ReviewLook& look) {
    sink.begin_object();
    sink.key("part");
    enum_value(sink, look.part);
    sink.key("locale");
    sink.text(look.locale);
    sink.key("field");
    enum_value(sink, look.field);
    sink.key("text");
    sink.text(look.text);
    sink.key("problem");
    sink.text(look.problem);
    sink.key("severity");
    enum_value(sink, look.severity);
    sink.end_object();
}

void review_run(FieldSink& sink, const ReviewRun& run) {
    sink.begin_object();
    sink.key("part");
    enum_value(sink, run.part);
    sink.key("at");
    sink.text(run.at);
    sink.key("locales");
    sink.unsigned_integer(std::uint64_t{run.locales});
    sink.key("unfinished");
    text_list(sink, run.unfinished);
    sink.key("error");
    sink.text(run.error);
    sink.end_object();
}

void locale_candidate(FieldSink& sink, const LocaleCandidate& c) {
    sink.begin_object();
    sink.key("phrase");
    sink.text(c.phrase);
    sink.key("volume");
    sink.unsigned_integer(c.volume);
    sink.key("difficulty");
    sink.unsigned_integer(c.difficulty);
    sink.key("rank");
    sink.unsigned_integer(c.rank);
    sink.key("score");
    sink.whole(c.score);
    sink.key("picked");
    sink.boolean(c.picked);
    sink.end_object();
}

void locale_candidates(FieldSink& sink, const LocaleCandidates& c) {
    sink.begin_object();
    sink.key("keyword");
    sink.text(c.keyword);
    sink.key("options");
    list(sink, c.options, locale_candidate);
    sink.end_object();
}

void phrase_density(FieldSink& sink, const PhraseDensity& d) {
    sink.begin_object();
    sink.key("phrase");
    sink.text(d.phrase);
    sink.key("occurrences");
    sink.unsigned_integer(std::uint64_t{d.occurrences});
    sink.key("density");
    sink.one_decimal(d.density);
    sink.key("stuffed");
    sink.boolean(d.stuffed);
    sink.end_object();
}

template <class Json>
Json to_tree(const auto& record, auto write) {
    JsonValueSinkOf<Json> sink;
    write(sink, record);
    return sink.take();
}

}  // namespace

void write_listing(FieldSink& sink, const rules::Listing& l) {
    sink.begin_object();
    sink.key("locale");
    sink.text(l.locale);
    sink.key("title");
    sink.text(l.title);
    sink.key("subtitle");
    sink.text(l.subtitle);
    sink.key("keywords");
    sink.text(l.keywords);
    sink.key("shortDescription");
    sink.text(l.short_description);
    sink.key("description");
    sink.text(l.description);
    sink.key("promotionalText");
    sink.text(l.promotional_text);
    sink.end_object();
}

void write_option_phrase(FieldSink& sink, const OptionPhrase& p) {
    sink.begin_object();
    sink.key("phrase");
    sink.text(p.phrase);
    sink.key("volume");
    sink.unsigned_integer(p.volume);
    sink.key("difficulty");
    sink.unsigned_integer(p.difficulty);
    sink.key("popularity");
    sink.unsigned_integer(p.popularity);
    sink.key("rank");
    sink.unsigned_integer(p.rank);
    sink.key("coveredBy");
    enum_value(sink, p.covered_by);
    sink.key("fields");
    sink.begin_array();
    for (CoverageField f : p.fields) enum_value(sink, f);
    sink.end_array();
    sink.key("wordsSplit");
    sink.boolean(p.words_split);
    sink.key("chance");
    sink.unsigned_integer(p.chance);
    sink.end_object();
}

void write_listing_option(FieldSink& sink, const ListingOption& o) {
    sink.begin_object();
    sink.key("id");
    sink.text(o.id);
    sink.key("label");
    sink.text(o.label);
    sink.key("recommended");
    sink.boolean(o.recommended);
    sink.key("custom");
    sink.boolean(o.custom);
    sink.key("listing");
    write_listing(sink, o.listing);
    sink.key("reach");
    sink.whole(o.reach);
    sink.key("difficulty");
    sink.whole(o.difficulty);
    sink.key("reachDelta");
    sink.whole(o.reach_delta);
    sink.key("difficultyDelta");
    sink.whole(o.difficulty_delta);
    sink.key("expectedReach");
    sink.whole(o.expected_reach);
    sink.key("expectedReachDelta");
    sink.whole(o.expected_reach_delta);
    sink.key("rationale");
    sink.text(o.rationale);
    sink.key("phrases");
    list(sink, o.phrases, write_option_phrase);
    sink.key("problems");
    text_list(sink, o.problems);
    sink.end_object();
}

void write_locale_metrics(FieldSink& sink, const LocaleMetrics& m) {
    sink.begin_object();
    sink.key("current");
    if (m.current) {
        write_listing(sink, *m.current);
    } else {
        sink.null();
    }
    sink.key("reach");
    sink.whole(m.reach);
    sink.key("currentReach");
    sink.whole(m.current_reach);
    sink.key("reachDelta");
    sink.whole(m.reach_delta);
    sink.key("changes");
    sink.unsigned_integer(std::uint64_t{m.changes});
    sink.key("changedFields");
    text_list(sink, m.changed_fields);
    sink.key("keywordsAdded");
    text_list(sink, m.keywords_added);
    sink.key("keywordsRemoved");
    text_list(sink, m.keywords_removed);
    sink.end_object();
}

void write_locale_draft(FieldSink& sink, const LocaleDraft& d) {
    sink.begin_object();
    sink.key("locale");
    sink.text(d.locale);
    sink.key("market");
    sink.text(d.market);
    sink.key("listing");
    write_listing(sink, d.listing);
    sink.key("candidates");
    list(sink, d.candidates, locale_candidates);
    sink.key("status");
    enum_value(sink, d.status);
    sink.key("stale");
    sink.boolean(d.stale);
    sink.key("notes");
    sink.text(d.notes);
    sink.key("metrics");
    write_locale_metrics(sink, d.metrics);
    sink.key("editedFields");
    sink.begin_array();
    for (rules::ListingField f : d.edited_fields) enum_value(sink, f);
    sink.end_array();
    sink.end_object();
}

void write_locale_failure(FieldSink& sink, const LocaleFailure& f) {
    sink.begin_object();
    sink.key("locale");
    sink.text(f.locale);
    sink.key("reason");
    sink.text(f.reason);
    sink.end_object();
}

void write_edit_history(FieldSink& sink, const EditHistory& h) {
    sink.begin_object();
    sink.key("undo");
    list(sink, h.undo, history_step);
    sink.key("redo");
    list(sink, h.redo, history_step);
    sink.end_object();
}

void write_final_review(FieldSink& sink, const FinalReview& r) {
    sink.begin_object();
    sink.key("changes");
    list(sink, r.changes, review_change);
    sink.key("looks");
    list(sink, r.looks, review_look);
    sink.key("runs");
    list(sink, r.runs, review_run);
    sink.key("stale");
    sink.boolean(r.stale);
    sink.end_object();
}

void write_copy_analysis(FieldSink& sink, const CopyAnalysis& a) {
    sink.begin_object();
    sink.key("field");
    enum_value(sink, a.field);
    sink.key("indexed");
    sink.boolean(a.indexed);
    sink.key("chars");
    sink.unsigned_integer(std::uint64_t{a.chars});
    sink.key("limit");
    sink.unsigned_integer(std::uint64_t{a.limit});
    sink.key("words");
    sink.unsigned_integer(std::uint64_t{a.words});
    sink.key("coveragePct");
    sink.one_decimal(a.coverage * 100.0);
    sink.key("phrases");
    list(sink, a.phrases, phrase_density);
    sink.key("warnings");
    text_list(sink, a.warnings);
    sink.end_object();
}

void write_listing_copy(FieldSink& sink, const ListingCopy& c) {
    sink.begin_object();
    sink.key("description");
    sink.text(c.description);
    sink.key("promotionalText");
    sink.text(c.promotional_text);
    sink.key("publishDescription");
    sink.boolean(c.publish_description);
    sink.key("publishPromotionalText");
    sink.boolean(c.publish_promotional_text);
    sink.key("descriptionHeld");
    sink.boolean(c.description_held);
    sink.key("promotionalTextHeld");
    sink.boolean(c.promotional_text_held);
    sink.key("targetPhrases");
    text_list(sink, c.target_phrases);
    sink.key("rationale");
    sink.text(c.rationale);
    sink.key("analysis");
    list(sink, c.analysis, write_copy_analysis);
    sink.key("currentAnalysis");
    list(sink, c.current_analysis, write_copy_analysis);
    sink.end_object();
}

void write_listing_links(FieldSink& sink, const ListingLinks& l) {
    sink.begin_object();
    sink.key("whatsNew");
    sink.text(l.whats_new);
    sink.key("marketingUrl");
    sink.text(l.marketing_url);
    sink.key("supportUrl");
    sink.text(l.support_url);
    sink.key("privacyUrl");
    sink.text(l.privacy_url);
    sink.key("contactEmail");
    sink.text(l.contact_email);
    sink.key("allLanguages");
    sink.boolean(l.all_languages);
    sink.key("publish");
    sink.boolean(l.publish);
    sink.end_object();
}

void write_name_rename(FieldSink& sink, const NameRename& r) {
    sink.begin_object();
    sink.key("locale");
    sink.text(r.locale);
    sink.key("from");
    sink.text(r.from);
    sink.key("to");
    sink.text(r.to);
    sink.key("tried");
    text_list(sink, r.tried);
    sink.key("proposals");
    text_list(sink, r.proposals);
    sink.key("note");
    sink.text(r.note);
    sink.end_object();
}

void write_listing_check(FieldSink& sink, const rules::ListingCheck& c) {
    sink.begin_object();
    sink.key("field");
    enum_value(sink, c.field);
    sink.key("level");
    enum_value(sink, c.level);
    sink.key("kind");
    enum_value(sink, c.kind);
    sink.key("words");
    text_list(sink, c.words);
    sink.key("count");
    sink.unsigned_integer(c.count);
    sink.key("other");
    if (c.other) {
        enum_value(sink, *c.other);
    } else {
        sink.null();
    }
    sink.key("message");
    sink.text(c.message);
    sink.end_object();
}

void write_text_checks(FieldSink& sink, const TextChecks& t) {
    sink.begin_object();
    sink.key("current");
    check_list(sink, t.current);
    sink.key("options");
    check_map(sink, t.options);
    sink.key("locales");
    check_map(sink, t.locales);
    sink.key("copy");
    check_list(sink, t.copy);
    sink.end_object();
}

void write_run_error(FieldSink& sink, const OptimizerRunError& e) {
    sink.begin_object();
    sink.key("kind");
    enum_value(sink, e.kind);
    sink.key("message");
    sink.text(e.message);
    sink.key("at");
    sink.text(e.at);
    sink.end_object();
}

void write_winnability_tables(FieldSink& sink, const rules::WinnabilityTables& w) {
    sink.begin_object();
    sink.key("midpoint");
    sink.number(w.midpoint);
    sink.key("width");
    sink.number(w.width);
    sink.key("ranked_top");
    sink.unsigned_integer(std::uint64_t{w.ranked_top});
    sink.key("ranked_within");
    sink.unsigned_integer(std::uint64_t{w.ranked_within});
    sink.key("ranked_floor");
    sink.number(w.ranked_floor);
    sink.key("winnable");
    sink.number(w.winnable);
    sink.key("title_min_share");
    sink.number(w.title_min_share);
    sink.key("title_min_points");
    sink.number(w.title_min_points);
    sink.end_object();
}

void write_phrase_metric(FieldSink& sink, const PhraseMetric& m) {
    sink.begin_object();
    sink.key("phrase");
    sink.text(m.phrase);
    sink.key("volume");
    sink.unsigned_integer(m.volume);
    sink.key("difficulty");
    sink.unsigned_integer(m.difficulty);
    sink.key("popularity");
    sink.unsigned_integer(m.popularity);
    sink.key("rank");
    sink.unsigned_integer(m.rank);
    sink.end_object();
}

void write_optimizer_state(FieldSink& sink, const OptimizerState& s) {
    sink.begin_object();
    sink.key("projectId");
    sink.text(s.project_id);
    sink.key("store");
    enum_value(sink, s.store);
    sink.key("step");
    enum_value(sink, s.step);
    sink.key("mainLocale");
    sink.text(s.main_locale);
    sink.key("mainMarket");
    sink.text(s.main_market);
    sink.key("current");
    write_listing(sink, s.current);
    sink.key("options");
    list(sink, s.options, write_listing_option);
    sink.key("chosenOptionId");
    sink.text(s.chosen_option_id);
    sink.key("corePhrases");
    text_list(sink, s.core_phrases);
    sink.key("locales");
    list(sink, s.locales, write_locale_draft);
    sink.key("stale");
    sink.boolean(s.stale);
    sink.key("lastPublishedAt");
    sink.text(s.last_published_at);
    sink.key("lastPublishedVersion");
    sink.text(s.last_published_version);
    sink.key("rationale");
    sink.text(s.rationale);
    sink.key("copy");
    write_listing_copy(sink, s.copy);
    sink.key("lastError");
    if (s.last_error) {
        write_run_error(sink, *s.last_error);
    } else {
        sink.null();
    }
    sink.key("failedLocales");
    list(sink, s.failed_locales, write_locale_failure);
    sink.key("localizeScope");
    enum_value(sink, s.localize_scope);
    sink.key("links");
    write_listing_links(sink, s.links);
    sink.key("review");
    write_final_review(sink, s.review);
    sink.key("history");
    write_edit_history(sink, s.history);
    sink.key("renames");
    list(sink, s.renames, write_name_rename);
    sink.key("consoleLinked");
    sink.boolean(s.console_linked);
    sink.key("keywordsUnknown");
    sink.boolean(s.keywords_unknown);
    sink.key("verdict");
    sink.text(s.verdict);
    sink.key("textChecks");
    write_text_checks(sink, s.text_checks);
    sink.end_object();
}

void write_optimizer_doc(FieldSink& sink, const OptimizerDoc& d) {
    sink.begin_object();
    sink.key("state");
    write_optimizer_state(sink, d.state);
    sink.key("measured");
    list(sink, d.measured, write_phrase_metric);
    sink.key("nextOption");
    sink.unsigned_integer(std::uint64_t{d.next_option});
    sink.key("brandTerms");
    text_list(sink, d.brand_terms);
    sink.key("lastPublish");
    if (d.last_publish) {
        raw_value(sink, *d.last_publish);
    } else {
        sink.null();
    }
    sink.key("strength");
    sink.number(d.strength);
    sink.key("winnability");
    if (d.winnability) {
        write_winnability_tables(sink, *d.winnability);
    } else {
        sink.null();
    }
    sink.end_object();
}

nlohmann::json optimizer_state_to_value(const OptimizerState& state) {
    return to_tree<nlohmann::json>(state, write_optimizer_state);
}

nlohmann::json optimizer_doc_to_value(const OptimizerDoc& doc) {
    return to_tree<nlohmann::json>(doc, write_optimizer_doc);
}

}  // namespace vorlaquin::engine
