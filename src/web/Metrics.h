// Usage metrics: screen views, gameplay events and errors, each posted at once as one small
// JSON record through the web client, never answered, never retried. Off unless the player turns
// them on: nothing is sent, no host looked up and no name read before that.
#pragma once

#include "util/Singleton.h"

#include <cstdint>
#include <map>
#include <string>

class GlobalSettings;

class Metrics : public Singleton<Metrics>
{
public:
    static constexpr const char* kUserAgent = "Vrik2/1.0";
    // Built-in client key and endpoints; the settings may replace them.
    static constexpr const char* kDefaultClientKey = "u8jzPde0IgxLd6GncfBAepfJBd0Kh8oO";
    // The endpoint of a build configuration: "release", "staging" or any other (in-house).
    static std::string GetDefaultUrl(const std::string& configuration);

    // Disabled, with the endpoint of this build; ApplySettings turns sending on.
    Metrics();
    virtual ~Metrics();

    // Replaces the endpoint and the client key (settings). An empty text keeps the current
    // value; an endpoint that is not https (plain http to any machine, this one too) or a key
    // that is not 32 letters and digits is refused with a warning.
    void Configure(const std::string& url, const std::string& clientKey);

    // The player's saved choice: the switch "metrics" is on, or an endpoint of their own is set
    // that Configure accepts (a refused one turns nothing on).
    static bool IsChosenIn(const GlobalSettings& settings);
    // True when this run keeps sending off whatever the settings say ("nometrics").
    static bool IsOffForThisRun();
    // The player's choice from the settings: the endpoint and key, then sending on when
    // IsChosenIn holds, off otherwise. The first time sending goes on, a random install id is
    // made and saved; when it goes off the id is forgotten (and saved), so a later opt-in is a
    // new player. "nometrics" on the command line keeps sending off whatever the settings say
    // and changes nothing in them.
    void ApplySettings(GlobalSettings& settings);
    // Sending on or off; on needs an install id. "nometrics" keeps it off.
    void SetEnabled(bool enabled);
    // The id that stands for the player in every record ("user").
    void SetInstallId(std::string id);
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
    // The install id; "0" before one is set.
    std::string GetUserId() const;
    // 32 random hexadecimal digits from the system's random source: no name, address or store
    // id goes into it.
    static std::string MakeInstallId();
    // The record that Flush would post now: {"clientKey":..,"metricData":{"user":.., ...}}.
    std::string BuildRecord() const;

    static std::string IntToString(int64_t value);
    // The text with every file path cut to its last component and the user's login and
    // store names replaced by "<user>", so reports carry no personal details.
    static std::string ScrubText(const std::string& text);
    // True for an https URL whose host is a plain name or address (no user information, no
    // odd characters, a port of digits only); every other URL, plain http too, is refused.
    static bool IsAcceptableEndpoint(const std::string& url);

private:
    bool m_enabled = false;
    std::string m_installId;
    std::string m_url;
    std::string m_clientKey;
    std::map<std::string, std::string> m_pending;
};

// Module "Metrics System": creates the instance and installs the crash-report hook.
bool CreateMetricsInstance();
bool DestroyMetricsInstance();
