/*
 * Builds an AccountSettings from the members of the settings file. Load starts with the struct's
 * defaults and lets each of its three keys replace one field, provided the text passes that key's
 * shape check. The fields are judged separately, so one unusable entry leaves the other two
 * unaffected.
 */
#include "backend/AccountSettings.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "engine/core/Log.h"
#include "framework/AppSettings.h"

namespace {

// True for an empty text as well, so Load pairs it with an exact length.
bool IsLowerHex(const std::string& v) {
    return std::all_of(v.begin(), v.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f');
    });
}

bool IsAlnum(const std::string& v) {
    return std::all_of(v.begin(), v.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// Judges length and characters only. The colon admits IPv6 literals such as "::1".
bool IsHostName(const std::string& v) {
    return !v.empty() && v.size() <= 253 && std::all_of(v.begin(), v.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':';
    });
}

}  // namespace

AccountSettings AccountSettings::Load() {
    AccountSettings s;
    const auto members = AppSettings::ReadMembers();
    if (members.empty()) return s;

    // Only key names reach the log, never values.
    auto take = [&](const char* key, std::string& into, bool (*usable)(const std::string&)) {
        auto it = members.find(key);
        if (it == members.end()) return;
        // A key present without a value warns like a malformed one; an absent key stays silent.
        if (it->second && usable(*it->second)) {
            into = *it->second;
            return;
        }
        engine::Log::Warning(std::string("[AccountSettings] ") + key +
                             " is not usable; the default stays");
    };
    take(kGameInfoId, s.gameInfoId,
         [](const std::string& v) { return v.size() == 24 && IsLowerHex(v); });
    take(kLeaderboardId, s.leaderboardId,
         [](const std::string& v) { return v.size() == 18 && IsAlnum(v); });
    take(kPingHost, s.pingHost, &IsHostName);
    return s;
}
