// Each message decoder on any bytes: decoding never crashes, and what decodes re-encodes to
// bytes that decode to the same message.
#include <google/protobuf/util/message_differencer.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "msg_ingame.pb.h"
#include "msg_system.pb.h"
#include "multiplayer/proto/MessageCodec.h"

namespace {

// The input's first byte picks from this list by position, so changing its order or length changes
// what saved inputs test. With 18 entries, byte 20 gives index 2, LoginRequest.
const std::vector<const google::protobuf::Message*>& Types() {
    namespace sys = proto::msg_system;
    namespace ingame = proto::msg_ingame;
    static const std::vector<const google::protobuf::Message*> types = {
        &sys::PlayerInfo::default_instance(),
        &sys::MachineStatus::default_instance(),
        &sys::LoginRequest::default_instance(),
        &sys::LoginResponse::default_instance(),
        &sys::PingRequest::default_instance(),
        &sys::PingResponse::default_instance(),
        &sys::MessageMachineStatusChanged::default_instance(),
        &sys::MessagePauseRequest::default_instance(),
        &sys::MessagePauseResponse::default_instance(),
        &sys::MessageResumeRequest::default_instance(),
        &sys::MessageResumeResponse::default_instance(),
        &sys::PlayerLeaveResponse::default_instance(),
        &sys::PlayerJoinResponse::default_instance(),
        &sys::UploadGameState::default_instance(),
        &sys::IdleCheckRequest::default_instance(),
        &ingame::FrameInfo::default_instance(),
        &ingame::MessageFrameStart::default_instance(),
        &ingame::MessageInput::default_instance(),
    };
    return types;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const auto& types = Types();
    const google::protobuf::Message& type = *types[data[0] % types.size()];
    // The selector byte is not part of the message, so a one-byte input decodes an empty one.
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

    // New() makes an empty, mutable message of the selected type, which the caller owns.
    std::unique_ptr<google::protobuf::Message> first(type.New());
    if (!MessageCodec::Decode(bytes, *first)) return 0;
    std::string encoded;
    if (!MessageCodec::Encode(*first, encoded)) return 0;  // e.g. a missing required state
    std::unique_ptr<google::protobuf::Message> second(type.New());
    // These bytes come from the encoder itself, so a refusal here is a failure, unlike a refusal
    // of the raw input above.
    if (!MessageCodec::Decode(encoded, *second)) std::abort();
    std::string again;
    // The two encodings are compared with each other, not with the input, because protobuf accepts
    // several byte forms of one message, such as fields in another order.
    if (!MessageCodec::Encode(*second, again) || again != encoded) std::abort();
    return 0;
}
