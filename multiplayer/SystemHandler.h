#pragma once

#include "multiplayer/MessageGroupHandler.h"

// Group 1 (main thread): the login reply, pongs, machine status, pause and resume, players
// leaving and joining, and the server's NETWORK_CHECK probe, answered at once. A message that
// does not decode, a status change without status, and any other command (7 included) are
// logged and dropped.
class SystemHandler : public MessageGroupHandler {
public:
    using MessageGroupHandler::MessageGroupHandler;
    void procMessage(int32_t command, const std::optional<std::string>& payload) override;
};
