#pragma once

#include <cstdint>
#include <optional>
#include <string>

class MultiplayerManager;

// Decodes the messages of one group and hands them to the session hub. Keeps no state.
class MessageGroupHandler {
public:
    explicit MessageGroupHandler(MultiplayerManager& hub) : multiManager(hub) {}
    virtual ~MessageGroupHandler() = default;
    // One message; an absent payload reads as the message with every field absent.
    virtual void procMessage(int32_t command, const std::optional<std::string>& payload) = 0;

protected:
    MultiplayerManager& multiManager;
};
