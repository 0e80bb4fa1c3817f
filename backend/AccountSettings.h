#pragma once

#include <string>

// The account layer's per-title settings, read from the settings file (framework/AppSettings.h:
// the file AppSettings::SourcePath() names). Every member is a text; a missing or unusable one
// takes its default. Values are never logged.
//
//   "accountGameInfoId"          the title's game-info id on the backend (24 lower-case
//                                hexadecimal digits), default "6a1f3c5e7b9d2f4a6c8e0b1d"
//   "gameServicesLeaderboardId"  the platform's id of the title's high-score leaderboard
//                                (18 letters and digits), default "LB7D2V9K4Q1X8M3R6T"
//   "gameServicesPingHost"       the public host the sign-in's connection check pings,
//                                default "8.8.8.8"
struct AccountSettings {
    static constexpr const char* kGameInfoId = "accountGameInfoId";
    static constexpr const char* kLeaderboardId = "gameServicesLeaderboardId";
    static constexpr const char* kPingHost = "gameServicesPingHost";

    std::string gameInfoId = "6a1f3c5e7b9d2f4a6c8e0b1d";
    std::string leaderboardId = "LB7D2V9K4Q1X8M3R6T";
    std::string pingHost = "8.8.8.8";

    static AccountSettings Load();
};
