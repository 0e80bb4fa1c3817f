/*
 * Checks the bytes of multiplayer frames in both directions. A frame is a varint length, a flag
 * byte that packs group, command and a compression bit, and then an optional payload. Frames built
 * by SocketMessage or by the match server's WriteFrame go through a FrameReassembler, and
 * MessageCodec turns the received payload back into a message for comparison. Exact hex strings
 * pin the format itself, which a round trip alone would not.
 */
#include <gtest/gtest.h>

#include "engine/io/Gzip.h"
#include "multiplayer/FrameReassembler.h"
#include "multiplayer/MessageGroup.h"
#include "multiplayer/SocketMessage.h"
#include "multiplayer/proto/MessageCodec.h"
#include "servers/match/Frames.h"
#include "tests/multiplayer/WireTestSupport.h"

using namespace vh::test;

namespace {

// Each call uses a new reassembler, so no bytes carry over between streams. A failed Feed is
// reported but does not stop the caller, which therefore checks the number of messages before
// indexing.
std::vector<SocketMessage> Reassemble(std::string_view stream) {
    FrameReassembler r;
    std::vector<SocketMessage> out;
    std::string error;
    EXPECT_TRUE(r.Feed(stream, out, &error)) << error;
    return out;
}

}  // namespace

TEST(FramingTest, FramesWithoutPayload) {
    EXPECT_EQ(Hex(SocketMessage::ToArray(MessageGroup::INGAME, IngameCommands::COMMAND_READY)),
              "01 01");
    EXPECT_EQ(
        Hex(SocketMessage::ToArray(MessageGroup::SYSTEM, SystemCommands::COMMAND_NETWORK_CHECK)),
        "01 28");
    // A frame update without a payload is the single byte 00, with no flag after it; the overload
    // that takes a message writes 01 00 for an empty FrameInfo.
    EXPECT_EQ(
        Hex(SocketMessage::ToArray(MessageGroup::INGAME, IngameCommands::COMMAND_FRAME_UPDATE)),
        "00");
    // A message without fields has the same bytes.
    EXPECT_EQ(
        Hex(*SocketMessage::ToArray(MessageGroup::SYSTEM, SystemCommands::COMMAND_MACHINE_RESUME,
                                    sys::MessageResumeRequest())),
        "01 24");
    EXPECT_EQ(Hex(*SocketMessage::ToArray(0, 0, ingame::FrameInfo())), "01 00");
    // The flag keeps only the group's two bits and its low eight bits.
    EXPECT_EQ(Hex(SocketMessage::ToArray(5, 3)), "01 23");
}

TEST(FramingTest, LengthPrefixCountsTheFlagAndPayload) {
    // The two sizes straddle the one-byte limit: 1 flag + 2 + 125 is 128, which needs two length
    // bytes, while 124 gives 127 and needs one. In the hex text a byte takes three characters bar
    // the last, so size / 3 + 1 counts the bytes.
    for (auto [padBytes, prefix] : {std::pair<size_t, std::string>{125, "80 01"}, {124, "7F"}}) {
        ingame::FrameInfo m;
        m.set_input1(std::string(padBytes, '\x01'));  // tag, length, bytes: padBytes + 2
        const std::string frame = *SocketMessage::ToArray(0, 0, m);
        EXPECT_EQ(Hex(frame.substr(0, prefix.size() / 3 + 1)), prefix);
        EXPECT_EQ(frame.size(), prefix.size() / 3 + 1 + 1 + padBytes + 2);
    }
    // Seven bits go into each byte, lowest first, with 0x80 set while more follow: 300 is 44 + 2 *
    // 128, hence AC 02.
    struct Case {
        uint32_t value;
        std::string bytes;
    } cases[] = {{0, "00"},
                 {1, "01"},
                 {127, "7F"},
                 {128, "80 01"},
                 {300, "AC 02"},
                 {1048576, "80 80 40"},
                 {0xffffffffu, "FF FF FF FF 0F"}};
    for (const auto& c : cases) {
        std::string out;
        SocketMessage::writeRawVarint32(out, c.value);
        EXPECT_EQ(Hex(out), c.bytes) << c.value;
    }
}

TEST(FramingTest, DecodesTheFlagByte) {
    // Bits 5 and 6 hold the group and the low five the command, so 0x20 is group 1, command 0. The
    // top bit marks a gzip payload: 0x9F is 0x1F with it set.
    SocketMessage login = SocketMessage::decode(0x20);
    EXPECT_EQ(login.groupId, MessageGroup::SYSTEM);
    EXPECT_EQ(login.command, SystemCommands::COMMAND_LOGIN);
    EXPECT_FALSE(login.buffer);

    const SocketMessage three = SocketMessage::decode(0x60);
    EXPECT_EQ(three.groupId, 3);
    EXPECT_EQ(three.command, 0);

    auto inflated = SocketMessage::decode(0x9F, engine::Gzip::Compress("content"));
    ASSERT_TRUE(inflated);
    EXPECT_EQ(inflated->groupId, MessageGroup::INGAME);
    EXPECT_EQ(inflated->command, 31);
    EXPECT_EQ(inflated->buffer.value_or(""), "content");

    auto plain = SocketMessage::decode(0x1F, "content");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->buffer.value_or(""), "content");

    std::string why;
    EXPECT_FALSE(SocketMessage::decode(0x9F, "content", &why));
    EXPECT_EQ(why, "not a gzip stream");
}

TEST(FramingTest, EveryMessageTypeRoundTrips) {
    for (const auto& sample : EveryMessageType()) {
        SCOPED_TRACE(sample.name);
        std::string bytes;
        ASSERT_TRUE(MessageCodec::Encode(*sample.message, bytes));
        std::unique_ptr<google::protobuf::Message> back(sample.message->New());
        std::string why;
        ASSERT_TRUE(MessageCodec::Decode(bytes, *back, &why)) << why;
        EXPECT_TRUE(SameMessage(*back, *sample.message));
        // A negative group marks a type that is not sent as a frame of its own, so only the codec
        // is checked.
        if (sample.group < 0) continue;

        const auto frame = SocketMessage::ToArray(sample.group, sample.command, *sample.message);
        ASSERT_TRUE(frame);
        const auto received = Reassemble(*frame);
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0].groupId, sample.group);
        EXPECT_EQ(received[0].command, sample.command);
        // An empty payload arrives as no buffer at all, hence the value_or below.
        EXPECT_EQ(received[0].buffer.has_value(), !bytes.empty());
        // Cleared so that fields left from the first decode cannot make the second comparison
        // pass.
        back->Clear();
        ASSERT_TRUE(MessageCodec::Decode(received[0].buffer.value_or(""), *back));
        EXPECT_TRUE(SameMessage(*back, *sample.message));
    }
}

TEST(FramingTest, ACompressedFrameEqualsItsPlainForm) {
    ingame::FrameInfo info;
    info.set_input1(Pads({0, 9}));
    info.set_input2(Pads({}));
    const std::string payload = info.SerializeAsString();
    // The last argument compresses the payload. Equal buffers below show that the reassembler has
    // already inflated it, so receivers need not know which form was sent.
    const auto plain = Reassemble(match::WriteFrame(0, 0, payload));
    const auto packed = Reassemble(match::WriteFrame(0, 0, payload, true));
    ASSERT_EQ(plain.size(), 1u);
    ASSERT_EQ(packed.size(), 1u);
    EXPECT_EQ(packed[0].groupId, plain[0].groupId);
    EXPECT_EQ(packed[0].command, plain[0].command);
    EXPECT_EQ(packed[0].buffer, plain[0].buffer);
    auto decoded = MessageCodec::Decode<ingame::FrameInfo>(packed[0].buffer.value_or(""));
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(SameMessage(*decoded, info));
}
