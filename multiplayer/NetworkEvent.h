#pragma once

#include <cstdint>

// The connection's mailbox value: the latest connection event not yet taken.
enum class NetworkEvent : int32_t {
    NONE = 0,
    CONNECTING = 1,
    CONNECTED = 2,
    CONNECTION_FAILED = 3,
    CONNECTION_LOST = 4,
};
