#pragma once

#include <any>
#include <string>

#include "engine/core/Component.h"
#include "framework/LoobyDataResult.h"
#include "multiplayer/MultiEvent.h"

// A development way into online play, standing where the room dialogs will: with a lobby's
// answer (the match server and a login token) it connects the session hub, logs in, and once
// the server reports the room ready sets the online play mode and starts play in "Game", as the
// dialogs do. A failure on the way is logged and ends the join.
class OnlineRoomJoin : public engine::Component {
public:
    LoobyDataResult lobby;
    // What the last failure was; "" while none.
    std::string failure;

    void Start() override;
    void OnDestroy() override;
    void OnMultiEvent(MultiEvent e, const std::any& data);

private:
    void Fail(const std::string& why);
};
