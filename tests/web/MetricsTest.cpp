// Usage metrics: the record's exact text, off until the player turns them on, the "nometrics"
// switch, the install id, scrubbing and posting over HTTPS.
#include "web/Metrics.h"

#include "LocalHttpServer.h"
#include "platform/StoreClient.h"
#include "script/GlobalSettings.h"
#include "support/TestSupport.h"
#include "util/CommandLine.h"
#include "web/CurlHttpClient.h"
#include "web/HttpClient.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>

namespace
{
// Checks Metrics from the text of a single record up to posts received by a local HTTPS server.
// Record tests set fields and compare BuildRecord with the string Record puts together. Network
// tests build an HttpsEndpoint, which also installs the web client, then configure Metrics, send,
// call Pump until nothing is running and read what the server saw. The command line, the store
// client and the web client are shared by the whole process, so the fixture resets them around the
// tests. The endpoint is a local of the test body, so its server has stopped before TearDown
// destroys the client.
const std::string kKey = Metrics::kDefaultClientKey;

// metricData must bring its own leading comma and space, since it is appended straight after the
// user field. Passing ", \"a\":\"1\"" gives a metricData object of {"user":"0", "a":"1"}. The
// default user "0" is what a record carries while no install id is set.
std::string Record(const std::string& metricData, const std::string& user = "0")
{
    return "{\"clientKey\":\"" + kKey + "\",\"metricData\":{\"user\":\"" + user + "\"" +
           metricData + "}}";
}

// Has the form the settings test demands of a generated id: 32 lowercase hex digits.
const std::string kInstallId = "0123456789abcdef0123456789abcdef";

// Metrics as a player who turned them on has them.
void TurnOn(Metrics& metrics)
{
    // The switch alone is not enough: without an id IsEnabled stays false.
    metrics.SetInstallId(kInstallId);
    metrics.SetEnabled(true);
}

// Every kind of report the game makes, one after the other.
void SendEveryKind(Metrics& metrics)
{
    metrics.SendView("World", "StartGame");
    metrics.SendEvent("Level", "Complete", "forest_01", 42);
    metrics.SendEventFields("Level", "PressPlay", "forest_01", "1");
    metrics.SendRawMetrics("Error:Lua/x");
    // A record built by hand: fields collect until Flush, which also clears them for the next
    // record.
    metrics.SetField("action", "completed");
    metrics.SetIntField("stars", 3);
    metrics.Flush();
}

class MetricsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ClearCommandLine();
        SetStoreClient(CreateNoStore());
    }
    void TearDown() override
    {
        // Removes the client that HttpsEndpoint installed, so the next test does not inherit one
        // that trusts this test's certificate.
        DestroyWebClient();
        SetStoreClient(nullptr);
        ClearCommandLine();
    }
    // Drives the web client until no transfer is running, for at most 2000 rounds of 5 ms, about
    // 10 seconds of sleep. Running out of rounds does not fail by itself; the checks after the
    // call notice what is missing. Without a client it returns at once.
    void Pump()
    {
        for (int i = 0; i < 2000 && GetWebClient() && GetWebClient()->GetRunningCount() > 0; ++i)
        {
            UpdateWebClient();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
};

TEST_F(MetricsTest, GoldenRecords)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<const char*, std::string>> fields;
        std::string metricData;
    };
    // Keys come out sorted whatever the order they were set in, and a byte that is not valid UTF-8
    // turns into the three bytes of U+FFFD. The literals are split before "b" because b is a hex
    // digit and would otherwise be read as part of the \x escape.
    const Case cases[] = {
        {"no fields", {}, ""},
        {"start view", {{"view", "/StartGame/World"}}, ", \"view\":\"/StartGame/World\""},
        {"key order", {{"b", "2"}, {"a", "1"}}, ", \"a\":\"1\", \"b\":\"2\""},
        {"later value wins", {{"a", "1"}, {"a", "3"}}, ", \"a\":\"3\""},
        {"escapes",
         {{"raw", "say \"hi\"\\ now\n\x01"}},
         ", \"raw\":\"say \\\"hi\\\"\\\\ now\\n\\u0001\""},
        {"user is never repeated", {{"user", "0"}, {"raw", "x"}}, ", \"raw\":\"x\""},
        {"bytes that are not UTF-8",
         {{"raw", "a\xff"
                  "b"}},
         ", \"raw\":\"a\xef\xbf\xbd"
         "b\""},
    };
    for (const Case& c : cases)
    {
        // A fresh object per case, so no field carries over from the case before.
        Metrics metrics;
        for (const auto& [key, value] : c.fields)
            metrics.SetField(key, value);
        EXPECT_EQ(metrics.BuildRecord(), Record(c.metricData)) << c.name;
    }
}

TEST_F(MetricsTest, IntegerFieldsAreDecimalText)
{
    Metrics metrics;
    metrics.SetIntField("m", -1);
    // 2 to the power of 40 does not fit in 32 bits, so a narrower conversion on the way to text
    // would show; the cast makes the shift itself 64 bits wide.
    metrics.SetIntField("t", int64_t(1) << 40);
    EXPECT_EQ(metrics.BuildRecord(), Record(", \"m\":\"-1\", \"t\":\"1099511627776\""));
}

TEST_F(MetricsTest, NoMetricsSendsNothing)
{
    // The server and its certificate work, so a connection count of 0 at the end is down to the
    // switch and not to an unreachable address.
    TestWeb::HttpsEndpoint endpoint(TestSupport::MakeScratchDir("metrics-nometrics"));
    ASSERT_TRUE(endpoint.made);
    const TestWeb::LocalHttpServer& server = endpoint.server;
    const char* argv[] = {"vrik2", "-nometrics"};
    // One dash here and two in the settings test: both spellings have to work.
    ParseCommandLine(2, const_cast<char**>(argv));
    Metrics metrics;
    metrics.Configure(endpoint.Url(), "");
    TurnOn(metrics);
    EXPECT_FALSE(metrics.IsEnabled());
    metrics.SetField("kept", "1");
    metrics.SendView("Level", "");
    metrics.SendEvent("Level", "Start", "a", 1);
    metrics.SendRawMetrics("Error:Lua/x");
    // While sending is off, the Send calls neither add their own fields to the pending record nor
    // clear what SetField put there. Flush does clear it, even though nothing is posted.
    EXPECT_EQ(metrics.BuildRecord(), Record(", \"kept\":\"1\"", kInstallId));
    metrics.Flush();
    EXPECT_EQ(metrics.BuildRecord(), Record("", kInstallId));
    Pump();
    EXPECT_EQ(GetWebClient()->GetRunningCount(), 0u);
    EXPECT_EQ(server.GetConnectionCount(), 0);
}

TEST_F(MetricsTest, OffUntilTurnedOnSoNothingIsPostedOrLookedUp)
{
    TestWeb::HttpsEndpoint endpoint(TestSupport::MakeScratchDir("metrics-off"));
    ASSERT_TRUE(endpoint.made);
    const TestWeb::LocalHttpServer& server = endpoint.server;
    Metrics metrics;
    metrics.Configure(endpoint.Url(), "");
    EXPECT_FALSE(metrics.IsEnabled());
    // Runs through the different ways of sending, so a path that forgot to ask whether metrics are
    // on would show up as a connection.
    SendEveryKind(metrics);
    Pump();
    EXPECT_EQ(server.GetConnectionCount(), 0);
    // Sending needs an install id: on without one stays off.
    metrics.SetEnabled(true);
    EXPECT_FALSE(metrics.IsEnabled());
    SendEveryKind(metrics);
    Pump();
    EXPECT_EQ(server.GetConnectionCount(), 0);
}

// The settings decide: the switch or an endpoint of the player's turns sending on and makes the
// install id once; off forgets it; "nometrics" keeps sending off and leaves the settings alone.
// An endpoint that is refused (not https) turns nothing on: the switch alone decides then.
TEST_F(MetricsTest, SettingsTurnSendingOnAndOff)
{
    // Refused endpoints are logged; the capture and the disabled debug output keep these expected
    // messages out of the test's output.
    TestSupport::LogCapture log;
    SetDebugOutputEnabled(false);
    const std::string path = TestSupport::MakeScratchDir("metrics-settings") + "settings.ini";
    struct Case
    {
        const char* name;
        bool nometrics;
        bool metrics;
        const char* endpoint;
        bool sending;
    };
    // In the last row the endpoint is refused but the switch is on, so sending is on and the
    // address in use must still be an https one.
    const Case cases[] = {
        {"defaults", false, false, "", false},
        {"switch on", false, true, "", true},
        {"an endpoint of the player's", false, false, "https://metrics.example.org/write", true},
        {"nometrics over the switch", true, true, "", false},
        {"a refused endpoint", false, false, "file:///etc/passwd", false},
        {"a refused plain-http endpoint", false, false, "http://metrics.example.org/", false},
        {"a refused plain-http endpoint on this machine", false, false, "http://127.0.0.1:9/x",
         false},
        {"a refused endpoint beside the switch on", false, true, "file:///etc/passwd", true},
    };
    for (const Case& c : cases)
    {
        ClearCommandLine();
        if (c.nometrics)
        {
            const char* argv[] = {"vrik2", "--nometrics"};
            ParseCommandLine(2, const_cast<char**>(argv));
        }
        // Removes the file the previous case may have saved, so the text read below belongs to
        // this case.
        std::remove(path.c_str());
        GlobalSettings settings(0, 0, path);
        settings.metrics = c.metrics;
        settings.metrics_endpoint = c.endpoint;
        Metrics metrics;
        metrics.ApplySettings(settings);
        EXPECT_EQ(metrics.IsEnabled(), c.sending) << c.name;
        // IsChosenIn reports the player's choice and not whether sending happens. With "nometrics"
        // over the switch, sending is false but the choice is still true; with a refused endpoint
        // and no switch both are false.
        EXPECT_EQ(Metrics::IsChosenIn(settings), c.metrics || c.sending) << c.name;
        EXPECT_EQ(metrics.GetUrl().rfind("https://", 0), 0u) << c.name << ": " << metrics.GetUrl();
        const std::string text = TestSupport::ReadFileBytes(path);
        if (c.sending)
        {
            ASSERT_EQ(settings.metrics_id.size(), 32u) << c.name;
            EXPECT_EQ(settings.metrics_id.find_first_not_of("0123456789abcdef"), std::string::npos);
            EXPECT_EQ(metrics.GetUserId(), settings.metrics_id) << c.name;
            EXPECT_NE(text.find(settings.metrics_id), std::string::npos) << c.name << ": saved";
            // The same player keeps the id; a second install gets its own.
            const std::string id = settings.metrics_id;
            // Applying the same settings again must find the id already there and not make a new
            // one.
            metrics.ApplySettings(settings);
            EXPECT_EQ(settings.metrics_id, id);
            EXPECT_NE(Metrics::MakeInstallId(), id);
            // Off forgets it.
            settings.metrics = false;
            settings.metrics_endpoint.clear();
            metrics.ApplySettings(settings);
            EXPECT_FALSE(metrics.IsEnabled()) << c.name;
            EXPECT_TRUE(settings.metrics_id.empty()) << c.name;
            // Forgetting covers the file as well: the old id may not remain in the saved settings.
            EXPECT_EQ(TestSupport::ReadFileBytes(path).find(id), std::string::npos) << c.name;
        }
        else
        {
            EXPECT_TRUE(settings.metrics_id.empty()) << c.name;
            EXPECT_EQ(text.find("metrics_id"), std::string::npos) << c.name;
            EXPECT_EQ(metrics.GetUserId(), "0") << c.name;
        }
    }
    SetDebugOutputEnabled(true);
}

// Turned on, every record goes to the endpoint over HTTPS (certificate and host name checked)
// with the install id for the player and no login name anywhere.
TEST_F(MetricsTest, RecordsGoOverHttpsWithTheInstallIdAndNoName)
{
    TestWeb::HttpsEndpoint endpoint(TestSupport::MakeScratchDir("metrics-https"));
    ASSERT_TRUE(endpoint.made);
    const TestWeb::LocalHttpServer& server = endpoint.server;
    const char* login = std::getenv("USER");
    // Copied because setenv may invalidate the pointer that getenv returned.
    const std::string saved = login ? login : "";
    // A known login name gives the scrubber something to find, whoever runs the test.
    setenv("USER", "marjatta", 1);

    const std::string url = endpoint.Url();
    Metrics metrics;
    metrics.Configure(url, "");
    TurnOn(metrics);
    metrics.SendView("World", "StartGame");
    metrics.SendRawMetrics("Error:Lua/player marjatta failed in /home/marjatta/x.lua");
    Pump();
    auto requests = server.GetRequests();
    // An ASSERT, because the lines below index the vector.
    ASSERT_EQ(requests.size(), 2u);
    // The posts may arrive in either order. The bodies are alike up to the first key after the
    // user, so sorting puts "raw" before "view".
    std::sort(requests.begin(), requests.end(),
              [](const auto& a, const auto& b) { return a.body < b.body; });
    // The bare name becomes <user>, while the path loses its folders, and the name with them, down
    // to x.lua.
    EXPECT_EQ(requests[0].body,
              Record(", \"raw\":\"Error:Lua/player <user> failed in x.lua\"", kInstallId));
    EXPECT_EQ(requests[1].body, Record(", \"view\":\"/World/StartGame\"", kInstallId));
    for (const auto& request : requests)
    {
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.path, "/write");
        EXPECT_EQ(request.body.find("marjatta"), std::string::npos);
    }
    // A variable that was not set is removed again, which differs from leaving it set to an empty
    // string.
    if (login)
        setenv("USER", saved.c_str(), 1);
    else
        unsetenv("USER");
}

TEST_F(MetricsTest, PostsEachRecordToTheEndpoint)
{
    TestWeb::HttpsEndpoint endpoint(TestSupport::MakeScratchDir("metrics-posts"));
    ASSERT_TRUE(endpoint.made);
    const TestWeb::LocalHttpServer& server = endpoint.server;
    Metrics metrics;
    metrics.Configure(endpoint.Url(), "");
    TurnOn(metrics);
    ASSERT_EQ(metrics.GetUrl(), endpoint.Url());
    metrics.SendView("Level", "");
    metrics.SendEvent("Level", "Complete", "hub1/level2", 42);
    Pump();
    auto requests = server.GetRequests();
    ASSERT_EQ(requests.size(), 2u);
    // Sorted by body, the event comes first: its first key is "action" and the view's is "view".
    std::sort(requests.begin(), requests.end(),
              [](const auto& a, const auto& b) { return a.body < b.body; });
    for (const auto& request : requests)
    {
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.path, "/write");
        EXPECT_EQ(request.userAgent, "Vrik2/1.0");
    }
    EXPECT_EQ(requests[1].body, Record(", \"view\":\"/Level/\"", kInstallId));
    EXPECT_EQ(requests[0].body, Record(", \"action\":\"Complete\", \"category\":\"Level\", "
                                       "\"label\":\"hub1/level2\", \"value\":\"42\"",
                                       kInstallId));
}

TEST_F(MetricsTest, ConfigureTakesOnlySafeEndpointsAndWellFormedKeys)
{
    TestSupport::LogCapture log;
    SetDebugOutputEnabled(false);
    Metrics metrics;
    const std::string defaultUrl = metrics.GetUrl();
    EXPECT_EQ(defaultUrl.rfind("https://", 0), 0u);
    EXPECT_EQ(defaultUrl.substr(defaultUrl.size() - 6), "/write");
    // Only https, as the README and the man page say: plain HTTP is refused even to this
    // machine (it would send the install id in the clear). The host a request would really go
    // to is the one checked: user information, odd characters and ports that are no numbers.
    const char* refused[] = {"http://metrics.example/write",
                             "http://127.0.0.1:9/x",
                             "http://localhost/x",
                             "http://[::1]:80/",
                             "http://127.0.0.1",
                             "file:///etc/passwd",
                             "https://",
                             "ftp://x/write",
                             "http://127.0.0.1.evil.example/write",
                             "http://127.0.0.1:9@localhost:18766/x",
                             "http://127.0.0.1:x@other.example/",
                             "http://localhost@other.example/",
                             "https://user:pw@metrics.example/write",
                             "http://127.0.0.1:80x/",
                             "http://127.0.0.1\\@other.example/",
                             "http://127.0.0.1 /x",
                             "http://[::1/x",
                             "https:///write"};
    for (const char* url : refused)
    {
        metrics.Configure(url, "");
        EXPECT_EQ(metrics.GetUrl(), defaultUrl) << url;
    }
    // Loopback addresses are fine over https, and the port, the IPv6 brackets and the query must
    // be kept exactly as given.
    for (const char* url : {"https://127.0.0.1:18766/x", "https://localhost/x", "https://[::1]:80/",
                            "https://metrics.example.org:8443/write?x=1"})
    {
        metrics.Configure(url, "");
        EXPECT_EQ(metrics.GetUrl(), url);
    }
    metrics.Configure("https://metrics.example.org/write", "");
    EXPECT_EQ(metrics.GetUrl(), "https://metrics.example.org/write");

    // One key is too short, one has 32 characters but ends in a punctuation mark, and one has 33.
    // The key accepted below is 32 letters and digits.
    for (const char* key :
         {"short", "u8jzPde0IgxLd6GncfBAepfJBd0Kh8o!", "u8jzPde0IgxLd6GncfBAepfJBd0Kh8oOx"})
    {
        metrics.Configure("", key);
        EXPECT_EQ(metrics.GetClientKey(), kKey) << key;
    }
    metrics.Configure("", "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
    EXPECT_EQ(metrics.GetClientKey(), "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
    // One message per refusal and none for accepted values: 18 addresses and 3 keys make 21.
    EXPECT_EQ(log.Count("Metrics: ignoring"), static_cast<int>(std::size(refused)) + 3);
    SetDebugOutputEnabled(true);
}

TEST_F(MetricsTest, ErrorTextsLoseTheirPathsAndUserNames)
{
    const char* login = std::getenv("USER");
    const std::string saved = login ? login : "";
    setenv("USER", "marjatta", 1);
    struct Case
    {
        std::string in;
        std::string out;
    };
    // Folders go but the file name, the line number and the message stay, so a report can still be
    // used. This covers home, "~" and Windows paths; a "DATA:" path is left as it is. The login
    // name is replaced only as a whole word, so "marjattas" stays.
    const Case cases[] = {
        {"Error:Lua/[string \"/home/marjatta/.local/share/Brev/Vrik2/x.lua\"]:3: boom",
         "Error:Lua/[string \"x.lua\"]:3: boom"},
        {"Error:Lua//home/marjatta/levels/a.lua:3: bad", "Error:Lua/a.lua:3: bad"},
        {"Error:Crash/cannot open C:\\Users\\marjatta\\level.vrk now",
         "Error:Crash/cannot open level.vrk now"},
        {"Error:Lua/~/game/b.lua:1: x", "Error:Lua/b.lua:1: x"},
        {"Error:Lua/player marjatta failed", "Error:Lua/player <user> failed"},
        {"Error:Lua/DATA:objects/walker.lua:12: nil value",
         "Error:Lua/DATA:objects/walker.lua:12: nil value"},
        {"Error:Lua/marjattas stays", "Error:Lua/marjattas stays"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Metrics::ScrubText(c.in), c.out) << c.in;
    // Later tests in this process see the same environment, so the login name is put back.
    if (login)
        setenv("USER", saved.c_str(), 1);
    else
        unsetenv("USER");
}
} // namespace
