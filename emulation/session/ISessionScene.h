#pragma once

#include <string>

// What the session host asks of the play scene that shows its session (PlayGameScene, which
// registers with GameManager as the play scene).
class ISessionScene {
public:
    virtual ~ISessionScene() = default;
    // Play goes on: input and touch controls back, the session resumed.
    virtual void ResumeGame(const std::string& data) = 0;
};
