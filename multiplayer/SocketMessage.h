#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace google::protobuf {
class Message;
}

// One match-server message and the frame layout both directions share:
//   varint L (1 to 5 bytes, 7 bits a byte, low group first; counts the bytes after it)
//   flag     (present when L >= 1: bits 0-4 command, 5-6 group, 7 payload is gzip)
//   payload  (L - 1 bytes: the serialised message, or a gzip stream of it)
// L = 0 is the single byte 00: group 0, command 0 without payload. A message that serialises
// to nothing travels as the flag byte alone and arrives without payload.
struct SocketMessage {
    static constexpr int32_t COMMAND_MASK_FLAG = 31;
    static constexpr int32_t GROUP_MASK_FLAG = 96;
    static constexpr int32_t COMPRESS_MASK_FLAG = 128;
    // Inflated payloads are capped at the receive buffer's size.
    static constexpr size_t MAX_INFLATED_SIZE = 1048576;

    int32_t groupId = 0;
    int32_t command = 0;
    std::optional<std::string> buffer;  // the serialised message; none without payload

    // A frame without payload. Outgoing frames are never compressed.
    static std::string ToArray(int group, int command);
    // A frame carrying the message; none (with the reason) when the message cannot be encoded
    // (an undefined enumeration value).
    static std::optional<std::string> ToArray(int group, int command,
                                              const google::protobuf::Message& message,
                                              std::string* error = nullptr);
    static void writeRawVarint32(std::string& out, uint32_t value);

    static SocketMessage decode(int flag);
    // With the payload, inflated first when the flag says so; none (with the reason) when a
    // compressed payload is not one whole gzip stream or inflates past MAX_INFLATED_SIZE.
    static std::optional<SocketMessage> decode(int flag, std::string_view payload,
                                               std::string* error = nullptr);
    static std::optional<std::string> Decompress(std::string_view gzip,
                                                 std::string* error = nullptr);

    static int Flag(int group, int command) { return (command + (group & 3) * 32) & 0xff; }
};
