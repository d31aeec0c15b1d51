// The Apple Ads, audit, project and folder, and keyword tools.
#include <nlohmann/json.hpp>

#include "catalog_areas.hpp"
#include "vorlaquin/mcp/schema.hpp"

namespace vorlaquin::mcp::catalog_areas {

using Json = nlohmann::json;

std::vector<ToolDef> project_tools() {
    std::vector<ToolDef> tools;
    tools.reserve(28);

    {
        ToolDef tool;
        tool.kind = ToolKind::custom;
        tool.name = "get_ads_plan";
        tool.title = "Apple Ads country plan";
        tool.description =
            "Apple Ads planning for the owner's own App Store app. Countries are tiered 1 "
            "(strongest) to 5 from Vorlaquin's market potential score and labelled with a plain "
            "reason: unavailable storefronts (suspended / approval_required / unsupported on "
            "Apple's public list), active_campaign, higher_cost / lower_cost (cost per install "
            "against the median of the app's other countries in the same currency, needs enough "
            "taps and installs), needs_review (taps and spend, no installs), keyword_demand "
            "(tracked keywords with demand where the app ranks outside the organic top 3; each "
            "keyword says whether demand is the Vorlaquin estimate or real Apple Ads popularity) "
            "and the tier defaults strong_market / start_small / selective_test / low_priority / "
            "avoid. Also the connected ad accounts (roles, canCreate), the chosen accountId and "
            "currency, and the app's campaigns with spend, taps, installs, CPT and CPA over the "
            "window (days 7 / 30 / 90, ending two days ago), plus lastCreate (the newest campaign "
            "made from the app). Tiers and keyword demand work without a connection; results need "
            "Apple Ads connected (state not_connected otherwise). Reads Apple Ads; never writes.";
        tool.read_only = true;
        tool.idempotent = true;
        tool.open_world = true;
        tool.input_schema = object_schema(
            {
                {"projectId", id_schema("Project id (from get_overview).")},
                {"days", Json{{"type", "integer"},
                              {"enum", Json::array({7U, 30U, 90U})},
                              {"description", "Results window in days (default 30)."}}},
                {"accountId", id_schema("Ad account to read (default: the app's saved choice, else "
                                        "the one with its campaigns).")},
                {"country", market_schema()},
                {"limit",
                 integer_schema("Most countries returned, best first (default 25).", 1, 100ULL)},
            },
            {"projectId"});
        tools.push_back(std::move(tool));
    }

    {
        ToolDef tool;
        tool.kind = ToolKind::custom;
        tool.name = "get_ads_bids";
        tool.title = "Apple Ads bid guide";
        tool.description =
            "Low / Standard / High bids per keyword in ONE country, in the ad account's billing "
            "currency. Source per keyword, first that applies: apple_suggestion (Apple's suggested "
            "bid from the keyword report of the app's campaigns there), own_history (the account's "
            "own 90-day cost per tap for the keyword, else the storefront's, from at least 15 "
            "taps), market_estimate (the account's other countries' cost per tap scaled by market "
            "size and wealth; a rough start, not Apple data). Keywords no source can price are in "
            "unpriced. Also groupBid (median Standard, the ad group's bid), the daily budget "
            "options (x5 / x10 / x20 of groupBid) and a suggestedName for a new campaign. Without "
            "keywords it prices the country's recommended keywords from get_ads_plan. Reads Apple "
            "Ads; never writes.";
        tool.read_only = true;
        tool.idempotent = true;
        tool.open_world = true;
        tool.input_schema = object_schema(
            {
                {"projectId", id_schema("Project id (from get_overview).")},
                {"country", market_schema()},
                {"keywords",
                 array_schema(text_schema("Keyword phrase.", 1, 80),
                              "Phrases to price (default: the country's recommended keywords).", 1,
                              200)},
                {"accountId", id_schema("Ad account (default as in get_ads_plan).")},
            },
            {"projectId", "country"});
        tools.push_back(std::move(tool));
    }

    {
        ToolDef tool;
        tool.kind = ToolKind::custom;
        tool.name = "select_ads_account";
        tool.title = "Choose the Apple Ads account";
        tool.description =
            "Remember which ad account (organisation) plans and creates campaigns for this app. "
            "Pick from get_ads_plan accounts. Changes nothing at Apple.";
        tool.idempotent = true;
        tool.input_schema = object_schema(
            {
                {"projectId", id_schema("Project id (from get_overview).")},
                {"accountId", id_schema("Ad account id from get_ads_plan.")},
            },
            {"projectId", "accountId"});
        tools.push_back(std::move(tool));
    }

    {
        ToolDef tool;
        tool.kind = ToolKind::custom;
        tool.name = "create_ads_campaign";
        tool.title = "Create a paused Apple Ads campaign";
        tool.description =
            "LIVE: creates ONE Apple Ads campaign in the owner's ad account with ONE ad group and "
            "the given keywords (exact match by default, Search Match off), manual cost per tap at "
            "the given bid, one country, Search Results only. It is created PAUSED and is never "
            "started: the owner starts it in Apple Ads, and only then can it spend. Only call "
            "after the owner has seen the plan (get_ads_plan / get_ads_bids) and explicitly told "
            "you in this conversation to create this campaign with these keywords, bid and budget. "
            "The app shows the owner a confirmation listing the account, campaign, ad group, bid, "
            "budget and every keyword; nothing is created unless they confirm there (no answer "
            "within ~2 minutes = denied, code not_approved). bid and dailyBudget are decimal "
            "amounts in the account's currency; the budget must be at least the bid. Use "
            "get_ads_bids for defaults. Returns lastCreate (campaignId, adGroupId, keywordsAdded, "
            "keywordsRejected, error).";
        tool.destructive = true;
        tool.open_world = true;
        tool.input_schema = object_schema(
            {
                {"projectId", id_schema("Project id (from get_overview).")},
                {"accountId", id_schema("Ad account id from get_ads_plan.")},
                {"country", market_schema()},
                {"name", text_schema("Campaign name (unique in the account).", 1, 200)},
                {"currency", text_schema("The ad account's billing currency (3 letters).", 3, 3)},
                {"bid",
                 Json{{"type", "number"},
                      {"exclusiveMinimum", 0U},
                      {"description", "Max cost per tap for the ad group and every keyword."}}},
                {"dailyBudget", Json{{"type", "number"},
                                     {"exclusiveMinimum", 0U},
                                     {"description", "Daily budget, at least the bid."}}},
                {"matchType",
                 enum_schema({"exact", "broad"}, "Keyword match type (default exact).")},
                {"searchMatch",
                 boolean_schema(
                     "Apple Search Match (default false; can't be combined with keywords).")},
                {"keywords",
                 array_schema(text_schema("Keyword phrase.", 1, 80),
                              "Keywords to bid on (at least one unless searchMatch).", 0, 200)},
                {"ownerApproved",
                 Json{{"const", true},
                      {"description",
                       "Must be true: the owner explicitly approved creating this campaign."}}},
                {"approval", text_schema("Quote the owner's explicit go-ahead.", 3, 500)},
            },
            {"projectId", "accountId", "country", "name", "currency", "bid", "dailyBudget",
             "ownerApproved", "approval"});
        tools.push_back(std::move(tool));
    }

    {
        ToolDef tool;
        tool.kind = ToolKind::custom;
        tool.name = "get_audit";
        tool.title = "App audit";
        tool.description =
            "Where the app stands per tracked country and overall, 0-100 (countries weighted by "
            "market potential): rankings (visibility of each checked phrase's rank, weighted by "
            "demand), listing (how well the country's own listing holds the searched words; "
            "localized says whether it is in the country's language), competition (how beatable "
            "the apps ranked above are), a verdict (pivot = change keywords, localize = the "
            "listing shown is in another language and misses the searches, align = fine-tune, "
            "fine), deterministic issues with the step that fixes each (action: keywords, names, "
            "names_localize, copy, copy_localize, screens, screens_localize, store), the top-10 "
            "and gap phrases, main competitors, and the AI conclusions (headline, reason, "
            "takeaways) of the last run_audit plus a cross-country summary. One country is "
            "returned in full (country, default the main one); the others as one line each. Demand "
            "is real popularity when connected (demandSource), else estimated volume.";
        tool.read_only = true;
        tool.idempotent = true;
        tool.input_schema = object_schema(
            {
                {"projectId", id_schema("Project id (from get_overview).")},
                {"country", market_schema()},
            },
            {"projectId"});
        tools.push_back(std::move(tool));
    }

    {
        ToolDef tool;
        tool.kind = ToolKind::action;
        tool.queued = true;
        tool.action = "audit.run";
        tool.name = "run_audit";
        tool.title = "Run the app audit";
        tool.description =
            "Queue an audit run: optionally re-read the store listing (refetch), let the AI "
            "research more keywords (moreKeywords, steered by note, else toward the main "
            "competitors), check phrases (only never-checked ones unless recheck), then write AI "
            "conclusions for the main country first and the other picked countries, and a "
            "cross-country summary. Countries left out keep their last audit. Results are saved "
            "per country as they finish; an interrupted run resumes when the app restarts. Then "
            "wait_for_jobs and get_audit.";
        tool.open_world = true;
        tool.input_schema = object_schema(
            {
                {"projectId", id_schema("Project id (from get_overview).")},
                {"options",
                 object_schema(
                     {
                         {"countries",
                          array_schema(market_schema(),
                                       "Countries to audit (default: every tracked market).", 1,
                                       200)},
                         {"refetch",
                          boolean_schema("Re-read the store listing first (default false).")},
                         {"moreKeywords",
                          boolean_schema(
                              "Research more keywords with the AI first (default false).")},
                         {"recheck", boolean_schema("Re-check every phrase, not only never-checked "
                                                    "ones (default false).")},
                         {"note", text_schema("Owner note for the AI: focus, constraints, context.",
                                              1, 2000)},
                         {"useAi", boolean_schema("Write AI conclusions (default true); false = "
                                                  "scores, issues and lists only.")},
                         {"ai",
                          enum_schema(
                              agent_ai_provider_ids(),
                              "AI provider used by the app for generation (see get_ai_status).")},
                     },
                     {})},
            },
            {"projectId"});
        tools.push_back(std::move(tool));
    }

    {
        ToolDef tool;
        tool.kind = ToolKind::custom;
        tool.name = "dismiss_audit_competitor";
        tool.title = "Dismiss or restore an audit competitor";
        tool.description =
            "Leave an app out of the audit's competitor lists and the AI's evidence (it still "
            "counts in rankings and competition), or bring it back with restore. appId is the "
            "store id from get_audit competitors[].app.id.";
        tool.idempotent = true;
        tool.input_schema = object_schema(
            {
                {"projectId", id_schema("Project id (from get_overview).")},
                {"appId", text_schema("Store app id of the competitor.", 1, 200)},
                {"restore", boolean_schema("Bring a dismissed app back (default false).")},
            },
            {"projectId", "appId"});
        tools.push_back(std::move(tool));
    }

    {
        ToolDef tool;
        tool.kind = ToolKind::custom;
        tool.name = "add_audit_competitor";
        tool.title = "Add or remove a hand-picked audit competitor";
        tool.description =
            "Add an app to the audit's competitor table by hand (it is listed with how many "
            "checked phrases it outranks this app on, even when it is outside every top 10, and "
            "goes into the AI's evidence), or take it off again with remove. Find the app with "
            "search_store and pass its id and name (name may be left out only for an app get_audit "
            "already lists).";
        tool.idempotent = true;
        tool.input_schema = object_schema(
            {
                {"projectId", id_schema("Project id (from get_overview).")},
                {"appId",
                 text_schema("Store app id of the competitor (search_store result id).", 1, 200)},
                {"name", text_schema("The app's name (from search_store).", 1, 200)},
                {"subtitle", text_schema("The app's subtitle (optional).", 1, 200)},
                {"developer", text_schema("Developer name (optional).", 1, 200)},
                {"iconUrl", text_schema("https icon URL (optional).", 1, 2048)},
                {"rating", Json{{"type", "number"},
                                {"minimum", 0U},
                                {"maximum", 5U},
                                {"description", "Average star rating 0-5 (optional)."}}},
                {"ratingCount", integer_schema("Number of ratings (optional).", 0, 2000000000ULL)},
                {"installs",
                 integer_schema("Play install bucket lower bound (optional).", 0, 100000000000ULL)},
                {"remove",
                 boolean_schema("Take a hand-added competitor off the audit (default false).")},
            },
            {"projectId", "appId"});
        tools.push_back(std::move(tool));
    }

    {
        ToolDef tool;
        tool.kind = ToolKind::action;
        tool.queued = true;
        tool.action = "project.add";
        tool.renames = {{"app", "appIdOrUrl"}};
        tool.name = "add_app";
        tool.title = "Track an app";
        tool.description =
            "Start tracking an app as a project: your own app (kind mine) or a competitor. Accepts "
            "an App Store / Play id, bundle / package name or store URL (find it with "
            "search_store). Imports the live listing and seeds keywords in the background; the new "
            "project appears in get_overview when the job finishes.";
        tool.open_world = true;
        tool.input_schema = object_schema(
            {
                {"store", enum_schema({"apple", "google"},
                                      "Store: \"apple\" (App Store) or \"google\" (Google Play).")},
                {"app", text_schema("App id, package name or store URL.", 1, 500)},
                {"kind",
                 enum_schema({"mine", "competitor"},
                             "mine = an app the owner publishes; competitor = someone else's.")},
                {"folderId", id_schema("Folder to put it in.")},
                {"markets",
                 array_schema(market_schema(),
                              "Markets to track (default: the owner's default markets).", 1, 200)},
                {"brief",
                 text_schema(
                     "Product facts, upcoming features and positioning, saved before the first AI "
                     "brainstorm (keep upcoming features apart from the current listing).",
                     1, 4000)},
                {"mainLocale", locale_schema("Main listing language for the listing optimizer, "
                                             "e.g. de-DE (default en-US).")},
                {"ai",
                 enum_schema(agent_ai_provider_ids(),
                             "AI provider used by the app for generation (see get_ai_status).")},
            },
            {"store", "app", "kind"});
        tools.push_back(std::move(tool));
    }

    {
        ToolDef tool;
        tool.kind = ToolKind::action;
        tool.queued = true;
        tool.action = "project.link";
        tool.renames = {{"projectId", "id"}, {"app", "appIdOrUrl"}};
        tool.name = "link_released_app";
        tool.title = "Link an app idea to its released app";
        tool.description =
            "An app idea (a brainstorm project, no store app yet) is now published: link it to its "
            "App Store id / Play package / store URL. It becomes kind mine (or competitor), keeps "
            "every keyword and history, and the store listing replaces the idea's name. Fails for "
            "projects that already have an app or when the app is already tracked.";
        tool.open_world = true;
        tool.input_schema = object_schema(
            {
                {"projectId", id_schema("Project id (from get_overview).")},
                {"app", text_schema("App id, package name or store URL.", 1, 500)},
                {"kind", enum_schema({"mine", "competitor"},
                                     "mine = the owner's app; competitor = someone else's.")},
            },
            {"projectId", "app", "kind"});
        tools.push_back(std::move(tool));
    }

    {
        ToolDef tool;
        tool.kind = ToolKind::action;
        tool.queued = true;
        tool.action = "project.addAll";
        tool.name = "add_console_apps";
        tool.title = "Track all console apps";
        tool.description =
            "Track every app visible in the connected developer console account(s) for a store as "
            "'mine' projects (skips ones already tracked).";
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
        tool.kind = ToolKind::action;
        tool.queued = true;
        tool.action = "project.brainstorm";
        tool.name = "brainstorm_project";
        tool.title = "Brainstorm a new app idea";
        tool.description =
            "Create a brainstorm project for an app that does not exist yet: the AI proposes "
            "keywords from a short brief and checks them in the chosen markets. Requires a ready "
            "AI provider.";
        tool.open_world = true;
        tool.input_schema = object_schema(
            {
                {"store", enum_schema({"apple", "google"},
                                      "Store: \"apple\" (App Store) or \"google\" (Google Play).")},
                {"brief", text_schema("What the app does and for whom.", 3, 4000)},
                {"markets", array_schema(market_schema(),
                                         "Markets to evaluate (default: owner defaults).", 1, 200)},
            },
            {"store", "brief"});
        tools.push_back(std::move(tool));
    }

    {
        ToolDef tool;
        tool.kind = ToolKind::action;
        tool.action = "project.update";
        tool.renames = {{"projectId", "id"}};
        tool.name = "update_project";
        tool.title = "Edit project";
        tool.description =
            "Rename a project, change its brief (context used by the AI), its automatic rank-check "
            "schedule, or whether it is the owner's app (mine) or a competitor (keeps keywords and "
            "history).";
        tool.idempotent = true;
        tool.input_schema = object_schema(
            {
                {"projectId", id_schema("Project id (from get_overview).")},
                {"name", text_schema("Display name.", 1, 200)},
                {"brief", text_schema("Short description of the app used by the AI.", 0, 4000)},
                {"autoCheck",
                 enum_schema({"inherit", "off", "daily", "weekly", "biweekly", "monthly"},
                             "Automatic check schedule (inherit = global setting).")},
                {"kind",
                 enum_schema({"mine", "competitor"},
                             "mine = an app the owner publishes; competitor = someone else's.")},
            },
            {"projectId"});
        tools.push_back(std::move(tool));
    }

    {
        ToolDef tool;
        tool.kind = ToolKind::action;
        tool.action = "project.markets";
        tool.renames = {{"projectId", "id"}};
        tool.name = "set_project_markets";
        tool.title = "Set tracked markets";
        tool.description =
            "Replace the list of markets (countries) tracked for a project. New markets are empty "
            "until run_rank_check runs for them.";
        tool.idempotent = true;
        tool.input_schema = object_schema(
            {
                {"projectId", id_schema("Project id (from get_overview).")},
                {"markets",
                 array_schema(market_schema(), "Full list of markets to track.", 1, 200)},
            },
            {"projectId", "markets"});
        tools.push_back(std::move(tool));
    }

    {
        ToolDef tool;
        tool.kind = ToolKind::action;
        tool.action = "project.move";
        tool.renames = {{"projectId", "id"}};
        tool.name = "move_project";
        tool.title = "Move project";
        tool.description =
            "Move a project into a folder (null = top level), optionally placing it before another "
            "project.";
        tool.idempotent = true;
        tool.input_schema = object_schema(
            {
                {"projectId", id_schema("Project id (from get_overview).")},
                {"folderId", Json{{"type", Json::array({"string", "null"})},
                                  {"maxLength", 64U},
                                  {"description", "Target folder id, or null for no folder."}}},
                {"beforeId", id_schema("Place before this project id.")},
            },
            {"projectId", "folderId"});
        tools.push_back(std::move(tool));
    }

    {
        ToolDef tool;
        tool.kind = ToolKind::custom;
        tool.name = "remove_project";
        tool.title = "Delete project";
        tool.description =
            "Permanently delete a project with its keywords, rank history and optimizer drafts. "
            "Only when the owner asked for this exact project: pass its name (from get_overview) "
            "as confirmName; a mismatch deletes nothing.";
        tool.destructive = true;
        tool.idempotent = true;
        tool.input_schema = object_schema(
            {
                {"projectId", id_schema("Project id (from get_overview).")},
                {"confirmName",
                 text_schema("The project's exact name, as get_overview lists it.", 1, 200)},
            },
            {"projectId", "confirmName"});
        tools.push_back(std::move(tool));
    }

    {
        ToolDef tool;
        tool.kind = ToolKind::action;
        tool.queued = true;
        tool.action = "project.resync";
        tool.renames = {{"projectId", "id"}};
        tool.name = "resync_project";
        tool.title = "Refresh app metadata";
        tool.description =
            "Re-import the app's live listing / metadata from the store (and console when "
            "connected).";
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
        tool.name = "save_folder";
        tool.title = "Create or rename folder";
        tool.description = "Create a folder (omit folderId) or rename an existing one.";
        tool.input_schema = object_schema(
            {
                {"folderId", id_schema("Folder to rename; omit to create a new folder.")},
                {"name", text_schema("Folder name.", 1, 200)},
            },
            {"name"});
        tools.push_back(std::move(tool));
    }

    {
        ToolDef tool;
        tool.kind = ToolKind::action;
        tool.action = "folder.remove";
        tool.renames = {{"folderId", "id"}};
        tool.name = "remove_folder";
        tool.title = "Delete folder";
        tool.description = "Delete a folder. Its projects are kept and move to the top level.";
        tool.destructive = true;
        tool.idempotent = true;
        tool.input_schema = object_schema(
            {
                {"folderId", id_schema("Folder id.")},
            },
            {"folderId"});
        tools.push_back(std::move(tool));
    }

    {
        ToolDef tool;
        tool.kind = ToolKind::custom;
        tool.name = "add_keywords";
        tool.title = "Add keywords";
        tool.description =
            "Add one or more keywords (search phrases) to a project. section 'listing' = phrases "
            "the listing targets now; 'idea' = candidates to evaluate (default). localize=true "
            "asks the AI to translate each phrase into every tracked market's search language "
            "(otherwise the same phrase is used everywhere). New keywords have no ranks until "
            "run_rank_check. market (one of the project's markets) also tracks each phrase exactly "
            "as written there, e.g. a term from get_search_terms; an existing keyword then only "
            "gains that market's phrase.";
        tool.input_schema = object_schema(
            {
                {"projectId", id_schema("Project id (from get_overview).")},
                {"keywords",
                 array_schema(text_schema("Search phrase.", 1, 100), "Phrases to add.", 1, 100)},
                {"section", enum_schema({"listing", "idea"}, "Board section (default idea).")},
                {"localize", boolean_schema("Translate per market with AI (default false).")},
                {"market", market_schema()},
            },
            {"projectId", "keywords"});
        tools.push_back(std::move(tool));
    }

    {
        ToolDef tool;
        tool.kind = ToolKind::custom;
        tool.name = "edit_keyword";
        tool.title = "Edit keyword";
        tool.description =
            "Rename a keyword and/or hide it (hidden keywords stay tracked but leave the active "
            "board) or unhide it.";
        tool.idempotent = true;
        tool.input_schema = object_schema(
            {
                {"keywordId", id_schema("Keyword id (from get_project_board).")},
                {"label", text_schema("New label.", 1, 100)},
                {"hidden", boolean_schema("true = hide, false = show again.")},
            },
            {"keywordId"});
        tool.input_schema["anyOf"] = Json::array({Json{{"required", Json::array({"label"})}},
                                                  Json{{"required", Json::array({"hidden"})}}});
        tools.push_back(std::move(tool));
    }

    {
        ToolDef tool;
        tool.kind = ToolKind::custom;
        tool.name = "remove_keywords";
        tool.title = "Delete keywords";
        tool.description =
            "Permanently delete keywords and their rank history. Prefer edit_keyword hidden:true "
            "unless the owner wants them gone.";
        tool.destructive = true;
        tool.idempotent = true;
        tool.input_schema = object_schema(
            {
                {"keywordIds", array_schema(id_schema("Keyword id (from get_project_board)."),
                                            "Keywords to delete.", 1, 100)},
            },
            {"keywordIds"});
        tools.push_back(std::move(tool));
    }

    {
        ToolDef tool;
        tool.kind = ToolKind::action;
        tool.action = "keyword.avoid";
        tool.name = "dont_target";
        tool.title = "Don't target a phrase";
        tool.description =
            "Put a phrase on the project's \"don't target\" list (with an optional note, e.g. a "
            "rival's brand), or take it off with remove:true. Listed phrases are left out of every "
            "AI step (suggestions, listing options, localization, screenshot headings) and of "
            "drafts; a tracked keyword with that label is hidden. get_project_board lists them "
            "under dontTarget.";
        tool.idempotent = true;
        tool.input_schema = object_schema(
            {
                {"projectId", id_schema("Project id (from get_overview).")},
                {"phrase", text_schema("Search phrase.", 1, 200)},
                {"note", text_schema("Why (optional).", 0, 500)},
                {"remove", boolean_schema("true = take the phrase off the list.")},
            },
            {"projectId", "phrase"});
        tools.push_back(std::move(tool));
    }

    {
        ToolDef tool;
        tool.kind = ToolKind::action;
        tool.queued = true;
        tool.action = "keyword.localize";
        tool.renames = {{"keywordId", "id"}};
        tool.name = "localize_keyword";
        tool.title = "Localize keyword";
        tool.description =
            "Have the AI translate a keyword into the search language of each market (or the given "
            "markets), replacing non-overridden per-market phrases.";
        tool.open_world = true;
        tool.input_schema = object_schema(
            {
                {"keywordId", id_schema("Keyword id (from get_project_board).")},
                {"markets", array_schema(market_schema(),
                                         "Only these markets (default: all tracked).", 1, 200)},
            },
            {"keywordId"});
        tools.push_back(std::move(tool));
    }

    {
        ToolDef tool;
        tool.kind = ToolKind::action;
        tool.queued = true;
        tool.action = "keywords.suggest";
        tool.name = "suggest_keywords";
        tool.title = "AI keyword suggestions";
        tool.description =
            "Ask the AI for new keyword ideas for a project based on its listing, brief and "
            "current board; they land in the 'idea' section.";
        tool.open_world = true;
        tool.input_schema = object_schema(
            {
                {"projectId", id_schema("Project id (from get_overview).")},
                {"count", integer_schema("How many ideas (default chosen by the app).", 1, 100ULL)},
                {"hint",
                 text_schema("Focus for the ideas, e.g. \"budgeting for students\".", 1, 1000)},
            },
            {"projectId"});
        tools.push_back(std::move(tool));
    }

    {
        ToolDef tool;
        tool.kind = ToolKind::action;
        tool.action = "term.set";
        tool.name = "set_market_phrase";
        tool.title = "Set phrase for one market";
        tool.description =
            "Override the exact search phrase used for a keyword in one market (e.g. a better "
            "local wording). An empty phrase removes the override.";
        tool.idempotent = true;
        tool.input_schema = object_schema(
            {
                {"keywordId", id_schema("Keyword id (from get_project_board).")},
                {"market", market_schema()},
                {"phrase",
                 text_schema("Phrase to search in that market; empty = remove override.", 0, 100)},
            },
            {"keywordId", "market", "phrase"});
        tools.push_back(std::move(tool));
    }

    {
        ToolDef tool;
        tool.kind = ToolKind::action;
        tool.queued = true;
        tool.action = "check.run";
        tool.name = "run_rank_check";
        tool.title = "Check ranks";
        tool.description =
            "Search the store for every keyword in the project's markets and record ranks, "
            "estimated volume/difficulty and competitors. Runs as a background job (the store is "
            "rate-limited, so large boards take minutes). Results already checked today are reused "
            "unless force is true.";
        tool.open_world = true;
        tool.input_schema = object_schema(
            {
                {"projectId", id_schema("Project id (from get_overview).")},
                {"markets", array_schema(market_schema(),
                                         "Only these markets (default: all tracked).", 1, 200)},
                {"force", boolean_schema("Re-check even if already checked today.")},
            },
            {"projectId"});
        tools.push_back(std::move(tool));
    }

    {
        ToolDef tool;
        tool.kind = ToolKind::action;
        tool.queued = true;
        tool.action = "popularity.fetch";
        tool.name = "fetch_popularity";
        tool.title = "Fetch real popularity";
        tool.description =
            "Pull REAL search popularity for the project's keywords from the connected source "
            "(Apple Ads popularity or Google Ads Keyword Planner). Separate from rank checks and "
            "from Vorlaquin's estimates; requires a connected source (get_popularity_status).";
        tool.open_world = true;
        tool.input_schema = object_schema(
            {
                {"projectId", id_schema("Project id (from get_overview).")},
                {"markets", array_schema(market_schema(),
                                         "Only these markets (default: all tracked).", 1, 200)},
            },
            {"projectId"});
        tools.push_back(std::move(tool));
    }
    return tools;
}

}  // namespace vorlaquin::mcp::catalog_areas
