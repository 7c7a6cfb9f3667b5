// libcurl transfers: options, callbacks, the per-frame poll and cancellation.
#include "web/CurlHttpClient.h"

#include "util/Log.h"

#include <curl/curl.h>
#include <string>
#include <vector>

namespace BrevWeb
{
namespace
{
// Header lines without their line end; never strips the first character.
size_t OnHeader(char* data, size_t size, size_t count, void* user)
{
    const size_t length = size * count;
    auto* request = static_cast<HttpGetRequest*>(user);
    std::string line(data, length);
    while (line.size() > 1 && (line.back() == '\r' || line.back() == '\n'))
        line.pop_back();
    if (request->GetHeaderSink())
        request->GetHeaderSink()(line.c_str(), static_cast<int>(line.size()), *request);
    return length;
}

// The answer body goes to the body sink, or nowhere (libcurl would print it otherwise).
size_t OnBody(char* data, size_t size, size_t count, void* user)
{
    const size_t length = size * count;
    auto* request = static_cast<HttpGetRequest*>(user);
    if (request == nullptr || !request->GetBodySink())
        return length;
    return request->GetBodySink()(data, length, *request);
}
} // namespace

int32_t StatusFromCurlResult(int curlResult)
{
    switch (curlResult)
    {
    case CURLE_OK:
        return kHttpDone;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
        return kHttpResolveFailed;
    case CURLE_COULDNT_CONNECT:
        return kHttpConnectFailed;
    default:
        return kHttpFailed;
    }
}

void PoolRelease(CurlHttpClient::Token& token)
{
    if (token.easy)
        curl_easy_cleanup(token.easy);
    token.easy = nullptr;
}

CurlHttpClient::CurlHttpClient(const Options& options) : m_options(options)
{
    curl_global_init(CURL_GLOBAL_ALL);
    m_multi = curl_multi_init();
    // Without the threaded resolver a name lookup would hold up the frame that polls it.
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    if (info == nullptr || (info->features & CURL_VERSION_ASYNCHDNS) == 0)
        Warning("Web client: libcurl resolves names synchronously; lookups may stall a frame");
}

CurlHttpClient::~CurlHttpClient()
{
    CancelAll();
    if (m_multi)
        curl_multi_cleanup(m_multi);
    curl_global_cleanup();
}

bool CurlHttpClient::Configure(Token& token)
{
    CURL* easy = token.easy;
    HttpRequest& request = *token.request;
    bool ok = true;
    auto set = [&](CURLoption option, auto value)
    {
        if (curl_easy_setopt(easy, option, value) != CURLE_OK)
            ok = false;
    };
    set(CURLOPT_PRIVATE, static_cast<void*>(&token));
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_USERAGENT, request.GetUserAgent().c_str());
    set(CURLOPT_URL, request.GetUrl().c_str());
    // Only web protocols, no redirects: a metrics URL from a settings file cannot reach files.
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_FOLLOWLOCATION, 0L);
    // Certificates and host names are always checked.
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    if (!m_options.caFile.empty())
        set(CURLOPT_CAINFO, m_options.caFile.c_str());
#if LIBCURL_VERSION_NUM >= 0x075700
    // Cancelling a transfer whose name lookup still runs leaves the lookup thread behind
    // rather than waiting for it.
    set(CURLOPT_QUICK_EXIT, 1L);
#endif
    set(CURLOPT_CONNECTTIMEOUT_MS, m_options.connectTimeoutMs);
    set(CURLOPT_TIMEOUT_MS, m_options.totalTimeoutMs);
    if (!request.GetBody().empty())
    {
        // The request keeps the body alive until it completes, so libcurl need not copy it.
        set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.GetBody().size()));
        set(CURLOPT_POSTFIELDS, request.GetBody().data());
    }
    auto* get = dynamic_cast<HttpGetRequest*>(&request);
    if (get && get->GetHeaderSink())
    {
        set(CURLOPT_HEADERFUNCTION, &OnHeader);
        set(CURLOPT_HEADERDATA, static_cast<void*>(get));
    }
    set(CURLOPT_WRITEFUNCTION, &OnBody);
    set(CURLOPT_WRITEDATA, static_cast<void*>(get));
    return ok;
}

void CurlHttpClient::Submit(std::unique_ptr<HttpRequest> request)
{
    if (!request)
        return;
    request->SetStatus(kHttpSubmitted);
    Token* token = m_tokens.Acquire();
    token->request = std::move(request);
    if (token->request->GetType() == HttpRequest::kTransfer && m_multi)
        token->easy = curl_easy_init();
    if (token->easy && Configure(*token) && curl_multi_add_handle(m_multi, token->easy) == CURLM_OK)
    {
        m_running.push_back(token);
        return;
    }
    Complete(token, kHttpFailed);
}

void CurlHttpClient::Complete(Token* token, int32_t status)
{
    std::unique_ptr<HttpRequest> request = std::move(token->request);
    m_tokens.Release(token);
    request->SetStatus(status);
    request->OnComplete();
}

void CurlHttpClient::Cancel(HttpRequestId id)
{
    for (auto it = m_running.begin(); it != m_running.end(); ++it)
    {
        Token* token = *it;
        if (token->request->GetId() != id)
            continue;
        curl_multi_remove_handle(m_multi, token->easy);
        m_running.erase(it);
        Complete(token, kHttpCancelled);
        return;
    }
}

void CurlHttpClient::CancelAll()
{
    while (!m_running.empty())
        Cancel(m_running.front()->request->GetId());
}

void CurlHttpClient::Update()
{
    if (m_running.empty())
        return;
    int stillRunning = 0;
    curl_multi_perform(m_multi, &stillRunning);
    if (static_cast<size_t>(stillRunning) == m_running.size())
        return;

    // Finished transfers leave the list first; completions run afterwards, so a completion
    // may submit or cancel requests freely.
    std::vector<std::pair<Token*, int32_t>> finished;
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(m_multi, &queued))
    {
        if (message->msg != CURLMSG_DONE)
            continue;
        for (auto it = m_running.begin(); it != m_running.end(); ++it)
        {
            if ((*it)->easy != message->easy_handle)
                continue;
            Token* token = *it;
            const int32_t status = StatusFromCurlResult(message->data.result);
            curl_multi_remove_handle(m_multi, token->easy);
            m_running.erase(it);
            finished.emplace_back(token, status);
            break;
        }
    }
    for (auto& [token, status] : finished)
        Complete(token, status);
}
} // namespace BrevWeb
