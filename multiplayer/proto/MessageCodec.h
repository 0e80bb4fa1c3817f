#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace google::protobuf {
class Message;
}
namespace proto::msg_system {
class MachineStatus;
class MessagePauseRequest;
class MessagePauseResponse;
}  // namespace proto::msg_system

// Encoding and decoding of the match-server messages (msg_system.proto, msg_ingame.proto),
// with the wire's rules on top of libprotobuf's:
// - encoding leaves out every optional field that equals its default (numbers, strings, "";
//   bytes and nested messages only when absent) and always writes required fields, a missing
//   one as its type's zero value; an enumeration field holding an undefined value (a missing
//   required one reads 0, which is none) refuses the encoding;
// - decoding does not insist on required fields (a missing one reads as zero, see StatusCode
//   for the enumerations), keeps fields of undeclared numbers for a re-encode, and fails on an
//   undefined enumeration value or a declared field of the wrong wire type, at any depth.
// Safe from any thread; each call works on its caller's message.
class MessageCodec {
public:
    static bool Encode(const google::protobuf::Message& message, std::string& out,
                       std::string* error = nullptr);
    static bool Decode(std::string_view bytes, google::protobuf::Message& message,
                       std::string* error = nullptr);

    template <class M>
    static std::optional<M> Decode(std::string_view bytes, std::string* error = nullptr) {
        std::optional<M> m(std::in_place);
        if (!Decode(bytes, *m, error)) m.reset();
        return m;
    }
};

// The value of a required enumeration field as the wire has it: 0 when absent (libprotobuf
// would read the enumeration's first value).
int32_t StatusCode(const proto::msg_system::MachineStatus& status);
int32_t StatusCode(const proto::msg_system::MessagePauseRequest& request);
int32_t StatusCode(const proto::msg_system::MessagePauseResponse& response);
