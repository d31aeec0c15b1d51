#include "vorlaquin/engine/actions/records.hpp"

#include <set>
#include <span>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "vorlaquin/base/time.hpp"
#include "vorlaquin/engine/views/field_sink.hpp"

namespace vorlaquin::engine {
namespace {

using Json = nlohmann::json;
template <class T>
using Read = Result<T, std::string>;

constexpr std::string_view kStatusWords[] = {"open", "snoozed", "done", "dismissed", "resolved"};
constexpr std::string_view kBandWords[] = {"critical", "high", "medium", "low"};
constexpr std::string_view kDoneCheckWords[] = {"confirmed_fixed", "still_firing"};
constexpr std::string_view kGoKindWords[] = {"keyword", "studio",   "audit",    "reviews",
                                             "changes", "rankings", "analytics"};
constexpr std::string_view kReplyWords[] = {"all", "replied", "unreplied"};

template <std::size_t N>
std::string_view record_word(const std::string_view (&words)[N], std::size_t index) {
    return words[index];
}

void append_optional_text(std::string& out, const std::optional<std::string>& text) {
    if (text) {
        append_json_text(out, *text);
    } else {
        out += "null";
    }
}

// ---- reading

Read<Json> parse_strict(std::string_view text) {
    // Duplicate keys are refused: nlohmann would keep the last one silently.
    std::vector<std::set<std::string>> open;
    bool duplicate = false;
    Json::parser_callback_t watch = [&](int, Json::parse_event_t event, Json& parsed) {
        if (event == Json::parse_event_t::object_start) {
            open.emplace_back();
        } else if (event == Json::parse_event_t::object_end) {
            if (!open.empty()) open.pop_back();
        } else if (event == Json::parse_event_t::key && !open.empty()) {
            if (!open.back().insert(parsed.get<std::string>()).second) duplicate = true;
        }
        return true;
    };
    Json value = Json::parse(text.begin(), text.end(), watch, false);
    if (value.is_discarded()) return unexpected(std::string("not valid JSON"));
    if (duplicate) return unexpected(std::string("a key is given twice"));
    return value;
}

// The fields of a record: from an object by name, or from an array by position.
class RecordFields {
  public:
    static Read<RecordFields> of(const Json& value, std::span<const std::string_view> names,
                                 std::string_view record) {
        RecordFields fields;
        if (value.is_object()) {
            for (std::size_t i = 0; i < names.size(); ++i) {
                auto it = value.find(names[i]);
                fields.values_.push_back(it == value.end() ? nullptr : &*it);
            }
        } else if (value.is_array()) {
            for (std::size_t i = 0; i < names.size(); ++i) {
                fields.values_.push_back(i < value.size() ? &value[i] : nullptr);
            }
        } else {
            return unexpected("expected " + std::string(record));
        }
        fields.names_ = names;
        return fields;
    }
    // Null for an absent field.
    const Json* at(std::size_t i) const { return values_[i]; }
    Read<const Json*> required(std::size_t i) const {
        if (values_[i] == nullptr) return unexpected("missing field `" + std::string(names_[i]) + "`");
        return values_[i];
    }
    // Absent or null.
    const Json* optional(std::size_t i) const {
        return values_[i] == nullptr || values_[i]->is_null() ? nullptr : values_[i];
    }

  private:
    std::vector<const Json*> values_;
    std::span<const std::string_view> names_;
};

Read<std::string> read_text(const Json* value) {
    if (!value->is_string()) return unexpected(std::string("expected a string"));
    return value->get<std::string>();
}

Read<std::optional<std::string>> read_optional_text(const RecordFields& f, std::size_t i) {
    const Json* value = f.optional(i);
    if (value == nullptr) return std::optional<std::string>();
    return std::optional<std::string>(VQ_TRY(read_text(value)));
}

template <class E, std::size_t N>
Read<E> read_word(const Json* value, const std::string_view (&words)[N]) {
    if (!value->is_string()) return unexpected(std::string("expected a word"));
    const auto& text = value->get_ref<const std::string&>();
    for (std::size_t i = 0; i < N; ++i) {
        if (words[i] == text) return static_cast<E>(i);
    }
    return unexpected("unknown word `" + text + "`");
}

Read<std::uint8_t> read_small(const Json* value) {
    if (value->is_number_unsigned() && value->get<std::uint64_t>() <= 255) {
        return static_cast<std::uint8_t>(value->get<std::uint64_t>());
    }
    if (value->is_number_integer() && value->get<std::int64_t>() >= 0 &&
        value->get<std::int64_t>() <= 255) {
        return static_cast<std::uint8_t>(value->get<std::int64_t>());
    }
    return unexpected(std::string("expected an integer from 0 to 255"));
}

constexpr std::string_view kEvidenceNames[] = {"label", "value"};
constexpr std::string_view kMetricNames[] = {"label", "text", "value"};
constexpr std::string_view kReviewsNames[] = {"stars", "replied", "market", "search"};
constexpr std::string_view kGoNames[] = {"kind", "keywordId", "country", "eventId", "reviews"};
constexpr std::string_view kSnapshotNames[] = {"title",   "why",    "evidence", "impact", "band",
                                               "country", "locale", "phrase",   "go"};

Read<rules::ActionEvidence> read_evidence(const Json& value) {
    const auto f = VQ_TRY(RecordFields::of(value, kEvidenceNames, "ActionEvidence"));
    rules::ActionEvidence e;
    e.label = VQ_TRY(read_text(VQ_TRY(f.required(0))));
    e.value = VQ_TRY(read_text(VQ_TRY(f.required(1))));
    return e;
}

Read<rules::ActionMetric> read_metric(const Json& value) {
    const auto f = VQ_TRY(RecordFields::of(value, kMetricNames, "ActionMetric"));
    rules::ActionMetric m;
    m.label = VQ_TRY(read_text(VQ_TRY(f.required(0))));
    m.text = VQ_TRY(read_text(VQ_TRY(f.required(1))));
    if (const Json* v = f.optional(2)) {
        if (!v->is_number()) return unexpected(std::string("expected a number"));
        m.value = v->get<double>();
    }
    return m;
}

Read<ActionReviewsGo> read_reviews_go(const Json& value) {
    const auto f = VQ_TRY(RecordFields::of(value, kReviewsNames, "ActionReviewsGo"));
    ActionReviewsGo r;
    const Json* stars = VQ_TRY(f.required(0));
    if (!stars->is_array()) return unexpected(std::string("expected a list of stars"));
    for (const auto& star : *stars) r.stars.push_back(VQ_TRY(read_small(&star)));
    r.replied = VQ_TRY(read_word<ReplyFilter>(VQ_TRY(f.required(1)), kReplyWords));
    r.market = VQ_TRY(read_optional_text(f, 2));
    r.search = VQ_TRY(read_optional_text(f, 3));
    return r;
}

Read<ActionGo> read_go(const Json& value) {
    const auto f = VQ_TRY(RecordFields::of(value, kGoNames, "ActionGo"));
    ActionGo go;
    go.kind = VQ_TRY(read_word<ActionGoKind>(VQ_TRY(f.required(0)), kGoKindWords));
    go.keyword_id = VQ_TRY(read_optional_text(f, 1));
    go.country = VQ_TRY(read_optional_text(f, 2));
    go.event_id = VQ_TRY(read_optional_text(f, 3));
    if (const Json* reviews = f.optional(4)) go.reviews = VQ_TRY(read_reviews_go(*reviews));
    return go;
}

Read<ActionSnapshot> read_snapshot(const Json& value) {
    const auto f = VQ_TRY(RecordFields::of(value, kSnapshotNames, "ActionSnapshot"));
    ActionSnapshot s;
    s.title = VQ_TRY(read_text(VQ_TRY(f.required(0))));
    s.why = VQ_TRY(read_text(VQ_TRY(f.required(1))));
    const Json* evidence = VQ_TRY(f.required(2));
    if (!evidence->is_array()) return unexpected(std::string("expected a list of evidence"));
    for (const auto& e : *evidence) s.evidence.push_back(VQ_TRY(read_evidence(e)));
    s.impact = VQ_TRY(read_small(VQ_TRY(f.required(3))));
    s.band = VQ_TRY(read_word<ActionBand>(VQ_TRY(f.required(4)), kBandWords));
    s.country = VQ_TRY(read_optional_text(f, 5));
    s.locale = VQ_TRY(read_optional_text(f, 6));
    s.phrase = VQ_TRY(read_optional_text(f, 7));
    s.go = VQ_TRY(read_go(*VQ_TRY(f.required(8))));
    return s;
}

// ---- the item

void item_time(FieldSink& sink, std::string_view key, const std::optional<UtcTime>& time) {
    sink.key(key);
    if (time) {
        sink.text(format_rfc3339_seconds(*time));
    } else {
        sink.null();
    }
}

void item_metric(FieldSink& sink, std::string_view key,
                 const std::optional<rules::ActionMetric>& metric) {
    sink.key(key);
    if (!metric) return sink.null();
    sink.begin_object();
    sink.key("label");
    sink.text(metric->label);
    sink.key("text");
    sink.text(metric->text);
    sink.key("value");
    sink.number(metric->value);
    sink.end_object();
}

void item_go(FieldSink& sink, const ActionGo& go) {
    sink.begin_object();
    sink.key("kind");
    sink.text(record_word(kGoKindWords, static_cast<std::size_t>(go.kind)));
    sink.key("keywordId");
    sink.text(go.keyword_id);
    sink.key("country");
    sink.text(go.country);
    sink.key("eventId");
    sink.text(go.event_id);
    sink.key("reviews");
    if (!go.reviews) {
        sink.null();
    } else {
        sink.begin_object();
        sink.key("stars");
        sink.begin_array();
        for (const auto star : go.reviews->stars) sink.unsigned_integer(std::uint64_t{star});
        sink.end_array();
        sink.key("replied");
        sink.text(record_word(kReplyWords, static_cast<std::size_t>(go.reviews->replied)));
        sink.key("market");
        sink.text(go.reviews->market);
        sink.key("search");
        sink.text(go.reviews->search);
        sink.end_object();
    }
    sink.end_object();
}

}  // namespace

std::string_view action_status_word(storage::ActionStatus status) {
    return kStatusWords[static_cast<std::size_t>(status)];
}

void append_json_text(std::string& out, std::string_view text) {
    out.push_back('"');
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            default:
                if (u < 0x20) {
                    static constexpr char kHex[] = "0123456789abcdef";
                    out += "\\u00";
                    out.push_back(kHex[u >> 4]);
                    out.push_back(kHex[u & 0xf]);
                } else {
                    out.push_back(c);
                }
        }
    }
    out.push_back('"');
}

ActionGo action_go_of(const rules::ActionTarget& target) {
    ActionGo go;
    go.kind = static_cast<ActionGoKind>(target.index());
    if (const auto* k = std::get_if<rules::KeywordTarget>(&target)) {
        go.keyword_id = std::to_string(k->keyword_id);
        go.country = k->country;
    } else if (const auto* r = std::get_if<rules::ReviewsTarget>(&target)) {
        ActionReviewsGo reviews;
        if (r->low_stars_only) reviews.stars = {1, 2};
        reviews.replied = r->unreplied_only ? ReplyFilter::unreplied : ReplyFilter::all;
        reviews.market = r->market;
        reviews.search = r->search;
        go.reviews = std::move(reviews);
    } else if (const auto* c = std::get_if<rules::ChangesTarget>(&target)) {
        go.event_id = std::to_string(c->event_id);
    }
    return go;
}

ActionSnapshot action_snapshot_of(const rules::ActionCandidate& candidate) {
    const auto& a = candidate.action;
    ActionSnapshot s;
    s.title = a.title;
    s.why = a.why;
    s.evidence = a.evidence;
    s.impact = candidate.impact;
    s.band = rules::action_band(candidate.impact);
    s.country = a.country;
    s.locale = a.locale;
    s.phrase = a.phrase;
    s.go = action_go_of(a.target);
    return s;
}

void write_action_go(std::string& out, const ActionGo& go) {
    out += "{\"kind\":";
    append_json_text(out, record_word(kGoKindWords, static_cast<std::size_t>(go.kind)));
    out += ",\"keywordId\":";
    append_optional_text(out, go.keyword_id);
    out += ",\"country\":";
    append_optional_text(out, go.country);
    out += ",\"eventId\":";
    append_optional_text(out, go.event_id);
    out += ",\"reviews\":";
    if (!go.reviews) {
        out += "null";
    } else {
        out += "{\"stars\":[";
        for (std::size_t i = 0; i < go.reviews->stars.size(); ++i) {
            if (i > 0) out.push_back(',');
            out += std::to_string(go.reviews->stars[i]);
        }
        out += "],\"replied\":";
        append_json_text(out, record_word(kReplyWords, static_cast<std::size_t>(go.reviews->replied)));
        out += ",\"market\":";
        append_optional_text(out, go.reviews->market);
        out += ",\"search\":";
        append_optional_text(out, go.reviews->search);
        out.push_back('}');
    }
    out.push_back('}');
}

std::string write_action_snapshot(const ActionSnapshot& s) {
    std::string out = "{\"title\":";
    append_json_text(out, s.title);
    out += ",\"why\":";
    append_json_text(out, s.why);
    out += ",\"evidence\":[";
    for (std::size_t i = 0; i < s.evidence.size(); ++i) {
        if (i > 0) out.push_back(',');
        out += "{\"label\":";
        append_json_text(out, s.evidence[i].label);
        out += ",\"value\":";
        append_json_text(out, s.evidence[i].value);
        out.push_back('}');
    }
    out += "],\"impact\":";
    out += std::to_string(s.impact);
    out += ",\"band\":";
    append_json_text(out, kBandWords[static_cast<std::size_t>(s.band)]);
    out += ",\"country\":";
    append_optional_text(out, s.country);
    out += ",\"locale\":";
    append_optional_text(out, s.locale);
    out += ",\"phrase\":";
    append_optional_text(out, s.phrase);
    out += ",\"go\":";
    write_action_go(out, s.go);
    out.push_back('}');
    return out;
}

Result<ActionSnapshot, std::string> read_action_snapshot(std::string_view text) {
    const auto json = VQ_TRY(parse_strict(text));
    return read_snapshot(json);
}

Result<rules::ActionMetric, std::string> read_action_metric(std::string_view text) {
    const auto json = VQ_TRY(parse_strict(text));
    return read_metric(json);
}

void write_action_item(FieldSink& sink, const ActionItem& item) {
    const auto& s = item.shown;
    sink.begin_object();
    sink.key("id");
    sink.text(item.id);
    sink.key("projectId");
    sink.text(item.project_id);
    sink.key("appName");
    sink.text(item.app_name);
    sink.key("store");
    sink.text(store_wire_name(item.store));
    sink.key("rule");
    sink.text(item.rule);
    sink.key("title");
    sink.text(s.title);
    sink.key("why");
    sink.text(s.why);
    sink.key("evidence");
    sink.begin_array();
    for (const auto& e : s.evidence) {
        sink.begin_object();
        sink.key("label");
        sink.text(e.label);
        sink.key("value");
        sink.text(e.value);
        sink.end_object();
    }
    sink.end_array();
    sink.key("impact");
    sink.unsigned_integer(std::uint64_t{s.impact});
    sink.key("band");
    sink.text(kBandWords[static_cast<std::size_t>(s.band)]);
    sink.key("country");
    sink.text(s.country);
    sink.key("locale");
    sink.text(s.locale);
    sink.key("phrase");
    sink.text(s.phrase);
    sink.key("go");
    item_go(sink, s.go);
    sink.key("status");
    sink.text(action_status_word(item.status));
    item_time(sink, "snoozedUntil", item.snoozed_until);
    item_time(sink, "doneAt", item.done_at);
    sink.key("doneCheck");
    if (item.done_check) {
        sink.text(kDoneCheckWords[static_cast<std::size_t>(*item.done_check)]);
    } else {
        sink.null();
    }
    item_metric(sink, "metricAtDone", item.metric_at_done);
    item_metric(sink, "metricNow", item.metric_now);
    sink.key("firing");
    sink.boolean(item.firing);
    item_time(sink, "firstSeen", item.first_seen);
    item_time(sink, "lastSeen", item.last_seen);
    sink.end_object();
}

}  // namespace vorlaquin::engine
