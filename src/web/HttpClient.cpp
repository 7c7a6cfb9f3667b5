// Module "Web Client": the one client of the process and the calls that reach it.
#include "web/HttpClient.h"

#include "web/CurlHttpClient.h"

namespace
{
std::unique_ptr<BrevWeb::HttpClient> g_client;
} // namespace

bool CreateWebClient()
{
    if (!g_client)
        g_client = std::make_unique<BrevWeb::CurlHttpClient>();
    return g_client != nullptr;
}

void DestroyWebClient()
{
    // The client is still reachable while it cancels, so completions may look it up.
    if (g_client)
        g_client->CancelAll();
    g_client.reset();
}

void InstallWebClient(std::unique_ptr<BrevWeb::HttpClient> client)
{
    DestroyWebClient();
    g_client = std::move(client);
}

bool WebClientExists()
{
    return g_client != nullptr;
}

BrevWeb::HttpClient* GetWebClient()
{
    return g_client.get();
}

bool SubmitHttpRequest(std::unique_ptr<BrevWeb::HttpRequest> request)
{
    if (!g_client || !request)
        return false;
    g_client->Submit(std::move(request));
    return true;
}

void CancelHttpRequest(BrevWeb::HttpRequestId id)
{
    if (g_client)
        g_client->Cancel(id);
}

void UpdateWebClient()
{
    if (g_client)
        g_client->Update();
}
