// Opens a web page in the user's browser.
#pragma once

#include <string>

// A url that does not start with "http" gets "http://" in front. Only http and https pages
// are opened, through xdg-open started without a shell; the result is not waited for.
// Returns false when the url was refused or the browser could not be started.
bool OpenURL(std::string url, bool minimized = false);

// The url OpenURL would open, or empty when it refuses it (pure; for tests).
std::string NormalizeWebUrl(std::string url);
