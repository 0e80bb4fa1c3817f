/*
 * Builds outgoing frames and takes received ones apart. Both ToArray forms write length, flag and
 * body; decode splits the flag and inflates the payload when its top bit is set.
 */
#include "multiplayer/SocketMessage.h"

#include "engine/io/Gzip.h"
#include "multiplayer/proto/MessageCodec.h"

std::string SocketMessage::ToArray(int group, int command) {
    const int flag = Flag(group, command);
    if (flag == 0) return std::string(1, '\0');
    std::string out;
    writeRawVarint32(out, 1);
    out.push_back(static_cast<char>(flag));
    return out;
}

std::optional<std::string> SocketMessage::ToArray(int group, int command,
                                                  const google::protobuf::Message& message,
                                                  std::string* error) {
    std::string body;
    if (!MessageCodec::Encode(message, body, error)) return std::nullopt;
    std::string out;
    out.reserve(body.size() + 6);
    // The length counts the flag byte too, so an empty body gives 1.
    writeRawVarint32(out, static_cast<uint32_t>(body.size() + 1));
    out.push_back(static_cast<char>(Flag(group, command)));
    out += body;
    return out;
}

// Writes the low 7 bits first and sets the top bit on each byte that has a successor: 300 becomes
// AC 02.
void SocketMessage::writeRawVarint32(std::string& out, uint32_t value) {
    while (value > 127) {
        out.push_back(static_cast<char>((value & 127) | 128));
        value >>= 7;
    }
    out.push_back(static_cast<char>(value));
}

SocketMessage SocketMessage::decode(int flag) {
    SocketMessage m;
    // The mask also removes the compression bit: flag 163 shifts to 5 and gives group 1, with
    // command 3.
    m.groupId = (flag >> 5) & 3;
    m.command = flag & COMMAND_MASK_FLAG;
    return m;
}

std::optional<SocketMessage> SocketMessage::decode(int flag, std::string_view payload,
                                                   std::string* error) {
    SocketMessage m = decode(flag);
    if (flag & COMPRESS_MASK_FLAG) {
        m.buffer = Decompress(payload, error);
        if (!m.buffer) return std::nullopt;
    } else {
        // An empty payload still gives a present, empty buffer; only the one-argument decode
        // leaves it unset.
        m.buffer.emplace(payload);
    }
    return m;
}

std::optional<std::string> SocketMessage::Decompress(std::string_view gzip, std::string* error) {
    return engine::Gzip::Inflate(gzip, MAX_INFLATED_SIZE, error);
}
