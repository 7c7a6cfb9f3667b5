// Metric records: fields, the JSON record and its post.
#include "web/Metrics.h"

#include "platform/LoginName.h"
#include "platform/StoreClient.h"
#include "script/GlobalSettings.h"
#include "util/CommandLine.h"
#include "util/Log.h"
#include "util/PathScrub.h"
#include "util/Revision.h"
#include "web/HttpClient.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>
#include <random>
#include <vector>

namespace
{
// Collects text fields, packs them into one JSON record and hands it to the HTTP client.
// ApplySettings picks the endpoint, key and install id and then decides whether sending is on. The
// Send methods do nothing while m_enabled is false; otherwise they fill m_pending through SetField
// and end in Flush, which posts BuildRecord's text and empties the map. Crash texts arrive through
// the hook that CreateMetricsInstance installs and pass ScrubText before they are logged or
// posted.
void ReportCrash(const std::string& text)
{
    if (Metrics* metrics = Metrics::GetInstance())
        metrics->SendRawMetrics(text);
}

// A JSON string literal of the text: quotation marks, backslashes and control characters
// escaped; bytes that are not UTF-8 become U+FFFD rather than an exception.
std::string JsonString(const std::string& text)
{
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool IsClientKey(const std::string& key)
{
    if (key.size() != 32)
        return false;
    for (unsigned char c : key)
    {
        if (!std::isalnum(c))
            return false;
    }
    return true;
}

// Replaces whole-word occurrences of `word` by `with`.
void ReplaceWord(std::string& text, const std::string& word, const std::string& with)
{
    // An empty word would match at every position, and a single letter would be replaced wherever
    // it stands alone in ordinary text.
    if (word.size() < 2)
        return;
    size_t at = 0;
    while ((at = text.find(word, at)) != std::string::npos)
    {
        // A match touching another word character is part of a longer word and stays: "tom" is
        // left alone in "tomcat".
        const bool before = at > 0 && Util::IsWordCharacter(text[at - 1]);
        const size_t end = at + word.size();
        const bool after = end < text.size() && Util::IsWordCharacter(text[end]);
        if (before || after)
        {
            at = end;
            continue;
        }
        text.replace(at, word.size(), with);
        // The search goes on behind the inserted text. For the word "user" and the replacement
        // "<user>", starting again at the same place would find "user" inside the brackets and
        // never finish.
        at += with.size();
    }
}

} // namespace

std::string Metrics::GetDefaultUrl(const std::string& configuration)
{
    if (configuration == "release")
        return "https://metrics.brevgames.example/write";
    if (configuration == "staging")
        return "https://metrics-staging.brevgames.example/write";
    return "https://metrics-dev.brevgames.example/write";
}

Metrics::Metrics() : m_url(GetDefaultUrl(GetBuildConfiguration())), m_clientKey(kDefaultClientKey)
{
}

bool Metrics::IsChosenIn(const GlobalSettings& settings)
{
    return settings.metrics ||
           (!settings.metrics_endpoint.empty() && IsAcceptableEndpoint(settings.metrics_endpoint));
}

bool Metrics::IsOffForThisRun()
{
    return HasOption("nometrics");
}

void Metrics::ApplySettings(GlobalSettings& settings)
{
    // Back to the built-in values first, because Configure keeps the current value for an empty
    // text; without this, an endpoint or key removed from the settings would stay in use.
    m_url = GetDefaultUrl(GetBuildConfiguration());
    m_clientKey = kDefaultClientKey;
    Configure(settings.metrics_endpoint, settings.metrics_key);
    // This leaves before the id is touched, so a run with the option neither makes nor clears the
    // saved id.
    if (IsOffForThisRun())
    {
        SetEnabled(false);
        return;
    }
    const bool wanted = IsChosenIn(settings);
    // True in just the two cases that change the id: wanted with no id (true == true) and unwanted
    // with one (false == false). In the other two nothing is saved.
    const bool idChanges = wanted == settings.metrics_id.empty();
    if (wanted && settings.metrics_id.empty())
        settings.metrics_id = MakeInstallId();
    else if (!wanted)
        settings.metrics_id.clear();
    // A settings file that cannot be written is warned by Save; the next start then makes
    // another install id.
    if (idChanges)
        (void)settings.Save();
    // The id goes first: SetEnabled refuses to turn sending on while m_installId is empty.
    SetInstallId(settings.metrics_id);
    SetEnabled(wanted);
}

void Metrics::SetEnabled(bool enabled)
{
    m_enabled = enabled && !m_installId.empty() && !IsOffForThisRun();
}

void Metrics::SetInstallId(std::string id)
{
    m_installId = std::move(id);
}

std::string Metrics::MakeInstallId()
{
    std::random_device source;
    static const char kDigits[] = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 4; ++i)
    {
        // Each 32-bit word gives eight digits, lowest four bits first: 0x1234abcd is appended as
        // "dcba4321", and four words make 32 digits.
        uint32_t word = source();
        for (int j = 0; j < 8; ++j, word >>= 4)
            id += kDigits[word & 15];
    }
    return id;
}

Metrics::~Metrics()
{
    m_enabled = false;
}

void Metrics::Configure(const std::string& url, const std::string& clientKey)
{
    if (!url.empty())
    {
        if (IsAcceptableEndpoint(url))
            m_url = url;
        else
            Warning("Metrics: ignoring endpoint %s (https only)", url.c_str());
    }
    if (!clientKey.empty())
    {
        if (IsClientKey(clientKey))
            m_clientKey = clientKey;
        else
            Warning("Metrics: ignoring a client key that is not 32 letters and digits");
    }
}

// The URL is taken apart the way the HTTP client will read it, so the host checked is the
// host a request goes to: no user information ("http://127.0.0.1:x@elsewhere/" goes to
// elsewhere), no characters a client might read otherwise, a port of digits only.
bool Metrics::IsAcceptableEndpoint(const std::string& url)
{
    // Only https: records are never sent in the clear, to this machine or any other.
    if (url.compare(0, 8, "https://") != 0)
        return false;
    const std::string rest = url.substr(8);
    // Refuses spaces, control characters, backslashes and every byte outside ASCII, in the path as
    // well as in the host.
    for (unsigned char c : url)
        if (c <= ' ' || c >= 0x7f || c == '\\')
            return false;
    const std::string authority = rest.substr(0, rest.find_first_of("/?#"));
    if (authority.find('@') != std::string::npos)
        return false;
    std::string host = authority;
    std::string port;
    // A bracketed IPv6 address has colons of its own, so the port is looked for only behind the
    // bracket: "[::1]:8443" gives host "[::1]" and port "8443", while "[::1]x" is refused.
    if (!host.empty() && host[0] == '[')
    {
        const size_t close = host.find(']');
        if (close == std::string::npos)
            return false;
        port = host.substr(close + 1);
        host = host.substr(0, close + 1);
        if (!port.empty() && port[0] != ':')
            return false;
        port = port.empty() ? port : port.substr(1);
    }
    else if (const size_t colon = host.find(':'); colon != std::string::npos)
    {
        // Cut at the first colon, so in "a:1:2" the port becomes "1:2" and fails the digits test
        // below.
        port = host.substr(colon + 1);
        host = host.substr(0, colon);
    }
    if (host.empty() || port.size() > 5 ||
        !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    if (host[0] != '[' && !std::all_of(host.begin(), host.end(),
                                       [](char c) {
                                           return std::isalnum(static_cast<unsigned char>(c)) ||
                                                  c == '.' || c == '-';
                                       }))
        return false;
    return true;
}

void Metrics::SetField(const char* key, std::string value)
{
    if (key)
        m_pending[key] = std::move(value);
}

void Metrics::SetIntField(const char* key, int64_t value)
{
    SetField(key, IntToString(value));
}

std::string Metrics::IntToString(int64_t value)
{
    return std::to_string(value);
}

std::string Metrics::GetUserId() const
{
    return m_installId.empty() ? "0" : m_installId;
}

std::string Metrics::BuildRecord() const
{
    // "user" opens the metric data once; a pending field of that name never repeats it.
    std::string data = "{\"user\":" + JsonString(GetUserId());
    // The map gives the fields in key order, whatever order they were set in. Values are written
    // as strings, so the number 5 appears as "5".
    for (const auto& [key, value] : m_pending)
    {
        if (key == "user")
            continue;
        data += ", " + JsonString(key) + ":" + JsonString(value);
    }
    data += "}";
    return "{\"clientKey\":" + JsonString(m_clientKey) + ",\"metricData\":" + data + "}";
}

void Metrics::Flush()
{
    if (m_enabled)
    {
        if (HasOption("verbose"))
            Printf("Metrics: posting %s\n", BuildRecord().c_str());
        auto request = std::make_unique<BrevWeb::HttpGetRequest>(kUserAgent, m_url, BuildRecord());
        BrevWeb::HttpRequest::Send(std::move(request));
    }
    // Emptied while disabled too, so fields gathered with sending off do not go out in the first
    // record after it is turned on.
    m_pending.clear();
}

void Metrics::SendView(const std::string& screen, const std::string& area)
{
    if (!m_enabled)
        return;
    SetField("view", "/" + screen + "/" + area);
    Flush();
}

void Metrics::SendEvent(const std::string& category, const std::string& action,
                        const std::string& label, int value)
{
    if (!m_enabled)
        return;
    SendEventFields(category, action, label, IntToString(value));
}

void Metrics::SendEventFields(const std::string& category, const std::string& action,
                              const std::string& label, const std::string& value)
{
    if (!m_enabled)
        return;
    SetField("category", category);
    SetField("action", action);
    SetField("label", label);
    SetField("value", value);
    Flush();
}

void Metrics::SendRawMetrics(const std::string& text)
{
    if (!m_enabled)
        return;
    // Scrubbed before the log line as well as the post: both use only this copy.
    const std::string scrubbed = ScrubText(text);
    Printf("Metrics::SendRawMetrics : [%s]\n", scrubbed.c_str());
    SetField("raw", scrubbed);
    Flush();
}

std::string Metrics::ScrubText(const std::string& text)
{
    std::string out = Util::WithoutPaths(text);
    ReplaceWord(out, GetLoginName(), "<user>");
    ReplaceWord(out, GetStoreClient()->GetUserName(), "<user>");
    return out;
}

bool CreateMetricsInstance()
{
    Metrics::Create();
    SetCrashReportHook(&ReportCrash);
    return true;
}

bool DestroyMetricsInstance()
{
    // The hook goes before the instance, so a crash report is no longer passed here while the
    // instance is being destroyed.
    SetCrashReportHook(nullptr);
    return Metrics::Destroy();
}
