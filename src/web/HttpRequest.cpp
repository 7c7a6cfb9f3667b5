// Requests and their hand-over to the web client.
#include "web/HttpRequest.h"

#include "web/HttpClient.h"

namespace BrevWeb
{
namespace
{
// Counting starts at 1, so 0 names no request. The counter is not atomic, so requests must be
// built on the main thread.
HttpRequestId g_nextId = 1;
} // namespace

HttpRequest::HttpRequest(Type type, std::string userAgent, std::string url, std::string body,
                         Completion completion)
    : m_id(g_nextId++), m_completion(std::move(completion)), m_type(type),
      m_userAgent(std::move(userAgent)), m_url(std::move(url)), m_body(std::move(body))
{
}

bool HttpRequest::Send(std::unique_ptr<HttpRequest> request)
{
    return SubmitHttpRequest(std::move(request));
}

// The completion is optional, and calling an empty std::function would throw. The final status has
// to be set before this call.
void HttpRequest::OnComplete()
{
    if (m_completion)
        m_completion(m_status);
}

bool HttpRequest::IsHttps() const
{
    // A URL shorter than five characters simply compares unequal; nothing is thrown.
    return m_url.compare(0, 5, "https") == 0;
}

HttpGetRequest::HttpGetRequest(std::string userAgent, std::string url, std::string body,
                               Completion completion)
    : HttpRequest(kTransfer, std::move(userAgent), std::move(url), std::move(body),
                  std::move(completion))
{
}
} // namespace BrevWeb
