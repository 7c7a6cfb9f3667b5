// HTTP client singleton.
#include "web/WebClient.h"

// Creates, deletes and polls one shared client; a second create keeps the first, and deleting or
// polling without one does nothing.
WebClient* WebClient::s_instance = nullptr;

bool CreateWebClient()
{
    if (!WebClient::s_instance)
        WebClient::s_instance = new WebClient;
    return WebClient::s_instance != nullptr;
}

void DestroyWebClient()
{
    delete WebClient::s_instance;
    WebClient::s_instance = nullptr;
}

void UpdateWebClient()
{
    if (WebClient* client = WebClient::GetInstance())
        client->Poll();
}
