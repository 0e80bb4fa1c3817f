/*
 * Checks the message codec against exact wire bytes in both directions: hand-written bytes are
 * decoded to pin down defaults and refusal reasons, and built messages are encoded and compared as
 * hex. Encoded handles the encodings that should succeed, while those that should fail collect a
 * reason string whose full wording is compared. Contents the codec refuses, such as an undefined
 * status, are put together from raw field bytes. The tests share no state, so they can run in any
 * order.
 */
#include <gtest/gtest.h>

#include "multiplayer/proto/MessageCodec.h"
#include "servers/match/MatchServer.h"
#include "tests/multiplayer/WireTestSupport.h"

using namespace vh::test;
using match::faults::StatusChangedWithStatus;
using match::faults::VarintField;

namespace {

// Returns the encoding as spaced hex, so a mismatch prints readably. A refused encoding is
// recorded with the codec's reason but does not stop the test, because gtest's fatal assertions
// need a function returning void.
std::string Encoded(const google::protobuf::Message& m) {
    std::string out;
    std::string why;
    EXPECT_TRUE(MessageCodec::Encode(m, out, &why)) << why;
    return Hex(out);
}

}  // namespace

TEST(MessagesTest, AbsentFieldsReadAsTheWireDefaults) {
    // Only field 3 (playerId): no result, no framePerUpdate.
    auto r = MessageCodec::Decode<sys::LoginResponse>(std::string("\x1a\x02p1", 4));
    // 0x1A is 3 << 3 | 2, field 3 with a length; the length 2 and the characters p1 follow. The
    // absent framePerUpdate reads 1, not 0.
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->result());
    EXPECT_EQ(r->frameperupdate(), 1);
    EXPECT_EQ(r->wattingseconds(), 0);
    EXPECT_EQ(r->playerid(), "p1");

    // A missing required enumeration reads 0, which names no state.
    auto changed =
        MessageCodec::Decode<sys::MessageMachineStatusChanged>(std::string("\x0a\x00", 2));
    // 0A 00 is field 1 with length zero: a nested status message that is present but holds
    // nothing.
    ASSERT_TRUE(changed);
    EXPECT_EQ(StatusCode(changed->status()), 0);
    EXPECT_EQ(StatusCode(sys::MessagePauseRequest()), 0);
    auto pause = MessageCodec::Decode<sys::MessagePauseResponse>("");
    ASSERT_TRUE(pause);
    EXPECT_EQ(StatusCode(*pause), 0);
}

TEST(MessagesTest, UndefinedValuesAndWrongWireTypesFailTheMessage) {
    sys::LoginResponse withStatus7;
    withStatus7.set_result(true);
    std::string nested = withStatus7.SerializeAsString();
    // 0x3A is 7 << 3 | 2, field 7 with a length, and the 02 counts the tag and value bytes that
    // follow. A status above 127 would need a longer value and so another count.
    nested += "\x3a\x02" + VarintField(1, 7);  // machineStatus {status: 7}

    // The message type is a template argument of Decode, so each case wraps its own call in a
    // function.
    struct Case {
        const char* what;
        std::function<bool(std::string*)> decode;
        std::string reason;
    } cases[] = {
        {"MachineStatus 7",
         [](std::string* e) {
             return MessageCodec::Decode<sys::MachineStatus>(VarintField(1, 7), e).has_value();
         },
         "undefined value 7 of proto.msg_system.MachineStatus.status"},
        {"nested one level",
         [](std::string* e) {
             // An explicit 0 is refused, although an absent status also reads as 0 and is
             // accepted.
             return MessageCodec::Decode<sys::MessageMachineStatusChanged>(
                        StatusChangedWithStatus(0), e)
                 .has_value();
         },
         "undefined value 0 of proto.msg_system.MachineStatus.status"},
        {"nested in the login reply",
         [&](std::string* e) {
             return MessageCodec::Decode<sys::LoginResponse>(nested, e).has_value();
         },
         "undefined value 7 of proto.msg_system.MachineStatus.status"},
        {"negative pause status",
         [](std::string* e) {
             // A negative enumeration value travels sign-extended to 64 bits, and the reason shows
             // it as -1 again.
             return MessageCodec::Decode<sys::MessagePauseRequest>(VarintField(1, uint64_t(-1)), e)
                 .has_value();
         },
         "undefined value -1 of proto.msg_system.MessagePauseRequest.status"},
        {"result sent as a string",
         [](std::string* e) {
             // 0x0A announces field 1 with a length, but a bool has to arrive as a varint.
             return MessageCodec::Decode<sys::LoginResponse>(std::string("\x0a\x01x", 3), e)
                 .has_value();
         },
         "wrong wire type for proto.msg_system.LoginResponse.result"},
        {"cut inside a field",
         [](std::string* e) {
             // Field 2 announces 13 bytes and only one follows.
             return MessageCodec::Decode<ingame::FrameInfo>("\x12\x0d\x01", e).has_value();
         },
         "not a valid proto.msg_ingame.FrameInfo"},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_FALSE(c.decode(&why)) << c.what;
        EXPECT_EQ(why, c.reason) << c.what;
    }
    // 6 is a defined state, so the 7 above fails for its value and not for the way the field is
    // written.
    EXPECT_TRUE(MessageCodec::Decode<sys::MachineStatus>(VarintField(1, 6)));
}

TEST(MessagesTest, EncodingLeavesOutDefaultsAndWritesRequiredFields) {
    ingame::FrameInfo empty;
    EXPECT_EQ(Encoded(empty), "");
    empty.set_status(0);  // set, but equal to the default
    EXPECT_EQ(Encoded(empty), "");

    sys::LoginRequest login;
    login.set_accesscode("T");
    login.set_version(0);
    login.set_gameid("");
    // Field 1, length 1, then 54 for T. The version and gameId were set explicitly, yet equal
    // their defaults and are left out.
    EXPECT_EQ(Encoded(login), "0A 01 54");
    EXPECT_EQ(Encoded(sys::LoginRequest()), "0A 00") << "a required field is always written";

    sys::LoginResponse reply;
    reply.set_frameperupdate(1);
    reply.set_wattingseconds(-1);
    // 08 00 is the required result and 28 the tag of field 5. Sign-extended to 64 bits, -1 fills
    // nine groups of seven bits (FF) and leaves one bit for the last byte (01).
    EXPECT_EQ(Encoded(reply), "08 00 28 FF FF FF FF FF FF FF FF FF 01")
        << "result false is written; framePerUpdate 1 is not; -1 takes 10 bytes";

    ingame::MessageInput input;
    input.set_input("");
    EXPECT_EQ(Encoded(input), "0A 00") << "present bytes go out, even empty";

    sys::MessagePauseResponse pause;
    pause.set_status(sys::STATUS_MAINMENU);
    pause.mutable_player();  // present and empty: its required id goes out as ""
    EXPECT_EQ(Encoded(pause), "08 01 12 02 0A 00");
}

TEST(MessagesTest, UndefinedValuesAreNotEncoded) {
    std::string out, why;
    EXPECT_FALSE(MessageCodec::Encode(sys::MachineStatus(), out, &why));
    EXPECT_EQ(why, "proto.msg_system.MachineStatus.status is required and not set");
    EXPECT_FALSE(MessageCodec::Encode(sys::MessageMachineStatusChanged(), out, &why))
        << "the missing status goes out empty, without its required state";

    // A message read without the check, holding status 7.
    sys::MessageMachineStatusChanged raw;
    // The partial parse does not insist on required fields. Encoding must then give the same
    // reason as decoding does, naming the nested type that holds the bad value.
    ASSERT_TRUE(raw.ParsePartialFromString(StatusChangedWithStatus(7)));
    EXPECT_FALSE(MessageCodec::Encode(raw, out, &why));
    EXPECT_EQ(why, "undefined value 7 of proto.msg_system.MachineStatus.status");
}

TEST(MessagesTest, UnknownFieldsSurviveAReencode) {
    sys::PingResponse ping;
    ping.set_index(42);
    const std::string bytes = ping.SerializeAsString() + VarintField(3, 99);
    auto decoded = MessageCodec::Decode<sys::PingResponse>(bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->index(), 42);
    std::string again;
    ASSERT_TRUE(MessageCodec::Encode(*decoded, again));
    // 10 2A is index 42 in field 2; 18 63 is the unknown field 3 with 99.
    EXPECT_EQ(Hex(again), "10 2A 18 63");

    // Also when the copy without defaults is written.
    decoded->set_payload("");
    // The string still holds the first encoding, so Encode has to replace its contents, not
    // append. The empty payload is dropped as a default while the unknown field must stay.
    ASSERT_TRUE(MessageCodec::Encode(*decoded, again));
    EXPECT_EQ(Hex(again), "10 2A 18 63");
}
