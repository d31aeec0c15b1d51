#include "vorlaquin/store-google/cache.hpp"

#include <algorithm>
#include <limits>
#include <set>

#include "vorlaquin/rules/text_match.hpp"
#include "vorlaquin/store-google/text.hpp"

namespace vorlaquin::store_google {

namespace {

// The cut-off window when the configured one cannot be subtracted from now.
constexpr netkit::Duration kFallbackWindow{7LL * 24 * 3600 * 1000};

std::uint32_t saturate_u32(std::size_t n) {
    return static_cast<std::uint32_t>(
        std::min<std::size_t>(n, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace

std::string normalize_language(std::string_view language) {
    return trim_ascii_lower(language);
}

DetailsStore::DetailsStore(std::shared_ptr<DetailsCache> persistent, std::shared_ptr<Clock> clock,
                           netkit::Duration max_age, std::uint64_t capacity)
    : persistent_(std::move(persistent)),
      clock_(clock),
      max_age_(max_age),
      details_(capacity, max_age, clock),
      texts_(capacity, max_age, clock) {}

UtcTime DetailsStore::cutoff() const {
    const UtcTime now = clock_->now();
    using Rep = netkit::Duration::rep;
    const bool fits =
        max_age_ >= netkit::Duration::zero() &&
        now.time_since_epoch().count() >= std::numeric_limits<Rep>::min() + max_age_.count();
    const netkit::Duration window = fits ? max_age_ : kFallbackWindow;
    return now - window;
}

std::map<std::string, DetailsEntry> DetailsStore::cached_details(
    const std::vector<std::string>& ids) {
    const UtcTime since = cutoff();
    std::map<std::string, DetailsEntry> found;
    std::vector<std::string> missing;
    std::set<std::string> asked;
    for (const auto& id : ids) {
        if (found.contains(id)) continue;
        auto entry = details_.get(id);
        if (entry && entry->fetched_at >= since) {
            found.emplace(id, std::move(*entry));
        } else if (asked.insert(id).second) {
            missing.push_back(id);
        }
    }
    if (!missing.empty() && persistent_) {
        for (auto& entry : persistent_->get(missing, since)) {
            details_.insert(entry.app_id, entry);
            std::string id = entry.app_id;
            found.insert_or_assign(std::move(id), std::move(entry));
        }
    }
    return found;
}

std::map<std::string, TextEntry> DetailsStore::cached_texts(const std::vector<std::string>& ids,
                                                            std::string_view language) {
    const UtcTime since = cutoff();
    const std::string lang = normalize_language(language);
    std::map<std::string, TextEntry> found;
    std::vector<std::string> missing;
    std::set<std::string> asked;
    for (const auto& id : ids) {
        if (found.contains(id)) continue;
        auto entry = texts_.get({id, lang});
        if (entry && entry->fetched_at >= since) {
            found.emplace(id, std::move(*entry));
        } else if (asked.insert(id).second) {
            missing.push_back(id);
        }
    }
    if (!missing.empty() && persistent_) {
        for (auto& entry : persistent_->get_text(missing, lang, since)) {
            texts_.insert({entry.app_id, lang}, entry);
            std::string id = entry.app_id;
            found.insert_or_assign(std::move(id), std::move(entry));
        }
    }
    return found;
}

void DetailsStore::put(const DetailsEntry& details, const TextEntry& text) {
    if (persistent_) persistent_->put(details, text);
    details_.insert(details.app_id, details);
    texts_.insert({text.app_id, text.language}, text);
}

DetailsEntry details_entry_from(std::string_view app_id, const PlayDetails& record,
                                UtcTime fetched_at) {
    const AppSummary& app = record.app;
    DetailsEntry entry;
    entry.installs = app.installs;
    entry.app_id = app_id;
    entry.developer = app.developer;
    entry.icon_url = app.icon_url;
    entry.genre = app.genre;
    entry.rating = app.rating;
    entry.rating_count = app.rating_count;
    entry.fetched_at = fetched_at;
    return entry;
}

TextEntry text_entry_from(std::string_view app_id, const PlayDetails& record,
                          std::string_view language, UtcTime fetched_at) {
    TextEntry entry;
    entry.app_id = app_id;
    entry.language = normalize_language(language);
    entry.name = record.app.name;
    entry.short_description = record.short_description;
    entry.fetched_at = fetched_at;
    return entry;
}

void put_details(RecordCache& records, DetailsStore& store, std::string_view app_id,
                 std::string_view country, std::string_view language, const PlayDetails& record) {
    const UtcTime now = store.clock().now();
    store.put(details_entry_from(app_id, record, now),
              text_entry_from(app_id, record, language, now));
    records.insert({std::string(app_id), std::string(country), std::string(language)}, record);
}

AppSummary merge_cached(const AppSummary& result, const DetailsEntry* details,
                        const TextEntry* text) {
    AppSummary merged = result;
    if (details) {
        if (details->developer) merged.developer = details->developer;
        if (details->icon_url) merged.icon_url = details->icon_url;
        if (!merged.genre) merged.genre = details->genre;
        if (details->rating) merged.rating = details->rating;
        merged.rating_count = std::max(merged.rating_count, details->rating_count);
        if (details->installs) merged.installs = details->installs;
        merged.store = Store::google;
    }
    if (text && text->short_description) merged.subtitle = text->short_description;
    return merged;
}

std::vector<DetailNeeds> detail_needs(std::string_view phrase,
                                      const std::vector<AppSummary>& results, std::uint64_t depth) {
    const rules::PhraseTerms terms = rules::non_generic_tokens(phrase);
    std::vector<DetailNeeds> needs;
    needs.reserve(results.size());
    for (std::size_t i = 0; i < results.size(); ++i) {
        if (i >= depth) {
            needs.push_back({});
            continue;
        }
        const AppSummary& app = results[i];
        std::optional<std::string_view> subtitle;
        if (app.subtitle) subtitle = *app.subtitle;
        const float s = rules::name_match_strength(terms, app.name, subtitle);
        needs.push_back({s > 0.0f || i<10, s> 0.0f && s < 1.0f});
    }
    return needs;
}

CompletionPlan plan_completion(std::uint64_t depth, DetailsStore& store, std::string_view phrase,
                               const std::vector<AppSummary>& results, std::string_view language) {
    const std::vector<DetailNeeds> needs = detail_needs(phrase, results, depth);
    std::vector<std::string> ids;
    const std::size_t considered =
        static_cast<std::size_t>(std::min<std::uint64_t>(depth, results.size()));
    for (std::size_t i = 0; i < considered; ++i) ids.push_back(results[i].id);
    const auto details = store.cached_details(ids);
    const auto texts = store.cached_texts(ids, language);

    CompletionPlan plan;
    plan.results.reserve(results.size());
    std::size_t cached = 0;
    std::size_t skipped = 0;
    for (std::size_t i = 0; i < results.size(); ++i) {
        const auto d = details.find(results[i].id);
        const auto t = texts.find(results[i].id);
        const DetailsEntry* entry = d == details.end() ? nullptr : &d->second;
        const TextEntry* text = t == texts.end() ? nullptr : &t->second;
        bool missing = false;
        if (needs[i].details) {
            missing = !entry || (needs[i].text && !text);
        } else if (needs[i].text) {
            missing = !text;
        } else {
            ++skipped;
        }
        if (needs[i].details || needs[i].text) {
            if (missing) {
                plan.missing.push_back(i);
            } else {
                ++cached;
            }
        }
        plan.results.push_back(merge_cached(results[i], entry, text));
    }
    plan.cached = saturate_u32(cached);
    plan.skipped = saturate_u32(skipped);
    plan.missing_count = saturate_u32(plan.missing.size());
    return plan;
}

void merge_details_batch(std::map<std::string, PlayDetails>& accumulated,
                         std::map<std::string, PlayDetails> batch) {
    for (auto& [id, record] : batch) accumulated.insert_or_assign(id, std::move(record));
}

}  // namespace vorlaquin::store_google
