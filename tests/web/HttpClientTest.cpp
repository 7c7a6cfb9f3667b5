// The web client against a local server: transfers, outcomes, ownership and cancellation.
#include "web/HttpClient.h"

#include "LocalHttpServer.h"
#include "support/TestSupport.h"
#include "web/CurlHttpClient.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace BrevWeb;
using TestWeb::LocalHttpServer;

namespace
{
// Counts completions and deletions of the requests of one test.
struct Tally
{
    int completions = 0;
    int deleted = 0;
    // Holds -1 until the first completion.
    int32_t lastStatus = -1;
    std::string body;
    std::vector<std::string> headers;
};

class CountedRequest : public HttpGetRequest
{
public:
    // The callback and the destructor write to the caller's tally by reference, so the tally must
    // outlive the request. Completions and deletions are counted apart because a request may be
    // deleted without having completed.
    CountedRequest(Tally& tally, const std::string& url, const std::string& body = {})
        : HttpGetRequest("Vrik2/1.0", url, body,
                         [&tally](int32_t status)
                         {
                             ++tally.completions;
                             tally.lastStatus = status;
                         }),
          m_tally(tally)
    {
    }
    ~CountedRequest() override { ++m_tally.deleted; }

private:
    Tally& m_tally;
};

// Polls until the client has nothing running; the bound only keeps a broken build from
// hanging the suite.
void RunUntilIdle(HttpClient& client)
{
    // At 5 ms a pass, 3000 passes make at least 15 seconds. Callers then check the tally, which
    // shows a transfer that did not finish.
    for (int i = 0; i < 3000 && client.GetRunningCount() > 0; ++i)
    {
        client.Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

TEST(CurlHttpClient, GetWithoutBodyAndPostWithBody)
{
    LocalHttpServer server;
    CurlHttpClient client;
    Tally get, post;
    auto first = std::make_unique<CountedRequest>(get, server.Url("/first"));
    // The sink appends because a body may arrive in several pieces, and returns the full size to
    // report that it took the whole piece.
    first->SetBodySink(
        [&get](const void* data, size_t size, HttpGetRequest&)
        {
            get.body.append(static_cast<const char*>(data), size);
            return size;
        });
    // The line is handed over with a length, so the string is built from both and does not count
    // on a terminating zero.
    first->SetHeaderSink([&get](const char* line, int length, HttpGetRequest&)
                         { get.headers.emplace_back(line, static_cast<size_t>(length)); });
    client.Submit(std::move(first));
    // A non-empty body turns this HttpGetRequest into a POST; the empty default above gives a GET.
    client.Submit(std::make_unique<CountedRequest>(post, server.Url("/write"), "{\"a\":\"b\"}"));
    EXPECT_EQ(client.GetRunningCount(), 2u);
    RunUntilIdle(client);

    for (const Tally* tally : {&get, &post})
    {
        EXPECT_EQ(tally->completions, 1);
        EXPECT_EQ(tally->deleted, 1);
        EXPECT_EQ(tally->lastStatus, kHttpDone);
    }
    EXPECT_EQ(get.body, "ok");
    ASSERT_FALSE(get.headers.empty());
    EXPECT_EQ(get.headers.front(), "HTTP/1.1 200 OK"); // line end stripped
    const auto requests = server.GetRequests();
    ASSERT_EQ(requests.size(), 2u);
    // The two transfers run side by side and may reach the server in either order, so each is
    // recognised by its path.
    for (const auto& request : requests)
    {
        EXPECT_EQ(request.userAgent, "Vrik2/1.0");
        if (request.path == "/first")
        {
            EXPECT_EQ(request.method, "GET");
            EXPECT_EQ(request.body, "");
        }
        else
        {
            EXPECT_EQ(request.method, "POST");
            EXPECT_EQ(request.body, "{\"a\":\"b\"}");
        }
    }
    // Finished transfers must have given their tokens back to the pool.
    EXPECT_EQ(client.GetTokenPool().GetInUse(), 0u);
}

TEST(CurlHttpClient, UpdateWithNothingRunningDoesNothing)
{
    CurlHttpClient client;
    client.Update();
    EXPECT_EQ(client.GetRunningCount(), 0u);
    // Zero acquisitions, not just zero in use, shows that no token was taken and given back.
    EXPECT_EQ(client.GetTokenPool().GetAcquisitions(), 0u);
}

TEST(CurlHttpClient, FailuresMapToTheirStatus)
{
    struct Case
    {
        const char* name;
        std::string url;
        int32_t status;
    };
    CurlHttpClient::Options quick;
    quick.connectTimeoutMs = 2000;
    // The total limit of 300 ms ends the transfer to the hanging server, well below the 15 seconds
    // RunUntilIdle allows.
    quick.totalTimeoutMs = 300;
    LocalHttpServer hung(LocalHttpServer::Mode::Hang);
    const Case cases[] = {
        {"closed port", "http://127.0.0.1:" + std::to_string(TestWeb::FindClosedPort()) + "/",
         kHttpConnectFailed},
        {"time-out", hung.Url("/slow"), kHttpFailed},
        {"not a web protocol", "file:///etc/passwd", kHttpFailed},
    };
    for (const Case& c : cases)
    {
        CurlHttpClient client(quick);
        Tally tally;
        client.Submit(std::make_unique<CountedRequest>(tally, c.url));
        RunUntilIdle(client);
        EXPECT_EQ(tally.completions, 1) << c.name;
        EXPECT_EQ(tally.deleted, 1) << c.name;
        EXPECT_EQ(tally.lastStatus, c.status) << c.name;
    }
}

TEST(CurlHttpClient, UploadsAreNotSupportedAndCompleteAtOnce)
{
    CurlHttpClient client;
    int32_t status = -1;
    client.Submit(std::make_unique<HttpRequest>(HttpRequest::kUpload, "Vrik2/1.0",
                                                "http://127.0.0.1:1/", "x",
                                                [&](int32_t s) { status = s; }));
    // No Update has run, so the callback must have been called inside Submit.
    EXPECT_EQ(status, kHttpFailed);
    EXPECT_EQ(client.GetRunningCount(), 0u);
}

TEST(CurlHttpClient, HungTransfersEndWithCancelledAtShutdown)
{
    LocalHttpServer hung(LocalHttpServer::Mode::Hang);
    // Declared outside the block because the client's destructor completes and deletes the
    // requests, which still write to these tallies.
    Tally a, b;
    {
        CurlHttpClient client;
        client.Submit(std::make_unique<CountedRequest>(a, hung.Url("/a")));
        client.Submit(std::make_unique<CountedRequest>(b, hung.Url("/b")));
        // Up to 400 passes of 5 ms wait until the server has seen both requests, so that the
        // client is destroyed with transfers really under way.
        for (int i = 0; i < 400 && hung.GetRequests().size() < 2; ++i)
        {
            client.Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_EQ(client.GetRunningCount(), 2u);
    }
    for (const Tally* tally : {&a, &b})
    {
        EXPECT_EQ(tally->completions, 1);
        EXPECT_EQ(tally->deleted, 1);
        EXPECT_EQ(tally->lastStatus, kHttpCancelled);
    }
}

TEST(CurlHttpClient, CancelTakesAnIdAndAStaleIdCancelsNothing)
{
    LocalHttpServer hung(LocalHttpServer::Mode::Hang);
    CurlHttpClient client;
    Tally first, second;
    auto request = std::make_unique<CountedRequest>(first, hung.Url("/one"));
    // Read before the move, as request is null afterwards and the client may have deleted the
    // object.
    const HttpRequestId id = request->GetId();
    client.Submit(std::move(request));
    client.Cancel(id);
    // Cancel completes and deletes the request before it returns; no Update is needed.
    EXPECT_EQ(first.lastStatus, kHttpCancelled);
    EXPECT_EQ(first.deleted, 1);

    // The finished request's id names nothing now, even if a new request takes its memory.
    client.Submit(std::make_unique<CountedRequest>(second, hung.Url("/two")));
    client.Cancel(id);
    EXPECT_EQ(second.completions, 0);
    EXPECT_EQ(client.GetRunningCount(), 1u);
    client.CancelAll();
    EXPECT_EQ(second.lastStatus, kHttpCancelled);
}

TEST(CurlHttpClient, CompletionMaySubmitTheNextRequest)
{
    LocalHttpServer server;
    CurlHttpClient client;
    Tally second;
    int firstDone = 0;
    client.Submit(std::make_unique<HttpGetRequest>(
        "Vrik2/1.0", server.Url("/1"), "",
        [&](int32_t)
        {
            ++firstDone;
            // The callback runs during an Update, and this Submit raises the running count before
            // that Update returns. RunUntilIdle therefore does not stop between the two requests.
            client.Submit(std::make_unique<CountedRequest>(second, server.Url("/2")));
        }));
    RunUntilIdle(client);
    EXPECT_EQ(firstDone, 1);
    EXPECT_EQ(second.lastStatus, kHttpDone);
    EXPECT_EQ(server.GetRequests().size(), 2u);
}

TEST(CurlHttpClient, HttpsChecksTheCertificateAndTheHostName)
{
    const std::string dir = TestSupport::MakeScratchDir("https");
    const std::string cert = dir + "cert.pem", key = dir + "key.pem";
    ASSERT_TRUE(TestWeb::WriteSelfSignedCertificate(cert, key));
    LocalHttpServer server(LocalHttpServer::Mode::Answer, cert, key);
    struct Case
    {
        const char* name;
        bool trustTheCertificate;
        const char* host;
        int32_t status;
    };
    // The certificate is its own issuer, so naming it as the CA file is enough to trust it. The
    // last case addresses the same server under a name the certificate does not cover, where trust
    // alone must not be enough.
    const Case cases[] = {
        {"unknown issuer", false, "127.0.0.1", kHttpFailed},
        {"trusted, matching address", true, "127.0.0.1", kHttpDone},
        {"trusted, other host name", true, "localhost", kHttpFailed},
    };
    for (const Case& c : cases)
    {
        CurlHttpClient::Options options;
        if (c.trustTheCertificate)
            options.caFile = cert;
        CurlHttpClient client(options);
        Tally tally;
        client.Submit(std::make_unique<CountedRequest>(tally, server.Url("/write", c.host)));
        RunUntilIdle(client);
        EXPECT_EQ(tally.lastStatus, c.status) << c.name;
    }
}

TEST(CurlHttpClient, PoolGrowsByABlockForTheNinthTransfer)
{
    LocalHttpServer hung(LocalHttpServer::Mode::Hang);
    CurlHttpClient client;
    // Sized up front and never grown, since the requests hold references to its elements.
    std::vector<Tally> tallies(9);
    for (Tally& tally : tallies)
        client.Submit(std::make_unique<CountedRequest>(tally, hung.Url("/p")));
    EXPECT_EQ(client.GetTokenPool().GetBlockCount(), 2u);
    EXPECT_EQ(client.GetTokenPool().GetInUse(), 9u);
    client.CancelAll();
    // Cancelling returns all nine tokens, but the pool keeps both blocks.
    EXPECT_EQ(client.GetTokenPool().GetBlockCount(), 2u);
    EXPECT_EQ(client.GetTokenPool().GetInUse(), 0u);
    for (const Tally& tally : tallies)
        EXPECT_EQ(tally.deleted, 1);
}

TEST(WebClientModule, SendWithoutAClientDeletesTheRequestUncompleted)
{
    // Removes a client an earlier test may have left, so that Send finds none.
    DestroyWebClient();
    Tally tally;
    EXPECT_FALSE(HttpRequest::Send(std::make_unique<CountedRequest>(tally, "http://127.0.0.1:1/")));
    EXPECT_EQ(tally.deleted, 1);
    // Send reports the refusal through its return value alone; the callback is not called, though
    // the request is deleted.
    EXPECT_EQ(tally.completions, 0);

    ASSERT_TRUE(CreateWebClient());
    LocalHttpServer hung(LocalHttpServer::Mode::Hang);
    EXPECT_TRUE(HttpRequest::Send(std::make_unique<CountedRequest>(tally, hung.Url("/x"))));
    UpdateWebClient();
    // Ends the hung request with kHttpCancelled while the tally and the server still exist.
    DestroyWebClient();
    EXPECT_FALSE(WebClientExists());
    EXPECT_EQ(tally.lastStatus, kHttpCancelled);
    // The tally is shared with the refused request above, so the second deletion makes 2.
    EXPECT_EQ(tally.deleted, 2);
}
} // namespace
