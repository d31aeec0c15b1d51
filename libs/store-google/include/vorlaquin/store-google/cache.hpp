// What the Google Play client remembers of the apps it has read, so that a refused request costs
// less: three bounded, time-limited in-memory caches (whole records by app, country and language;
// per-app details entries; per-app, per-language text entries), the engine's persistent app cache
// behind the last two (DetailsCache), and the completion plan that tells which search results
// still need details.
//
// Thread-safe: each MemoryCache has its own short lock, held for one lookup, insertion or removal,
// never across a request or a call of the persistent cache. No operation here fails.
#pragma once

#include <atomic>
#include <compare>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/base/app_summary.hpp"
#include "vorlaquin/base/clock.hpp"
#include "vorlaquin/netkit/net_error.hpp"
#include "vorlaquin/store-google/page_data.hpp"

namespace vorlaquin::store_google {

// A bounded map whose entries are fresh while younger than the maximum age, measured on the
// clock's monotonic time (an entry stamped after now counts as age zero). Over capacity, the least
// recently used entry is evicted (a linear scan, run only when an insertion overflows).
template <class Key, class Value>
class MemoryCache {
  public:
    MemoryCache(std::uint64_t capacity, netkit::Duration max_age, std::shared_ptr<Clock> clock)
        : capacity_(capacity == 0 ? 1 : capacity), max_age_(max_age), clock_(std::move(clock)) {}

    // A copy of a fresh entry's value (marked used); a stale entry is removed.
    std::optional<Value> get(const Key& key) {
        const MonoTime now = clock_->monotonic();
        std::lock_guard lock(mutex_);
        ++uses_;
        auto it = entries_.find(key);
        if (it == entries_.end()) return std::nullopt;
        const auto age = it->second.stored > now ? MonoTime::duration{} : now - it->second.stored;
        if (age < max_age_) {
            it->second.last_use = uses_;
            return it->second.value;
        }
        entries_.erase(it);
        return std::nullopt;
    }

    void insert(const Key& key, Value value) {
        const MonoTime now = clock_->monotonic();
        std::lock_guard lock(mutex_);
        ++uses_;
        entries_.insert_or_assign(key, Entry{std::move(value), now, uses_});
        while (entries_.size() > capacity_) {
            auto oldest = entries_.begin();
            for (auto it = entries_.begin(); it != entries_.end(); ++it) {
                if (it->second.last_use < oldest->second.last_use) oldest = it;
            }
            entries_.erase(oldest);
        }
    }

    void remove(const Key& key) {
        std::lock_guard lock(mutex_);
        entries_.erase(key);
    }

    std::size_t size() const {
        std::lock_guard lock(mutex_);
        return entries_.size();
    }

  private:
    struct Entry {
        Value value;
        MonoTime stored;
        std::uint64_t last_use = 0;
    };
    std::uint64_t capacity_;
    netkit::Duration max_age_;
    std::shared_ptr<Clock> clock_;
    mutable std::mutex mutex_;
    std::map<Key, Entry> entries_;
    std::uint64_t uses_ = 0;
};

// The record cache's key: the app id as given, the country trimmed and lower-cased, the language
// as given.
struct RecordKey {
    std::string app_id;
    std::string country;
    std::string language;
    friend auto operator<=>(const RecordKey&, const RecordKey&) = default;
};
using RecordCache = MemoryCache<RecordKey, PlayDetails>;

// The language-free details of one app (an app_cache row of store google).
struct DetailsEntry {
    std::optional<std::uint64_t> installs;
    std::string app_id;
    std::optional<std::string> developer;
    std::optional<std::string> icon_url;
    std::optional<std::string> genre;
    std::optional<float> rating;
    std::uint64_t rating_count = 0;
    UtcTime fetched_at{};
    friend bool operator==(const DetailsEntry&, const DetailsEntry&) = default;
};

// The texts of one app in one language (an app_cache_text row of store google).
struct TextEntry {
    std::string app_id;
    std::string language;  // trimmed, ASCII lower-cased
    std::string name;
    std::optional<std::string> short_description;
    UtcTime fetched_at{};
    friend bool operator==(const TextEntry&, const TextEntry&) = default;
};

// The engine's names for the same rows.
using CachedDetails = DetailsEntry;
using CachedText = TextEntry;

// The persistent second level behind the details store, implemented by the engine over its
// database. Called from any thread, never with a cache lock held. Never fails: a database
// failure is logged by the implementation, a read then gives an empty list and a write is dropped.
class DetailsCache {
  public:
    virtual ~DetailsCache() = default;
    // The rows of these ids fetched at or after `since`, in no particular order.
    virtual std::vector<DetailsEntry> get(const std::vector<std::string>& ids, UtcTime since) = 0;
    // The text rows of these ids in `language` fetched at or after `since`.
    virtual std::vector<TextEntry> get_text(const std::vector<std::string>& ids,
                                            const std::string& language, UtcTime since) = 0;
    // Writes both rows, each replacing the row with the same key.
    virtual void put(const DetailsEntry& details, const TextEntry& text) = 0;
};

// A language trimmed of Unicode white space with ASCII letters lower-cased: the text tier's key.
std::string normalize_language(std::string_view language);

// Per-app details and per-language texts of search results, in memory and, when the engine
// attached one, in its persistent cache. Fresh means: younger than the maximum age in memory and
// fetched at or after now minus the maximum age.
class DetailsStore {
  public:
    DetailsStore(std::shared_ptr<DetailsCache> persistent, std::shared_ptr<Clock> clock,
                 netkit::Duration max_age, std::uint64_t capacity);

    // Fresh entries of the ids (repeats give one entry); the ids missing in memory are asked from
    // the persistent cache in one call and remembered.
    std::map<std::string, DetailsEntry> cached_details(const std::vector<std::string>& ids);
    std::map<std::string, TextEntry> cached_texts(const std::vector<std::string>& ids,
                                                  std::string_view language);
    // Files both entries: the persistent cache first, then the two tiers.
    void put(const DetailsEntry& details, const TextEntry& text);

    void add_cached(std::uint64_t n) { cached_total_ += n; }
    void add_fetched(std::uint64_t n) { fetched_total_ += n; }
    std::uint64_t cached_total() const { return cached_total_.load(); }
    std::uint64_t fetched_total() const { return fetched_total_.load(); }
    bool has_persistent() const { return persistent_ != nullptr; }
    Clock& clock() const { return *clock_; }

  private:
    UtcTime cutoff() const;

    std::shared_ptr<DetailsCache> persistent_;
    std::shared_ptr<Clock> clock_;
    netkit::Duration max_age_;
    MemoryCache<std::string, DetailsEntry> details_;
    MemoryCache<std::pair<std::string, std::string>, TextEntry> texts_;
    std::atomic<std::uint64_t> cached_total_{0};
    std::atomic<std::uint64_t> fetched_total_{0};
};

DetailsEntry details_entry_from(std::string_view app_id, const PlayDetails& record,
                                UtcTime fetched_at);
TextEntry text_entry_from(std::string_view app_id, const PlayDetails& record,
                          std::string_view language, UtcTime fetched_at);

// Files one fetched record everywhere: the details store (and its persistent cache) under the app
// id and the normalized language, and the record cache under (app id, country, language) as given.
// `country` is already trimmed and lower-cased.
void put_details(RecordCache& records, DetailsStore& store, std::string_view app_id,
                 std::string_view country, std::string_view language, const PlayDetails& record);

// A search result completed with cached details: developer, icon, rating and installs from the
// entry when it has them, the larger rating count, the result's own genre first, and the
// subtitle from the text entry's short description.
AppSummary merge_cached(const AppSummary& result, const DetailsEntry* details,
                        const TextEntry* text);

struct DetailNeeds {
    bool details = false;
    bool text = false;
    friend bool operator==(const DetailNeeds&, const DetailNeeds&) = default;
};
// Per result: beyond `depth` nothing; else details when the name carries the phrase at all or the
// result is in the top 10, and the text when it carries the phrase only partly.
std::vector<DetailNeeds> detail_needs(std::string_view phrase,
                                      const std::vector<AppSummary>& results, std::uint64_t depth);

struct CompletionPlan {
    std::vector<AppSummary> results;   // every result, merged with what the store holds
    std::vector<std::size_t> missing;  // indices still needing details, in result order
    std::uint32_t cached = 0;
    std::uint32_t skipped = 0;
    std::uint32_t missing_count = 0;
};
CompletionPlan plan_completion(std::uint64_t depth, DetailsStore& store, std::string_view phrase,
                               const std::vector<AppSummary>& results, std::string_view language);

// Adds a batch of fetched records; a later record for an app id replaces the earlier one.
void merge_details_batch(std::map<std::string, PlayDetails>& accumulated,
                         std::map<std::string, PlayDetails> batch);

}  // namespace vorlaquin::store_google
