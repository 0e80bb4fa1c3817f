/*
 * Feeds framed byte streams to the reassembler and checks that the same messages come out however
 * the stream is cut. A mixed stream goes in whole, in three pieces and byte by byte, and the
 * results are compared in simplified form. Further tests watch the waiting byte count and the
 * known length in the middle of a frame, and try sizes on both sides of the limits. Feed adds to
 * the caller's list and keeps an unfinished frame inside the reassembler, so each run starts with
 * a new pair of both.
 */
#include <gtest/gtest.h>

#include "engine/io/Gzip.h"
#include "multiplayer/FrameReassembler.h"
#include "servers/match/Frames.h"
#include "tests/multiplayer/WireTestSupport.h"

using namespace vh::test;
using match::WriteFrame;

namespace {

// A comparable copy of the message parts checked here. The payload stays optional, so a frame
// without one differs from a frame with an empty one.
struct Seen {
    int group, command;
    std::optional<std::string> payload;
    bool operator==(const Seen&) const = default;
};

std::vector<Seen> Simplify(const std::vector<SocketMessage>& ms) {
    std::vector<Seen> out;
    for (const auto& m : ms) out.push_back({m.groupId, m.command, m.buffer});
    return out;
}

// A stream of mixed frames: empty, flag-only, short and long (two-byte prefix), every group.
std::string MixedStream() {
    ingame::FrameInfo info;
    info.set_input1(Pads({1, 2}));
    // The 200-byte payload and its header byte make 201, more than the 127 one prefix byte can
    // hold. The ping frame is compressed.
    return WriteFrame(0, 0) + WriteFrame(1, 8) + WriteFrame(0, 0, info.SerializeAsString()) +
           WriteFrame(2, 5, std::string(200, 'b')) + WriteFrame(3, 31, "three") +
           WriteFrame(1, 1, "ping", true) + WriteFrame(0, 0);
}

}  // namespace

TEST(ReassemblyTest, WholeFramesInOnePiece) {
    FrameReassembler r;
    std::vector<SocketMessage> out;
    ASSERT_TRUE(r.Feed(WriteFrame(1, 0, "a") + WriteFrame(0, 0) + WriteFrame(0, 3, "bc"), out));
    EXPECT_EQ(Simplify(out), (std::vector<Seen>{{1, 0, "a"}, {0, 0, {}}, {0, 3, "bc"}}));
    // Between frames no bytes wait, and the length is back at -1, which stands for not known yet.
    EXPECT_EQ(r.receivedByte(), 0);
    EXPECT_EQ(r.msgLen(), -1);
}

TEST(ReassemblyTest, FramesCutAnywhereComeOutTheSame) {
    const std::string stream = MixedStream();
    FrameReassembler whole;
    std::vector<SocketMessage> expected;
    ASSERT_TRUE(whole.Feed(stream, expected));
    // Comparing runs with each other would not notice a frame lost in all of them, so the count is
    // tied to the seven frames written.
    ASSERT_EQ(expected.size(), 7u);

    for (size_t cut = 1; cut < stream.size(); ++cut) {
        // The middle piece is 0 to 3 bytes long. An empty piece must change nothing, and short
        // ones split a prefix from its header byte.
        for (size_t cut2 = cut; cut2 < std::min(stream.size(), cut + 4); ++cut2) {
            FrameReassembler r;
            std::vector<SocketMessage> out;
            ASSERT_TRUE(r.Feed(std::string_view(stream).substr(0, cut), out));
            ASSERT_TRUE(r.Feed(std::string_view(stream).substr(cut, cut2 - cut), out));
            ASSERT_TRUE(r.Feed(std::string_view(stream).substr(cut2), out));
            ASSERT_EQ(Simplify(out), Simplify(expected)) << "cut at " << cut << " and " << cut2;
        }
    }
    FrameReassembler r;
    std::vector<SocketMessage> out;
    // The view points at a loop variable that changes after the call, so waiting bytes have to be
    // copied by Feed.
    for (char c : stream) ASSERT_TRUE(r.Feed(std::string_view(&c, 1), out));
    EXPECT_EQ(Simplify(out), Simplify(expected));
}

TEST(ReassemblyTest, ACutFrameWaitsWithItsLengthKnown) {
    const std::string frame = WriteFrame(1, 7, std::string(200, 's'));  // prefix C9 01
    // 201 is 0x49 + 1 * 128; C9 is 0x49 with the continuation bit set.
    ASSERT_EQ(Hex(frame.substr(0, 2)), "C9 01");
    FrameReassembler r;
    std::vector<SocketMessage> out;

    ASSERT_TRUE(r.Feed(frame.substr(0, 1), out));  // inside the prefix
    EXPECT_EQ(r.msgLen(), -1);
    EXPECT_EQ(r.receivedByte(), 1);
    ASSERT_TRUE(r.Feed(frame.substr(1, 50), out));  // inside the payload
    // 51 bytes have been fed. Once the length is known, the two prefix bytes no longer count,
    // leaving 49; the length 201 includes the header byte.
    EXPECT_EQ(r.msgLen(), 201);
    EXPECT_EQ(r.receivedByte(), 49);
    EXPECT_TRUE(out.empty());
    ASSERT_TRUE(r.Feed(frame.substr(51), out));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].buffer, std::string(200, 's'));
    EXPECT_EQ(r.receivedByte(), 0);
}

TEST(ReassemblyTest, SizesAtTheBufferLimit) {
    const size_t maxFrame = FrameReassembler::MAX_FRAME_LENGTH;  // 1,048,575
    // One byte less than the limit, because the header byte counts towards the frame length.
    const std::string largest = WriteFrame(1, 7, std::string(maxFrame - 1, 'x'));
    // Zeros compress far below the frame limit, so this tries the inflated size alone.
    const std::string fullInflate = WriteFrame(0, 0, std::string(1048576, '\0'), true);
    // Prefix bytes carry seven bits each, lowest first: 80 80 40 is 0x40 << 14 = 1,048,576, one
    // above the limit. The 6-byte prefix encodes just 1, so it fails for its length and not for
    // its value.
    struct Case {
        const char* what;
        std::string stream;
        bool ok;
        std::string reason;
    } cases[] = {
        {"largest frame", largest, true, ""},
        {"inflates to exactly 1 MiB", fullInflate, true, ""},
        {"one byte longer", std::string("\x80\x80\x40", 3) + std::string(64, 'x'), false,
         "frame longer than the 1048576-byte receive buffer"},
        {"5-byte prefix beyond it", std::string("\xff\xff\xff\xff\x0f", 5), false,
         "frame longer than the 1048576-byte receive buffer"},
        {"6-byte prefix", std::string("\x81\x80\x80\x80\x80\x00", 6), false,
         "length prefix longer than 5 bytes"},
        {"inflation bomb", WriteFrame(0, 0, std::string(1048577, '\0'), true), false,
         "gzip content exceeds 1048576 bytes"},
        {"not gzip", std::string("\x03\x80\x01\x02", 4), false, "not a gzip stream"},
    };
    for (const auto& c : cases) {
        // The outcome and the reason must not depend on piece size. The largest frame, 1,048,578
        // bytes with its prefix, takes 65 feeds of 16384 or a single one.
        for (size_t piece : {size_t(16384), c.stream.size()}) {
            FrameReassembler r;
            std::vector<SocketMessage> out;
            std::string why;
            bool ok = true;
            // Stops at the first failure, since another Feed would overwrite the result.
            for (size_t at = 0; ok && at < c.stream.size(); at += piece)
                ok = r.Feed(std::string_view(c.stream).substr(at, piece), out, &why);
            EXPECT_EQ(ok, c.ok) << c.what << " in pieces of " << piece;
            EXPECT_EQ(why, c.reason) << c.what;
            if (c.ok) {
                EXPECT_EQ(out.size(), 1u) << c.what;
            }
        }
    }
}
