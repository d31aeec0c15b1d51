#include "vorlaquin/store-google/completion.hpp"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <limits>
#include <thread>

#include "vorlaquin/base/log.hpp"
#include "vorlaquin/store-google/batchexecute.hpp"
#include "vorlaquin/store-google/rpc_calls.hpp"

namespace vorlaquin::store_google {

namespace {

constexpr std::string_view kFetchTarget = "store_google::fetch";
constexpr std::string_view kClientTarget = "store_google::client";

using DetailsMap = std::map<std::string, PlayDetails>;
using BatchOutcome = Result<DetailsMap, PlayStoreError>;

std::string count_text(std::size_t n) {
    return std::to_string(n);
}

BatchOutcome pages_after_failure(const PlayStoreClient& client, const std::vector<std::string>& ids,
                                 std::string_view country, std::string_view language,
                                 const PlayStoreError& error, std::stop_token stop,
                                 std::stop_token no_more) {
    log_event(LogLevel::info, kFetchTarget, "details RPC failed; using the pages",
              {{"error", display_store_google_error(error)}, {"apps", count_text(ids.size())}});
    return fetch_details_pages(client, ids, country, language, std::move(stop), std::move(no_more));
}

// One batch: the RPC for all ids; when every reply is skipped, once more in two halves; the ids
// the store still leaves unresolved come from their pages after one slow-down of the pacer.
// `stop` (the caller's) ends a request in flight; `no_more` (another batch was blocked) only keeps
// further requests from being sent, so an answer already on its way is still kept.
BatchOutcome run_batch(const PlayStoreClient& client, const std::vector<std::string>& ids,
                       std::string_view country, std::string_view language, std::stop_token stop,
                       std::stop_token no_more) {
    const auto stopped = [&] { return stop.stop_requested() || no_more.stop_requested(); };
    if (!client.config().use_rpc) {
        return fetch_details_pages(client, ids, country, language, std::move(stop),
                                   std::move(no_more));
    }
    auto whole = fetch_details_rpc_batch(client, ids, country, language, stop);
    if (!whole) {
        if (whole.error().is_blocked() || stopped()) return unexpected(whole.error());
        return pages_after_failure(client, ids, country, language, whole.error(), stop, no_more);
    }
    if (whole->skipped < ids.size()) return std::move(whole->records);

    DetailsMap records;
    std::vector<std::string> unresolved;
    if (ids.size() == 1) {
        unresolved = ids;
    } else {
        const auto middle = ids.begin() + static_cast<std::ptrdiff_t>((ids.size() + 1) / 2);
        for (auto half : {std::vector<std::string>(ids.begin(), middle),
                          std::vector<std::string>(middle, ids.end())}) {
            auto part = fetch_details_rpc_batch(client, half, country, language, stop);
            if (!part) {
                if (part.error().is_blocked() || stopped()) return unexpected(part.error());
                return pages_after_failure(client, ids, country, language, part.error(), stop,
                                           no_more);
            }
            if (part->skipped >= half.size()) {
                unresolved.insert(unresolved.end(), half.begin(), half.end());
            }
            merge_details_batch(records, std::move(part->records));
        }
    }
    if (!unresolved.empty()) {
        log_event(LogLevel::info, kFetchTarget,
                  "details RPC refused; slowing down and using the pages",
                  {{"apps", count_text(unresolved.size())}});
        client.pacer().slow_down();
        auto pages =
            VQ_TRY(fetch_details_pages(client, unresolved, country, language, stop, no_more));
        merge_details_batch(records, std::move(pages));
    }
    return records;
}

// Outcomes of concurrent batches, taken in the order they finish.
class Outcomes {
  public:
    void push(BatchOutcome outcome) {
        {
            std::lock_guard lock(mutex_);
            done_.push_back(std::move(outcome));
        }
        ready_.notify_one();
    }
    BatchOutcome take() {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return !done_.empty(); });
        BatchOutcome next = std::move(done_.front());
        done_.pop_front();
        return next;
    }

  private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<BatchOutcome> done_;
};

}  // namespace

Result<RpcDetailsBatch, PlayStoreError> fetch_details_rpc_batch(const PlayStoreClient& client,
                                                                const std::vector<std::string>& ids,
                                                                std::string_view country,
                                                                std::string_view language,
                                                                std::stop_token stop) {
    std::vector<RpcCall> calls;
    calls.reserve(ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) calls.push_back(details_call(ids[i], i + 1));
    const std::string text =
        VQ_TRY(play_batchexecute(client, calls, country, language, std::move(stop)));
    const auto envelopes = VQ_TRY(parse_batchexecute(text));
    DetailsReplies replies = read_details_records(envelopes, ids);
    for (const auto& [id, record] : replies.records) {
        put_details(client.record_cache(), client.details_store(), id, country, language, record);
    }
    return RpcDetailsBatch{std::move(replies.records), replies.skipped};
}

Result<std::map<std::string, PlayDetails>, PlayStoreError> fetch_details_pages(
    const PlayStoreClient& client, const std::vector<std::string>& ids, std::string_view country,
    std::string_view language, std::stop_token stop, std::stop_token no_more) {
    const auto stopped = [&] { return stop.stop_requested() || no_more.stop_requested(); };
    DetailsMap records;
    for (const auto& id : ids) {
        if (stopped()) break;
        auto page = fetch_details_page(client, id, country, language, stop);
        if (page) {
            put_details(client.record_cache(), client.details_store(), id, country, language,
                        *page);
            records.insert_or_assign(id, std::move(*page));
            continue;
        }
        if (page.error().is_blocked()) return unexpected(std::move(page.error()));
        if (stopped()) break;
        log_event(LogLevel::warn, kFetchTarget, "details page failed",
                  {{"package", id}, {"error", display_store_google_error(page.error())}});
    }
    return records;
}

Result<Serp, PlayStoreError> play_details_batch(const PlayStoreClient& client, const Serp& serp,
                                                std::string_view language, std::stop_token stop) {
    std::lock_guard completion(client.completion_lock());
    DetailsStore& store = client.details_store();
    CompletionPlan plan =
        plan_completion(client.config().details_depth, store, serp.phrase, serp.results, language);

    std::vector<std::vector<std::string>> batches;
    for (std::size_t i = 0; i < plan.missing.size(); ++i) {
        if (i % kDetailsBatchSize == 0) batches.emplace_back();
        batches.back().push_back(plan.results[plan.missing[i]].id);
    }

    DetailsMap fetched;
    {
        Outcomes outcomes;
        // Requested when one batch fails: the others send nothing more. The caller's `stop` also
        // ends the requests in flight; a sibling's failure lets them finish, so what the store
        // has already answered is kept.
        std::stop_source cancel;
        // Declared last: on every way out the workers are stopped and joined first.
        std::vector<std::jthread> workers;
        auto stop_workers = [&] {
            cancel.request_stop();
            workers.clear();
        };
        workers.reserve(batches.size());
        for (const auto& ids : batches) {
            workers.emplace_back([&, ids, no_more = cancel.get_token()] {
                outcomes.push(run_batch(client, ids, serp.country, language, stop, no_more));
            });
        }
        for (std::size_t finished = 0; finished < batches.size(); ++finished) {
            BatchOutcome outcome = outcomes.take();
            if (!outcome) {
                stop_workers();
                store.add_cached(plan.cached);
                return unexpected(std::move(outcome.error()));
            }
            merge_details_batch(fetched, std::move(*outcome));
        }
    }

    const UtcTime now = client.http().clock().now();
    Serp completed = serp;
    std::uint32_t failed = 0;
    for (std::size_t index : plan.missing) {
        AppSummary& result = plan.results[index];
        const auto it = fetched.find(result.id);
        if (it == fetched.end()) {
            log_event(LogLevel::warn, kClientTarget, "keeping SERP card; details fetch failed",
                      {{"package", result.id}});
            if (failed < std::numeric_limits<std::uint32_t>::max()) ++failed;
            continue;
        }
        const DetailsEntry details = details_entry_from(result.id, it->second, now);
        const TextEntry text = text_entry_from(result.id, it->second, language, now);
        result = merge_cached(result, &details, &text);
    }
    completed.results = std::move(plan.results);
    completed.details_cached = plan.cached;
    completed.details_skipped = plan.skipped;
    completed.details_missing = 0;
    completed.details_failed = failed;
    completed.details_fetched = static_cast<std::uint32_t>(
        std::min<std::size_t>(fetched.size(), std::numeric_limits<std::uint32_t>::max()));
    store.add_cached(plan.cached);
    store.add_fetched(completed.details_fetched);
    return completed;
}

}  // namespace vorlaquin::store_google
