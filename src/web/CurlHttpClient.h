// The web client over libcurl's multi interface: every transfer runs at once, advanced by a
// non-blocking poll once per frame.
#pragma once

#include "util/Pool.h"
#include "web/HttpClient.h"

#include <list>
#include <memory>
#include <string>

typedef void CURL;
typedef void CURLM;

namespace BrevWeb
{
class CurlHttpClient final : public HttpClient
{
public:
    struct Options
    {
        // Milliseconds allowed to connect (TLS handshake included), and for the whole transfer.
        long connectTimeoutMs = 10000;
        long totalTimeoutMs = 30000;
        // A certificate bundle to trust instead of the system's (tests); empty: the system's.
        std::string caFile;
    };

    // One running transfer: the request it carries and its easy handle.
    struct Token
    {
        std::unique_ptr<HttpRequest> request;
        CURL* easy = nullptr;
    };

    explicit CurlHttpClient(const Options& options);
    CurlHttpClient() : CurlHttpClient(Options()) {}
    ~CurlHttpClient() override;

    void Submit(std::unique_ptr<HttpRequest> request) override;
    void Cancel(HttpRequestId id) override;
    void CancelAll() override;
    void Update() override;
    size_t GetRunningCount() const override { return m_running.size(); }

    const Util::Pool<Token>& GetTokenPool() const { return m_tokens; }

private:
    bool Configure(Token& token);
    // Detached from the multi handle and the running list already: frees the token, then
    // completes the request with the status and deletes it.
    void Complete(Token* token, int32_t status);

    Options m_options;
    CURLM* m_multi = nullptr;
    std::list<Token*> m_running;
    Util::Pool<Token> m_tokens{8};
};

// The pool's release step for a token: cleans up its easy handle.
void PoolRelease(CurlHttpClient::Token& token);

// The libcurl result of a finished transfer as a request status.
int32_t StatusFromCurlResult(int curlResult);
} // namespace BrevWeb
