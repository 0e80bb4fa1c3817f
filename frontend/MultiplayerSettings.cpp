/*
 * Looks up one development switch each time it is asked, while release builds compile the lookup
 * out and simply answer false.
 */
#include "frontend/MultiplayerSettings.h"

#include "framework/AppSettings.h"

bool MultiplayerSettings::OnlineRooms() {
#ifdef VH_RELEASE_BUILD
    return false;
#else
    const auto members = AppSettings::ReadMembers();
    auto it = members.find(kOnlineRooms);
    if (it == members.end() || !it->second) return false;
    const std::string& v = *it->second;
    return v == "1" || v == "true" || v == "True" || v == "TRUE";
#endif
}
