// Generated from the engine's API source files by the engine's declaration test; do not edit by hand.
// The core enumerations of the domain rules are mirrored below, their values in snake_case.
// The structures that cross the boundary have camelCase mirrors in the API's core module.

export type Store = "apple" | "google";
export type Market = { store: Store; country: string };
export type PopularitySource = "apple_ads" | "google_ads_planner" | "imported";
export type PopularityState = "listed" | "at_floor" | "below_floor" | "unknown";
export type Verdict = "unchecked" | "unknown" | "replace" | "drop" | "winning" | "climb"
  | "consider" | "opportunity" | "tough" | "brand";
export type AdsLabel = "suspended" | "approval_required" | "unsupported" | "avoid" | "active_campaign"
  | "higher_cost" | "needs_review" | "lower_cost" | "keyword_demand" | "strong_market"
  | "start_small" | "selective_test" | "low_priority";
export type AdsClass = "unavailable" | "review" | "higher_cost" | "performing" | "measured"
  | "demand" | "limited_history" | "no_demand" | "unmeasured";
export type AdsAvailability = "available" | "approval_required" | "suspended" | "unsupported";
export type AdsDemandBasis = "estimate" | "popularity";
export type AdsBidSource = "apple_suggestion" | "own_history" | "market_estimate";
export type AdsMatchType = "exact" | "broad";
export type ListingField = "title" | "subtitle" | "keywords" | "short_description"
  | "description" | "promotional_text";

export type MarketInfo = { store: Store, country: string, name: string, 
/** Picker group.*/
region: "europe" | "americas" | "asia_pacific" | "middle_east_africa", appleStorefrontId: number | null, appleLanguageId: number | null, searchLanguage: string, listingLocales: Array<string>, englishSearch: boolean, 
/**
 * Set when App Store Connect has no listing locale for the search
 * language: keywords, suggestions and Studio drafts use this indexed
 * listing locale (e.g. "en-GB") instead.
 */
keywordLocale: string | null, featured: boolean, populationM: number | null, smartphoneUsersM: number | null, 
/** Share of smartphones on this store's platform, in percent.*/
platformSharePct: number | null, gdpPppPerCapita: number | null, 
/** Share of people who can buy in this store, in percent.*/
accessPct: number, accessNote: string | null, 
/** 0..=10 market potential (rud-eduv `market_potential`, US = 10).*/
potential: number, };

export type AppSummary = { store: Store, id: string, name: string, subtitle: string | null, developer: string | null, iconUrl: string | null, storeUrl: string | null, genre: string | null, ratingCount: number, rating: number | null, installs: number | null, };

export type Listing = { locale: string, title: string | null, subtitle: string | null, keywords: string | null, shortDescription: string | null, description: string | null, promotionalText: string | null, };

export type McpClientId = "claude_code" | "codex" | "opencode" | "cursor" | "claude_desktop" | "windsurf";

export type McpClientStatus = { id: McpClientId, name: string, detected: boolean, installed: boolean, 
/**
 * Installed, but pointing at a moved / reinstalled / missing bridge:
 * `mcp.install` again to update it.
 */
stale: boolean, };

export type McpHttpStatus = { enabled: boolean, running: boolean, 
/** Port the server listens on (while running).*/
port: number | null, 
/** The fixed port the owner chose; `None` = automatic.*/
fixedPort: number | null, 
/** `http://127.0.0.1:<port>/mcp` while running.*/
url: string | null, 
/** Bearer token clients send (while enabled).*/
token: string | null, 
/** Why the server is not running although enabled.*/
error: string | null, };

export type FeedbackKind = "bug" | "idea";

export type Feedback = { kind: FeedbackKind, message: string, email: string | null, 
/** Data URL / base64 PNG.*/
screenshot: string | null, 
/**
 * App state summary built by the engine when the user agrees (redacted);
 * the desktop host appends its recent log before upload.
 */
diagnostics: string | null, };

export type ErrorAction = "setup_ai" | "connect_console" | "replace_key" | "add_package";

export type PackageFix = { accountId: string, 
/** The account's label (its service-account email unless renamed).*/
account: string, packageName: string, };

export type ApiError = { code: string, message: string, action?: ErrorAction, details?: PackageFix, };

export type Schedule = "inherit" | "off" | "daily" | "weekly" | "biweekly" | "monthly";

export type ProjectKind = "mine" | "competitor" | "brainstorm";

export type ProjectSummary = { id: string, store: Store, kind: ProjectKind, name: string, appId: string | null, iconUrl: string | null, developer: string | null, folderId: string | null, order: number, 
/** Tracked country codes.*/
markets: Array<string>, mainMarket: string, brief: string | null, autoCheck: Schedule, keywordCount: number, top10Count: number, checkedAt: string | null, busy: boolean, 
/**
 * Distinct (market, phrase) searches of visible keywords that have been
 * checked at least once / never.
 */
checkedPhrases: number, uncheckedPhrases: number, 
/** Listing audit progress (`idle` = never started).*/
auditStep: OptimizerStep, 
/**
 * The other store's version of this app, when the two are linked
 * (shown as one row with a store toggle; each keeps its own keywords).
 */
pairedWith: string | null, 
/**
 * An unlinked project in the other store that looks like the same app
 * (same developer, similar name); the owner confirms or dismisses it.
 */
pairSuggestion: string | null, };

export type Folder = { id: string, name: string, order: number, };

export type JobKind = "check" | "popularity" | "brainstorm" | "suggest" | "localize" | "optimizer" | "publish" | "import" | "resync" | "assistant" | "audit" | "reviews" | "analytics";

export type JobStatus = "queued" | "running" | "done" | "failed" | "stopped";

export type AiPauseView = { 
/** The AI that ran out of usage.*/
provider: AiProviderId | null, message: string, 
/** When the provider said its limit resets (`None`: it did not say).*/
resetsAt: string | null, 
/** When the job tries again by itself.*/
resumesAt: string, };

export type Job = { id: string, kind: JobKind, projectId: string | null, label: string, status: JobStatus, done: number, total: number, etaSeconds: number | null, startedAt: string | null, finishedAt: string | null, error: string | null, manual: boolean, 
/** Latest progress note (e.g. the phrase being checked).*/
message: string | null, 
/** Set while the store is throttling us; the job resumes by itself.*/
pausedUntil: string | null, 
/**
 * Set while the job waits for the AI's usage limit (Switch AI, Retry
 * now or Stop; it resumes by itself at `resumesAt`).
 */
aiPause: AiPauseView | null, };

export type AiProviderId = "claude_code" | "codex" | "opencode" | "ollama" | "gemini" | "cursor" | "grok" | "antigravity" | "anthropic_api" | "openrouter";

export type Theme = "system" | "light" | "dark";

export type CheckSpeed = "normal" | "fast";

export type MetricDriver = "estimate" | "popularity";

export type CellDisplay = "rank" | "estimate" | "popularity";

export type Effort = "low" | "medium" | "high";

export type UpdateChannel = "stable" | "beta";

export type AlertSettings = { enabled: boolean, 
/** Minimum absolute rank move to alert on (`>= N` places).*/
threshold: number, osNotifications: boolean, onlyTop: number, 
/** Alert when a rank enters or leaves the top 3.*/
crossTop3: boolean, 
/** Alert when a rank enters or leaves the top 10.*/
crossTop10: boolean, 
/**
 * Hold a drop alert until the next check confirms it (one-day blips
 * stay quiet; drop alerts arrive a check later). Rises stay immediate.
 */
confirmDrops: boolean, };

export type Settings = { theme: Theme, 
/** Global auto-check schedule (`inherit` is not valid here).*/
checkSchedule: Schedule, 
/**
 * Local hour (0–23) automatic checks start at; `None` = spread across
 * the day.
 */
checkHour: number | null, checkSpeed: CheckSpeed, 
/** Projects checked at the same time (1..=4).*/
parallelApps: number, defaultMarkets: Record<Store, string[]>, 
/** Which metric drives colours, verdicts and opportunity scoring.*/
metricDriver: MetricDriver, cellDisplay: CellDisplay, aiProvider: AiProviderId | null, aiModel: string | null, 
/** Pinned installation of the selected provider (`None` = first found).*/
aiBinaryPath: string | null, aiEffort: Effort, aiConcurrency: number, aiFallback: boolean, alerts: AlertSettings, blurMode: boolean, updateChannel: UpdateChannel, autoUpdate: boolean, onboarded: boolean, 
/**
 * Let the assistant start read-only rank checks without asking (every
 * other proposed change waits for `assistant.apply`). Default off.
 */
assistantAutoRunChecks: boolean, 
/**
 * Keep AI answers and error details in the AI call log for debugging
 * (redacted). Prompts are never kept. Default off; UI-only.
 */
aiLogFullText: boolean, };

export type Snapshot = { projects: Array<ProjectSummary>, folders: Array<Folder>, jobs: Array<Job>, settings: Settings, };

export type ConsoleApp = { accountId: string, store: Store, id: string, name: string, bundleId: string, iconUrl: string | null, released: boolean, tracked: boolean, };

export type AccountState = "ok" | "error" | "untested";

export type ConsoleAccount = { id: string, store: Store, label: string, appCount: number, status: AccountState, message: string | null, 
/**
 * Google Play: the package names saved with the key (Play cannot list
 * a developer's apps). Empty for App Store Connect.
 */
packages: Array<string>, };

export type AiSetupStep = { id: string, title: string, command: string | null, done: boolean, };

export type AiInstallSource = "path" | "common_dir" | "desktop_app";

export type AiInstallation = { path: string, version: string | null, source: AiInstallSource, 
/** The copy Vorlaquin uses.*/
active: boolean, };

export type AiProviderStatus = { id: AiProviderId, 
/** Every installed copy found (PATH, installer dirs, desktop apps).*/
installations: Array<AiInstallation>, name: string, installed: boolean, signedIn: boolean, ready: boolean, version: string | null, models: Array<string>, model: string | null, latencyMs: number | null, steps: Array<AiSetupStep>, error: string | null, 
/**
 * RFC 3339: the provider reported its usage / rate limit and is skipped
 * until then (automatic fallback uses another one).
 */
limitedUntil: string | null, };

export type AiModelOption = { id: string, 
/** Name with the price where the provider says it ("Gemma 4 · Free").*/
label: string, };

export type AiCallsQuery = { provider?: AiProviderId, 
/** Task id, e.g. `keywords.listing`.*/
task?: string, projectId?: string, 
/** true: failures only; false: answered calls only.*/
failed?: boolean, 
/** Last N days (default: everything kept).*/
days?: number, 
/** Rows returned (default 200, at most 500). Totals cover every match.*/
limit?: number, };

export type AiCallEntry = { id: string, startedAt: string, durationMs: number, provider: AiProviderId, model: string | null, 
/** Task id (`connection_test` for Settings › AI › Test); null for ad-hoc calls.*/
task: string | null, taskLabel: string, projectId: string | null, 
/** Name of the project when it still exists.*/
projectName: string | null, jobId: string | null, ok: boolean, 
/** `out_of_usage`, `timeout`, `invalid_output`, ... when it failed.*/
errorKind: string | null, errorMessage: string | null, 
/** Redacted technical detail; only while full text is kept.*/
errorDetail: string | null, inputTokens: number | null, outputTokens: number | null, 
/** Redacted answer; only while full text is kept.*/
answer: string | null, };

export type AiCallTotals = { provider: AiProviderId, task: string | null, taskLabel: string, calls: number, failures: number, inputTokens: number, outputTokens: number, durationMs: number, };

export type AiCallLog = { 
/** Newest first.*/
calls: Array<AiCallEntry>, totals: Array<AiCallTotals>, 
/** Answers and error details are being kept (Settings `aiLogFullText`).*/
keepFullText: boolean, retentionDays: number, maxRows: number, };

export type PopularityProviderStatus = { source: PopularitySource, store: Store | null, label: string, connected: boolean, account: string | null, lastFetchedAt: string | null, error: string | null, };

export type RankAlert = { id: string, projectId: string, keyword: string, market: string, from: number | null, to: number | null, at: string, read: boolean, };

export type AssistantScope = "keywords" | "optimizer";

export type MessageRole = "user" | "assistant";

export type AssistantChangeStatus = "proposed" | "applied" | "dismissed" | "failed";

export type AssistantChange = { id: string, label: string, 
/** `status == "applied"` (kept for older UIs).*/
applied: boolean, status: AssistantChangeStatus, };

export type AssistantMessage = { id: string, role: MessageRole, text: string, at: string, keywords: Array<string>, changes: Array<AssistantChange>, pending: boolean, };

export type AssistantThread = { projectId: string, scope: AssistantScope, messages: Array<AssistantMessage>, };

export type NextVersion = { editable: string | null, suggested: string, };

export type ExportFile = { fileName: string, mime: string, 
/** Text, or base64 for binary formats (see `encoding`).*/
content: string, 
/** Where the file was written (exports dir), when written by an action.*/
path: string | null, encoding: FileEncoding, };

export type FileEncoding = "utf8" | "base64";

export type ImportFormat = "astro" | "csv";

export type ImportApp = { name: string, appId: string | null, iconUrl: string | null, };

export type FieldChange = { 
/** `title`, `subtitle`, `keywords`, `short_description`, `description` or `promotional_text`.*/
field: string, 
/** Live value (None: empty or a language the app does not have yet).*/
from: string | null, to: string, };

export type PublishPreviewRow = { locale: string, 
/** The app has no listing in this language yet; publishing adds it.*/
isNew: boolean, changes: Array<FieldChange>, };

export type PreviewSource = "console" | "stored";

export type PublishPreview = { store: Store, source: PreviewSource, 
/** RFC 3339 time of the read.*/
readAt: string, 
/** Languages with at least one change (or new), in publish order.*/
rows: Array<PublishPreviewRow>, 
/** Languages the publish writes but that already match the live listing.*/
unchanged: Array<string>, };

export type AppFactsView = { id: string, 
/** RFC 3339 first release (App Store only).*/
releasedAt: string | null, 
/** RFC 3339 release of the current version (App Store only).*/
updatedAt: string | null, version: string | null, price: string | null, ratingCount: number, 
/** Ratings per day since release (one decimal): how fast it gathers reviews.*/
ratingsPerDay: number | null, };

export type ListingChangeView = { id: string, projectId: string, appName: string, locale: string, 
/** `title` or `subtitle`.*/
field: string, from: string | null, to: string | null, 
/** RFC 3339.*/
at: string, read: boolean, };

export type AuditVerdictId = "pivot" | "localize" | "align" | "fine";

export type AuditEase = "easy" | "passable" | "hard";

export type AuditTone = "good" | "warn" | "bad";

export type AuditActionId = "keywords" | "names" | "names_localize" | "copy" | "copy_localize" | "screens" | "screens_localize" | "store";

export type AuditIssueKind = "top_phrase_missing" | "name_no_phrase" | "name_not_top_phrase" | "name_starts_elsewhere" | "subtitle_repeats_name" | "keywords_repeat" | "keywords_ignored_words" | "keywords_unmatched" | "keywords_room" | "empty_field" | "device_words" | "full_missing_phrases" | "stuffing" | "not_localized" | "competitor_brand" | "keywords_spacing";

export type AuditSeverity = "bad" | "warn";

export type AuditHeadPosition = "at_start" | "later" | "scattered";

export type AuditRunStatus = "running" | "done" | "failed" | "stopped";

export type AuditRankings = { score: number | null, top10: number, top30: number, found: number, phrases: number, };

export type AuditField = { field: ListingField, score: number | null, 
/** Searched words (Play descriptions: phrases) the field holds.*/
holds: Array<string>, 
/** Searched words (phrases) it could still take, most demand first.*/
missing: Array<string>, };

export type AuditHead = { phrase: string, demand: number, position: AuditHeadPosition, };

export type AuditListing = { score: number | null, fields: Array<AuditField>, head: AuditHead | null, };

export type AuditBestChance = { phrase: string, rank: number | null, demand: number, gate: string | null, 
/** 0–100.*/
beatability: number, ease: AuditEase, };

export type AuditCompetition = { score: number | null, ease: AuditEase | null, contested: number, beatable: number, top3: number, bestChance: AuditBestChance | null, };

export type AuditIssue = { kind: AuditIssueKind, severity: AuditSeverity, field: ListingField | null, phrase: string | null, demand: number | null, words: Array<string>, count: number | null, flag: boolean, action: AuditActionId, };

export type AuditPhraseRow = { phrase: string, demand: number, rank: number | null, difficulty: number | null, covered: boolean | null, };

export type AuditCompetitorFacts = { releasedAt: string | null, updatedAt: string | null, version: string | null, price: string | null, };

export type AuditCompetitor = { app: AppSummary, top10: number, bestRank: number, sameDeveloper: boolean, facts: AuditCompetitorFacts | null, 
/** Added to the audit by the owner (removable with `audit.competitorRemove`).*/
manual: boolean, 
/** Checked phrases where it outranks the owner's app (the owner unranked there, or lower).*/
ahead: number, 
/** Mean position over the checked phrases where it shows (None: in none of them).*/
avgRank: number | null, };

export type AuditTakeaway = { text: string, tone: AuditTone, action: AuditActionId, 
/** Summary only: the countries it is about.*/
countries: Array<string>, };

export type AuditConclusion = { headline: string, reason: string, takeaways: Array<AuditTakeaway>, writtenAt: string, };

export type AuditWinnable = { phrase: string, demand: number, difficulty: number, rank: number | null, chance: number, };

export type AuditWinnableStatus = "listed" | "none_winnable" | "unknown_strength" | "unavailable";

export type AuditCountry = { country: string, name: string, 
/** Market potential 0–10 (one decimal), the weight in the overall score.*/
potential: number, main: boolean, 
/** The listing read here is in the country's own language.*/
localized: boolean, 
/** Listing locale the country shows (None: no listing read).*/
locale: string | null, total: number | null, verdict: AuditVerdictId | null, rankings: AuditRankings, listing: AuditListing, competition: AuditCompetition, issues: Array<AuditIssue>, top10: Array<AuditPhraseRow>, gaps: Array<AuditPhraseRow>, gapCount: number, competitors: Array<AuditCompetitor>, 
/** The owner's own app in the same shape (the pinned "You" row; `ahead` is 0).*/
you: AuditCompetitor | null, 
/**
 * Phrases the app can realistically reach the top 10 for and doesn't yet, best first:
 * the pivot plan (empty without the app's ratings or the bundle's curve).
 */
winnable: Array<AuditWinnable>, 
/** Why `winnable` is empty (or that it is listed).*/
winnableStatus: AuditWinnableStatus, conclusion: AuditConclusion | null, 
/** Why the last run wrote no conclusion here (AI not set up, failed).*/
conclusionError: string | null, 
/** When the last run audited this country.*/
auditedAt: string | null, };

export type AuditRunOptions = { 
/** Countries to audit (None: every tracked market). Others keep their last audit.*/
countries: Array<string> | null, 
/** Re-read the store listing first.*/
refetch: boolean, 
/** Find more keywords first (AI research, steered by the note).*/
moreKeywords: boolean, 
/** Re-check every phrase (otherwise only never-checked phrases).*/
recheck: boolean, 
/** Owner note for the AI (≤ 2000 chars).*/
note: string | null, 
/** AI for the conclusions (None: the selected one).*/
ai: AiProviderId | null, 
/** Write AI conclusions (false: scores, issues and lists only).*/
useAi: boolean, };

export type AuditRunView = { status: AuditRunStatus, 
/** Last finished phase: start, prepare, conclusions, summary, done.*/
phase: string, options: AuditRunOptions, countries: Array<string>, 
/** Countries this run has finished.*/
done: Array<string>, startedAt: string, finishedAt: string | null, error: string | null, jobId: string | null, };

export type AuditDismissed = { appId: string, name: string, iconUrl: string | null, };

export type AuditPoint = { day: string, total: number, };

export type AuditView = { 
/** False when the asset bundle predates audit v2 (update the app data).*/
available: boolean, 
/** Potential-weighted mean of the country totals.*/
total: number | null, verdict: AuditVerdictId | null, 
/** `popularity` (real data for every measured phrase), `estimate`, or `mixed`.*/
demandSource: string, mainCountry: string, 
/** Main country first, then by potential.*/
countries: Array<AuditCountry>, 
/** Daily totals, oldest first (last 90 days, current scale).*/
history: Array<AuditPoint>, 
/** Cross-country AI conclusion of the last run.*/
summary: AuditConclusion | null, run: AuditRunView | null, dismissed: Array<AuditDismissed>, };

export type CalibrationView = { 
/** Phrases with both an estimate and real popularity.*/
pairs: number, 
/** Rank correlation −1..1 (two decimals); None under 10 pairs.*/
spearman: number | null, 
/** Mean absolute error on the 0–100 scale (two decimals).*/
meanAbsError: number | null, 
/** Share 0–1 of phrases where both land in the same demand band.*/
bandAgreement: number | null, 
/**
 * Phrases Apple Ads left out (real demand under its floor) that have an
 * estimate. They never pair; they count as "known low".
 */
belowFloor: number, 
/** How many of them the estimate also puts under the floor.*/
belowFloorLow: number, };

export type RatingPointView = { day: string, 
/** Average rating 0–5 (one decimal).*/
rating: number | null, count: number, };

export type RatingMarket = { country: string, name: string, rating: number | null, count: number, 
/** Ratings added over the range (latest minus the first in range).*/
newRatings: number | null, 
/** Change of the average over the range (two decimals).*/
ratingChange: number | null, 
/** Oldest first.*/
points: Array<RatingPointView>, };

export type RatingsView = { days: number, markets: Array<RatingMarket>, };

export type ChangeKind = "publish" | "listing" | "version" | "manual";

export type ImpactVerdict = "improved" | "worse" | "no_clear_change" | "too_early" | "not_enough_data" | "waiting_for_release";

export type ImpactSignal = "up" | "down" | "flat" | "unknown";

export type ImpactCoverage = "none" | "partial" | "full";

export type ChangeFieldView = { locale: string, field: ListingField, from: string | null, to: string | null, };

export type ImpactWindowView = { from: string, to: string, days: number, };

export type RankWindowView = { 
/** Keywords checked in both windows (all counts are over these).*/
keywords: number, ranked: number, top10: number, top3: number, 
/** Median rank of the keywords ranked in both windows (one decimal).*/
medianRank: number | null, daysChecked: number, };

export type KeywordMoveView = { keywordId: string, label: string, 
/** Lowercase market code.*/
country: string, 
/** Typical rank in each window (null = not ranked).*/
before: number | null, after: number | null, 
/** Places gained (negative = lost); "not ranked" counts as 251.*/
change: number, };

export type RankImpactView = { before: RankWindowView, after: RankWindowView, climbed: number, fell: number, risers: Array<KeywordMoveView>, fallers: Array<KeywordMoveView>, signal: ImpactSignal, };

export type TrafficWindowView = { daysReported: number, coverage: ImpactCoverage, impressionsPerDay: number | null, pageViewsPerDay: number | null, downloadsPerDay: number | null, 
/** Downloads ÷ page views, in percent.*/
conversionPct: number | null, };

export type TrafficImpactView = { before: TrafficWindowView, after: TrafficWindowView, 
/** Change of downloads per day, in percent.*/
downloadsChangePct: number | null, 
/** Change of the conversion rate, in percent (relative).*/
conversionChangePct: number | null, signal: ImpactSignal, };

export type RatingWindowView = { daysRecorded: number, 
/** Latest average in the window (stars, two decimals).*/
average: number | null, newPerDay: number | null, };

export type RatingImpactView = { before: RatingWindowView, after: RatingWindowView, 
/** Stars, two decimals.*/
averageChange: number | null, signal: ImpactSignal, };

export type SearchScoreImpactView = { before: number | null, after: number | null, 
/** Points, after − before.*/
change: number | null, };

export type MarketImpactView = { country: string, name: string, verdict: ImpactVerdict, ranks: RankImpactView, 
/** Search score before vs after (not part of the verdict).*/
searchScore: SearchScoreImpactView, traffic: TrafficImpactView, ratings: RatingImpactView, };

export type ChangeEventView = { id: string, kind: ChangeKind, 
/** UTC day the windows count from: the day it went live when known.*/
day: string, 
/** The day Vorlaquin recorded it (sent, noticed or marked).*/
sentDay: string, 
/** App Store publish: the day its version was released.*/
liveDay: string | null, 
/** Plain-English title ("Listing published", the owner's own text).*/
label: string, note: string | null, version: string | null, fields: Array<ChangeFieldView>, 
/** Owner markers can be edited and deleted.*/
editable: boolean, 
/** Other changes within the window: their effects mix into this one.*/
overlaps: Array<string>, before: ImpactWindowView, after: ImpactWindowView, 
/** The after window has fully passed.*/
complete: boolean, 
/** Every market together.*/
verdict: ImpactVerdict, overall: MarketImpactView, 
/** Tracked markets, in the project's order.*/
markets: Array<MarketImpactView>, };

export type ChangeImpactView = { projectId: string, 
/** Days per window (7, 14 or 28).*/
days: number, today: string, 
/** A console covers this app, so store traffic can be compared.*/
trafficConnected: boolean, 
/** Last day the store reported traffic for this app.*/
trafficThrough: string | null, 
/** Newest first.*/
events: Array<ChangeEventView>, };

export type ActionBand = "critical" | "high" | "medium" | "low";

export type ActionStatus = "open" | "snoozed" | "done" | "dismissed" | "resolved";

export type ActionDoneCheck = "confirmed_fixed" | "still_firing";

export type ActionGoKind = "keyword" | "studio" | "audit" | "reviews" | "changes" | "rankings" | "analytics";

export type ActionReviewsGo = { 
/** Star ratings to show (empty = all).*/
stars: Array<number>, replied: ReplyFilter, 
/** One market (country or Google Play language).*/
market: string | null, 
/** Words the review must contain.*/
search: string | null, };

export type ActionGo = { kind: ActionGoKind, keywordId: string | null, country: string | null, eventId: string | null, 
/** Inbox filters, for `reviews` (absent in actions stored before them).*/
reviews: ActionReviewsGo | null, };

export type ActionEvidence = { label: string, value: string, };

export type ActionMetric = { label: string, text: string, value: number | null, };

export type ActionItem = { 
/** The action's fingerprint (stable across recomputation).*/
id: string, projectId: string, appName: string, store: Store, 
/** Rule id (`uncovered_phrase`, `push_top10`, ...).*/
rule: string, 
/** Plain, imperative ("Add 'food label scanner' to your subtitle in United States").*/
title: string, 
/** One or two sentences with numbers.*/
why: string, evidence: Array<ActionEvidence>, 
/** 0..=100.*/
impact: number, band: ActionBand, 
/** Country code, when it is about one market.*/
country: string | null, 
/** Listing locale, when it is about one listing language.*/
locale: string | null, phrase: string | null, go: ActionGo, status: ActionStatus, snoozedUntil: string | null, doneAt: string | null, doneCheck: ActionDoneCheck | null, 
/** The rule's metric when marked done, and now.*/
metricAtDone: ActionMetric | null, metricNow: ActionMetric | null, 
/** The rule fires now (false: shown from the last time it did).*/
firing: boolean, firstSeen: string, lastSeen: string, };

export type ActionCounts = { open: number, snoozed: number, done: number, dismissed: number, resolved: number, };

export type ActionsView = { 
/** `None`: every own app.*/
projectId: string | null, today: string, items: Array<ActionItem>, counts: ActionCounts, };

export type TopPair = { keywordId: string, label: string, country: string, rank: number, 
/** A listing keyword (false: an idea).*/
listing: boolean, };

export type OverviewMeasures = { 
/** Market × phrase searches (keyword × market pairs) checked by that day.*/
phrases: number, ranked: number, top10: number, top3: number, 
/** Of `top10` / `top3`: pairs of listing keywords (the rest are ideas).*/
top10Listing: number, top3Listing: number, 
/**
 * The pairs in the top 10, best rank first (at most 40; the counts are
 * exact). Left out on the dashboard of the MCP server.
 */
topPairs: Array<TopPair>, 
/** Mean rank of the ranked phrases (one decimal).*/
avgRank: number | null, 
/**
 * 0–100 (demand-weighted share of search attention, the audit's curve):
 * whole points from 1 up, one decimal below (at least 0.1 when any
 * tracked search shows the app; 0 = none does); null without the scoring
 * bundle, before release or with nothing checked.
 */
visibility: number | null, };

export type OverviewChange = { days: number, 
/** Visibility points (one decimal).*/
visibility: number | null, top10: number | null, top3: number | null, 
/** Negative = a better average rank (one decimal).*/
avgRank: number | null, 
/** Audit score points (from the daily audit history).*/
audit: number | null, };

export type OverviewPoint = { day: string, 
/** As [`OverviewMeasures::visibility`].*/
visibility: number | null, top10: number, 
/** Phrases checked by that day (0 = no data yet).*/
phrases: number, };

export type OverviewTraffic = { days: number, from: string, to: string, daysReported: number, downloads: number, pageViews: number, 
/** Downloads ÷ page views, in percent.*/
conversionPct: number | null, 
/**
 * Change of downloads per day vs the period before, in percent; null when
 * the store reported under 80 % of the earlier days.
 */
downloadsChangePct: number | null, 
/** Relative change of the conversion rate, in percent (same rule).*/
conversionChangePct: number | null, };

export type DashboardApp = { projectId: string, name: string, store: Store, kind: ProjectKind, iconUrl: string | null, mainMarket: string, markets: number, checkedAt: string | null, now: OverviewMeasures, 
/** Latest daily audit total (0–100), null before the first.*/
audit: number | null, 
/** One per period: 7, 30 and 90 days.*/
changes: Array<OverviewChange>, 
/** Daily, the last 90 days plus today, oldest first.*/
trend: Array<OverviewPoint>, 
/**
 * `connected`: own app with store analytics set up. `traffic` then has
 * one entry per period (7, 30, 90) once anything was reported.
 */
trafficConnected: boolean, traffic: Array<OverviewTraffic>, 
/** Search score per checked market, main market first, then by potential.*/
scores: Array<MarketScoreView>, };

export type DashboardView = { today: string, periods: Array<number>, 
/** The scoring bundle has the visibility curve.*/
visibilityAvailable: boolean, apps: Array<DashboardApp>, };

export type RivalShare = { appId: string, 
/** Its name in the stored results (the id when not listed there).*/
name: string, share: number, };

export type MarketScoreView = { country: string, name: string, 
/** The newest checked day: the score is as of then.*/
asOf: string, 
/** 0–100, one decimal.*/
score: number, 
/**
 * Points gained since 7 / 30 days before `asOf`; null when nothing was
 * checked near that day.
 */
change7: number | null, change30: number | null, 
/**
 * Share of voice (0–100, one decimal): our caught demand over that of
 * every app in the latest stored results (top 50) on the same phrases.
 * Only in `get_app_insights`; null on the dashboard or without results.
 */
shareOfVoice: number | null, 
/** The biggest rivals by share of voice (at most 3), biggest first.*/
rivals: Array<RivalShare>, 
/** Distinct rivals in those results.*/
rivalCount: number, };

export type OverviewCountry = { country: string, name: string, now: OverviewMeasures, change: OverviewChange, };

export type NearTopPhrase = { keywordId: string, label: string, country: string, phrase: string, rank: number, 
/** Real popularity when known, else the estimated volume.*/
demand: number, demandSource: MetricDriver, };

export type RankMoveView = { keywordId: string, label: string, country: string, phrase: string, 
/** Null = not in the results.*/
before: number | null, after: number | null, 
/** Places gained (negative = lost); "not ranked" counts as 251.*/
change: number, demand: number, demandSource: MetricDriver, };

export type AppInsightsView = { projectId: string, 
/** 7 or 30.*/
days: number, today: string, visibilityAvailable: boolean, now: OverviewMeasures, change: OverviewChange, audit: number | null, 
/** Daily, the last 90 days plus today, oldest first.*/
trend: Array<OverviewPoint>, 
/** Main market first, then by potential.*/
countries: Array<OverviewCountry>, 
/** Search score and share of voice per checked market, in the same order.*/
scores: Array<MarketScoreView>, 
/** Most worth a push first: demand × closeness to the top 10.*/
nearTop: Array<NearTopPhrase>, 
/** Most search attention won / lost first.*/
risers: Array<RankMoveView>, fallers: Array<RankMoveView>, };

export type PopularSearch = { phrase: string, 
/** 1 = suggested first for the seed (Apple orders hints by search volume).*/
position: number, 
/** Already a keyword of the project (when one was given).*/
tracked: boolean, };

export type PopularSearches = { seed: string, country: string, 
/** False on Google Play: no public autocomplete source.*/
supported: boolean, searches: Array<PopularSearch>, };

export type SearchTermsState = "unsupported" | "not_connected" | "not_loaded" | "no_campaigns" | "ready";

export type SearchTermTotals = { impressions: number, taps: number, installs: number, };

export type SearchTermIdea = { term: string, impressions: number, taps: number, installs: number, 
/** Tap-through rate 0–1 (taps / impressions).*/
ttr: number, 
/** The bid keyword with the most impressions for this term.*/
keyword: string | null, 
/** `EXACT` or `BROAD` (of `keyword`).*/
matchType: string | null, 
/** `TARGETED` (a bid keyword) or `AUTO` (Search Match).*/
source: string | null, 
/** How many distinct keywords matched it.*/
keywords: number, 
/** A tracked keyword already has this phrase in this market.*/
tracked: boolean, 
/** The keyword with this label, when there is one (tracked or not).*/
keywordId: string | null, 
/** On the project's "don't target" list.*/
avoided: boolean, };

export type SearchTermMarket = { country: string, name: string, 
/** One of the project's tracked markets.*/
trackedMarket: boolean, 
/** People search this store in English (track with the label as-is).*/
englishSearch: boolean, 
/** Every row, low volume included.*/
totals: SearchTermTotals, 
/** Terms Apple hides or groups for privacy (too few searches to name).*/
lowVolume: SearchTermTotals, 
/** Most impressions first.*/
terms: Array<SearchTermIdea>, };

export type SearchTermsView = { projectId: string, days: number, state: SearchTermsState, 
/** Plain-language note for the state (empty states, why unsupported).*/
message: string | null, 
/** The last refresh failed (older rows, if any, are still shown).*/
error: string | null, 
/** The last refresh skipped some campaigns (named, with Apple's reason).*/
warning: string | null, 
/** First and last day covered (`YYYY-MM-DD`, the ad account's time zone).*/
start: string | null, end: string | null, fetchedAt: string | null, 
/** Older than a day: refresh before relying on it.*/
stale: boolean, 
/** A refresh of this period is queued or running.*/
refreshing: boolean, 
/**
 * When the next automatic refresh is due (loaded periods only, while
 * Apple Ads is connected; RFC 3339).
 */
nextRefreshAt: string | null, 
/** Campaigns promoting the app at the last fetch.*/
campaigns: number, 
/** Countries with impressions, most impressions first.*/
markets: Array<SearchTermMarket>, };

export type AdsState = "unsupported" | "not_connected" | "error" | "ready";

export type AdsAccount = { id: string, name: string, 
/** Apple's access roles for this user on the account.*/
roles: Array<string>, 
/** The roles allow creating campaigns (Apple still has the final say).*/
canCreate: boolean, };

export type AdsKeyword = { phrase: string, 
/** Organic rank (absent = not in the checked results).*/
rank: number | null, 
/** Vorlaquin estimate 0-100.*/
volume: number | null, 
/** Real Apple Ads popularity 1-100 when fetched.*/
popularity: number | null, 
/** Which of the two drove the demand call.*/
basis: AdsDemandBasis, };

export type AdsResults = { taps: number, installs: number, spend: number, cpt: number | null, cpa: number | null, };

export type AdsCountry = { country: string, name: string, 
/** 1 (strongest) to 5, from our market potential score.*/
tier: number, potential: number, availability: AdsAvailability, label: AdsLabel, class: AdsClass, 
/** Why the label, for the badge tooltip.*/
reason: string, hasActiveCampaign: boolean, results: AdsResults | null, 
/** Keywords with demand where the app ranks outside the organic top 3 (up to 8).*/
keywords: Array<AdsKeyword>, };

export type AdsCampaign = { id: string, name: string, status: string | null, displayStatus: string | null, countries: Array<string>, searchResultsOnly: boolean, dailyBudget: number | null, currency: string | null, impressions: number, taps: number, installs: number, spend: number, cpt: number | null, cpa: number | null, };

export type AdsRejectedKeyword = { text: string, reason: string, };

export type AdsCreateReport = { at: string, name: string, country: string, campaignId: string | null, adGroupId: string | null, keywordsAdded: number, keywordsRejected: Array<AdsRejectedKeyword>, 
/** Set when the create stopped part-way (what exists is named).*/
error: string | null, };

export type AdsView = { projectId: string, state: AdsState, message: string | null, error: string | null, warning: string | null, 
/** Report window length: 7, 30 or 90 days, ending two days ago.*/
days: number, start: string | null, end: string | null, accounts: Array<AdsAccount>, 
/**
 * The account used for this app (the saved choice, else the one with the
 * app's campaigns, else the first).
 */
accountId: string | null, currency: string | null, 
/** Apple's public storefront list: where it was read and when it was checked.*/
storefrontsSource: string, storefrontsChecked: string, countries: Array<AdsCountry>, campaigns: Array<AdsCampaign>, lastCreate: AdsCreateReport | null, };

export type AdsBidOptions = { low: number | null, standard: number, high: number | null, };

export type AdsBid = { keyword: string, source: AdsBidSource, 
/** What the figure rests on, in words.*/
basis: string, options: AdsBidOptions, };

export type AdsBudget = { low: number, standard: number, high: number, };

export type AdsBidsView = { projectId: string, country: string, currency: string | null, 
/** A bid per keyword; keywords no source can price are in `unpriced`.*/
bids: Array<AdsBid>, unpriced: Array<string>, 
/** Median of the Standard bids (the ad group's bid), with budget options.*/
groupBid: number | null, budget: AdsBudget | null, suggestedName: string, message: string | null, };

export type AdsCampaignDraft = { accountId: string, country: string, name: string, 
/** Billing currency of the account (must match it).*/
currency: string, bid: number, dailyBudget: number, matchType: AdsMatchType, 
/** Apple Search Match; off unless asked.*/
searchMatch: boolean, keywords: Array<string>, };

export type ScreenshotDevice = "iphone" | "iphone_65" | "iphone_63" | "iphone_duo" | "ipad" | "ipad_129" | "ipad_11" | "mac" | "watch" | "header" | "search_result" | "phone" | "tablet" | "feature";

export type DeviceFrame = "iphone" | "iphone_notch" | "iphone_duo" | "ipad" | "mac" | "watch" | "android_phone" | "android_tablet" | "none";

export type SafeArea = { x: number, y: number, width: number, height: number, };

export type DeviceSpec = { device: ScreenshotDevice, label: string, width: number, height: number, maxSlides: number, 
/**
 * The store needs this set before review (the iPhone 6.9″ and 6.3″ with
 * any iPhone set, the Play phone); the checks flag it when missing.
 */
required: boolean, 
/**
 * The store also takes this device's screenshots in landscape (width and
 * height swapped); `ScreenshotDesign.landscape` turns it.
 */
rotates: boolean, frame: DeviceFrame, 
/** Artwork outside this box may be cropped (iOS 27 header / search result).*/
safeArea: SafeArea | null, 
/**
 * `screenshots.upload` sends this set; otherwise it is exported only.
 * Every current device uploads: the iPhone Duo and the iOS 27 header and
 * search result images go through App Store Connect's App Asset Library.
 */
uploads: boolean, };

export type HeadingPosition = "top" | "bottom";

export type FrameStyle = "none" | "dark" | "light";

export type LayoutPreset = "centered" | "bleed" | "zoomed" | "duo" | "tilted" | "large" | "screen_only" | "heading_below" | "heading_beside" | "tilted_duo" | "trio" | "before_after" | "fold" | "phone_watch" | "watch_only" | "zoom_detail" | "detail_card" | "picture" | "panorama_start" | "panorama_end" | "review" | "checklist" | "badge" | "chips" | "art_heading_phone" | "art_centered_heading" | "art_three_phones" | "art_icon_heading" | "art_name_two_screens" | "art_large_heading" | "art_screen_heading" | "art_heading_landscape";

export type ScreenshotTheme = { 
/** `#rrggbb`.*/
background: string, 
/** Second gradient color, or none for a flat background.*/
backgroundEnd?: string, 
/** Gradient direction in degrees (CSS convention: 180 = top to bottom).*/
backgroundAngle: number, textColor: string, 
/** Color of `*highlighted*` words.*/
accent: string, 
/** One of the bundled font families (`FONTS`).*/
font: string, 
/** Upper-case headings (scripts without case are left as written).*/
caps: boolean, position: HeadingPosition, frame: FrameStyle, layout: LayoutPreset, 
/** Heading size, percent of the default (60–150).*/
textSize: number, };

export type SlideStyle = { background?: string, 
/** With `background`: second gradient color (none = solid).*/
backgroundEnd?: string, backgroundAngle?: number, textColor?: string, textSize?: number, layout?: LayoutPreset, 
/** Color of the highlighted *words* on this slide (none = the theme's accent).*/
accent?: string, 
/** Image id of a picture that fills the background (under the dim).*/
backgroundImage?: string, 
/** Darkening over a background picture, percent (0-80; none = 35).*/
backgroundDim?: number, };

export type DeviceLayer = { 
/** Offset in percent of the screenshot width (-50–50).*/
x: number, 
/** Offset in percent of the screenshot height (-50–50).*/
y: number, 
/** Percent of the preset size (50–200).*/
scale: number, 
/** Degrees, clockwise (-45–45), added to the preset's tilt.*/
rotation: number, 
/**
 * Degrees (-45-45) added to the tilt of the devices behind the first one
 * (two- and three-device layouts).
 */
backRotation?: number, };

export type NotificationStyle = "ios" | "android";

export type NotificationCard = { style: NotificationStyle, appName: string, 
/** Main-locale title and body (other locales: `HeadingTranslation`).*/
title: string, body: string, 
/** Image id of the app icon, if any.*/
icon?: string, 
/** Top edge, percent of the screenshot height (0–90).*/
y: number, 
/** Percent of the screenshot width (40–100).*/
width: number, };

export type BoxKind = "text" | "image";

export type BoxAlign = "left" | "center" | "right";

export type SlideBox = { id: string, kind: BoxKind, 
/** Left edge, 0-1000.*/
x: number, 
/** Top edge, 0-1000.*/
y: number, 
/** 20-1000; `x + width` stays inside the slide.*/
width: number, 
/** 20-1000; `y + height` stays inside the slide.*/
height: number, 
/** Text of a text box (main locale; other locales: `HeadingTranslation.boxes`).*/
text: string, 
/** Font size, thousandths of the slide's shorter side (10-300).*/
size: number, 
/** `#rrggbb`; unset = black or white, whichever reads on the slide's background.*/
color?: string, 
/** 500 (regular) or 700 (bold), the weights the bundled fonts come in.*/
weight: number, align: BoxAlign, 
/** The picture of an image box (a stored source image id).*/
image?: string, };

export type ScreenshotSlide = { id: string, 
/** Heading in the main locale; `*word*` highlights.*/
heading: string, 
/** Smaller line under the heading (main locale), may be empty.*/
subheading: string, 
/** Image id per device (`iphone`, `ipad`, ...).*/
images: { [key in string]: string }, 
/** Per-locale replacements: locale -> device -> image id.*/
localeImages: { [key in string]: { [key in string]: string } }, 
/** Second screen per device for the two-device layout.*/
extraImages: { [key in string]: string }, 
/** Third screen per device (three-device layouts).*/
thirdImages?: { [key in string]: string }, 
/** Short benefits (main locale) of the checklist layout.*/
bullets?: Array<string>, 
/** The review card's text (main locale).*/
quote?: ReviewQuote, 
/** Chip labels (main locale): floating chips, before / after labels.*/
chips?: Array<string>, 
/** The ribbon line of the badge layout (main locale).*/
badge?: string, 
/** The part of the screen the magnifier / pulled-out card shows.*/
detail?: CropRect, 
/**
 * The image fills the screenshot as it is: no heading, background or
 * frame (for finished store images that already carry their text).
 */
plain: boolean, 
/**
 * `plain` for one device where it differs (key: the device); left out
 * when none, so older designs keep their JSON and fingerprint.
 */
devicePlain?: { [key in string]: boolean }, style: SlideStyle, device: DeviceLayer, notification?: NotificationCard, 
/** Free text / image boxes over the template (back to front).*/
boxes?: Array<SlideBox>, };

export type HeadingTranslation = { heading: string, 
/** Main heading this was written from.*/
source: string, subheading: string, noteTitle: string, noteBody: string, 
/** Main subheading + notification texts (and the template texts below) this was written from.*/
sourceExtra: string, 
/** Template texts in this locale; empty = the main ones are used.*/
bullets?: Array<string>, chips?: Array<string>, quote?: string, quoteAuthor?: string, badge?: string, 
/**
 * Text of the slide's text boxes in this locale (box id -> text); a box
 * without an entry shows the main text. Not part of the AI translation.
 */
boxes?: { [key in string]: string }, };

export type ScreenshotDesign = { theme: ScreenshotTheme, 
/** Devices to render (in store order).*/
devices: Array<ScreenshotDevice>, slides: Array<ScreenshotSlide>, 
/** locale -> slide id -> texts.*/
translations: { [key in string]: { [key in string]: HeadingTranslation } }, 
/**
 * Devices drawn in landscape (width and height of their size swapped);
 * only devices whose `DeviceSpec.rotates`. Left out when empty, so older
 * designs keep their fingerprint.
 */
landscape?: Array<ScreenshotDevice>, 
/**
 * Devices with a slide list of their own (device -> slides). A device
 * without an entry shows `slides`, the main list; the main device
 * (iPhone 6.9″, Play phone) always does. Slide ids are unique across all
 * lists, so `translations` stay keyed by slide id. Left out when empty,
 * so older designs keep their fingerprint.
 */
deviceSlides?: { [key in string]: Array<ScreenshotSlide> }, };

export type ScreenshotLocale = { locale: string, main: boolean, 
/** Heading limit for this locale's script.*/
headingMax: number, translated: number, 
/** Written from an older main heading.*/
stale: number, missing: number, 
/** Written right to left (Arabic, Hebrew, Persian, Urdu).*/
rtl: boolean, };

export type RenderTarget = { locale: string, device: ScreenshotDevice, slot: number, slideId: string, imageId: string, 
/** Heading to print (the main heading when the locale has none; empty on a plain slide).*/
heading: string, subheading: string, 
/** Draw the image as it is, without heading, background or frame.*/
plain: boolean, 
/** Current render matches this design.*/
done: boolean, };

export type CheckLevel = "error" | "warning";

export type ScreenshotCheck = { level: CheckLevel, message: string, slideId: string | null, locale: string | null, };

export type ImageSize = { width: number, height: number, };

export type ReviewQuote = { text: string, 
/** Who said it ("Maya, iPhone user"); may be empty.*/
author: string, 
/** 1-5.*/
stars: number, };

export type CropRect = { x: number, y: number, width: number, height: number, };

export type TemplateGroup = "single_device" | "multiple_devices" | "text_and_proof" | "picture";

export type TemplateOrientation = "portrait" | "landscape";

export type TemplateSlot = "screen" | "picture" | "icon" | "second_screen" | "third_screen" | "heading" | "subheading" | "bullets" | "quote" | "chips" | "badge" | "detail";

export type ImageSlot = "screen" | "second" | "third" | "background" | "box";

export type ScreenshotTemplate = { 
/** Stable id (the layout's name, or `picture_only`).*/
id: string, name: string, description: string, group: TemplateGroup, layout: LayoutPreset, 
/**
 * Devices it is drawn for; the other devices fall back to the centred
 * layout and the checks say so.
 */
devices: Array<ScreenshotDevice>, 
/** Shapes it is drawn in (the shape the device is rendered at).*/
orientations: Array<TemplateOrientation>, slots: Array<TemplateSlot>, 
/** Slides one application fills (2 = the panorama).*/
span: number, 
/** The slide's image is shown as it is (no heading, background or frame).*/
plain: boolean, 
/**
 * Longest heading that reads well here, where the text column is
 * narrower than a full-width heading (none = the usual limit).
 */
headingMax?: number, };

export type StyleTheme = { id: string, name: string, background: string, backgroundEnd?: string, backgroundAngle: number, textColor: string, accent: string, font: string, caps: boolean, frame: FrameStyle, };

export type ScreenshotsView = { projectId: string, store: Store, mainLocale: string, maxSlides: number, 
/** Every device of this store (the design picks some).*/
devices: Array<DeviceSpec>, 
/** Version of `design`; send it back with `screenshots.save`.*/
revision: string, design: ScreenshotDesign, 
/** Changes whenever the design or the locales change; renders carry the one they used.*/
fingerprint: string, locales: Array<ScreenshotLocale>, targets: Array<RenderTarget>, 
/** Problems to fix (errors block export and upload) and warnings.*/
checks: Array<ScreenshotCheck>, 
/** Size of every stored source image, by id.*/
images: { [key in string]: ImageSize }, 
/** A store console account is connected for upload.*/
canUpload: boolean, 
/** The template library (the same for every project).*/
templates: Array<ScreenshotTemplate>, 
/** One-click looks.*/
styleThemes: Array<StyleTheme>, };

export type ScreenshotImageInfo = { id: string, width: number, height: number, };

export type ScreenshotImport = { locale: string, 
/** Images placed on slides.*/
images: number, slidesAdded: number, 
/** Store images that could not be downloaded or were not PNG/JPEG.*/
skipped: number, 
/** Store images that repeated an earlier one (placed once).*/
duplicates: number, devices: Array<ScreenshotDevice>, 
/** Devices switched to landscape because their store images are.*/
landscape: Array<ScreenshotDevice>, };

export type ScreenshotExportLayout = "zip" | "fastlane";

export type CaptureSource = "simulator" | "android";

export type ScreenshotsRenderRequest = { projectId: string, };

export type ImportPreview = { format: ImportFormat, rows: number, apps: Array<string>, 
/** The same apps with their App Store id and icon when known (Astro preview).*/
appDetails: Array<ImportApp>, keywords: Array<string>, countries: Array<string>, skipped: number, };

export type UpdateState = "idle" | "checking" | "available" | "downloading" | "ready" | "error";

export type UpdateStatus = { state: UpdateState, current: string, latest: string | null, notes: string | null, progress: number | null, error: string | null, };

export type Point = { 
/** UTC day, `YYYY-MM-DD`.*/
day: string, rank: number | null, volume: number | null, difficulty: number | null, 
/**
 * The rank jump of this day's search could not be confirmed by a second
 * search. Only the keyword detail fills it (the board reads ranks from
 * the covering index and leaves it `false`).
 */
unsure: boolean, };

export type Estimate = { volume: number | null, difficulty: number | null, };

export type CellPopularity = { score: number, raw: number, source: PopularitySource, };

export type LastReported = { score: number, 
/** UTC day of the fetch that last reported it, `YYYY-MM-DD`.*/
day: string, };

export type EstimateCalibration = "native" | "calibrated" | "uncalibrated" | "unchecked";

export type BrandSearchInfo = { leaderId: string, leaderName: string, leaderRatings: number, 
/**
 * Difficulty of results 2–11 at the same store density: what is left
 * to compete with besides the leader. `None` when nothing else ranks.
 */
difficultyWithoutLeader: number | null, };

export type ListingCover = "title" | "subtitle" | "keywords" | "short_description" | "words_split";

export type Cell = { phrase: string, rank: number | null, prevRank: number | null, history: Array<Point>, estimate: Estimate, popularity: CellPopularity | null, verdict: Verdict, checked: boolean, 
/** True when the phrase is a per-market manual override.*/
overridden: boolean, 
/**
 * 0..=100 opportunity score (demand × ease × rank headroom). Demand is
 * the estimate; it blends in real popularity only when the metric
 * driver is `popularity` and the cell has popularity data.
 */
opportunity: number | null, 
/**
 * The demand metric that actually drove this cell's verdict and
 * opportunity. `estimate` while the driver setting is `popularity`
 * means the cell fell back to the estimate (no popularity data).
 */
demandSource: MetricDriver, 
/** Store-density calibration behind `estimate.difficulty`.*/
calibration: EstimateCalibration, 
/**
 * Median rating count of the top 5 results from the stored check (how
 * crowded the top is); `None` before the first check.
 */
top5Ratings: number | null, 
/**
 * Where the phrase stands against Apple's popularity floor: `listed`,
 * `at_floor`, `below_floor` (Apple Ads left it out: real demand is under
 * the floor) or `unknown` (never fetched / no source connected).
 */
popState: PopularityState, 
/**
 * The market's Apple popularity floor (the lowest value Apple reported
 * there in its latest fetch, else the bundle default); null when Apple
 * Ads was never asked in this market.
 */
popFloor: number | null, 
/**
 * The demand number behind `verdict` and `opportunity`: the popularity
 * score, the estimate, or, for a `below_floor` phrase while popularity
 * drives scoring, the estimate capped under the floor. `estimate.volume`
 * itself is never capped.
 */
demand: number | null, 
/**
 * For a `below_floor` phrase: the score Apple Ads last reported before
 * it dropped out, and when. Kept for reference; never drives scoring.
 */
popLastReported: LastReported | null, 
/**
 * The phrase is another app's name ("spotify"): its leader dwarfs the
 * rest and is named after it, so most people searching want that app.
 * From the stored check; never changes the verdict or opportunity.
 */
brandSearch: BrandSearchInfo | null, 
/**
 * Own apps: how the listing text covers the phrase in this market
 * (`words_split`: App Store, not as the exact phrase in the name or
 * subtitle); `None` when not covered or not read.
 */
listingCover: ListingCover | null, };

export type KeywordSource = "console" | "ai" | "manual" | "import";

export type SectionId = "listing" | "idea" | "hidden";

export type RowSummary = { top10: number, ranked: number, markets: number, bestRank: number | null, avgVolume: number | null, avgDifficulty: number | null, avgPopularity: number | null, reviewsMedian: number | null, verdict: Verdict, addedAt: string, };

export type BoardRow = { keywordId: string, label: string, source: KeywordSource, 
/** Keyed by country code.*/
cells: { [key in string]: Cell }, summary: RowSummary, };

export type BoardSection = { id: SectionId, rows: Array<BoardRow>, };

export type CompetitorRelation = "losing_to" | "ahead_of" | "top";

export type CompetitorRow = { app: AppSummary, relation: CompetitorRelation, aheadCount: number, behindCount: number, avgRank: number | null, sharedPhrases: number, score: number, 
/** Of `aheadCount`: phrases where it ranks and the app doesn't.*/
missingCount: number, 
/**
 * Gap urgency (`aso_core::competitors`): higher = fix first. The
 * `losing_to` rows come in this order.
 */
gapScore: number, };

export type AvoidPhraseView = { phrase: string, note: string | null, 
/** RFC 3339.*/
createdAt: string, };

export type UntrackedWord = { word: string, field: ListingField, phrase: string | null, };

export type Board = { project: ProjectSummary, markets: Array<MarketInfo>, sections: Array<BoardSection>, 
/** Competitors in the project's main market (all keywords).*/
competitors: Array<CompetitorRow>, 
/**
 * Competitors per tracked market (country code → rows), for the board's
 * market selector.
 */
competitorsByMarket: { [key in string]: Array<CompetitorRow> }, checkedAt: string | null, 
/** The "don't target" list (left out of every AI step and draft).*/
avoid: Array<AvoidPhraseView>, 
/**
 * Own released apps: words of the main-locale listing (App Store name +
 * subtitle, Play title + short description) no tracked phrase holds.
 */
untrackedWords: Array<UntrackedWord>, 
/**
 * Own apps: keywords the listing text started or stopped covering in the
 * last two weeks (worked out from the listing text, never moves a
 * keyword between sections). `None` when nothing changed.
 */
listingCoverage: ListingCoverageNote | null, };

export type MatchField = "title" | "subtitle";

export type MatchRange = { field: MatchField, start: number, end: number, };

export type TermResult = { position: number, app: AppSummary, 
/** 0, 0.5 or 1.*/
relevance: number, isMine: boolean, matches: Array<MatchRange>, };

export type SearchInfo = { 
/** The exact phrase sent to the store (the market's local phrase).*/
phrase: string, 
/** Language code the store was asked to answer in (Play `hl`).*/
language: string, 
/**
 * Length of the result list the store returned; `None` when the search
 * was stored before the length was kept and its list is gone.
 */
resultCount: number | null, 
/** A rank jump that a second search could not confirm.*/
unsure: boolean, 
/** Searches in this market's history that were flagged unsure.*/
unsureDays: number, };

export type EstimateConfidence = "low" | "medium" | "high";

export type AutocompleteOutcome = "suggested" | "extended" | "unsuggested" | "missing" | "off";

export type DensityOrigin = "native" | "measured" | "carried" | "default";

export type EstimateProvenanceView = { confidence: EstimateConfidence, 
/** Version of the estimate code.*/
metricsVersion: number, 
/** Version of the scoring bundle; `None` when computed without one.*/
bundleVersion: number | null, 
/**
 * Both versions in one label, e.g. `"12.1"` (bundle.code; `"–.1"` without a bundle).
 * For information: bundles also change for prompts.
 */
formula: string, 
/**
 * Fingerprint (16 hex digits) of the scoring inputs the estimate read
 * (generic words, autocomplete curves); `None` when not recorded.
 */
scoringFingerprint: string | null, 
/**
 * Computed under another formula than the one in use now: older estimate
 * code, or a different scoring fingerprint (the number is kept; a new
 * check recomputes it). Prompt-only bundle bumps do not set it.
 */
olderFormula: boolean, computedAt: string, 
/** Length of the result list the store returned.*/
resultCount: number, 
/** Top results the difficulty reads (up to 10) and how many of them had app details.*/
topConsidered: number, withDetails: number, autocomplete: AutocompleteOutcome, 
/** Characters typed before the store suggested the phrase (suggested only).*/
autocompletePrefix: number | null, 
/** 1-based position in that suggestion list (suggested only).*/
autocompletePosition: number | null, 
/** Store density used for the difficulty, as a percent of the US.*/
densityPct: number, densitySource: DensityOrigin, };

export type CoverageItem = { keywordId: string, label: string, 
/** Markets (country codes) where its phrase changed.*/
markets: Array<string>, 
/** The section it is in now (the owner's choice, unchanged).*/
section: SectionId, };

export type ListingCoverageNote = { 
/** When the oldest change in the note was noticed.*/
since: string, nowCovered: Array<CoverageItem>, noLongerCovered: Array<CoverageItem>, };

export type TermDetail = { projectId: string, keywordId: string, label: string, market: MarketInfo, cell: Cell, 
/** The latest search behind `cell`; `None` before the first check.*/
search: SearchInfo | null, 
/**
 * How the estimate in `cell` was made; `None` before the first check or
 * when it was not recorded (checked before provenance was kept).
 */
provenance: EstimateProvenanceView | null, top: Array<TermResult>, 
/** Competitors for this keyword in this market.*/
competitors: Array<CompetitorRow>, checkedAt: string | null, 
/**
 * How much the top 10 changes between checks, 0 (the same apps) to 100
 * (new apps every check), over the last 14 days; `None` with fewer than
 * 3 checks. From 50 rank drops alert only at twice the usual move.
 */
volatility: number | null, };

export type CoverageField = "title" | "subtitle" | "keywords" | "short_description" | "description" | "promotional_text" | "none";

export type OptionPhrase = { phrase: string, volume: number | null, difficulty: number | null, popularity: number | null, rank: number | null, 
/** Deepest field the phrase needs (its reach weight's tier).*/
coveredBy: CoverageField, 
/**
 * Every field holding a word of the phrase, in field order (empty when
 * not covered): "title" alone, or "title" + "subtitle" when the words are
 * split. Explanations attribute the phrase to these fields.
 */
fields: Array<CoverageField>, 
/**
 * App Store: covered, but not as the exact phrase in the name or
 * subtitle (its words are spread over the name, subtitle and keyword
 * field). Always false on Google Play.
 */
wordsSplit: boolean, 
/**
 * Chance (0–100) that this app reaches the top 10 for the phrase, from its ratings
 * against the phrase's difficulty (an existing rank overrides). None without the
 * bundle's winnability curve or the app's strength.
 */
chance: number | null, };

export type ListingCheckLevel = "error" | "warning" | "suggestion";

export type ListingCheckKind = "over_limit" | "short_field" | "keyword_room" | "repeated_word" | "plural_duplicate" | "space_after_comma" | "empty_keyword_entry" | "wasted_word" | "competitor_brand" | "no_tracked_phrase" | "no_hook" | "no_call_to_action" | "platform_name" | "promotional_claim";

export type ListingCheck = { field: ListingField, level: ListingCheckLevel, kind: ListingCheckKind, 
/** The words concerned, as written (lower case; brand names as the store lists them).*/
words: Array<string>, count: number | null, 
/** The other field involved (where a repeated word is first).*/
other: ListingField | null, 
/** One plain sentence for the owner.*/
message: string, };

export type TextChecks = { 
/** The live main-language listing.*/
current: Array<ListingCheck>, 
/** Per option id.*/
options: { [key in string]: Array<ListingCheck> }, 
/** Per written language (locale).*/
locales: { [key in string]: Array<ListingCheck> }, 
/** The main-language description / promotional text draft.*/
copy: Array<ListingCheck>, };

export type ListingOption = { id: string, label: string, recommended: boolean, custom: boolean, listing: Listing, reach: number, difficulty: number, reachDelta: number, difficultyDelta: number, 
/**
 * Reach weighted by the app's chance to rank for each phrase: what the option can
 * realistically win. None when not computed (no curve in the bundle, unknown strength).
 */
expectedReach: number | null, expectedReachDelta: number | null, rationale: string, phrases: Array<OptionPhrase>, 
/** rud-eduv validation problems (empty = publishable).*/
problems: Array<string>, };

export type LocaleCandidate = { phrase: string, volume: number | null, difficulty: number | null, rank: number | null, 
/**
 * Localization score; `None` when the candidate could not be measured
 * (no volume or difficulty) — such candidates are never picked.
 */
score: number | null, picked: boolean, };

export type LocaleCandidates = { 
/** Core phrase (main locale) these candidates translate.*/
keyword: string, options: Array<LocaleCandidate>, };

export type LocaleStatus = "pending" | "ready" | "edited";

export type LocaleMetrics = { 
/** Live listing for this locale; `None` = the locale is new in the store.*/
current: Listing | null, 
/**
 * Reach of the draft over the measured candidates (`None`: nothing
 * measured in the test market).
 */
reach: number | null, 
/** Reach of the live listing over the same phrases (0 for a new locale).*/
currentReach: number | null, 
/** `reach - currentReach`.*/
reachDelta: number | null, 
/**
 * Text fields that differ from the live listing plus keyword-field
 * entries added or removed (a new locale counts everything it fills).
 */
changes: number, 
/** Fields (store field names) whose text differs from the live listing.*/
changedFields: Array<string>, keywordsAdded: Array<string>, keywordsRemoved: Array<string>, };

export type LocaleDraft = { locale: string, 
/** Test market (country) the candidates were measured in.*/
market: string, listing: Listing, candidates: Array<LocaleCandidates>, status: LocaleStatus, stale: boolean, notes: string | null, 
/**
 * Computed on every `get_optimizer` from the stored live listings and
 * the measured candidates (not meaningful in the persisted blob).
 */
metrics: LocaleMetrics, 
/**
 * Fields the owner edited (`optimizer.locale.set`): a new localize run
 * keeps them unless it is asked to redo edited fields.
 */
editedFields: ListingField[], };

export type CopyField = "description" | "promotional_text";

export type PhraseDensity = { phrase: string, 
/** Non-overlapping occurrences (plural-folded, case-insensitive).*/
occurrences: number, 
/** Share of the text's words taken by this phrase, in percent.*/
density: number, 
/** Over the stuffing threshold (density or repeat count).*/
stuffed: boolean, };

export type CopyAnalysis = { field: CopyField, 
/**
 * True when the store indexes this field for search (Google full
 * description); Apple's description and promotional text are not indexed.
 */
indexed: boolean, chars: number, limit: number, words: number, 
/** Share of target phrases present at least once, in percent.*/
coveragePct: number, phrases: Array<PhraseDensity>, 
/** Human-readable problems (too long, stuffing, missing phrases).*/
warnings: Array<string>, };

export type ListingCopy = { description: string | null, promotionalText: string | null, publishDescription: boolean, publishPromotionalText: boolean, 
/**
 * The owner switched publishing the description off: later edits of
 * the draft leave it off (otherwise an edit switches publishing on).
 */
descriptionHeld: boolean, 
/** Same for the promotional text.*/
promotionalTextHeld: boolean, 
/**
 * Phrases the copy is measured against (defaults to the core phrases,
 * else the best measured phrases).
 */
targetPhrases: Array<string>, rationale: string | null, 
/** Analysis of the draft (recomputed on every `get_optimizer`).*/
analysis: Array<CopyAnalysis>, 
/** Analysis of the live listing's copy, for comparison.*/
currentAnalysis: Array<CopyAnalysis>, };

export type ListingLinks = { whatsNew: string | null, marketingUrl: string | null, supportUrl: string | null, privacyUrl: string | null, contactEmail: string | null, 
/** Apple: write them to every published language, not only the main one.*/
allLanguages: boolean, 
/** Include them in the next publish.*/
publish: boolean, };

export type OptimizerStep = "idle" | "scouting" | "options" | "chosen" | "localizing" | "ready";

export type OptimizerRunKind = "start" | "more" | "localize";

export type OptimizerRunError = { kind: OptimizerRunKind, message: string, 
/** RFC 3339.*/
at: string, };

export type LocaleFailure = { locale: string, reason: string, };

export type ReviewPart = "names" | "keywords" | "copy";

export type ReviewSeverity = "must" | "nice";

export type ReviewSource = "names" | "risks" | "rules";

export type ReviewChange = { id: string, source: ReviewSource, part: ReviewPart, locale: string, field: ListingField, before: string, after: string, reason: string, severity: ReviewSeverity, 
/** The draft holds `after` (false: the fix did not fit and was skipped).*/
applied: boolean, 
/** Put back by the owner.*/
undone: boolean, };

export type ReviewLook = { part: ReviewPart, locale: string, field: ListingField, text: string, problem: string, severity: ReviewSeverity, };

export type ReviewRun = { part: ReviewPart, 
/** RFC 3339.*/
at: string, locales: number, 
/** Languages a failed AI call left unreviewed.*/
unfinished: Array<string>, error: string | null, };

export type FinalReview = { changes: Array<ReviewChange>, looks: Array<ReviewLook>, runs: Array<ReviewRun>, 
/** Drafts were edited after the review ran.*/
stale: boolean, };

export type FieldEdit = { locale: string, field: ListingField, before: string | null, after: string | null, };

export type HistoryStep = { label: string, edits: Array<FieldEdit>, };

export type EditHistory = { undo: Array<HistoryStep>, redo: Array<HistoryStep>, };

export type NameRename = { locale: string, 
/** The name another app already uses.*/
from: string, 
/** The name the owner uploaded instead (`None`: still to pick, see `note`).*/
to: string | null, 
/** Names the owner uploaded that were taken too, in order.*/
tried: Array<string>, 
/**
 * AI-proposed names (1–3; empty when the AI had none), never uploaded
 * without the owner choosing one.
 */
proposals: Array<string>, note: string, };

export type OptimizerState = { projectId: string, store: Store, step: OptimizerStep, mainLocale: string | null, 
/** Test market for the main locale.*/
mainMarket: string | null, current: Listing, options: Array<ListingOption>, chosenOptionId: string | null, corePhrases: Array<string>, locales: Array<LocaleDraft>, stale: boolean, lastPublishedAt: string | null, lastPublishedVersion: string | null, rationale: string | null, 
/** Description / promotional text work (additive; empty by default).*/
copy: ListingCopy, 
/**
 * Why the last options / localization run failed (cleared by the next
 * successful run).
 */
lastError: OptimizerRunError | null, 
/**
 * Locales the last localization could not write; finish them with
 * `optimizer.localize { remaining: true }`.
 */
failedLocales: Array<LocaleFailure>, 
/** Scope of the last localization run ("Finish remaining" reuses it).*/
localizeScope: LocalizeScope, 
/** What's New and listing links written on publish (additive; off by default).*/
links: ListingLinks, 
/** Last final review of the localized listing (never blocks publishing).*/
review: FinalReview, 
/** Undo / redo of name and keyword-field edits.*/
history: EditHistory, 
/** Languages renamed on the last upload because another app uses the name.*/
renames: Array<NameRename>, 
/**
 * The project is linked to a connected developer account that can edit
 * the app (publishing needs it). Set on every read.
 */
consoleLinked: boolean, 
/**
 * App Store app outside the connected App Store Connect account: its
 * keyword field is private, so reach (and its delta) leaves the keyword
 * field out for the current listing and every option. Set on every read.
 */
keywordsUnknown: boolean, 
/**
 * One-sentence verdict on the options against the current listing
 * (recommended option, or "keep your current listing"), matching the
 * visible option numbers. Also the first paragraph of `rationale`.
 */
verdict: string | null, 
/**
 * Listing text checks on the live listing, every option, every written
 * language and the copy draft. Set on every read.
 */
textChecks: TextChecks, };

export type ListingPatch = { title?: string, subtitle?: string, keywords?: string, shortDescription?: string, description?: string, promotionalText?: string, };

export type AddKind = "mine" | "competitor";

export type KeywordSection = "listing" | "idea";

export type ExportFormat = "csv" | "xlsx" | "json" | "fastlane";

export type AnalyticsSourceId = "search" | "browse" | "web_referrer" | "app_referrer" | "other";

export type AnalyticsState = "disconnected" | "needs_setup" | "not_loaded" | "requested" | "pending" | "ready" | "error";

export type AnalyticsTotals = { impressions: number, pageViews: number, downloads: number, 
/**
 * downloads / pageViews, in percent; null without page views. Not capped:
 * store sheet downloads (search results) have no product page view.
 */
conversionPct: number | null, };

export type AnalyticsDay = { day: string, impressions: number, pageViews: number, downloads: number, };

export type AnalyticsSource = { source: AnalyticsSourceId, impressions: number, 
/** Product page views (App Store) / store listing visitors (Google Play).*/
pageViews: number, downloads: number, };

export type AnalyticsCountry = { 
/** Lowercase two-letter code.*/
country: string, pageViews: number, downloads: number, 
/**
 * downloads / pageViews, in percent; null without page views. Not capped:
 * store sheet downloads (search results) have no product page view.
 */
conversionPct: number | null, };

export type AnalyticsKeyword = { keywordId: string, label: string, rankNow: number | null, rankThen: number | null, 
/** Estimated share of search downloads (from rank), in percent.*/
searchSharePct: number, };

export type AnalyticsSourceDay = { day: string, source: AnalyticsSourceId, pageViews: number, downloads: number, };

export type AnalyticsSearchTerm = { term: string, 
/** Store listing visitors from this search.*/
pageViews: number, 
/** Installs (store listing acquisitions) from this search.*/
downloads: number, 
/**
 * downloads / pageViews, in percent; null without page views. Not capped:
 * store sheet downloads (search results) have no product page view.
 */
conversionPct: number | null, 
/** The keyword that already tracks this phrase, if any.*/
keywordId: string | null, };

export type AnalyticsHistoryState = "requested" | "loading" | "ready" | "failed" | "unavailable";

export type AnalyticsHistory = { state: AnalyticsHistoryState, message: string | null, 
/** First day the store's ongoing reports own; earlier days come from the backfill.*/
cutoff: string | null, };

export type StoreAnalytics = { projectId: string, 
/** A console account covers this app.*/
connected: boolean, state: AnalyticsState, 
/** "App Store Connect" / "Google Play Console".*/
provider: string | null, days: number, totals: AnalyticsTotals, 
/**
 * The earlier period, over the days that line up with days that have data
 * now; null when under 80 % of those days have data (no delta then).
 */
previous: AnalyticsTotals | null, 
/** The country the whole report is filtered to (lowercase code), if any.*/
country: string | null, 
/** Countries with data in the period (all of them), most downloads first.*/
countryOptions: Array<string>, daily: Array<AnalyticsDay>, sources: Array<AnalyticsSource>, 
/** Page views and downloads per day and source over the period.*/
sourceDaily: Array<AnalyticsSourceDay>, 
/** Top countries (at most 25) of the period.*/
countries: Array<AnalyticsCountry>, keywords: Array<AnalyticsKeyword>, 
/** Google Play search terms over the period, most installs first.*/
searchTerms: Array<AnalyticsSearchTerm>, 
/** The store reports search terms (Google Play exports).*/
searchTermsAvailable: boolean, 
/** App Store Connect history backfill (None for Google Play / before the first refresh).*/
history: AnalyticsHistory | null, 
/** False when the store does not report impressions (Google Play exports).*/
impressionsAvailable: boolean, 
/**
 * False when the store has not split traffic by source (Google Play before
 * its traffic-source export arrives).
 */
sourcesAvailable: boolean, message: string | null, updatedAt: string | null, 
/** The cache is older than the refresh interval (the UI refreshes it).*/
stale: boolean, };

export type ReviewsState = "disconnected" | "not_loaded" | "ready" | "error";

export type ReplyFilter = "all" | "replied" | "unreplied";

export type ReviewsQuery = { 
/** Period in days (written in the last N days); 0 or absent = all.*/
days?: number, 
/** Star ratings to keep (1–5); absent or empty = all.*/
stars?: Array<number>, 
/** Country code (App Store) or reviewer language (Google Play).*/
market?: string, replied?: ReplyFilter, 
/** Words in the title or text (case and accents ignored).*/
search?: string, 
/** Most reviews returned (default 200, at most 1000).*/
limit?: number, };

export type ReviewReplyView = { body: string, 
/** "published" or "pending_publish" (App Store review of the reply).*/
state: string, updatedAt: string | null, 
/** App Store responses can be deleted; Google Play replies only edited.*/
deletable: boolean, };

export type StoreReviewView = { id: string, rating: number, title: string | null, body: string, author: string | null, 
/** Country code (App Store) or reviewer language (Google Play).*/
market: string | null, marketLabel: string | null, appVersion: string | null, createdAt: string, updatedAt: string, reply: ReviewReplyView | null, 
/** The owner's draft (AI or typed); never sent by itself.*/
draft: string | null, 
/** Why the last draft failed, or what to check in it.*/
draftError: string | null, draftedAt: string | null, };

export type ReviewPhrase = { phrase: string, 
/** Reviews it appears in.*/
count: number, };

export type ReviewsSummary = { 
/** Reviews in the period.*/
count: number, average: number | null, unreplied: number, 
/** Reviews per star rating, index 0 = 1 star.*/
stars: Array<number>, 
/** Frequent phrases in 1–2 star reviews.*/
lowPhrases: Array<ReviewPhrase>, 
/** Frequent phrases in 4–5 star reviews.*/
highPhrases: Array<ReviewPhrase>, };

export type ReviewMarket = { code: string, label: string, count: number, };

export type ReviewKeywordIdea = { phrase: string, count: number, market: string, marketLabel: string, };

export type ReviewsView = { projectId: string, store: Store, state: ReviewsState, connected: boolean, message: string | null, syncedAt: string | null, 
/** A sync is queued or running.*/
syncing: boolean, 
/** Reviews whose reply is being drafted.*/
drafting: Array<string>, 
/** The store's reply limit in characters.*/
replyLimit: number, 
/** Why history is limited (Google Play shows about a week).*/
historyNote: string | null, 
/** The only link AI drafts may include.*/
supportUrl: string | null, 
/** The period the summary covers (0 = all).*/
days: number, 
/** Reviews stored for the app.*/
total: number, 
/** Reviews in the period matching the filters (the list may be capped).*/
matching: number, summary: ReviewsSummary, markets: Array<ReviewMarket>, reviews: Array<StoreReviewView>, ideas: Array<ReviewKeywordIdea>, };

export type RivalReviewApp = { appId: string, name: string, iconUrl: string | null, 
/** The owner's app (read for the comparison).*/
own: boolean, 
/** Reviews stored for this market.*/
read: number, 
/** Of them, rated within the complaint band.*/
bad: number, 
/** Oldest and newest stored review (YYYY-MM-DD).*/
oldest: string | null, newest: string | null, 
/** Last read (RFC 3339) and whether it worked.*/
fetchedAt: string | null, ok: boolean | null, message: string | null, };

export type RivalQuote = { appId: string, rating: number, text: string, 
/** YYYY-MM-DD.*/
date: string, };

export type RivalThemeApp = { appId: string, count: number, };

export type ThemeStatus = "opportunity" | "shared";

export type RivalTheme = { phrase: string, 
/** Rival reviews in the band that mention it.*/
count: number, 
/**
 * Share of the band's rival reviews that say something (at least 20
 * characters; "good" names no theme), 0–100, one decimal.
 */
share: number, 
/** Per rival, most first.*/
apps: Array<RivalThemeApp>, 
/** Up to three reviews that mention it, newest first.*/
quotes: Array<RivalQuote>, 
/**
 * Complaints only, when the owner's app was read: own complaint reviews
 * that mention it, of `own_bad`.
 */
ownCount: number | null, status: ThemeStatus | null, };

export type RivalReviewsView = { projectId: string, store: Store, 
/** Country code of the market.*/
country: string, countryLabel: string, 
/** Google Play: the reviewer language read (its reviews are per language).*/
language: string | null, 
/** Countries the project tracks (the market picker).*/
countries: Array<string>, 
/** Complaints are reviews rated 1 to this; praise 4 and 5.*/
badMax: number, 
/** The one rival the themes are narrowed to, when asked.*/
appId: string | null, 
/**
 * The market the top rivals came from, when it is not this one (no
 * rank results here yet, so the main market's are used).
 */
rivalsFrom: string | null, apps: Array<RivalReviewApp>, 
/** Rival reviews in the complaint band, and in the praise band.*/
rivalBad: number, rivalGood: number, 
/** The owner's own complaint reviews (when read).*/
ownBad: number | null, complaints: Array<RivalTheme>, praise: Array<RivalTheme>, 
/** A read is queued or running.*/
fetching: boolean, 
/** Why the view is empty, when it is.*/
note: string | null, };

export type ReviewInsightApp = { appId: string, name: string, developer: string | null, iconUrl: string | null, };

export type ReviewInsightsView = { store: Store, country: string, countryLabel: string, 
/** Google Play: the reviewer language read.*/
language: string | null, badMax: number, 
/** Every saved app of the store.*/
saved: Array<ReviewInsightApp>, 
/** The saved apps whose reviews are grouped here.*/
appIds: Array<string>, 
/** The owner's app they are held against, when chosen.*/
againstProjectId: string | null, 
/** The grouped apps (and the owner's app first, when chosen) with what was read.*/
apps: Array<RivalReviewApp>, 
/** Grouped reviews in the complaint band, and in the praise band.*/
rivalBad: number, rivalGood: number, 
/** The owner's own complaint reviews (when chosen and enough were read).*/
ownBad: number | null, complaints: Array<RivalTheme>, praise: Array<RivalTheme>, 
/** A read of this store and market is queued or running.*/
fetching: boolean, note: string | null, };

export type PublicReviewsQuery = { 
/** Star ratings to keep (1–5); absent or empty = all.*/
stars?: Array<number>, 
/**
 * A theme: only reviews that mention it and say enough to carry one
 * (the same reviews the theme was counted over).
 */
phrase?: string, 
/** Words in the title or text (case and accents ignored).*/
search?: string, 
/** Reviews skipped (paging), default 0.*/
offset?: number, 
/** Reviews returned (default 50, at most 200).*/
limit?: number, };

export type PublicReviewItem = { appId: string, rating: number, title: string | null, body: string, appVersion: string | null, 
/** YYYY-MM-DD.*/
date: string, };

export type PublicReviewsPage = { 
/** Reviews matching the filters (all pages).*/
total: number, offset: number, reviews: Array<PublicReviewItem>, };

export type AlertDigest = "instant" | "daily";

export type AlertChannelId = "slack" | "email";

export type AlertChannels = { slack: boolean, 
/** Last characters of the webhook, e.g. "…/x7Qp".*/
slackHint: string | null, email: boolean, emailTo: string | null, digest: AlertDigest, lastDeliveryError: string | null, };

export type CreativeEvent = { name: string, shortDescription: string, longDescription: string, };

export type CreativeLimits = { captions: number, caption: number, eventName: number, eventShort: number, eventLong: number, };

export type CreativeDraft = { projectId: string, store: Store, 
/** One caption per screenshot, in store order.*/
captions: Array<string>, event: CreativeEvent, limits: CreativeLimits, 
/** Why the AI wrote it this way (last generation).*/
rationale: string | null, updatedAt: string | null, };

export type CheckEstimate = { projectId: string, 
/** (market, phrase) pairs the check covers.*/
phrases: number, 
/** Pairs already checked today (no request unless forced).*/
cached: number, 
/** Expected store requests.*/
requests: number, 
/** Expected wall time at the current pacing.*/
etaSeconds: number, 
/** Expected share of needed app details served from the cache (Google), in percent.*/
cacheHitPct: number | null, };

export type LocalizeScope = "markets" | "all";

export type LocalizeEstimate = { projectId: string, scope: LocalizeScope, 
/** Locales the run writes (main locale excluded).*/
locales: number, 
/** Of those, locales with no live listing in the store yet.*/
newLocales: number, 
/** Expected AI requests (candidate batches + one write per locale).*/
aiCalls: number, 
/** Candidate phrases to measure, one search each in the locale's test market.*/
phrases: number, 
/** Of those, already searched today (served from the cache).*/
cached: number, 
/** Expected store requests.*/
requests: number, 
/**
 * Expected wall time (AI in parallel up to the AI pool limit, store
 * requests at the current pacing).
 */
etaSeconds: number, 
/** AI requests run side by side.*/
parallel: number, };

export type PricingMethod = "tiers" | "purchasing_power" | "income" | "blended" | "big_mac" | "streaming" | "equal";

export type PricingProductKind = "subscription" | "iap" | "base_plan" | "purchase_option";

export type PricingPlan = { 
/** Product ids to plan and publish.*/
selected: Array<string>, method: PricingMethod, 
/** Lowest share of the base price (5–100 %).*/
floorPct: number, 
/** Highest share of the full price (100–300 %).*/
ceilingPct: number, 
/** Prefer the currency's usual endings (x.99, ¥980).*/
naturalEndings: boolean, 
/** Base price per product, cents in the base country's currency.*/
baseCents: { [key in string]: number }, 
/** Country the base prices were set for (they reset when it changes).*/
baseCountry?: string, 
/** Product → country (lower-case ISO2) → own price in cents.*/
overrides: { [key in string]: { [key in string]: number } }, 
/** `YYYY-MM-DD`; none = the earliest allowed date.*/
startDate?: string, 
/**
 * App Store: existing subscribers keep their price. Off lets a price
 * DECREASE reach them; increases always keep them on their price.
 * Google Play never moves existing subscribers (see docs/specs/pricing.md).
 */
keepExistingPrices: boolean, 
/** In-app purchases change at once instead of on the start date.*/
iapNow: boolean, };

export type PricingSkip = "no_anchor" | "no_price_points" | "not_on_sale" | "override_out_of_range";

export type PricingRow = { 
/** Lower-case ISO2.*/
country: string, currency: string, currentCents: number | null, 
/** Latest scheduled price and its start.*/
scheduledCents: number | null, scheduledStart: string | null, proposedCents: number | null, 
/** Proposed price as a share of the base price's local equivalent.*/
sharePct: number | null, 
/** The method's ratio after floor / ceiling.*/
ratioPct: number, 
/** Method that produced the ratio (after fallbacks for missing data).*/
by: PricingMethod, overridden: boolean, 
/** The proposal differs from the scheduled, else current, price.*/
changed: boolean, skipped: PricingSkip | null, };

export type PricingProduct = { id: string, kind: PricingProductKind, name: string, 
/** Store product id (`pro.monthly`).*/
productId: string, 
/** Period (`ONE_MONTH`, `P1M`) or type (`CONSUMABLE`, `buy`).*/
detail: string, state: string, group: string | null, selected: boolean, 
/** Changes need a future start date (approved App Store subscriptions).*/
needsStartDate: boolean, 
/** Today's price in the base country.*/
baseCurrentCents: number | null, 
/** The base price the plan uses (snapped).*/
baseCents: number | null, 
/** The base price was suggested from this country's price (no base price yet).*/
baseFrom: string | null, 
/** Countries whose proposal differs from today.*/
changed: number, 
/** Countries with a price today.*/
priced: number, error: string | null, 
/** Per country, only for selected products.*/
rows: Array<PricingRow>, };

export type PricingCountry = { country: string, name: string, currency: string, 
/** Our price tier 1–5 (none: no recent income data).*/
tier: number | null, };

export type PricingMethodPreview = { method: PricingMethod, minPct: number, medianPct: number, maxPct: number, changed: number, 
/** Discount groups the method gives (10 % steps, full price first).*/
groups: number, };

export type PricingSource = { title: string, publisher: string, url: string, licence: string, retrieved: string | null, };

export type PricingFailure = { productId: string, country: string, message: string, };

export type PricingRunProduct = { id: string, name: string, written: number, failed: number, 
/** Kept at today's price (no matching price point, or region not on sale).*/
kept: number, 
/** Start date written (none: at once).*/
start: string | null, };

export type PricingRun = { at: string, summary: string, products: Array<PricingRunProduct>, failures: Array<PricingFailure>, };

export type PricingStatus = "ok" | "not_connected" | "not_own" | "unavailable";

export type PricingView = { store: Store, status: PricingStatus, message: string | null, 
/** Lower-case ISO2 of the app's main market.*/
baseCountry: string, baseCurrency: string | null, plan: PricingPlan, 
/** Earliest start date the stores accept (`YYYY-MM-DD`).*/
earliestStart: string, 
/** RFC 3339 of the console read.*/
readAt: string | null, products: Array<PricingProduct>, countries: Array<PricingCountry>, methods: Array<PricingMethodPreview>, sources: Array<PricingSource>, dataVersion: string | null, lastRun: PricingRun | null, };

export type PricePatch = { productId: string, 
/** Lower-case ISO2 (overrides only).*/
country?: string, 
/** `None` clears.*/
cents: number | null, };

export type PricingPlanPatch = { selected?: Array<string>, method?: PricingMethod, floorPct?: number, ceilingPct?: number, naturalEndings?: boolean, 
/** Set (cents) or clear (`null` cents) one product's base price.*/
base?: PricePatch, 
/** Set or clear one product's own price in one country.*/
overridePrice?: PricePatch, 
/** Clears every override of this product.*/
resetOverrides?: string, 
/** `YYYY-MM-DD`, or empty for the earliest date.*/
startDate?: string, keepExistingPrices?: boolean, iapNow?: boolean, };

export type ProductPagesStatus = "ok" | "not_connected" | "not_own" | "not_apple";

export type ProductPageDraft = { 
/** Local id (`pp_` + 8 hex digits).*/
id: string, 
/** App Store Connect's id once the page exists there.*/
ascId: string | null, name: string, 
/** Deep link opened when the app launches from this page.*/
deepLink: string | null, 
/** Promotional text per language (at most 170 characters).*/
promo: { [key in string]: string }, 
/** Search keywords per language (from the live keyword field).*/
keywords: { [key in string]: Array<string> }, 
/**
 * Slots (0-based slide positions) of the app's rendered screenshot
 * design this page shows, in order. Empty: screenshots are left alone.
 */
screenshotSlots: Array<number>, updatedAt: string | null, 
/** Per language, a hash of the screenshots last uploaded for this page.*/
sentScreenshots: { [key in string]: string }, };

export type ProductPageInput = { 
/** Empty or missing: a new page.*/
id?: string, name: string, deepLink?: string, promo: { [key in string]: string }, keywords: { [key in string]: Array<string> }, screenshotSlots: Array<number>, };

export type RemotePageLocale = { id: string, locale: string, promo: string | null, keywords: Array<string>, screenshotSets: number, };

export type RemotePage = { ascId: string, name: string, 
/** The shareable App Store link.*/
url: string | null, 
/** Version id the languages belong to.*/
versionId: string | null, 
/** Apple's state of the current version (`PREPARE_FOR_SUBMISSION` ...).*/
state: string | null, 
/** Some version of the page is on the App Store.*/
live: boolean, 
/** Waiting for or in review: Apple locks it.*/
inReview: boolean, deepLink: string | null, locales: Array<RemotePageLocale>, };

export type ProductPageRow = { page: ProductPageDraft, remote: RemotePage | null, 
/** What an upload would change (steps), counted without the screenshots' content.*/
changes: number, };

export type ProductPagesRunPage = { pageId: string, name: string, 
/** What was (or would be) written, one line each.*/
steps: Array<string>, 
/** Things left out and why (keyword not in the live field ...).*/
notes: Array<string>, failures: Array<string>, };

export type ProductPagesRun = { at: string, 
/** A preview: nothing was changed in the store.*/
dryRun: boolean, summary: string, pages: Array<ProductPagesRunPage>, };

export type ProductPagesView = { status: ProductPagesStatus, message: string | null, primaryLocale: string, 
/**
 * Keywords Apple accepts per language: the entries of the keyword field
 * of the version on sale.
 */
eligible: { [key in string]: Array<string> }, 
/** An App Store version is on sale (pages copy its screenshots).*/
hasLiveVersion: boolean, pages: Array<ProductPageRow>, readAt: string | null, limit: number, lastRun: ProductPagesRun | null, };

export type MatchingSearch = { phrase: string, 
/** The chosen keywords the phrase contains.*/
matched: Array<string>, rank: number | null, 
/** Estimated volume (0-100).*/
volume: number | null, difficulty: number | null, };

export type ProductPageSearches = { 
/** Storefront the phrases were tracked in (lower-case country code).*/
market: string | null, searches: Array<MatchingSearch>, };

export type ConsoleCredentials = { "store": "apple", keyId: string, issuerId: string, privateKeyPem: string, label?: string, } | { "store": "google", serviceAccountJson: string, packageNames: Array<string>, label?: string, };

export type PopularityCredentials = { "source": "apple_ads", clientId: string, teamId: string, keyId: string, privateKeyPem: string, 
/** Apple Ads account (org) id; optional when only one is visible.*/
orgId?: string, } | { "source": "google_ads_planner", 
/**
 * Legacy: Google retired developer tokens on 2026-09-09; access now
 * comes from the OAuth client's Google Cloud project. Sent when given.
 */
developerToken?: string, customerId: string, 
/** Empty with `fromSignIn` (the engine holds the signed-in token).*/
refreshToken?: string, 
/** Extension: OAuth installed-app client used to refresh the token.*/
oauthClientId?: string, oauthClientSecret?: string, loginCustomerId?: string, 
/**
 * Use the Google sign-in just finished in the app
 * (`google_ads_sign_in`) for the OAuth client and refresh token.
 */
fromSignIn?: boolean, } | { "source": "imported", fileName: string, content: string, 
/** Extension: store the export describes (default apple).*/
store?: Store, 
/**
 * Country (ISO alpha-2) for files without a country column, such
 * as a Google Ads Keyword Planner download.
 */
country?: string, };

export type Action = { "type": "project.add", store: Store, appIdOrUrl: string, kind: AddKind, folderId?: string, markets?: Array<string>, brief?: string, mainLocale?: string, ai?: AiProviderId, } | { "type": "project.link", id: string, appIdOrUrl: string, kind: AddKind, } | { "type": "project.addAll", store: Store, } | { "type": "project.brainstorm", store: Store, brief: string, markets?: Array<string>, } | { "type": "project.update", id: string, name?: string, brief?: string, autoCheck?: Schedule, 
/** Mine ↔ competitor, keeping keywords and history.*/
kind?: AddKind, } | { "type": "project.markets", id: string, markets: Array<string>, } | { "type": "project.move", id: string, folderId: string | null, beforeId?: string, } | { "type": "project.remove", id: string, } | { "type": "project.resync", id: string, } | { "type": "project.pair", id: string, otherId: string, } | { "type": "project.unpair", id: string, } | { "type": "project.pairDismiss", id: string, otherId: string, } | { "type": "folder.create", name: string, } | { "type": "folder.rename", id: string, name: string, } | { "type": "folder.remove", id: string, } | { "type": "keyword.add", projectId: string, label: string, localize: boolean, section: KeywordSection, 
/**
 * Extension: also track the label as-is in this market (a manual
 * phrase there), e.g. a search term from Apple Ads. When the keyword
 * already exists, only that market's phrase is added.
 */
market?: string, } | { "type": "keyword.update", id: string, label: string, } | { "type": "keyword.hide", id: string, hidden: boolean, } | { "type": "keyword.remove", id: string, } | { "type": "keyword.avoid", projectId: string, phrase: string, note?: string, remove?: boolean, } | { "type": "keyword.localize", id: string, markets?: Array<string>, } | { "type": "keywords.suggest", projectId: string, count?: number, hint?: string, } | { "type": "term.set", keywordId: string, market: string, phrase: string, } | { "type": "check.run", projectId: string, markets?: Array<string>, force?: boolean, } | { "type": "search_terms.refresh", projectId: string, days?: number, } | { "type": "popularity.fetch", projectId: string, markets?: Array<string>, } | { "type": "optimizer.start", projectId: string, locale: string, directions?: string, ai?: AiProviderId, } | { "type": "optimizer.more", projectId: string, count: number, directions?: string, } | { "type": "optimizer.option.add", projectId: string, listing: Listing, label?: string, } | { "type": "optimizer.option.update", projectId: string, optionId: string, listing: Listing, } | { "type": "optimizer.option.remove", projectId: string, optionId: string, } | { "type": "optimizer.choose", projectId: string, optionId: string, corePhrases: Array<string>, } | { "type": "optimizer.localize", projectId: string, locales?: Array<string>, directions?: string, remaining?: boolean, scope?: LocalizeScope, redoEdited?: boolean, } | { "type": "optimizer.locale.set", projectId: string, locale: string, fields: ListingPatch, } | { "type": "optimizer.locale.pick", projectId: string, locale: string, keyword: string, phrase: string, } | { "type": "optimizer.clear", projectId: string, } | { "type": "optimizer.review", projectId: string, parts?: Array<ReviewPart>, } | { "type": "optimizer.review.undo", projectId: string, changeId: string, } | { "type": "optimizer.undo", projectId: string, } | { "type": "optimizer.redo", projectId: string, } | { "type": "optimizer.name.upload", projectId: string, locale: string, name: string, } | { "type": "optimizer.publish", projectId: string, versionString?: string, 
/** Only these languages (omitted: every language).*/
locales?: Array<string>, 
/**
 * Only these fields (omitted: every field): `title`, `subtitle`,
 * `keywords`, `short_description`, `description`, `promotional_text`,
 * `whats_new`, `marketing_url`, `support_url`, `privacy_url`, `contact_email`.
 */
fields?: Array<string>, } | { "type": "optimizer.copy.set", projectId: string, description?: string, promotionalText?: string, publishDescription?: boolean, publishPromotionalText?: boolean, targetPhrases?: Array<string>, } | { "type": "optimizer.links.set", projectId: string, whatsNew?: string, marketingUrl?: string, supportUrl?: string, privacyUrl?: string, contactEmail?: string, allLanguages?: boolean, publish?: boolean, } | { "type": "optimizer.copy.rewrite", projectId: string, fields?: Array<CopyField>, directions?: string, ai?: AiProviderId, } | { "type": "optimizer.export", projectId: string, format: ExportFormat, } | { "type": "audit.run", projectId: string, options?: AuditRunOptions, } | { "type": "audit.dismiss", projectId: string, appId: string, name?: string, iconUrl?: string, } | { "type": "audit.restore", projectId: string, appId: string, } | { "type": "audit.competitorAdd", projectId: string, appId: string, name?: string, subtitle?: string, developer?: string, iconUrl?: string, storeUrl?: string, genre?: string, rating?: number, ratingCount?: number, installs?: number, } | { "type": "audit.competitorRemove", projectId: string, appId: string, } | { "type": "assistant.ask", projectId: string, text: string, scope: AssistantScope, ai?: AiProviderId, } | { "type": "assistant.clear", projectId: string, } | { "type": "assistant.apply", projectId: string, messageId: string, actionIds?: Array<string>, } | { "type": "assistant.dismiss", projectId: string, messageId: string, actionIds?: Array<string>, } | { "type": "console.connect", store: Store, credentials: ConsoleCredentials, } | { "type": "console.test", accountId: string, } | { "type": "console.disconnect", accountId: string, } | { "type": "console.packages.add", accountId: string, packageName: string, } | { "type": "popularity.connect", source: PopularitySource, credentials: PopularityCredentials, } | { "type": "popularity.disconnect", source: PopularitySource, } | { "type": "job.stop", jobId: string, } | { "type": "job.resume", jobId: string, provider?: AiProviderId, } | { "type": "jobs.clear" } | { "type": "settings.save", 
/** Partial `Settings`; unknown keys are rejected.*/
settings: Partial<Settings>, } | { "type": "import.file", path: string, format: ImportFormat, folderId?: string, preview?: boolean, 
/** Extension: add imported phrases as keywords of this project.*/
projectId?: string, 
/** Extension: store the export describes (default: the project's, else apple).*/
store?: Store, } | { "type": "export.board", projectId: string, format: ExportFormat, } | { "type": "export.history", projectId: string, format: ExportFormat, } | { "type": "ai.select", provider: AiProviderId, model?: string, 
/** Pin one installed copy (a path from `ai_status` installations).*/
path?: string, } | { "type": "ai.test", provider: AiProviderId, } | { "type": "ai.key.set", provider: AiProviderId, key: string, } | { "type": "ai.key.clear", provider: AiProviderId, } | { "type": "ai.calls.clear" } | { "type": "alerts.read", ids?: Array<string>, } | { "type": "listing_changes.read" } | { "type": "alerts.clear" } | { "type": "alerts.channels.save", slackWebhook?: string, email: boolean, digest: AlertDigest, } | { "type": "alerts.channels.test", channel: AlertChannelId, } | { "type": "analytics.refresh", projectId: string, } | { "type": "analytics.connect", projectId: string, bucket: string, } | { "type": "change.add", projectId: string, day: string, label: string, note?: string, } | { "type": "change.update", id: string, day: string, label: string, note?: string, } | { "type": "change.remove", id: string, } | { "type": "actions.setStatus", id: string, status: ActionStatus, snoozeDays?: number, } | { "type": "reviews.sync", projectId: string, } | { "type": "reviews.draft", projectId: string, reviewId: string, directions?: string, ai?: AiProviderId, } | { "type": "reviews.draft.save", projectId: string, reviewId: string, text: string, } | { "type": "reviews.reply", projectId: string, reviewId: string, text: string, } | { "type": "reviews.reply.delete", projectId: string, reviewId: string, } | { "type": "reviews.settings", projectId: string, supportUrl: string, } | { "type": "rival_reviews.fetch", projectId: string, country?: string, } | { "type": "review_apps.add", store: Store, appId: string, name: string, developer?: string, iconUrl?: string, } | { "type": "review_apps.remove", store: Store, appId: string, } | { "type": "review_apps.fetch", store: Store, country: string, 
/** Saved apps to read (default all, at most 10).*/
appIds?: Array<string>, againstProjectId?: string, } | { "type": "creative.save", projectId: string, captions: Array<string>, event: CreativeEvent, } | { "type": "screenshots.save", projectId: string, design: ScreenshotDesign, revision?: string, } | { "type": "screenshots.headings", projectId: string, slideId?: string, overwrite?: boolean, directions?: string, ai?: AiProviderId, } | { "type": "screenshots.translate", projectId: string, locales?: Array<string>, ai?: AiProviderId, } | { "type": "screenshots.upload", projectId: string, dryRun?: boolean, locales?: Array<string>, } | { "type": "screenshots.slide.set", projectId: string, slideId?: string, locale?: string, heading?: string, subheading?: string, plain?: boolean, plainDevice?: ScreenshotDevice, layout?: LayoutPreset, template?: string, bullets?: Array<string>, quote?: Partial<ReviewQuote>, chips?: Array<string>, badge?: string, detail?: Partial<CropRect>, style?: Partial<SlideStyle>, device?: Partial<DeviceLayer>, notification?: Partial<NotificationCard>, clearNotification?: boolean, boxes?: Array<Partial<SlideBox> & { remove?: boolean, order?: string }>, list?: ScreenshotDevice, } | { "type": "screenshots.slides.arrange", projectId: string, device?: ScreenshotDevice, own?: boolean, order?: Array<string>, } | { "type": "screenshots.theme.set", projectId: string, theme?: Partial<ScreenshotTheme>, devices?: Array<ScreenshotDevice>, landscape?: Array<ScreenshotDevice>, styleTheme?: string, template?: string, } | { "type": "screenshots.image.import", projectId: string, path: string, slideId: string, device: ScreenshotDevice, locale?: string, slot?: ImageSlot, boxId?: string, } | { "type": "screenshots.render", projectId: string, } | { "type": "pricing.plan", projectId: string, patch: PricingPlanPatch, } | { "type": "pricing.publish", projectId: string, productIds?: Array<string>, approval?: string, } | { "type": "ads.account.select", projectId: string, accountId: string, } | { "type": "ads.campaign.create", projectId: string, draft: AdsCampaignDraft, approval?: string, } | { "type": "productPages.save", projectId: string, page: ProductPageInput, } | { "type": "productPages.delete", projectId: string, pageId: string, approval?: string, } | { "type": "productPages.publish", projectId: string, pageIds?: Array<string>, dryRun?: boolean, approval?: string, } | { "type": "creative.generate", projectId: string, captions?: number, event?: boolean, directions?: string, ai?: AiProviderId, } | { "type": "mcp.install", client: McpClientId, } | { "type": "mcp.uninstall", client: McpClientId, } | { "type": "mcp.http.set", enabled: boolean, port?: number, } | { "type": "mcp.http.rotate" } | { "type": "updates.check" } | { "type": "updates.install" } | { "type": "feedback.send", kind: FeedbackKind, message: string, email?: string, screenshot?: string, diagnostics?: boolean, };

export type StateChanged = { 
/** Projects whose board changed; empty/absent = refetch the snapshot.*/
projectIds: Array<string> | null, };

export type RankAlertKind = "entered_top3" | "left_top3" | "entered_top10" | "left_top10" | "up" | "down";

export type RankAlertEvent = { projectId: string, keyword: string, market: string, from: number | null, to: number | null, 
/** Stored alert id (matches `list_alerts`).*/
alertId: string, projectName: string, 
/** Phrase checked in `market` (may differ from the keyword label).*/
phrase: string, kind: RankAlertKind, 
/** OS-notification-ready title, e.g. "Habit Tracker · habit tracker".*/
title: string, 
/** OS-notification-ready body, e.g. "Entered the top 3: #5 → #2 in US".*/
body: string, 
/**
 * The user wants OS notifications for alerts (settings.alerts.osNotifications).
 * The engine has already called `HostServices::notify` when true.
 */
osNotification: boolean, 
/** RFC 3339 time the alert was recorded.*/
at: string, };

export type CommandMap = {
  get_snapshot: { args: Record<string, never>; result: Snapshot };
  get_board: { args: { projectId: string }; result: Board };
  get_term: { args: { projectId: string; keywordId: string; market: string }; result: TermDetail };
  get_optimizer: { args: { projectId: string }; result: OptimizerState };
  list_markets: { args: { store: Store }; result: MarketInfo[] };
  search_store: { args: { store: Store; term: string; country: string; limit?: number }; result: AppSummary[] };
  console_apps: { args: { store: Store }; result: ConsoleApp[] };
  console_accounts: { args: Record<string, never>; result: ConsoleAccount[] };
  ai_status: { args: Record<string, never>; result: AiProviderStatus[] };
  ai_calls: { args: { query?: AiCallsQuery }; result: AiCallLog };
  ai_models: { args: { provider: AiProviderId }; result: AiModelOption[] };
  popularity_status: { args: Record<string, never>; result: PopularityProviderStatus[] };
  google_ads_sign_in: { args: { clientJson: string }; result: string[] };
  next_version: { args: { projectId: string }; result: NextVersion };
  list_alerts: { args: Record<string, never>; result: RankAlert[] };
  get_assistant: { args: { projectId: string; scope: AssistantScope }; result: AssistantThread };
  import_preview: { args: { fileName: string; content: string; format: ImportFormat }; result: ImportPreview };
  mcp_clients: { args: Record<string, never>; result: McpClientStatus[] };
  mcp_http_status: { args: Record<string, never>; result: McpHttpStatus };
  update_status: { args: Record<string, never>; result: UpdateStatus };
  export_data: { args: { projectId: string; what: "board" | "history" | "optimizer" | "audit"; format: ExportFormat }; result: ExportFile };
  get_analytics: { args: { projectId: string; days: number; country?: string }; result: StoreAnalytics };
  get_reviews: { args: { projectId: string; query?: ReviewsQuery }; result: ReviewsView };
  get_rival_reviews: { args: { projectId: string; country?: string; appId?: string }; result: RivalReviewsView };
  get_public_reviews: { args: { store: Store; country: string; appIds: string[]; query?: PublicReviewsQuery }; result: PublicReviewsPage };
  get_review_insights: { args: { store: Store; country?: string; appIds?: string[]; againstProjectId?: string }; result: ReviewInsightsView };
  alert_channels: { args: Record<string, never>; result: AlertChannels };
  get_creative: { args: { projectId: string }; result: CreativeDraft };
  check_estimate: { args: { projectId: string; markets?: string[]; force?: boolean }; result: CheckEstimate };
  localize_estimate: { args: { projectId: string; scope?: LocalizeScope }; result: LocalizeEstimate };
  publish_preview: { args: { projectId: string }; result: PublishPreview };
  app_facts: { args: { store: Store; ids: string[]; country: string }; result: AppFactsView[] };
  list_listing_changes: { args: Record<string, never>; result: ListingChangeView[] };
  get_audit: { args: { projectId: string }; result: AuditView };
  get_pricing: { args: { projectId: string; refresh?: boolean }; result: PricingView };
  get_product_pages: { args: { projectId: string; refresh?: boolean }; result: ProductPagesView };
  get_product_page_searches: { args: { projectId: string; locale: string; keywords: string[] }; result: ProductPageSearches };
  volume_calibration: { args: Record<string, never>; result: CalibrationView };
  get_ratings: { args: { projectId: string; days?: number }; result: RatingsView };
  get_change_impact: { args: { projectId: string; days?: number }; result: ChangeImpactView };
  get_actions: { args: { projectId?: string }; result: ActionsView };
  get_dashboard: { args: Record<string, never>; result: DashboardView };
  get_app_insights: { args: { projectId: string; days?: number }; result: AppInsightsView };
  get_screenshots: { args: { projectId: string }; result: ScreenshotsView };
  screenshot_image: { args: { projectId: string; imageId: string }; result: string };
  screenshot_image_add: { args: { projectId: string; data: string }; result: ScreenshotImageInfo };
  screenshot_render_save: { args: { projectId: string; fingerprint: string; locale: string; device: ScreenshotDevice; slot: number; data: string }; result: null };
  screenshots_import: { args: { projectId: string; locale?: string }; result: ScreenshotImport };
  export_screenshots: { args: { projectId: string; layout?: ScreenshotExportLayout; pickFolder?: boolean }; result: ExportFile | null };
  screenshot_capture: { args: { projectId: string; source: CaptureSource }; result: ScreenshotImageInfo };
  popular_searches: { args: { store: Store; country: string; seed: string; projectId?: string }; result: PopularSearches };
  get_search_terms: { args: { projectId: string; days?: number }; result: SearchTermsView };
  get_apple_ads: { args: { projectId: string; days?: number; accountId?: string }; result: AdsView };
  get_ads_bids: { args: { projectId: string; country: string; keywords?: string[]; accountId?: string }; result: AdsBidsView };
  dispatch: { args: { action: Action }; result: null };
};

export type EventMap = {
  "state://changed": StateChanged;
  "jobs://progress": Job;
  "updates://changed": UpdateStatus;
  "alerts://rank": RankAlertEvent;
  "screenshots://render": ScreenshotsRenderRequest;
};
