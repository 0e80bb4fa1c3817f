/*
 * Supplies the inputs and comparisons that the wire tests share: button arrays, hex text, message
 * equality and a list of filled-in sample messages. EveryMessageType fills each message through
 * its own type and then stores it behind the protobuf base class with its name, group and command,
 * so a test can loop over the list without knowing the types. Copies of a sample share one
 * message, so changing it through one copy changes it for the others. The functions are inline
 * because several test programs or sources may include them.
 */
#pragma once

#include <google/protobuf/message.h>
#include <google/protobuf/util/message_differencer.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "msg_ingame.pb.h"
#include "msg_system.pb.h"

namespace vh::test {

namespace sys = proto::msg_system;
namespace ingame = proto::msg_ingame;

// A 13-byte pad array with the given buttons pressed.
inline std::string Pads(std::initializer_list<int> pressed) {
    // An index must lie between 0 and 12, as operator[] does not check it. Pads({1, 2}) gives 00
    // 01 01 and ten more zero bytes.
    std::string pads(13, '\0');
    for (int b : pressed) pads[b] = 1;
    return pads;
}

// Writes upper-case pairs with single spaces between them, such as C9 01; no bytes give an empty
// string.
inline std::string Hex(std::string_view bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    // The unsigned type matters: where char is signed, C9 would be negative and c >> 4 would index
    // before the digits.
    for (unsigned char c : bytes) {
        if (!out.empty()) out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Equals takes presence into account: a field set to its default differs from an unset one, even
// where both encode to the same bytes.
inline bool SameMessage(const google::protobuf::Message& a, const google::protobuf::Message& b) {
    return google::protobuf::util::MessageDifferencer::Equals(a, b);
}

// Every message type of the schema with each of its fields set away from its default, and the
// group and command it travels with (-1 for the types no frame carries).
struct SampleMessage {
    // The descriptor's short name, without the package.
    std::string name;
    int group;
    int command;
    std::shared_ptr<google::protobuf::Message> message;
};

inline std::vector<SampleMessage> EveryMessageType() {
    auto player = [] {
        sys::PlayerInfo p;
        p.set_playerid("player-7");
        p.set_playername("Ann");
        p.set_avatar("a.png");
        return p;
    };
    auto machine = [](sys::MachineStatusCode code) {
        sys::MachineStatus m;
        m.set_status(code);
        m.set_owner("player-7");
        return m;
    };
    std::vector<SampleMessage> all;
    // Takes the message by its concrete type, since make_shared needs that type to construct the
    // copy; from then on only the base class is visible. The name is read from the stored copy,
    // after the move.
    auto add = [&](int group, int command, auto message) {
        auto m = std::make_shared<decltype(message)>(std::move(message));
        all.push_back({m->GetDescriptor()->name(), group, command, m});
    };
    add(-1, -1, player());
    add(-1, -1, machine(sys::STATE_END));
    {
        sys::LoginRequest m;
        m.set_accesscode("token-1");
        m.set_gameid("DV");
        m.set_version(-3);
        add(1, 0, m);
    }
    {
        sys::LoginResponse m;
        m.set_result(true);
        m.set_cause("none");
        m.set_playerid("player-7");
        m.set_accesscode("R4ND0M");
        m.set_wattingseconds(90);
        // Negative and beyond 32 bits, so a narrowed value would not survive a round trip.
        m.set_servertime(-63871234567890LL);
        *m.mutable_machinestatus() = machine(sys::STATE_WAITTING_PLAYER);
        m.set_reconnecttoken("again-1");
        m.set_frameperupdate(3);
        // A reply shares group and command with its request, here and for ping, pause and resume.
        // The pair alone therefore does not identify a type; the direction is needed too.
        add(1, 0, m);
    }
    {
        sys::PingRequest m;
        m.set_payload("p");
        // Needs more than 32 bits.
        m.set_index(638400000000000LL);
        add(1, 1, m);
    }
    {
        sys::PingResponse m;
        m.set_payload("p");
        m.set_index(638400000000000LL);
        add(1, 1, m);
    }
    {
        sys::MessageMachineStatusChanged m;
        *m.mutable_status() = machine(sys::STATE_READY);
        add(1, 2, m);
    }
    {
        sys::MessagePauseRequest m;
        m.set_status(sys::STATUS_INTERRUPT);
        add(1, 3, m);
    }
    {
        sys::MessagePauseResponse m;
        m.set_status(sys::STATUS_MAINMENU);
        *m.mutable_player() = player();
        *m.mutable_machinestatus() = machine(sys::STATE_PAUSEED);
        add(1, 3, m);
    }
    add(1, 4, sys::MessageResumeRequest());
    {
        sys::MessageResumeResponse m;
        *m.mutable_player() = player();
        *m.mutable_machinestatus() = machine(sys::STATE_RUNNING);
        add(1, 4, m);
    }
    {
        sys::PlayerLeaveResponse m;
        *m.mutable_player() = player();
        *m.mutable_machinestatus() = machine(sys::STATE_WAITTING_PLAYER);
        add(1, 5, m);
    }
    {
        sys::PlayerJoinResponse m;
        *m.mutable_player() = player();
        *m.mutable_machinestatus() = machine(sys::STATE_READY);
        add(1, 6, m);
    }
    {
        sys::UploadGameState m;
        m.set_frame(1200);
        // More than 127 bytes, so the length of this field takes two bytes.
        m.set_state(std::string(300, '\x5a'));
        add(1, 7, m);
    }
    add(-1, -1, sys::IdleCheckRequest());
    {
        ingame::FrameInfo m;
        m.set_status(2);
        m.set_input1(Pads({0, 8}));
        m.set_input2(Pads({6}));
        add(0, 0, m);
    }
    {
        ingame::MessageFrameStart m;
        m.set_frame(120);
        m.set_state(std::string(200, '\x01'));
        add(0, 2, m);
    }
    {
        ingame::MessageInput m;
        m.set_input(Pads({11}));
        add(0, 3, m);
    }
    return all;
}

}  // namespace vh::test
