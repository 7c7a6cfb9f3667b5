// Opens a web page in the user's browser.
#pragma once

#include <atomic>
#include <memory>
#include <string>

// A url that does not start with "http" gets "http://" in front. Only http and https pages
// are opened, through xdg-open started without a shell; the result is not waited for.
// Returns false when the url was refused or the browser could not be started.
bool OpenURL(std::string url, bool minimized = false);

// The outcome of one page opening: pending while the launcher runs, then opened (it ended
// well) or failed (refused, not started, or it ended with an error: no browser to hand the
// page to). Safe to read from the main thread while the launcher's reaper fills it in.
class UrlOpening
{
public:
    enum State
    {
        Pending,
        Opened,
        Failed,
    };
    State Get() const { return m_state.load(); }
    void Set(State state) { m_state.store(state); }

private:
    std::atomic<State> m_state{Pending};
};

// OpenURL, with its outcome to watch (never null). The launcher is xdg-open, or the program
// the environment variable VRIK_URL_OPENER names (tests).
std::shared_ptr<const UrlOpening> OpenURLWatched(std::string url);

// The url OpenURL would open, or empty when it refuses it (pure; for tests).
std::string NormalizeWebUrl(std::string url);
