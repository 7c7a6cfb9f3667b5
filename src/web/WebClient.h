// The HTTP client, polled once per frame by the main loop.
// A stand-in until the web client lands: it makes no requests and Poll does nothing.
#pragma once

class WebClient
{
public:
    static WebClient* GetInstance() { return s_instance; }
    // Advances transfers and completes finished requests.
    void Poll() {}

private:
    static WebClient* s_instance;
    friend bool CreateWebClient();
    friend void DestroyWebClient();
};

bool CreateWebClient();
void DestroyWebClient();
// One poll of the client when it exists.
void UpdateWebClient();
