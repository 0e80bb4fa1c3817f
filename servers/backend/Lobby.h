#pragma once

// The lobby of the local backend: room requests that name the match server (127.0.0.1 and its
// port) and give a login token for a seat there.
//
//   POST /lobby/room/quick_join  gameId, gameVersion        a room with one player waiting,
//                                                           else a new one
//   POST /lobby/room/create      gameId, gameVersion        a new room
//   POST /lobby/room/find        gameId, gameVersion, room  the room of that code (any case)
//
// Success: {"status": 200, "code": 0, "message": "Success", "data": {"domain", "port",
// "token", "expiredTime"}}; the token has the form "<room>:<nonce>" that the match server
// seats by. Refusals are HTTP 200 with the envelope: a missing field {400, 400, ...}, an
// unknown room {404, 404, "Room not found"}, a room with both seats given out {409, 409, "Room
// is full"}, no match server set {503, 503, "No match server"}. Rooms are "R" and five digits.
// The backend checks "X-Game" first, as for its other calls; "X-Authorization" is recorded,
// not checked. Scripted replies come through the backend's Script() under the endpoint names
// below.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "servers/backend/RecordingServer.h"

namespace vh::servers {

namespace lobby {
inline constexpr const char* kQuickJoin = "POST /lobby/room/quick_join";
inline constexpr const char* kCreate = "POST /lobby/room/create";
inline constexpr const char* kFind = "POST /lobby/room/find";
}  // namespace lobby

class Lobby {
public:
    struct Room {
        std::string code;
        bool quick = false;  // made by a quick join
        int tokens = 0;      // seats given out
    };

    // The lobby endpoint a request is for; "" when none.
    static std::string Route(const RecordedRequest& r);
    Reply Handle(const RecordedRequest& r);

    void SetMatchServer(std::string host, int port);
    std::vector<Room> Rooms() const;

private:
    mutable std::mutex mutex_;
    std::string host_;
    int port_ = 0;
    std::vector<Room> rooms_;
    int next_ = 10001;
    uint64_t nonce_ = 0;
};

}  // namespace vh::servers
