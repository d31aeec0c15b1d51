// The Google sign-in of the Keyword Planner source: the OAuth 2.0 authorization-code flow with
// PKCE (S256) through the system browser and a short-lived listener on 127.0.0.1, run with the
// user's own Desktop app OAuth client. `start_google_sign_in` gives the address to open in the
// browser; `finish_google_sign_in` waits for the browser to come back (one connection at a time,
// at most `callback_timeout`), checks the state, exchanges the code, checks that the Google Ads
// scope was granted and lists the customer accounts the login can open.
//
// The engine keeps one GoogleSignInSlot: empty, a waiting sign-in (with its listener), or a
// finished one whose OAuth client and refresh token wait to be stored with the account. The slot's
// mutex is held only to take or store its content, never across a network wait. Both calls block.
//
// Errors carry the code the caller reports ("invalid_input", "internal", "popularity_error") and
// a message; neither the client secret, the code, the verifier nor a token is ever written into
// a message or a log.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/base/result.hpp"
#include "vorlaquin/popularity/credentials.hpp"

namespace vorlaquin::popularity {

struct FinishedSignIn {
    std::string client_id;
    std::string client_secret;
    std::string token_endpoint;
    std::string refresh_token;
};

struct WaitingSignIn;  // the listener, the client, the verifier and the state

class GoogleSignInSlot {
  public:
    GoogleSignInSlot();
    ~GoogleSignInSlot();
    GoogleSignInSlot(const GoogleSignInSlot&) = delete;
    GoogleSignInSlot& operator=(const GoogleSignInSlot&) = delete;

    bool waiting() const;
    // A copy of the finished sign-in, when the slot holds one.
    std::optional<FinishedSignIn> finished() const;
    // Empties the slot (closing a waiting sign-in's listener).
    void clear();

    // Used by the sign-in steps: store replaces whatever the slot held; take empties it.
    void store_waiting(std::unique_ptr<WaitingSignIn> waiting);
    void store_finished(FinishedSignIn finished);
    std::unique_ptr<WaitingSignIn> take_waiting();

  private:
    mutable std::mutex mutex_;
    std::unique_ptr<WaitingSignIn> waiting_;
    std::optional<FinishedSignIn> finished_;
};

struct SignInError {
    std::string code;  // "invalid_input", "internal" or "popularity_error"
    std::string message;
    friend bool operator==(const SignInError&, const SignInError&) = default;
};

struct GoogleSignInOptions {
    GoogleAdsEndpoints endpoints;  // see google_ads_endpoints (credentials.hpp)
    std::chrono::milliseconds callback_timeout{std::chrono::seconds(300)};
};

// Reads the client file, binds the listener, draws the verifier and the state and stores the
// waiting sign-in; gives the authorization address.
Result<std::string, SignInError> start_google_sign_in(GoogleSignInSlot& slot,
                                                      std::string_view client_json,
                                                      const GoogleSignInOptions& options);

// Takes the waiting sign-in, waits for the browser and completes the sign-in; gives the
// accessible customer ids (10 digits each, in Google's order). After the token steps succeed the
// slot holds the finished sign-in, also when the list is empty (which is still an error).
Result<std::vector<std::string>, SignInError> finish_google_sign_in(
    GoogleSignInSlot& slot, const GoogleSignInOptions& options);

// Whether the space-separated scope list holds the Google Ads scope as one whole piece.
bool scope_grants_ads(std::string_view scope);
// "customers/" followed by exactly 10 ASCII digits gives those digits; other names are skipped.
std::vector<std::string> customer_ids_from_resource_names(const std::vector<std::string>& names);

}  // namespace vorlaquin::popularity
