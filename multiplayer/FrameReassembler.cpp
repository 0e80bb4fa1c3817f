/*
 * Turns a byte stream into messages, where each frame is a varint length followed by a flag byte
 * and payload. Feed loops over a piece in one of three states, told apart by two fields: msgLen_
 * of 1 or more means a cut frame body, receivedByte_ above 0 without it means a cut length prefix,
 * and otherwise a new frame starts. ReadPrefix decodes the length and Emit turns a finished frame
 * into a message.
 */
#include "multiplayer/FrameReassembler.h"

#include <algorithm>
#include <cstring>

namespace {

enum class Prefix { Complete, Incomplete, TooLong, TooLarge };

// Reads a varint length prefix from the start of p.
Prefix ReadPrefix(const char* p, size_t n, int32_t& length, size_t& used) {
    // Five bytes carry up to 35 bits, so 64 bits keep the range check below free of overflow.
    uint64_t value = 0;
    const size_t limit = std::min<size_t>(n, FrameReassembler::MAX_PREFIX_BYTES);
    for (size_t i = 0; i < limit; ++i) {
        const auto b = static_cast<uint8_t>(p[i]);
        value |= static_cast<uint64_t>(b & 127) << (7 * i);
        if (b & 128) continue;
        used = i + 1;
        if (value > static_cast<uint64_t>(FrameReassembler::MAX_FRAME_LENGTH))
            return Prefix::TooLarge;
        length = static_cast<int32_t>(value);
        return Prefix::Complete;
    }
    return n >= static_cast<size_t>(FrameReassembler::MAX_PREFIX_BYTES) ? Prefix::TooLong
                                                                        : Prefix::Incomplete;
}

// The result is always false, so Feed can return it directly.
bool PrefixFailure(Prefix r, std::string* error) {
    if (error) {
        *error = r == Prefix::TooLong
                     ? "length prefix longer than 5 bytes"
                     : "frame longer than the " + std::to_string(FrameReassembler::BUFFER_SIZE) +
                           "-byte receive buffer";
    }
    return false;
}

}  // namespace

FrameReassembler::FrameReassembler() : buffer_(new char[BUFFER_SIZE]) {}

void FrameReassembler::Reset() {
    msgLen_ = -1;
    receivedByte_ = 0;
}

bool FrameReassembler::Emit(const char* frame, int32_t length, std::vector<SocketMessage>& out,
                            std::string* error) {
    // An empty frame has no flag byte to read and counts as flag 0, so frame may be null here.
    if (length == 0) {
        out.push_back(SocketMessage::decode(0));
        return true;
    }
    const int flag = static_cast<uint8_t>(frame[0]);
    if (length == 1) {
        out.push_back(SocketMessage::decode(flag));
        return true;
    }
    auto m = SocketMessage::decode(flag, std::string_view(frame + 1, length - 1), error);
    if (!m) return false;
    out.push_back(std::move(*m));
    return true;
}

bool FrameReassembler::Feed(std::string_view bytes, std::vector<SocketMessage>& out,
                            std::string* error) {
    const char* p = bytes.data();
    size_t n = bytes.size();
    while (n > 0) {
        if (msgLen_ >= 1) {
            // Completes the frame cut by the previous piece.
            const size_t take = std::min<size_t>(n, msgLen_ - receivedByte_);
            // With msgLen_ 10, receivedByte_ 4 and 20 bytes in the piece, 6 are copied and the
            // loop goes on with the other 14.
            std::memcpy(buffer_.get() + receivedByte_, p, take);
            receivedByte_ += static_cast<int32_t>(take);
            p += take;
            n -= take;
            if (receivedByte_ < msgLen_) return true;
            const int32_t length = msgLen_;
            // Reset only clears the counters. The frame bytes stay in the buffer for Emit, hence
            // the copy of the length.
            Reset();
            if (!Emit(buffer_.get(), length, out, error)) return false;
            continue;
        }
        if (receivedByte_ > 0) {
            // Completes a cut length prefix, one byte at a time.
            buffer_[receivedByte_++] = *p++;
            --n;
            int32_t length = 0;
            size_t used = 0;
            const Prefix r = ReadPrefix(buffer_.get(), receivedByte_, length, used);
            if (r == Prefix::Incomplete) continue;
            if (r != Prefix::Complete) return PrefixFailure(r, error);
            // The prefix bytes are no longer needed; the frame body overwrites them from the start
            // of the buffer.
            receivedByte_ = 0;
            if (length == 0) {
                Emit(nullptr, 0, out, error);
            } else {
                msgLen_ = length;
            }
            continue;
        }
        // Whole frames straight from the piece.
        int32_t length = 0;
        size_t used = 0;
        const Prefix r = ReadPrefix(p, n, length, used);
        if (r == Prefix::Incomplete) {
            // At most 4 bytes get here, since 5 would already be complete or a failure.
            std::memcpy(buffer_.get(), p, n);
            receivedByte_ = static_cast<int32_t>(n);
            return true;
        }
        if (r != Prefix::Complete) return PrefixFailure(r, error);
        p += used;
        n -= used;
        // A zero length passes even when the piece is used up, so an empty frame is emitted at
        // once.
        if (n >= static_cast<size_t>(length)) {
            if (!Emit(p, length, out, error)) return false;
            p += length;
            n -= length;
        } else {
            // If bytes are left, the next turn of the loop moves them into the buffer.
            msgLen_ = length;  // the rest of it comes with the next pieces
        }
    }
    return true;
}
