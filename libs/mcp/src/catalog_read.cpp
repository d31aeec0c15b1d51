// The read tools (board, keyword detail, markets, AI status, alerts, optimizer state and the other
// look-ups), change impact, the dashboard, the next actions and the Apple Ads search terms.
#include <nlohmann/json.hpp>

#include "catalog_areas.hpp"
#include "vorlaquin/mcp/schema.hpp"

namespace vorlaquin::mcp::catalog_areas {

using Json = nlohmann::json;

std::vector<ToolDef> read_tools() {
    std::vector<ToolDef> tools;
    tools.reserve(25);

    {
        ToolDef tool;
        tool.kind = ToolKind::custom;
        tool.name = "get_overview";
        tool.title = "Overview";
        tool.description =
            "Start here. Lists every tracked project (id, store, kind, markets, keyword and top-10 "
            "counts, searches checked vs never checked, audit step, last check), folders, running "
            "and recently finished jobs, key settings and unread rank alerts. Use the ids it "
            "returns with every other tool.";
        tool.read_only = true;
        tool.idempotent = true;
        tool.input_schema = object_schema(
            {
                {"store", enum_schema({"apple", "google"},
                                      "Store: \"apple\" (App Store) or \"google\" (Google Play).")},
                {"folderId", id_schema("Only projects in this folder.")},
                {"kind",
                 enum_schema({"mine", "competitor", "brainstorm"}, "Only this kind of project.")},
            },
            {});
        tools.push_back(std::move(tool));
    }

    {
        ToolDef tool;
        tool.kind = ToolKind::custom;
        tool.name = "get_project_board";
        tool.title = "Project keyword board";
        tool.description =
            "Keyword x market grid for one project, summarised per market: for each keyword its "
            "id, label, row summary and, per shown market, rank / previous rank, ESTIMATED volume "
            "& difficulty (estVol/estDiff), REAL popularity (pop, only when a provider is "
            "connected), verdict and opportunity, brandSearch when the phrase is another app's "
            "name (mostly navigational; with the difficulty without that leader) and, for an own "
            "app, listingCover (where the listing covers it; words_split = App Store, words not "
            "together as the exact phrase). Also the top competitors and, for an own app, "
            "listingCoverage: keywords the listing text (read from the store or published) started "
            "or stopped covering in the last two weeks, worked out from the text without AI; their "
            "section is never changed. With more than 4 tracked markets only the main market is "
            "shown unless you pass markets. Hidden keywords are excluded unless section is "
            "hidden/all.";
        tool.read_only = true;
        tool.idempotent = true;
        tool.input_schema = object_schema(
            {
                {"projectId", id_schema("Project id (from get_overview).")},
                {"markets",
                 array_schema(
                     market_schema(),
                     "Countries to show (default: all if <= 4 tracked, else the main market).", 1,
                     200)},
                {"section", enum_schema({"active", "listing", "idea", "hidden", "all"},
                                        "Which rows: active = listing + idea (default).")},
                {"sort", enum_schema({"board", "opportunity", "rank", "estVolume", "popularity"},
                                     "Row order (default: board order).")},
                {"limit", integer_schema("Max rows per section (default 150).", 1, 1000ULL)},
            },
            {"projectId"});
        tools.push_back(std::move(tool));
    }

    {
        ToolDef tool;
        tool.kind = ToolKind::custom;
        tool.name = "get_term_detail";
        tool.title = "Keyword detail in one market";
        tool.description =
            "Everything about one keyword in one market: the current cell (rank, estimates, real "
            "popularity, verdict), the search behind it (search: the exact local phrase sent to "
            "the store, result count, unsure when a rank jump could not be confirmed by a second "
            "search), rank/estimate history by day (unsure: true marks such a day), and the apps "
            "currently ranking for it (position, rating count, installs, whether the phrase "
            "matches their title/subtitle), and volatility: 0-100 churn of the top 10 between "
            "checks over 14 days (null under 3 checks; 50+ = the results move a lot, so rank drops "
            "matter less).";
        tool.read_only = true;
        tool.idempotent = true;
        tool.input_schema = object_schema(
            {
                {"projectId", id_schema("Project id (from get_overview).")},
                {"keywordId", id_schema("Keyword id (from get_project_board).")},
                {"market", market_schema()},
                {"historyPoints",
                 integer_schema("Most recent history points to return (default 30).", 0, 400ULL)},
                {"topApps",
                 integer_schema("How many ranking apps to return (default 10).", 0, 50ULL)},
            },
            {"projectId", "keywordId", "market"});
        tools.push_back(std::move(tool));
    }

    {
        ToolDef tool;
        tool.kind = ToolKind::custom;
        tool.name = "list_markets";
        tool.title = "Markets";
        tool.description =
            "Markets (countries) available for a store with search language, listing locales and a "
            "0-10 potential score. Use the country codes as market ids.";
        tool.read_only = true;
        tool.idempotent = true;
        tool.input_schema = object_schema(
            {
                {"store", enum_schema({"apple", "google"},
                                      "Store: \"apple\" (App Store) or \"google\" (Google Play).")},
                {"featuredOnly", boolean_schema("Only the curated featured markets.")},
            },
            {"store"});
        tools.push_back(std::move(tool));
    }

    {
        ToolDef tool;
        tool.kind = ToolKind::custom;
        tool.name = "get_ai_status";
        tool.title = "AI providers";
        tool.description =
            "Status of the local AI providers the app uses for brainstorming, suggestions, the "
            "optimizer and the assistant: installed / signed in / ready, current model and the "
            "next setup step when not ready.";
        tool.read_only = true;
        tool.idempotent = true;
        tool.input_schema = object_schema({}, {});
        tools.push_back(std::move(tool));
    }

    {
        ToolDef tool;
        tool.kind = ToolKind::custom;
        tool.name = "get_popularity_status";
        tool.title = "Popularity sources";
        tool.description =
            "Which REAL popularity sources (Apple Ads, Google Ads Keyword Planner, imported files) "
            "are connected, for which store, and when they last fetched. Credentials are never "
            "returned.";
        tool.read_only = true;
        tool.idempotent = true;
        tool.input_schema = object_schema({}, {});
        tools.push_back(std::move(tool));
    }

    {
        ToolDef tool;
        tool.kind = ToolKind::custom;
        tool.name = "list_rank_alerts";
        tool.title = "Rank alerts";
        tool.description =
            "Rank-change alerts raised by checks (keyword, market, from -> to rank), newest first.";
        tool.read_only = true;
        tool.idempotent = true;
        tool.input_schema = object_schema(
            {
                {"unreadOnly", boolean_schema("Only unread alerts (default true).")},
                {"projectId", id_schema("Only alerts for this project.")},
                {"limit", integer_schema("Max alerts (default 50).", 1, 500ULL)},
            },
            {});
        tools.push_back(std::move(tool));
    }

    {
        ToolDef tool;
        tool.kind = ToolKind::custom;
        tool.name = "get_optimizer";
        tool.title = "Optimizer state";
        tool.description =
            "Listing optimizer state for a project: step, current live listing, generated listing "
            "options (with reach/difficulty, covered phrases and validation problems), the chosen "
            "option, core phrases and per-locale drafts with translation candidates, plus listing "
            "text checks (currentChecks, each option's and locale's checks, copyChecks: field, "
            "level error/warning/suggestion, kind, message: over the limit, unused room, repeated "
            "words, singular/plural pairs, wasted keyword-field words, other apps' names, a field "
            "without any tracked phrase, description hook and call to action). Descriptions are "
            "cut unless full is true.";
        tool.read_only = true;
        tool.idempotent = true;
        tool.input_schema = object_schema(
            {
                {"projectId", id_schema("Project id (from get_overview).")},
                {"full", boolean_schema("Return full descriptions (default false).")},
                {"locale",
                 locale_schema(
                     "Only show this locale's draft in full; others are listed by status.")},
            },
            {"projectId"});
        tools.push_back(std::move(tool));
    }

    {
        ToolDef tool;
        tool.kind = ToolKind::custom;
        tool.name = "get_publish_preview";
        tool.title = "What publishing changes";
        tool.description =
            "Before publish_listing: reads the live listing fresh from App Store Connect / Play "
            "Console and returns, per language the publish writes, each field it changes as from "
            "-> to, isNew for a language the app does not have yet, and the languages that already "
            "match (unchanged). source is console (fresh read) or stored (no console answered). "
            "Tell the owner what changes before publishing.";
        tool.read_only = true;
        tool.idempotent = true;
        tool.open_world = true;
        tool.input_schema = object_schema(
            {
                {"projectId", id_schema("Project id (from get_overview).")},
            },
            {"projectId"});
        tools.push_back(std::move(tool));
    }

    {
        ToolDef tool;
        tool.kind = ToolKind::custom;
        tool.name = "get_screenshots";
        tool.title = "Screenshot designer state";
        tool.description =
            "The project's screenshot design: slides (heading in the main locale, image per "
            "device), theme, headings per locale, render status per locale/device/slot, devices "
            "drawn in landscape (design.landscape; sizes swapped), and checks (errors block export "
            "and upload; warnings do not: missing images, headings over the limit, stale or "
            "missing translations, low text contrast, images that will be cropped, the same image "
            "on several slides, a layout a device is not drawn for, missing second / third screens "
            "or template texts). `templates` is the layout library (id, name, group, devices and "
            "shapes it is drawn for, slots it uses) and `styleThemes` the one-click looks. Plain "
            "slides show their image as it is, with no heading. Write headings with "
            "screenshots_write_headings / screenshots_translate, change slides with "
            "screenshots_edit_slide / screenshots_set_theme, add images with "
            "screenshots_import_store / screenshots_add_image, then screenshots_render, "
            "screenshots_export and (with the owner's go-ahead) screenshots_upload.";
        tool.read_only = true;
        tool.idempotent = true;
        tool.input_schema = object_schema(
            {
                {"projectId", id_schema("Project id (from get_overview).")},
            },
            {"projectId"});
        tools.push_back(std::move(tool));
    }

    {
        ToolDef tool;
        tool.kind = ToolKind::custom;
        tool.name = "popular_searches";
        tool.title = "Popular searches around a seed";
        tool.description =
            "What people search in one App Store market around a seed word, from the store's own "
            "autocomplete (suggestions are ordered by search volume): the seed, the seed plus a "
            "space and plus common next letters are asked and merged in order of first appearance "
            "(position 1 = most searched). tracked marks phrases already in the project. Google "
            "Play answers supported:false (no public source). Good for finding high-demand phrases "
            "to add with add_keywords.";
        tool.read_only = true;
        tool.idempotent = true;
        tool.open_world = true;
        tool.input_schema = object_schema(
            {
                {"store", enum_schema({"apple", "google"},
                                      "Store: \"apple\" (App Store) or \"google\" (Google Play).")},
                {"country", market_schema()},
                {"seed", text_schema("Seed word or phrase.", 1, 60)},
                {"projectId", id_schema("Mark phrases this project already tracks.")},
            },
            {"store", "country", "seed"});
        tools.push_back(std::move(tool));
    }

    {
        ToolDef tool;
        tool.kind = ToolKind::custom;
        tool.name = "get_ratings";
        tool.title = "App ratings history";
        tool.description =
            "The app's average rating and rating count per market over the last days (recorded "
            "after each rank check; App Store per storefront, Google Play global): latest values, "
            "ratings added over the range (newRatings), change of the average (ratingChange) and "
            "the daily points.";
        tool.read_only = true;
        tool.idempotent = true;
        tool.input_schema = object_schema(
            {
                {"projectId", id_schema("Project id (from get_overview).")},
                {"days", integer_schema("Range in days (default 90).", 1, 365ULL)},
            },
            {"projectId"});
        tools.push_back(std::move(tool));
    }

    {
        ToolDef tool;
        tool.kind = ToolKind::custom;
        tool.name = "get_volume_calibration";
        tool.title = "Estimate accuracy";
        tool.description =
            "How well the estimated volume tracks real popularity, over every tracked phrase that "
            "has both (Apple Ads / Google Ads / imported): pairs, spearman rank correlation "
            "(-1..1, null under 10 pairs), meanAbsError on 0-100 and bandAgreement (share in the "
            "same low/medium/high band), over current scores only. belowFloor = phrases Apple Ads "
            "left out (real demand under its floor, so known low), belowFloorLow = how many of "
            "them the estimate also puts under the floor. Use it to judge how far to trust "
            "estimates where real popularity is missing.";
        tool.read_only = true;
        tool.idempotent = true;
        tool.input_schema = object_schema({}, {});
        tools.push_back(std::move(tool));
    }

    {
        ToolDef tool;
        tool.kind = ToolKind::custom;
        tool.name = "list_rival_changes";
        tool.title = "Rival listing changes";
        tool.description =
            "Name and subtitle changes of tracked rivals (kind competitor), noticed when their "
            "listing is re-read (every rank check), newest first: app, locale, field (title or "
            "subtitle), from -> to, read. A rival renaming around a phrase is a signal to re-check "
            "that phrase.";
        tool.read_only = true;
        tool.idempotent = true;
        tool.input_schema = object_schema({}, {});
        tools.push_back(std::move(tool));
    }

    {
        ToolDef tool;
        tool.kind = ToolKind::custom;
        tool.name = "get_app_facts";
        tool.title = "Competitor facts";
        tool.description =
            "For App Store ids (e.g. competitors from get_board) in one store: first release date, "
            "date of the current version, version, price, rating count and ratings per day since "
            "release (how fast the app gathers reviews; a fresh update and high ratings/day mean "
            "an active rival). Google Play answers an empty list (its page has no reliable dates). "
            "Ids missing from the answer are not in that store. At most 50 ids.";
        tool.read_only = true;
        tool.idempotent = true;
        tool.open_world = true;
        tool.input_schema = object_schema(
            {
                {"store", enum_schema({"apple", "google"},
                                      "Store: \"apple\" (App Store) or \"google\" (Google Play).")},
                {"ids", array_schema(text_schema("App Store id.", 1, 20), "App ids.", 1, 50)},
                {"country", market_schema()},
            },
            {"store", "ids", "country"});
        tools.push_back(std::move(tool));
    }

    {
        ToolDef tool;
        tool.kind = ToolKind::custom;
        tool.name = "get_next_version";
        tool.title = "Next app version";
        tool.description =
            "The editable app version on the developer console (if any) and the version string the "
            "app would suggest for publishing.";
        tool.read_only = true;
        tool.idempotent = true;
        tool.open_world = true;
        tool.input_schema = object_schema(
            {
                {"projectId", id_schema("Project id (from get_overview).")},
            },
            {"projectId"});
        tools.push_back(std::move(tool));
    }

    {
        ToolDef tool;
        tool.kind = ToolKind::custom;
        tool.name = "list_console_apps";
        tool.title = "Developer console apps";
        tool.description =
            "Connected developer console accounts for a store (App Store Connect / Google Play "
            "Console) and the apps they can see, with whether each app is already tracked.";
        tool.read_only = true;
        tool.idempotent = true;
        tool.open_world = true;
        tool.input_schema = object_schema(
            {
                {"store", enum_schema({"apple", "google"},
                                      "Store: \"apple\" (App Store) or \"google\" (Google Play).")},
            },
            {"store"});
        tools.push_back(std::move(tool));
    }

    {
        ToolDef tool;
        tool.kind = ToolKind::custom;
        tool.name = "search_store";
        tool.title = "Search the store";
        tool.description =
            "Live store search in one market (10 apps unless limit asks for more: up to 200 on the "
            "App Store; Google Play returns about 30 at most). Accepts a search term or a pasted "
            "store URL. Apps already tracked carry trackedAs {projectId, kind}. Use it to find app "
            "ids before add_app.";
        tool.read_only = true;
        tool.idempotent = true;
        tool.open_world = true;
        tool.input_schema = object_schema(
            {
                {"store", enum_schema({"apple", "google"},
                                      "Store: \"apple\" (App Store) or \"google\" (Google Play).")},
                {"term", text_schema("Search term, app name or store URL.", 1, 500)},
                {"country", market_schema()},
                {"limit", integer_schema("How many apps (default 10).", 1, 200ULL)},
            },
            {"store", "term", "country"});
        tools.push_back(std::move(tool));
    }

    {
        ToolDef tool;
        tool.kind = ToolKind::custom;
        tool.name = "get_assistant_thread";
        tool.title = "Assistant conversation";
        tool.description =
            "Recent messages of the in-app ASO assistant for a project (keywords or optimizer "
            "scope), including keywords it mentioned and the changes it proposed with their status "
            "(proposed / applied / dismissed / failed).";
        tool.read_only = true;
        tool.idempotent = true;
        tool.input_schema = object_schema(
            {
                {"projectId", id_schema("Project id (from get_overview).")},
                {"scope", enum_schema({"keywords", "optimizer"}, "Conversation scope.")},
                {"lastMessages",
                 integer_schema("How many recent messages (default 10).", 1, 100ULL)},
            },
            {"projectId", "scope"});
        tools.push_back(std::move(tool));
    }

    {
        ToolDef tool;
        tool.kind = ToolKind::custom;
        tool.name = "get_change_impact";
        tool.title = "Did a change work?";
        tool.description =
            "Before vs after each change of the app: listing text published through Vorlaquin, the "
            "app's own listing text changing when re-read, a new App Store version (its release "
            "day), and markers the owner added (\"new screenshots\"). For each change and market: "
            "tracked keywords ranked / in the top 10 / top 3 and their median rank (same keywords "
            "in both windows), the biggest risers and fallers, searchScore before / after (0-100, "
            "as in get_dashboard, each keyword's demand frozen at its value before the change so "
            "only rank moves count; shown, not part of the verdict), store traffic per day and "
            "conversion (downloads / page views; coverage says when the store has not reported "
            "every day yet: App Store Connect lags 1-2 days, Google Play posts monthly) and the "
            "average rating, with a verdict: improved, worse, no_clear_change, too_early (the "
            "after window has not passed), not_enough_data or waiting_for_release (App Store text "
            "sent for a version Apple has not released yet; once released, day is the release day, "
            "liveDay says so and sentDay keeps the day it was sent). The change day itself is left "
            "out; overlaps lists other changes within the window, whose effects mix in. It shows "
            "what happened around a change, not proof that the change caused it. All changes come "
            "back as one line each; the one picked by eventId (default the newest) in full with "
            "every market as one line, or one market in full with market.";
        tool.read_only = true;
        tool.idempotent = true;
        tool.input_schema = object_schema(
            {
                {"projectId", id_schema("Project id (from get_overview).")},
                {"days", Json{{"type", "integer"},
                              {"enum", Json::array({7U, 14U, 28U})},
                              {"description", "Days before and after the change (default 14)."}}},
                {"eventId", id_schema("The change to show in full (default the newest).")},
                {"market", market_schema()},
            },
            {"projectId"});
        tools.push_back(std::move(tool));
    }

    {
        ToolDef tool;
        tool.kind = ToolKind::custom;
        tool.name = "get_dashboard";
        tool.title = "Dashboard: every app at a glance";
        tool.description =
            "Every tracked app of both stores with its search measures today over all tracked "
            "markets together: visibility (0-100, the demand-weighted share of search attention on "
            "the audit's rank curve; whole points from 1 up, one decimal below, at least 0.1 when "
            "any tracked search shows the app and 0 only when none does; null without the scoring "
            "bundle or before release), searches (phrase x market) in the top 10 and top 3 (each "
            "is one keyword in one market, so a keyword ranking in five markets counts five times; "
            "top10Listing / top3Listing say how many of them are listing keywords, the rest are "
            "ideas), average rank of the ranked ones, the latest audit score, and how each moved "
            "over 7, 30 and 90 days (null when nothing was checked back then; avgRank negative = "
            "better). Each phrase keeps its last checked rank between checks. Own apps with store "
            "analytics connected add downloads and conversion (downloads / page views) per period, "
            "ending on the last day the store reported, with the change vs the period before (null "
            "when the store reported under 80% of those days). trend: weekly points of the last 90 "
            "days. scores: per checked market (main first) the search score, 0-100 with one "
            "decimal: 100 x sum(demand / log2(rank + 1)) / sum(demand) over the market's listing "
            "keywords, or every tracked phrase when it has none (ideas left out; rank 1 catches "
            "all of a phrase's demand, rank 3 half, unranked nothing; demand as on the board, a "
            "phrase without one counts 10; a missed check day takes the nearest check up to 2 days "
            "away), asOf = the newest checked day, change7 / change30 = points since 7 / 30 days "
            "before asOf (null when nothing was checked near then). It is a different number from "
            "visibility (that one pools all markets on the audit's curve). Local data.";
        tool.read_only = true;
        tool.idempotent = true;
        tool.input_schema = object_schema({}, {});
        tools.push_back(std::move(tool));
    }

    {
        ToolDef tool;
        tool.kind = ToolKind::custom;
        tool.name = "get_app_insights";
        tool.title = "App insights: near the top 10 and biggest moves";
        tool.description =
            "One app: the same measures as get_dashboard now and per market (now.topPairs lists "
            "the keyword x market pairs in the top 10, best first, with listing true/false), "
            "phrases ranked 11-30 with demand (most worth a push first: demand x closeness to the "
            "top 10), and the biggest climbs and falls over the period (by search attention won or "
            "lost; change = places, not ranked counts as 251). scores: the search score per market "
            "as in get_dashboard plus shareOfVoice (0-100: this app's caught demand over that of "
            "every app in the latest stored top 50 for the same phrases) and the biggest rivals "
            "with their share (rivalCount = distinct rivals seen). demand is REAL popularity when "
            "demandSource is popularity, else the ESTIMATED volume. Use keywordId + country with "
            "get_term_detail. Local data.";
        tool.read_only = true;
        tool.idempotent = true;
        tool.input_schema = object_schema(
            {
                {"projectId", id_schema("Project id (from get_overview).")},
                {"days", Json{{"type", "integer"},
                              {"enum", Json::array({7U, 30U})},
                              {"description", "Period for the moves and changes (default 7)."}}},
            },
            {"projectId"});
        tools.push_back(std::move(tool));
    }

    {
        ToolDef tool;
        tool.kind = ToolKind::custom;
        tool.name = "list_actions";
        tool.title = "Next actions: what to do now";
        tool.description =
            "The Action Center: a ranked to-do list for the owner's own apps (projectId for one "
            "app, else every own app), built from local data only (no network, no AI). Each action "
            "has a stable id, the rule that raised it (uncovered_phrase: a high-opportunity phrase "
            "the listing does not use; push_top10: ranked 11-20 on most of the last 7 checked "
            "days; defend_top10: apps new in the top 20 now rank above a top-10 rank; "
            "prune_dead_phrase: a keyword-field word with no demand for 30 days; "
            "listing_text_error: a listing text check the store refuses, per language; "
            "listing_text_warning: advice, one per field and kind of check across all languages; "
            "drop_after_change: ranks fell after a change; unexplained_drop: a listing phrase fell "
            "clearly on the last 2 checks with no own change in the 14 days before; "
            "rival_overtook: a tracked rival that renamed its name or subtitle now ranks above "
            "you; hold_volatile: advice to wait before editing for a top-10 phrase whose results "
            "churn; weak_market: a market whose listing phrases rank far worse than the home "
            "market's; audit_factor_low: advice, the first low part of the main market's audit "
            "(rankings, listing, competition) below 45, one per app; negative_review_theme: a "
            "phrase many recent 1-2 star reviews mention; unreplied_negative_reviews: recent 1-2 "
            "star reviews without a reply in a market (console connected); rating_decline: a "
            "market's store rating fell over the last 30 days; conversion_drop: downloads per page "
            "view fell clearly over the last 28 days of console analytics; no_update_90_days: the "
            "last known release is over 90 days old), a plain title, why (with numbers), evidence, "
            "impact 0-100 with its band (critical >= 80, high >= 60, medium >= 35, low; "
            "advice-only rules stay at or below 50), the market / locale / phrase, go (where the "
            "fix is: keyword with keywordId + country for get_term_detail, studio, audit, reviews "
            "with reviews { stars, replied, market, search } as get_reviews filters, changes with "
            "eventId for get_change_impact, rankings, analytics) and status. Done actions say "
            "doneCheck: confirmed_fixed once the rule stops firing, still_firing otherwise (one "
            "still firing 14 days after done opens again), with metricAtDone vs metricNow. status "
            "filter: open (default), snoozed, done, dismissed, resolved (stopped firing by itself, "
            "shown 30 days) or all. Highest impact first.";
        tool.read_only = true;
        tool.idempotent = true;
        tool.input_schema = object_schema(
            {
                {"projectId", id_schema("Project id (from get_overview).")},
                {"status", enum_schema({"open", "snoozed", "done", "dismissed", "resolved", "all"},
                                       "Which actions (default open).")},
                {"limit", integer_schema("Most rows (default 25).", 1, 100ULL)},
            },
            {});
        tools.push_back(std::move(tool));
    }

    {
        ToolDef tool;
        tool.kind = ToolKind::action;
        tool.action = "actions.setStatus";
        tool.name = "set_action_status";
        tool.title = "Mark an action done, snoozed or dismissed";
        tool.description =
            "Record the owner's choice on one action from list_actions (by id): done (the app "
            "re-checks it: confirmed fixed once the rule stops firing, open again if it still "
            "fires 14 days later), snoozed (hidden for snoozeDays, default 7, 1-365, then open "
            "again if it still fires), dismissed (never shown as open again) or open (undo any of "
            "these). resolved is set by the app when a rule stops firing and cannot be set here. "
            "Only do this when the owner asked or the fix is really done.";
        tool.idempotent = true;
        tool.input_schema = object_schema(
            {
                {"id", id_schema("Action id from list_actions.")},
                {"status",
                 enum_schema({"open", "done", "snoozed", "dismissed"}, "The new status.")},
                {"snoozeDays",
                 integer_schema("Days to snooze (status snoozed; default 7).", 1, 365ULL)},
            },
            {"id", "status"});
        tools.push_back(std::move(tool));
    }

    {
        ToolDef tool;
        tool.kind = ToolKind::custom;
        tool.name = "get_search_terms";
        tool.title = "Apple Ads search terms";
        tool.description =
            "REAL search terms people typed in the App Store that showed the owner's own app in "
            "its Apple Ads campaigns, per country, as keyword ideas. Without market: a summary of "
            "the markets with the most impressions (totals, lowVolume, termCount, avoidedCount, "
            "the top 5 terms); call again with market for that market's full rows: impressions, "
            "taps, installs, ttr (taps / impressions), the bid keyword and match type that "
            "triggered each term, tracked (a keyword already has this phrase in that market) and "
            "avoided (on the don't-target list). lowVolume totals the terms Apple hides for "
            "privacy (too few searches to name). Cached by the app: a period the owner loaded once "
            "is refreshed at most once a day while Apple Ads is connected (weekly while no "
            "campaign promotes the app); fetchedAt / stale / nextRefreshAt say how old it is, "
            "warning names campaigns that failed. state: ready, no_campaigns (no Apple Ads "
            "campaign promotes the app), not_loaded (the owner has not loaded this period in the "
            "app), not_connected (connect Apple Ads first) or unsupported (Google Play, rivals, "
            "app ideas). To track a term, call add_keywords with market set to its country "
            "(localize true when the market's search language isn't English).";
        tool.read_only = true;
        tool.idempotent = true;
        tool.input_schema = object_schema(
            {
                {"projectId", id_schema("Project id (from get_overview).")},
                {"days", Json{{"type", "integer"},
                              {"enum", Json::array({7U, 30U, 90U})},
                              {"description", "Period in days (default 30)."}}},
                {"market", market_schema()},
                {"limit",
                 integer_schema("With market: most terms, most impressions first (default 50).", 1,
                                200ULL)},
                {"includeAvoided",
                 boolean_schema(
                     "With market: include terms on the don't-target list (default false).")},
            },
            {"projectId"});
        tools.push_back(std::move(tool));
    }
    return tools;
}

}  // namespace vorlaquin::mcp::catalog_areas
