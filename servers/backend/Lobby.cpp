/*
 * Pairs players into two-seat rooms and hands out tokens for the match server. Route names the
 * endpoint, and Handle checks the request, picks or opens a room, then answers with the server's
 * address and a fresh token. The rooms and the address share one mutex, so requests and
 * SetMatchServer may come from different threads.
 */
#include "servers/backend/Lobby.h"

#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <random>

namespace vh::servers {

namespace {

using json = nlohmann::ordered_json;

// The status goes into the JSON body, and data is null unless a reply supplies it.
Reply Envelope(int status, int code, const std::string& message, json data = nullptr) {
    json j;
    j["status"] = status;
    j["code"] = code;
    j["message"] = message;
    j["data"] = std::move(data);
    return Reply::Json(j.dump());
}

std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

}  // namespace

// An empty result means the request is not one of the lobby's. Check for it before calling Handle,
// which treats an unknown endpoint as a find.
std::string Lobby::Route(const RecordedRequest& r) {
    const auto& s = r.segments;
    if (r.effectiveMethod() != "POST" || s.size() != 3 || s[0] != "lobby" || s[1] != "room")
        return {};
    if (s[2] == "quick_join") return lobby::kQuickJoin;
    if (s[2] == "create") return lobby::kCreate;
    if (s[2] == "find") return lobby::kFind;
    return {};
}

void Lobby::SetMatchServer(std::string host, int port) {
    std::lock_guard lock(mutex_);
    host_ = std::move(host);
    port_ = port;
}

// Returns a copy, so the caller can read it without the lock.
std::vector<Lobby::Room> Lobby::Rooms() const {
    std::lock_guard lock(mutex_);
    return rooms_;
}

Reply Lobby::Handle(const RecordedRequest& r) {
    const std::string endpoint = Route(r);
    const auto gameId = r.field("gameId"), gameVersion = r.field("gameVersion");
    if (!gameId || gameId->empty() || !gameVersion || gameVersion->empty())
        return Envelope(400, 400, "gameId and gameVersion are required");
    std::lock_guard lock(mutex_);
    if (host_.empty() || port_ <= 0) return Envelope(503, 503, "No match server");

    Room* room = nullptr;
    // The pointer lasts only until rooms_ grows again, and no more than one room is added per
    // request.
    auto fresh = [&](bool quick) {
        rooms_.push_back({"R" + std::to_string(next_++), quick, 0});
        return &rooms_.back();
    };
    if (endpoint == lobby::kQuickJoin) {
        // The first caller opens a room, say R7, with one token; the second fills it, and the
        // third opens another.
        for (Room& candidate : rooms_)
            if (candidate.quick && candidate.tokens == 1) {
                room = &candidate;
                break;
            }
        if (!room) room = fresh(true);
    } else if (endpoint == lobby::kCreate) {
        room = fresh(false);
    } else {
        const auto code = r.field("room");
        if (!code || code->empty()) return Envelope(400, 400, "room is required");
        // Codes are stored in capitals, so "r7" finds R7. Quick rooms match by code as well.
        for (Room& candidate : rooms_)
            if (candidate.code == Upper(*code)) room = &candidate;
        if (!room) return Envelope(404, 404, "Room not found");
        if (room->tokens >= 2) return Envelope(409, 409, "Room is full");
    }
    // Counts tokens issued, not players who have connected.
    ++room->tokens;

    static std::mt19937_64 rng{std::random_device{}()};
    // Sixteen zero-padded hex digits and the closing zero.
    char nonce[17];
    std::snprintf(nonce, sizeof nonce, "%016llx",
                  static_cast<unsigned long long>(rng() ^ ++nonce_));
    const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    json data;
    data["domain"] = host_;
    data["port"] = port_;
    data["token"] = room->code + ":" + nonce;
    // Milliseconds since the Unix epoch, 600000 ms or ten minutes ahead.
    data["expiredTime"] = now + 10 * 60 * 1000;
    return Envelope(200, 0, "Success", std::move(data));
}

}  // namespace vh::servers
