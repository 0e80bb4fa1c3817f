#pragma once

#include <functional>
#include <string>

// The studio's advertising-id plug-in: GetUserAdsID starts a request, GetCurUserAdsID answers
// "isExecuting" while it runs and then the id. The desktop has no plug-in and answers "".
struct AdsIdPlugin {
    std::function<void()> GetUserAdsID;
    std::function<std::string()> GetCurUserAdsID;

    // The installed plug-in (a copy); empty calls when none is installed.
    static AdsIdPlugin Installed();
    // Installs the plug-in's calls (an empty one restores the desktop answer).
    static void Install(AdsIdPlugin plugin);
};
