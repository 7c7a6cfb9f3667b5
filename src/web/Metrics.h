// Usage metrics: views, events and raw records sent to the configured endpoint.
// A stand-in until the metrics service lands: records are written to the log, never sent.
#pragma once

#include <string>

class Metrics
{
public:
    // Enabled unless the option "nometrics" was given.
    Metrics();
    virtual ~Metrics();
    static Metrics* GetInstance() { return s_instance; }

    bool IsEnabled() const { return m_enabled; }
    void SendView(const std::string& screen, const std::string& page);
    void SendEvent(const std::string& category, const std::string& action,
                   const std::string& label, int value);
    void SendRawMetrics(const std::string& text);

private:
    static Metrics* s_instance;
    friend bool CreateMetricsInstance();
    friend bool DestroyMetricsInstance();
    bool m_enabled = true;
};

bool CreateMetricsInstance();
bool DestroyMetricsInstance();
