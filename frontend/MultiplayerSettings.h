#pragma once

// The two-player development setting of the settings file (framework/AppSettings.h):
//
//   "multiplayerOnlineRooms"  "1" or "true": the start dialog's two-player button opens the
//                             type selection (online or local), so desktop instances can play
//                             online rooms against the local backend and match server. Off by
//                             default (the button opens the local-network menu); ignored in
//                             release builds.
struct MultiplayerSettings {
    static constexpr const char* kOnlineRooms = "multiplayerOnlineRooms";

    static bool OnlineRooms();
};
