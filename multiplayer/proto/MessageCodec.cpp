/*
 * Turns protobuf messages into wire bytes and back, checking them through reflection. Encode runs
 * Inspect over the whole message tree, serialises the message itself when nothing has to change,
 * and otherwise normalises a copy, so the caller's message is not altered. Decode parses first and
 * then walks the result with CheckDecoded. Both use libprotobuf's partial calls, because the plain
 * ones reject a message with missing required fields. The checks stop at the first fault.
 */
#include "multiplayer/proto/MessageCodec.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <google/protobuf/unknown_field_set.h>

#include <climits>
#include <memory>
#include <mutex>

#include "msg_ingame.pb.h"
#include "msg_system.pb.h"

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using google::protobuf::Reflection;
using google::protobuf::UnknownField;
using google::protobuf::UnknownFieldSet;

namespace {

// Returns false so that a check can report and leave in one statement; a null error just drops the
// text.
bool Fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return false;
}

// libprotobuf keeps an undefined value of a closed enumeration, and a declared field sent with
// another wire type, among the unknown fields under the declared number.
bool CheckUnknownFields(const Message& m, std::string* error) {
    const UnknownFieldSet& unknown = m.GetReflection()->GetUnknownFields(m);
    const Descriptor* d = m.GetDescriptor();
    for (int i = 0; i < unknown.field_count(); ++i) {
        const UnknownField& f = unknown.field(i);
        const FieldDescriptor* fd = d->FindFieldByNumber(f.number());
        // The number is not declared in this message, so the field is tolerated and stays in the
        // unknown set for a later encode.
        if (!fd) continue;
        // For example, a 9 sent for an enumeration that defines 0 to 3 arrives here as a varint.
        // The cast to 32 bits makes a negative value, which the wire carries as a 64-bit varint,
        // print as -1 rather than as a huge number.
        if (fd->type() == FieldDescriptor::TYPE_ENUM && f.type() == UnknownField::TYPE_VARINT) {
            return Fail(error, "undefined value " +
                                   std::to_string(static_cast<int32_t>(f.varint())) + " of " +
                                   fd->full_name());
        }
        return Fail(error, "wrong wire type for " + fd->full_name());
    }
    return true;
}

// Each nested message has an unknown set of its own, so checking the top one is not enough and the
// walk goes down through every message that is present.
bool CheckDecoded(const Message& m, std::string* error) {
    if (!CheckUnknownFields(m, error)) return false;
    const Descriptor* d = m.GetDescriptor();
    const Reflection* r = m.GetReflection();
    for (int i = 0; i < d->field_count(); ++i) {
        const FieldDescriptor* fd = d->field(i);
        if (fd->cpp_type() != FieldDescriptor::CPPTYPE_MESSAGE) continue;
        if (fd->is_repeated()) {
            // HasField is asked before descending because GetMessage on an absent field returns
            // the type's default instance; for a type that contains itself the walk would then
            // never end.
            for (int j = 0; j < r->FieldSize(m, fd); ++j)
                if (!CheckDecoded(r->GetRepeatedMessage(m, fd, j), error)) return false;
        } else if (r->HasField(m, fd) && !CheckDecoded(r->GetMessage(m, fd), error)) {
            return false;
        }
    }
    return true;
}

// Compares with the default declared in the .proto, which need not be zero: under a declared
// default of 5, a 5 counts as equal and a 0 does not. Callers ask only about optional fields that
// are present.
bool EqualsDefault(const Message& m, const Reflection* r, const FieldDescriptor* fd) {
    switch (fd->cpp_type()) {
        case FieldDescriptor::CPPTYPE_INT32:
            return r->GetInt32(m, fd) == fd->default_value_int32();
        case FieldDescriptor::CPPTYPE_INT64:
            return r->GetInt64(m, fd) == fd->default_value_int64();
        case FieldDescriptor::CPPTYPE_UINT32:
            return r->GetUInt32(m, fd) == fd->default_value_uint32();
        case FieldDescriptor::CPPTYPE_UINT64:
            return r->GetUInt64(m, fd) == fd->default_value_uint64();
        case FieldDescriptor::CPPTYPE_DOUBLE:
            // Follows floating-point equality: -0.0 equals a default of 0.0 and is left out, while
            // a NaN equals nothing and is written.
            return r->GetDouble(m, fd) == fd->default_value_double();
        case FieldDescriptor::CPPTYPE_FLOAT:
            return r->GetFloat(m, fd) == fd->default_value_float();
        case FieldDescriptor::CPPTYPE_BOOL:
            return r->GetBool(m, fd) == fd->default_value_bool();
        case FieldDescriptor::CPPTYPE_ENUM:
            return r->GetEnumValue(m, fd) == fd->default_value_enum()->number();
        case FieldDescriptor::CPPTYPE_STRING: {
            if (fd->type() == FieldDescriptor::TYPE_BYTES) return false;  // present bytes go out
            // The returned reference may point into scratch, which therefore has to live until the
            // comparison is done.
            std::string scratch;
            return r->GetStringReference(m, fd, &scratch) == fd->default_value_string();
        }
        case FieldDescriptor::CPPTYPE_MESSAGE:
            // A nested message that is present is written even when it is empty, since its
            // presence is information in itself.
            return false;
    }
    return false;
}

bool DefinedEnum(const FieldDescriptor* fd, int value, std::string* error) {
    if (fd->enum_type()->FindValueByNumber(value)) return true;
    return Fail(error, "undefined value " + std::to_string(value) + " of " + fd->full_name());
}

// Validates a message for encoding and tells whether it needs a normalised copy (a default to
// leave out, a required field to fill in).
bool Inspect(const Message& m, bool& needsCopy, std::string* error) {
    // A message whose Decode failed can still hold the offending fields; this check keeps them
    // from being sent on by a re-encode.
    if (!CheckUnknownFields(m, error)) return false;
    const Descriptor* d = m.GetDescriptor();
    const Reflection* r = m.GetReflection();
    for (int i = 0; i < d->field_count(); ++i) {
        const FieldDescriptor* fd = d->field(i);
        const bool isMessage = fd->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE;
        const bool isEnum = fd->cpp_type() == FieldDescriptor::CPPTYPE_ENUM;
        if (fd->is_repeated()) {
            for (int j = 0; j < r->FieldSize(m, fd); ++j) {
                // needsCopy is only ever raised, never lowered, so one flag gathers the answer of
                // the whole tree. The caller must start it at false.
                if (isMessage && !Inspect(r->GetRepeatedMessage(m, fd, j), needsCopy, error))
                    return false;
                if (isEnum && !DefinedEnum(fd, r->GetRepeatedEnumValue(m, fd, j), error))
                    return false;
            }
            continue;
        }
        if (!r->HasField(m, fd)) {
            if (!fd->is_required()) continue;
            // Zero is no defined value for these enumerations, so there is nothing valid to fill
            // in. SetZero and Normalise rely on this refusal.
            if (isEnum) return Fail(error, fd->full_name() + " is required and not set");
            // The field has to be written all the same: a missing required int32 with number 1
            // goes out as the bytes 08 00.
            needsCopy = true;
            // A missing required message goes out empty, with its own required fields.
            if (isMessage && !Inspect(r->GetMessage(m, fd), needsCopy, error)) return false;
            continue;
        }
        if (isMessage) {
            if (!Inspect(r->GetMessage(m, fd), needsCopy, error)) return false;
            continue;
        }
        if (isEnum && !DefinedEnum(fd, r->GetEnumValue(m, fd), error)) return false;
        // libprotobuf writes whatever is marked present, so an optional int32 with number 2 set to
        // 0 would cost the bytes 10 00 unless Normalise clears it. Required fields are exempt and
        // stay, default or not.
        if (fd->is_optional() && EqualsDefault(m, r, fd)) needsCopy = true;
    }
    return true;
}

// Stores the type's zero, not the declared default, and thereby marks the field present: a missing
// required int32 with a default of 7 is sent as 0.
void SetZero(Message& m, const Reflection* r, const FieldDescriptor* fd) {
    switch (fd->cpp_type()) {
        case FieldDescriptor::CPPTYPE_INT32:
            r->SetInt32(&m, fd, 0);
            break;
        case FieldDescriptor::CPPTYPE_INT64:
            r->SetInt64(&m, fd, 0);
            break;
        case FieldDescriptor::CPPTYPE_UINT32:
            r->SetUInt32(&m, fd, 0);
            break;
        case FieldDescriptor::CPPTYPE_UINT64:
            r->SetUInt64(&m, fd, 0);
            break;
        case FieldDescriptor::CPPTYPE_DOUBLE:
            r->SetDouble(&m, fd, 0);
            break;
        case FieldDescriptor::CPPTYPE_FLOAT:
            r->SetFloat(&m, fd, 0);
            break;
        case FieldDescriptor::CPPTYPE_BOOL:
            r->SetBool(&m, fd, false);
            break;
        case FieldDescriptor::CPPTYPE_STRING:
            r->SetString(&m, fd, std::string());
            break;
        case FieldDescriptor::CPPTYPE_MESSAGE:
            // Asking for the mutable message is what creates it and marks it present; Normalise
            // then fills in its required fields.
            r->MutableMessage(&m, fd);
            break;
        case FieldDescriptor::CPPTYPE_ENUM:
            break;  // refused by Inspect
    }
}

// Changes the message in place and must follow a successful Inspect, which has ruled out the
// missing required enumerations that SetZero cannot fill.
void Normalise(Message& m) {
    const Descriptor* d = m.GetDescriptor();
    const Reflection* r = m.GetReflection();
    for (int i = 0; i < d->field_count(); ++i) {
        const FieldDescriptor* fd = d->field(i);
        const bool isMessage = fd->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE;
        if (fd->is_repeated()) {
            // Elements of a repeated field are never dropped for being zero: 0, 0, 5 stays three
            // entries. Only messages among them need work.
            if (isMessage)
                for (int j = 0; j < r->FieldSize(m, fd); ++j)
                    Normalise(*r->MutableRepeatedMessage(&m, fd, j));
            continue;
        }
        if (!r->HasField(m, fd)) {
            if (fd->is_required()) SetZero(m, r, fd);
            // The message just created is empty, so its own required fields still have to be set,
            // at any depth.
            if (fd->is_required() && isMessage) Normalise(*r->MutableMessage(&m, fd));
        } else if (isMessage) {
            Normalise(*r->MutableMessage(&m, fd));
        } else if (fd->is_optional() && EqualsDefault(m, r, fd)) {
            r->ClearField(&m, fd);
        }
    }
}

}  // namespace

namespace {
// libprotobuf builds each file's reflection on first use behind its own once-flag. Building all
// of it once, under a flag of ours, orders that work before any thread's first encode or
// decode, also for race detectors that cannot see inside the library.
void PrepareReflection() {
    static std::once_flag once;
    std::call_once(once, [] {
        auto* factory = google::protobuf::MessageFactory::generated_factory();
        // One message type from each .proto is enough to reach its file descriptor and from there
        // its other top-level types. Messages from a further .proto would need an entry here to be
        // prepared too.
        for (const google::protobuf::FileDescriptor* file :
             {proto::msg_system::LoginRequest::descriptor()->file(),
              proto::msg_ingame::FrameInfo::descriptor()->file()}) {
            for (int i = 0; i < file->message_type_count(); ++i) {
                if (const Message* prototype = factory->GetPrototype(file->message_type(i)))
                    prototype->GetReflection();
            }
        }
    });
}
}  // namespace

bool MessageCodec::Encode(const Message& message, std::string& out, std::string* error) {
    PrepareReflection();
    bool needsCopy = false;
    // A refusal comes before anything is serialised, so out keeps its old content.
    if (!Inspect(message, needsCopy, error)) return false;
    if (!needsCopy) return message.SerializePartialToString(&out);
    // New makes an empty message of the same concrete type. CopyFrom also brings the unknown
    // fields along, so undeclared numbers survive this path as well.
    std::unique_ptr<Message> copy(message.New());
    copy->CopyFrom(message);
    Normalise(*copy);
    return copy->SerializePartialToString(&out);
}

bool MessageCodec::Decode(std::string_view bytes, Message& message, std::string* error) {
    PrepareReflection();
    // The parser takes an int, so the size is tested before the cast: 2,147,483,648 bytes would
    // turn negative. Empty input is valid and gives a message with no field set.
    if (bytes.size() > static_cast<size_t>(INT_MAX) ||
        !message.ParsePartialFromArray(bytes.data(), static_cast<int>(bytes.size()))) {
        return Fail(error, "not a valid " + message.GetDescriptor()->full_name());
    }
    // On failure the message may already hold parsed fields; the optional-returning overload
    // discards it, other callers must not use it.
    return CheckDecoded(message, error);
}

// Testing for presence matters because the getter alone cannot tell an absent status from one that
// equals the enumeration's first value.
int32_t StatusCode(const proto::msg_system::MachineStatus& status) {
    return status.has_status() ? status.status() : 0;
}

int32_t StatusCode(const proto::msg_system::MessagePauseRequest& request) {
    return request.has_status() ? request.status() : 0;
}

int32_t StatusCode(const proto::msg_system::MessagePauseResponse& response) {
    return response.has_status() ? response.status() : 0;
}
