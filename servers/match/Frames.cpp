/*
 * Converts between frames and the bytes on the wire: a varint length, a flag byte, then the
 * payload. WriteFrame builds one frame; FrameReader collects stream bytes across calls and hands
 * out frames as they become whole.
 */
#include "servers/match/Frames.h"

#include "engine/io/Gzip.h"

namespace match {

// Low seven bits first, with the top bit set while more follow: 300 becomes AC 02. Zero still
// gives one byte.
void AppendVarint(std::string& out, uint64_t value) {
    do {
        uint8_t b = value & 0x7f;
        value >>= 7;
        if (value) b |= 0x80;
        out.push_back(static_cast<char>(b));
    } while (value);
}

std::string WriteFrame(int group, int command, const std::optional<std::string>& payload,
                       bool compress) {
    // Bits 0-4 hold the command, 5-6 the group and 7 the compression mark. Group 1, command 2 with
    // "abc" is 04 22 61 62 63; the length counts the flag.
    const uint8_t flag = static_cast<uint8_t>((command & 31) | ((group & 3) << 5));
    std::string out;
    if (!payload || payload->empty()) {
        if (flag == 0) return std::string(1, '\0');
        AppendVarint(out, 1);
        out.push_back(static_cast<char>(flag));
        return out;
    }
    const std::string body = compress ? engine::Gzip::Compress(*payload) : *payload;
    AppendVarint(out, body.size() + 1);
    out.push_back(static_cast<char>(compress ? flag | 0x80 : flag));
    out += body;
    return out;
}

// After false the bytes stay in pending_, so the same reader must not be pushed again.
bool FrameReader::Push(std::string_view bytes, std::vector<Frame>& out, std::string* error) {
    pending_.append(bytes);
    size_t pos = 0;
    for (;;) {
        uint64_t length = 0;
        size_t i = 0;
        bool whole = false;
        for (; pos + i < pending_.size() && i < 5; ++i) {
            const auto b = static_cast<uint8_t>(pending_[pos + i]);
            length |= static_cast<uint64_t>(b & 0x7f) << (7 * i);
            if (!(b & 0x80)) {
                whole = true;
                ++i;
                break;
            }
        }
        if (!whole) {
            // Five bytes without an end are an error; fewer just mean the rest has yet to arrive.
            if (i == 5) {
                if (error) *error = "bad length";
                return false;
            }
            break;
        }
        // Checked before waiting for the body, so a huge declared length is not buffered.
        if (length > kMaxFrame) {
            if (error) *error = "frame too long";
            return false;
        }
        if (pending_.size() - pos - i < length) break;
        Frame f;
        if (length >= 1) {
            const auto flag = static_cast<uint8_t>(pending_[pos + i]);
            f.group = (flag >> 5) & 3;
            f.command = flag & 31;
            f.compressed = (flag & 0x80) != 0;
            if (length >= 2) {
                std::string_view body(pending_.data() + pos + i + 1, length - 1);
                if (f.compressed) {
                    f.payload = engine::Gzip::Inflate(body, kMaxFrame, error);
                    if (!f.payload) return false;
                } else {
                    f.payload.emplace(body);
                }
            }
        }
        out.push_back(std::move(f));
        pos += i + length;
    }
    // Drops the frames taken and keeps an unfinished tail for the next call.
    pending_.erase(0, pos);
    return true;
}

}  // namespace match
