/*
 * Decodes each system message by its command and passes the result to the hub or its pinger. A
 * message that cannot be decoded is logged and dropped before it changes anything. The pointers
 * handed on refer into the local message and hold only for the call; the hub copies what it keeps
 * or puts into an event.
 */
#include "multiplayer/SystemHandler.h"

#include "framework/CorvaneDebug.h"
#include "msg_system.pb.h"
#include "multiplayer/MessageGroup.h"
#include "multiplayer/MultiplayerManager.h"
#include "multiplayer/proto/MessageCodec.h"

namespace sys = proto::msg_system;

namespace {

template <class M>
std::optional<M> Read(int32_t command, const std::optional<std::string>& payload) {
    std::string error;
    // A missing payload is decoded as an empty message, not refused, because a message that
    // serialises to nothing arrives that way.
    auto m = MessageCodec::Decode<M>(payload.value_or(""), &error);
    if (!m) CorvaneDebug::LogWarning("[SystemHandler] command ", command, " dropped: ", error);
    return m;
}

}  // namespace

void SystemHandler::procMessage(int32_t command, const std::optional<std::string>& payload) {
    switch (command) {
        case SystemCommands::COMMAND_LOGIN: {
            auto m = Read<sys::LoginResponse>(command, payload);
            if (!m) return;
            // A refused login changes neither the tokens nor the player id; the cause is all that
            // is passed on.
            if (m->result()) {
                multiManager.onLoginSuccess(*m);
            } else {
                CorvaneDebug::LogWarning("[SystemHandler] login refused: ", m->cause());
                multiManager.fire(MultiEvent::LOGIN_FAILED, m->cause());
            }
            return;
        }
        case SystemCommands::COMMAND_PING: {
            // An unreadable answer leaves the ping in flight, so Pinger::Step later counts it as
            // lost.
            if (auto m = Read<sys::PingResponse>(command, payload))
                multiManager.pinger().onPong(*m);
            return;
        }
        case SystemCommands::COMMAND_MACHINE_STATUS_CHANGED: {
            auto m = Read<sys::MessageMachineStatusChanged>(command, payload);
            if (!m) return;
            // Without this check the default status would be read and would replace the last code
            // and owner.
            if (!m->has_status()) {
                CorvaneDebug::LogWarning("[SystemHandler] a status change without status");
                return;
            }
            multiManager.onStatusChange(m->status());
            return;
        }
        case SystemCommands::COMMAND_MACHINE_PAUSE: {
            auto m = Read<sys::MessagePauseResponse>(command, payload);
            if (!m) return;
            // An unset player or status goes on as null, which the hub takes as no player named
            // and as status unchanged.
            multiManager.onCloudPause(StatusCode(*m), m->has_player() ? &m->player() : nullptr,
                                      m->has_machinestatus() ? &m->machinestatus() : nullptr);
            return;
        }
        case SystemCommands::COMMAND_MACHINE_RESUME: {
            auto m = Read<sys::MessageResumeResponse>(command, payload);
            if (!m) return;
            multiManager.onCloudResume(m->has_player() ? &m->player() : nullptr,
                                       m->has_machinestatus() ? &m->machinestatus() : nullptr);
            return;
        }
        case SystemCommands::COMMAND_PLAYER_LEAVE: {
            auto m = Read<sys::PlayerLeaveResponse>(command, payload);
            if (!m) return;
            multiManager.onPlayerLeave(m->has_player() ? &m->player() : nullptr,
                                       m->has_machinestatus() ? &m->machinestatus() : nullptr);
            return;
        }
        case SystemCommands::COMMAND_PLAYER_JOIN: {
            auto m = Read<sys::PlayerJoinResponse>(command, payload);
            if (!m) return;
            multiManager.onPlayerJoin(m->has_player() ? &m->player() : nullptr,
                                      m->has_machinestatus() ? &m->machinestatus() : nullptr);
            return;
        }
        case SystemCommands::COMMAND_NETWORK_CHECK:
            // Answered at once with a bare command; a payload is not looked at.
            multiManager.sendNetworkCheckResponse();
            return;
        default:
            CorvaneDebug::LogWarning("[SystemHandler] unrecognised command ", command);
            return;
    }
}
