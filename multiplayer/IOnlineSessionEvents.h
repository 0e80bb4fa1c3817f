#pragma once

#include "multiplayer/EventDelegate.h"
#include "multiplayer/MenuEvent.h"

// The online session's event handler as the play scene uses it: its two session-event
// handlers, which the scene registers with the hub in online play, and the menu and app events
// the scene reports.
class IOnlineSessionEvents {
public:
    virtual ~IOnlineSessionEvents() = default;
    // For CONNECTING, CONNECTION_SUCCESS, CONNECTION_FAILED, CONNECTION_LOST, LOGIN_FAILED and
    // STATUS_CHANGED.
    virtual EventDelegate ConnectionHandler() = 0;
    // For PLAYER_PAUSED, PLAYER_RESUMED and PLAYER_LEAVE.
    virtual EventDelegate InterruptionHandler() = 0;
    virtual void SendRequest(MenuEvent event) = 0;
};
