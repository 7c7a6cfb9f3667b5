// Usage-metrics sender. Records go nowhere until an endpoint is configured.
#include "web/Metrics.h"

#include "util/CommandLine.h"
#include "util/Log.h"

Metrics* Metrics::s_instance = nullptr;

namespace
{
void ReportCrash(const std::string& text)
{
    if (Metrics* metrics = Metrics::GetInstance())
        metrics->SendRawMetrics(text);
}
} // namespace

Metrics::Metrics() : m_enabled(!HasOption("nometrics")) {}

Metrics::~Metrics() = default;

void Metrics::SendView(const std::string& screen, const std::string& page)
{
    if (!m_enabled)
        return;
    VerboseWarning("Metrics view /%s/%s", screen.c_str(), page.c_str());
}

void Metrics::SendEvent(const std::string& category, const std::string& action,
                        const std::string& label, int value)
{
    if (!m_enabled)
        return;
    VerboseWarning("Metrics event %s/%s/%s/%d", category.c_str(), action.c_str(), label.c_str(),
                   value);
}

void Metrics::SendRawMetrics(const std::string& text)
{
    if (!m_enabled)
        return;
    Printf("Metrics::SendRawMetrics : [%s]\n", text.c_str());
}

bool CreateMetricsInstance()
{
    if (!Metrics::s_instance)
        Metrics::s_instance = new Metrics;
    SetCrashReportHook(&ReportCrash);
    return true;
}

bool DestroyMetricsInstance()
{
    SetCrashReportHook(nullptr);
    delete Metrics::s_instance;
    Metrics::s_instance = nullptr;
    return true;
}
