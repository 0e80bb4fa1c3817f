#pragma once

#include "multiplayer/MessageGroupHandler.h"

// Group 0 (emulation thread): frame steps and the START. A step's pad array that is not 13
// bytes counts as absent (the previous one stays); a message that does not decode and any
// other command are logged and dropped.
class IngameHandler : public MessageGroupHandler {
public:
    static constexpr size_t PAD_SIZE = 13;
    using MessageGroupHandler::MessageGroupHandler;
    void procMessage(int32_t command, const std::optional<std::string>& payload) override;
};
