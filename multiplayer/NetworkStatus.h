#pragma once

#include <cstdint>

// State of the match-server connection.
enum class NetworkStatus : int32_t { NONE = 0, CONNECTING = 1, CONNECTED = 2 };
