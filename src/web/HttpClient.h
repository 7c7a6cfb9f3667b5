// The web client: runs every request at once without blocking the frame, polled once per frame.
#pragma once

#include "web/HttpRequest.h"

#include <memory>

namespace BrevWeb
{
class HttpClient
{
public:
    // Cancels every running transfer (each completes with kHttpCancelled).
    virtual ~HttpClient() = default;
    // Takes the request and starts it (status kHttpSubmitted). A request that cannot start
    // completes at once with kHttpFailed, inside this call.
    virtual void Submit(std::unique_ptr<HttpRequest> request) = 0;
    // Ends a running request with kHttpCancelled; an unknown or finished id does nothing.
    virtual void Cancel(HttpRequestId id) = 0;
    // Cancels every running request, in start order.
    virtual void CancelAll() = 0;
    // Advances the transfers and completes the finished ones. Never waits on the network.
    virtual void Update() = 0;
    // Requests still running.
    virtual size_t GetRunningCount() const = 0;
};
} // namespace BrevWeb

// ---- Module "Web Client" ----

// Creates the client when none exists; answers whether one exists.
bool CreateWebClient();
// Replaces the client with the caller's (a test's client that trusts its own certificate); the
// old one is deleted as DestroyWebClient does.
void InstallWebClient(std::unique_ptr<BrevWeb::HttpClient> client);
// Deletes the client (running requests complete with kHttpCancelled first).
void DestroyWebClient();
bool WebClientExists();
BrevWeb::HttpClient* GetWebClient();
// Hands a request to the client; false (the request deleted unsent) without one.
bool SubmitHttpRequest(std::unique_ptr<BrevWeb::HttpRequest> request);
// Cancels a request by id; nothing without a client or for an id that has completed.
void CancelHttpRequest(BrevWeb::HttpRequestId id);
// One poll of the client when it exists; the main loop calls it once per frame.
void UpdateWebClient();
