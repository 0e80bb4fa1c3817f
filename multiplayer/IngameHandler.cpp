/*
 * Decodes the frame-step and start commands of the match server and passes them to the session
 * hub. In procMessage a handled command returns from its case, while a message that does not
 * decode breaks out of the switch to the shared warning at the end.
 */
#include "multiplayer/IngameHandler.h"

#include "framework/CorvaneDebug.h"
#include "msg_ingame.pb.h"
#include "multiplayer/MessageGroup.h"
#include "multiplayer/MultiplayerManager.h"
#include "multiplayer/proto/MessageCodec.h"

namespace ingame = proto::msg_ingame;

namespace {

std::optional<std::vector<uint8_t>> Pads(bool present, const std::string& bytes, const char* who) {
    if (!present) return std::nullopt;
    if (bytes.size() != IngameHandler::PAD_SIZE) {
        CorvaneDebug::LogWarning("[IngameHandler] a pad array of ", bytes.size(), " bytes for ",
                                 who, " ignored");
        return std::nullopt;
    }
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace

void IngameHandler::procMessage(int32_t command, const std::optional<std::string>& payload) {
    std::string error;
    switch (command) {
        case IngameCommands::COMMAND_FRAME_UPDATE: {
            // A step without payload is still passed on, as a null pointer, and is not dropped.
            if (!payload) {
                multiManager.FrameUpdate(nullptr);
                return;
            }
            auto m = MessageCodec::Decode<ingame::FrameInfo>(*payload, &error);
            if (!m) break;
            FrameInfo info;
            info.status = m->status();
            info.input1 = Pads(m->has_input1(), m->input1(), "player 1");
            info.input2 = Pads(m->has_input2(), m->input2(), "player 2");
            // info lives on the stack, so the pointer is valid only during this call.
            multiManager.FrameUpdate(&info);
            return;
        }
        case IngameCommands::COMMAND_START: {
            // A START without payload means frame 0 and no state.
            int32_t frame = 0;
            std::optional<std::vector<uint8_t>> state;
            if (payload) {
                auto m = MessageCodec::Decode<ingame::MessageFrameStart>(*payload, &error);
                if (!m) break;
                frame = m->frame();
                // An absent state stays nullopt, while a present but empty one becomes an empty
                // vector.
                if (m->has_state()) state.emplace(m->state().begin(), m->state().end());
            }
            // The hub gets the start data before INGAME_READY is raised.
            multiManager.onCloudStart(frame, std::move(state));
            // Raised on the emulation thread: it reaches the main thread without its frame.
            multiManager.fire(MultiEvent::INGAME_READY, frame);
            return;
        }
        default:
            // COMMAND_READY and COMMAND_INPUT have no case above, so they end here too.
            CorvaneDebug::LogWarning("[IngameHandler] unrecognised command ", command);
            return;
    }
    CorvaneDebug::LogWarning("[IngameHandler] command ", command, " dropped: ", error);
}
