#pragma once

#include <string>

// What the rewind widget asks of the play scene registered with GameManager (PlayGameScene).
class IRewindScene {
public:
    virtual ~IRewindScene() = default;
    // Pauses the session without the pause menu while the rewind question shows.
    virtual void InterruptGame() = 0;
    // The rewind was accepted: input and touch controls come back.
    virtual void ResumeGameOnRewind(const std::string& data) = 0;
    virtual void ResumeGame(const std::string& data) = 0;
};
