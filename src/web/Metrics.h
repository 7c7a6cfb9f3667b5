// Usage metrics: screen views, gameplay events and errors, each posted at once as one small
// JSON record through the web client, never answered, never retried.
#pragma once

#include <cstdint>
#include <map>
#include <string>

class Metrics
{
public:
    static constexpr const char* kUserAgent = "Vrik2/1.0";
    // Built-in client key and endpoints; the settings may replace them.
    static constexpr const char* kDefaultClientKey = "u8jzPde0IgxLd6GncfBAepfJBd0Kh8oO";
    // The endpoint of a build configuration: "release", "staging" or any other (in-house).
    static std::string GetDefaultUrl(const std::string& configuration);

    // Enabled unless the option "nometrics" was given; the endpoint of this build.
    Metrics();
    virtual ~Metrics();
    static Metrics* GetInstance() { return s_instance; }

    // Replaces the endpoint and the client key (settings). An empty text keeps the current
    // value; an endpoint that is not https (plain http only to this machine) or a key that is
    // not 32 letters and digits is refused with a warning.
    void Configure(const std::string& url, const std::string& clientKey);

    bool IsEnabled() const { return m_enabled; }
    // Fields of the next record; a later value of a key replaces the earlier one. They are
    // kept whether sending is enabled or not, until the next Flush.
    void SetField(const char* key, std::string value);
    void SetIntField(const char* key, int64_t value);
    // Posts the record of the pending fields when enabled; empties them in every case.
    void Flush();

    // Field "view" = "/" + screen + "/" + area, then Flush. Nothing when disabled.
    void SendView(const std::string& screen, const std::string& area);
    void SendEvent(const std::string& category, const std::string& action, const std::string& label,
                   int value);
    void SendEventFields(const std::string& category, const std::string& action,
                         const std::string& label, const std::string& value);
    // An error report ("Error:Lua/...", "Error:Crash/..."): logged, then posted as the field
    // "raw" with paths and user names taken out.
    void SendRawMetrics(const std::string& text);

    const std::string& GetUrl() const { return m_url; }
    const std::string& GetClientKey() const { return m_clientKey; }
    // The store user's id as decimal text; "0" without a store user.
    std::string GetUserId() const;
    // The record that Flush would post now: {"clientKey":..,"metricData":{"user":.., ...}}.
    std::string BuildRecord() const;

    static std::string IntToString(int64_t value);
    // The text with every file path cut to its last component and the user's login and
    // store names replaced by "<user>", so reports carry no personal details.
    static std::string ScrubText(const std::string& text);
    // True for an https URL, or a plain http URL to 127.0.0.1 or localhost.
    static bool IsAcceptableEndpoint(const std::string& url);

private:
    static Metrics* s_instance;
    friend bool CreateMetricsInstance();
    friend bool DestroyMetricsInstance();

    bool m_enabled;
    std::string m_url;
    std::string m_clientKey;
    std::map<std::string, std::string> m_pending;
};

// Module "Metrics System": creates the instance and installs the crash-report hook.
bool CreateMetricsInstance();
bool DestroyMetricsInstance();
