#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace match {

// One frame as the server reads or writes it.
struct Frame {
    int connection = 0;  // id of the client connection (1, 2, ... in accept order)
    int group = 0;
    int command = 0;
    bool compressed = false;
    std::optional<std::string> payload;  // inflated; none for a frame without payload
};

// The frame as bytes: varint length, flag, payload (gzip-compressed when asked). A frame without
// payload is the flag alone, and group 0, command 0 without payload is the single byte 00.
std::string WriteFrame(int group, int command, const std::optional<std::string>& payload = {},
                       bool compress = false);
void AppendVarint(std::string& out, uint64_t value);

// Takes whole frames out of a client's byte stream.
class FrameReader {
public:
    static constexpr size_t kMaxFrame = 1 << 20;

    // False when the stream cannot be read on (a bad length or compressed payload).
    bool Push(std::string_view bytes, std::vector<Frame>& out, std::string* error);

private:
    std::string pending_;
};

}  // namespace match
