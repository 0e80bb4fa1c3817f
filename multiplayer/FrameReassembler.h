#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "multiplayer/SocketMessage.h"

// Cuts match-server frames out of a byte stream as it arrives in pieces of any size. A frame
// cut by the end of a piece waits in a receive buffer of BUFFER_SIZE bytes, allocated once;
// whole frames are taken straight from the piece, so each payload is copied once.
class FrameReassembler {
public:
    static constexpr int32_t BUFFER_SIZE = 1048576;
    static constexpr int32_t MAX_FRAME_LENGTH = BUFFER_SIZE - 1;  // flag byte and payload
    static constexpr int MAX_PREFIX_BYTES = 5;

    FrameReassembler();

    // Forgets a partly received frame.
    void Reset();
    // Appends the messages of the frames that `bytes` completes to `out`, in order. False on a
    // receive failure, with the reason: a length prefix over 5 bytes, a length above
    // MAX_FRAME_LENGTH, or a compressed payload that does not inflate (SocketMessage::decode).
    // The stream cannot go on after a failure: Reset before feeding another one.
    bool Feed(std::string_view bytes, std::vector<SocketMessage>& out,
              std::string* error = nullptr);

    // Length L of the frame being assembled; -1 while its length prefix is not complete.
    int32_t msgLen() const { return msgLen_; }
    // Bytes of the cut frame (or of its length prefix) held in the buffer.
    int32_t receivedByte() const { return receivedByte_; }

private:
    bool Emit(const char* frame, int32_t length, std::vector<SocketMessage>& out,
              std::string* error);

    std::unique_ptr<char[]> buffer_;
    int32_t msgLen_ = -1;
    int32_t receivedByte_ = 0;
};
