#pragma once

#include <cstdint>

// Message groups of the match-server frames (bits 5-6 of the flag byte). Groups 2 and 3 fit
// the flag byte but mean nothing.
struct MessageGroup {
    static constexpr int32_t INGAME = 0;
    static constexpr int32_t SYSTEM = 1;
};

// Commands of group 1 (MessageGroup::SYSTEM).
struct SystemCommands {
    static constexpr int32_t COMMAND_LOGIN = 0;                   // LoginRequest / LoginResponse
    static constexpr int32_t COMMAND_PING = 1;                    // PingRequest / PingResponse
    static constexpr int32_t COMMAND_MACHINE_STATUS_CHANGED = 2;  // MessageMachineStatusChanged
    static constexpr int32_t COMMAND_MACHINE_PAUSE = 3;   // MessagePauseRequest / ...Response
    static constexpr int32_t COMMAND_MACHINE_RESUME = 4;  // MessageResumeRequest / ...Response
    static constexpr int32_t COMMAND_PLAYER_LEAVE = 5;    // PlayerLeaveResponse
    static constexpr int32_t COMMAND_PLAYER_JOIN = 6;     // PlayerJoinResponse
    static constexpr int32_t COMMAND_UPLOAD_STATE = 7;    // UploadGameState
    static constexpr int32_t COMMAND_NETWORK_CHECK = 8;   // no payload, both ways
};

// Commands of group 0 (MessageGroup::INGAME).
struct IngameCommands {
    static constexpr int32_t COMMAND_FRAME_UPDATE = 0;  // FrameInfo, or no payload
    static constexpr int32_t COMMAND_READY = 1;         // no payload
    static constexpr int32_t COMMAND_START = 2;         // MessageFrameStart, or no payload
    static constexpr int32_t COMMAND_INPUT = 3;         // MessageInput
};
