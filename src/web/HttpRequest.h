// Web requests: what to fetch or post, and how the caller hears of the outcome.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace BrevWeb
{
// Outcome of a request, given to its completion.
enum HttpStatus : int32_t
{
    kHttpDone = 0,          // the transfer finished (whatever the HTTP answer code)
    kHttpResolveFailed = 1, // the host name did not resolve
    kHttpConnectFailed = 2, // no connection (refused, unreachable)
    kHttpCancelled = 5,     // cancelled by the caller or at shutdown
    kHttpFailed = 6,        // anything else: time-out, TLS or certificate error, not started
    kHttpSubmitted = 8,     // handed to the client, in progress
};

// Names one submitted request for Cancel. Numbers are never reused, so a stale id cancels
// nothing rather than someone else's request.
using HttpRequestId = uint64_t;

// A request is built by its caller and handed over with Send; from then on the client owns it
// and deletes it after calling its completion exactly once. Main thread only.
class HttpRequest
{
public:
    enum Type : int32_t
    {
        kTransfer = 0, // a GET, or a POST of the body when the body is not empty
        kUpload = 1,   // not supported by this client: completes with kHttpFailed
    };
    // Called once with the outcome; the request is deleted right after it returns.
    using Completion = std::function<void(int32_t status)>;

    HttpRequest(Type type, std::string userAgent, std::string url, std::string body,
                Completion completion);
    virtual ~HttpRequest() = default;
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    // Hands the request to the web client; without a client it is deleted at once (its
    // completion is not called) and false is returned. The caller no longer owns it either way.
    static bool Send(std::unique_ptr<HttpRequest> request);
    // The client's completion step: calls the completion with the final status.
    virtual void OnComplete();

    HttpRequestId GetId() const { return m_id; }
    int32_t GetStatus() const { return m_status; }
    void SetStatus(int32_t status) { m_status = status; }
    Type GetType() const { return m_type; }
    const std::string& GetUserAgent() const { return m_userAgent; }
    const std::string& GetUrl() const { return m_url; }
    const std::string& GetBody() const { return m_body; }
    // True when the URL begins with "https" (case-sensitive).
    bool IsHttps() const;

private:
    HttpRequestId m_id;
    int32_t m_status = 0;
    Completion m_completion;
    Type m_type;
    std::string m_userAgent;
    std::string m_url;
    std::string m_body;
};

// A transfer whose answer headers and body the caller may watch.
class HttpGetRequest : public HttpRequest
{
public:
    // One header line without its line end, and its length.
    using HeaderSink = std::function<void(const char* line, int length, HttpGetRequest& request)>;
    // A piece of the answer body; answers how many bytes it took (fewer aborts the transfer).
    using BodySink = std::function<size_t(const void* data, size_t size, HttpGetRequest& request)>;

    HttpGetRequest(std::string userAgent, std::string url, std::string body,
                   Completion completion = {});

    void SetHeaderSink(HeaderSink sink) { m_headerSink = std::move(sink); }
    void SetBodySink(BodySink sink) { m_bodySink = std::move(sink); }
    const HeaderSink& GetHeaderSink() const { return m_headerSink; }
    const BodySink& GetBodySink() const { return m_bodySink; }

private:
    HeaderSink m_headerSink;
    BodySink m_bodySink;
};
} // namespace BrevWeb
