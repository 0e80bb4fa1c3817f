/*
 * Plays a game's online services in one process: logins, player data, cloud cells with their file
 * storage, an older API, config files and the lobby. RecordingServer hands each request to
 * State::Handle, which names its endpoint, takes the mutex and answers from a matching script or
 * through Dispatch. With a store, the StoredState part is saved after the call and rolled back
 * when saving fails; the other members of State live in memory. The public methods set and read
 * the same state under the same mutex, while the helpers inside State expect it to be held already
 * and must not lock it again.
 */
#include "servers/backend/StudioBackend.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <nlohmann/json.hpp>

#include "common/Strings.h"
#include "engine/io/Resources.h"

namespace vh::servers {

using json = nlohmann::ordered_json;
namespace ep = backend;

namespace {

// Wall-clock milliseconds since 1970, used by State::Now while no fixed time is set.
int64_t SystemMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Two lower-case digits a byte, high half first: the byte 0x4f becomes "4f".
std::string Hex(const unsigned char* data, size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out;
}

// The argument counts bytes, so the text is twice as long: RandomHex(16) has 32 digits.
std::string RandomHex(size_t bytes) {
    std::vector<unsigned char> b(bytes);
    if (RAND_bytes(b.data(), static_cast<int>(bytes)) != 1) {
        static uint64_t fallback = 0;
        for (auto& c : b) c = static_cast<unsigned char>(++fallback * 2654435761u >> 13);
    }
    return Hex(b.data(), b.size());
}

// The buffer has room for the longest digest the library knows; len tells how much was filled, 16
// bytes for MD5 and 32 for SHA-256.
std::string Digest(const std::string& data, const EVP_MD* md) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(data.data(), data.size(), out, &len, md, nullptr);
    return Hex(out, len);
}

std::string Md5Hex(const std::string& data) {
    return Digest(data, EVP_md5());
}

// The key a token is kept under.
std::string TokenKey(const std::string& token) {
    // The token map holds this digest and not the token, so a lookup has to hash the token it was
    // given in the same way.
    return Digest(token, EVP_sha256());
}

// The whole text must be one decimal number. "-5" passes; "", "+5", " 5", "12a" and a value too
// large for 64 bits give nullopt.
std::optional<int64_t> ParseInt(const std::string& s) {
    if (s.empty()) return std::nullopt;
    int64_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return v;
}

// Checks the 8-4-4-4-12 shape: 36 characters, dashes at 8, 13, 18 and 23, hex digits of either
// case elsewhere. Version and variant digits are not looked at.
bool IsUuidForm(const std::string& s) {
    if (s.size() != 36) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? s[i] != '-' : !std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
    }
    return true;
}

// Compact output. Fields from a request can hold any bytes, and the replace handler puts a
// substitute for invalid UTF-8 where the default would throw.
std::string Dump(const json& j) {
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

// There are two statuses: httpStatus goes on the status line, status into the body. The ordered
// JSON type writes the keys in the order they are set here.
Reply EnvelopeReply(int httpStatus, int status, int code, const std::string& message,
                    json data = nullptr) {
    json j;
    j["status"] = status;
    j["code"] = code;
    j["message"] = message;
    j["data"] = std::move(data);
    return Reply::Json(Dump(j), httpStatus);
}

Reply Ok(json data) {
    return EnvelopeReply(200, 200, 0, "Success", std::move(data));
}
// The refusal is in the envelope alone and the HTTP status stays 200. Game key and token failures
// call EnvelopeReply themselves to send a real 401 or 403.
Reply Refuse(int status, int code, const std::string& message) {
    return EnvelopeReply(200, status, code, message);
}
Reply BadRequest(const std::string& message) {
    return Refuse(400, 400, message);
}

// Storage calls answer with XML instead of the envelope. The texts go in unescaped, so they must
// hold no markup characters; the callers here pass literals.
Reply StorageError(int httpStatus, const std::string& code, const std::string& message) {
    Reply r;
    r.status = httpStatus;
    r.contentType = "application/xml";
    r.body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Error><Code>" + code +
             "</Code><Message>" + message + "</Message></Error>";
    return r;
}

// SaveGameCell takes one of these names, spelled exactly so; the newer cell calls take a number
// from 0 to 3 instead.
const char* kPlatformNames[] = {"UNKNOWN", "PC", "iOS", "Android"};

// A prefix test, since the header may go on with parameters such as a charset; the multipart one
// carries its boundary there.
bool IsForm(const RecordedRequest& r) {
    return r.contentType.starts_with("application/x-www-form-urlencoded");
}
bool IsMultipart(const RecordedRequest& r) {
    return r.contentType.starts_with("multipart/form-data");
}

// The path must have the fixed segments followed by exactly `extra` more, none of them empty. With
// {"storage", "cells"} and 1, "/storage/cells/abc" matches, while "/storage/cells" is too short
// and "/storage/cells/" ends in an empty segment.
bool Match(const std::vector<std::string>& seg, std::initializer_list<const char*> fixed,
           size_t extra = 0) {
    if (seg.size() != fixed.size() + extra) return false;
    size_t i = 0;
    for (const char* f : fixed)
        if (seg[i++] != f) return false;
    for (; i < seg.size(); ++i)
        if (seg[i].empty()) return false;
    return true;
}

// The status comes separately so that DeleteCell can report "DELETED" without touching the cell.
json CellRecord(const BackendCell& c, const std::string& status) {
    json j;
    j["checksum"] = c.checksum;
    j["dateCreate"] = c.dateCreate;
    j["dateUpdate"] = c.dateUpdate;
    j["gameCellId"] = c.gameCellId;
    j["hoursNumber"] = c.hoursNumber;
    j["platformOS"] = c.platformOS;
    j["status"] = status;
    j["lang"] = c.lang;
    j["cheat"] = c.cheat;
    j["category"] = c.category;
    return j;
}
}  // namespace

// ---------------------------------------------------------------- scripted answers

Scripted Scripted::HttpError(int status) {
    // The status goes on the HTTP line and into the envelope, as both its status and its code.
    Scripted s;
    s.reply = Reply::Json(
        StudioBackend::EnvelopeText(status, status, "HTTP error " + std::to_string(status)),
        status);
    return s;
}

// The text is sent as it stands, so a script can also answer with broken JSON.
Scripted Scripted::Body(std::string body, int httpStatus) {
    Scripted s;
    s.reply = Reply::Json(std::move(body), httpStatus);
    return s;
}

Scripted Scripted::Envelope(int status, int code, const std::string& message,
                            const std::string& dataJson) {
    return Body(StudioBackend::EnvelopeText(status, code, message, dataJson));
}

// Leaves the reply unset, which makes Handle work out the real answer and just hold it back.
Scripted Scripted::Delay(double seconds) {
    Scripted s;
    s.delaySeconds = seconds;
    return s;
}

// Carries a reply of its own, so the request is not dispatched and the state stays as it was; the
// client sees the headers and then a closed connection.
Scripted Scripted::Drop() {
    Scripted s;
    Reply r = Reply::Json(StudioBackend::EnvelopeText(200, 0, "Success"));
    r.drop = true;
    s.reply = r;
    return s;
}

// ---------------------------------------------------------------- state

struct StudioBackend::State : StoredState {
    // Held by Handle for the whole of an answer and by the public methods around their access; it
    // is not recursive.
    mutable std::mutex mutex;
    // Filled in by the constructor once the server has its port; the URLs handed out in replies
    // are built from it.
    std::string baseUrl;
    std::unique_ptr<BackendStore> store;  // none: in memory
    Lobby lobby;

    // While empty, any key of UUID form is accepted; otherwise the key must be equal to this one.
    std::string gameKey;
    // 2,592,000 seconds. In milliseconds that is 2,592,000,000, more than 32 bits can hold with a
    // sign, hence the 64-bit type.
    int64_t tokenLifetimeSeconds = 30LL * 24 * 3600;
    // While set, the backend's clock stands still at this moment, for token expiry and dates too.
    std::optional<int64_t> fixedTimeMs;
    // From auth code to account name, without the "google:" that AccountOf puts in front.
    std::map<std::string, std::string> authCodeAccounts;

    std::map<std::string, std::string> subscribers;  // lower-case address -> status
    // The defaults mean no restriction: a minimum of 0 supports any version from 0 up, and latest
    // 0 makes the query give back the version it was asked about.
    struct ForceUpdate {
        int minimum = 0;
        std::string url;
        int latest = 0;
    };
    // Keyed by the platform number, 0 to 3 in a query.
    std::map<int, ForceUpdate> forceUpdates;

    // What UploadHeader promised: an upload under this policy goes to this cell, provided the
    // signature agrees.
    struct Ticket {
        std::string cellId;
        std::string signature;
    };
    std::map<std::string, Ticket> tickets;  // policy -> ticket
    // From cell id to the signature in its download URL, made when a URL is first asked for.
    std::map<std::string, std::string> downloadSignatures;

    // Without a value the file is answered with 404, which differs from an empty text.
    std::optional<std::string> configText = DefaultConfigText();
    // An empty default counts as no file, so the request gets a 404 instead of an empty body.
    std::optional<std::string> mappingText = [] {
        std::string text = DefaultControllerMappingText();
        return text.empty() ? std::nullopt : std::optional<std::string>(std::move(text));
    }();

    // Ties older cells and controller configs to a player. These records are outside StoredState,
    // so they are neither saved nor rolled back.
    struct GameData {
        std::string id, gameInfoId, userId, status;
    };
    std::vector<GameData> gameData;
    std::vector<BackendOlderCell> olderCells;
    std::vector<BackendControllerConfig> controllerConfigs;

    struct ScriptEntry {
        std::string endpoint;
        Scripted answer;
        // Answers still to give; -1 means without end.
        int remaining;
    };
    std::vector<ScriptEntry> scripts;

    // ---- helpers (mutex held)

    int64_t Now() const { return fixedTimeMs ? *fixedTimeMs : SystemMs(); }

    // 24 hex digits: a fixed start of 8 and the counter in 16, so counter 1 gives
    // "65f1a2b30000000000000001". The counter is part of StoredState, so undoing a change takes it
    // back too.
    std::string NewId() {
        char buf[32];
        std::snprintf(buf, sizeof buf, "65f1a2b3%016llx",
                      static_cast<unsigned long long>(++nextId));
        return buf;
    }

    // Finds the account's player or makes one. The name counts at creation alone; a later login
    // under another name leaves the player as it is. Without a name the third player becomes
    // "Player3".
    std::string PlayerFor(const std::string& account, const std::string& name = "") {
        auto it = accountPlayers.find(account);
        if (it != accountPlayers.end()) return it->second;
        BackendPlayer p;
        p.playerId = NewId();
        p.username = name.empty() ? "Player" + std::to_string(players.size() + 1) : name;
        accountPlayers[account] = p.playerId;
        // Copied out first, since moving p into the map empties its own playerId.
        std::string id = p.playerId;
        players[id] = std::move(p);
        return id;
    }

    // Codes without a mapping all lead to the one account "google:default", and so to the same
    // player.
    std::string AccountOf(const std::string& authCode) const {
        auto it = authCodeAccounts.find(authCode);
        return it == authCodeAccounts.end() ? std::string("google:default")
                                            : "google:" + it->second;
    }

    // The access token is kept as a digest with its player and expiry. The refresh token is handed
    // out without being kept.
    json IssueTokens(const std::string& playerId) {
        std::string access = "at-" + RandomHex(16);
        std::string refresh = "rt-" + RandomHex(16);
        // The lifetime is in seconds and the clock in milliseconds.
        int64_t expires = Now() + tokenLifetimeSeconds * 1000;
        tokens[TokenKey(access)] = {playerId, expires};
        json data;
        data["accessToken"] = access;
        data["refreshToken"] = refresh;
        data["expireDate"] = FormatDate(expires);
        return data;
    }

    // Shared by the header check and the two logins, which get the key as a form field.
    bool GameKeyOk(const std::string& key) const {
        return gameKey.empty() ? IsUuidForm(key) : key == gameKey;
    }

    // Returns the refusal to send, or nullopt when the request may go on; CheckToken and CheckBoth
    // do the same.
    std::optional<Reply> CheckGame(const RecordedRequest& r) const {
        if (!GameKeyOk(r.header("X-Game"))) return EnvelopeReply(403, 403, 140, "Invalid game key");
        return std::nullopt;
    }

    // Writes playerId on success and leaves it alone otherwise. An unknown token is refused with
    // code 141 and an expired one with 142, so a client can tell them apart.
    std::optional<Reply> CheckToken(const RecordedRequest& r, std::string& playerId) const {
        std::string h = r.header("X-Authorization");
        // The scheme is matched exactly, with its capital and one space; these are the 7
        // characters cut off below.
        if (!h.starts_with("Bearer ")) return EnvelopeReply(401, 401, 141, "Invalid token");
        auto it = tokens.find(TokenKey(h.substr(7)));
        if (it == tokens.end()) return EnvelopeReply(401, 401, 141, "Invalid token");
        // A token is expired at the very millisecond of its expiry, and ExpireAllTokens counts on
        // this.
        if (it->second.expiresAtMs <= Now()) return EnvelopeReply(401, 401, 142, "Token expired");
        playerId = it->second.playerId;
        return std::nullopt;
    }

    // Game key, then token.
    std::optional<Reply> CheckBoth(const RecordedRequest& r, std::string& playerId) const {
        if (auto bad = CheckGame(r)) return bad;
        return CheckToken(r, playerId);
    }

    // Another player's cell looks the same as one that does not exist. The pointer leads into the
    // vector, so it must not be used after a cell is added or erased.
    BackendCell* FindCell(const std::string& id, const std::string& playerId) {
        for (auto& c : cells)
            if (c.gameCellId == id && c.playerId == playerId) return &c;
        return nullptr;
    }

    // A cell keeps its signature, so asking again gives the same URL until DeleteCell drops it.
    std::string SignedDownloadUrl(const std::string& cellId) {
        auto& sig = downloadSignatures[cellId];
        if (sig.empty()) sig = RandomHex(16);
        return baseUrl + "/storage/cells/" + cellId + "?X-Amz-Signature=" + sig;
    }

    GameData* FindGameData(const std::string& id, const std::string& playerId) {
        for (auto& g : gameData)
            if (g.id == id && g.userId == playerId) return &g;
        return nullptr;
    }

    // An older cell names no player itself; it belongs to whoever owns its game data, so both
    // lookups must succeed.
    BackendOlderCell* FindOlderCell(const std::string& id, const std::string& playerId) {
        for (auto& c : olderCells)
            if (c.id == id && FindGameData(c.gameDataId, playerId)) return &c;
        return nullptr;
    }

    static json GameDataRecord(const GameData& g) {
        json j;
        j["_id"] = g.id;
        j["gameId"] = g.gameInfoId;
        j["userId"] = g.userId;
        j["status"] = g.status;
        return j;
    }

    // Without a file the URL is empty and flagSaveAmazonS3 is false; both follow from c.file.
    json OlderCellRecord(const BackendOlderCell& c) const {
        json j;
        j["_id"] = c.id;
        j["gameDataId"] = c.gameDataId;
        j["datePlayUpdate"] = c.datePlayUpdate;
        j["fileUrl"] = c.file ? baseUrl + "/storage/older/" + c.id : "";
        j["checkSum"] = c.checkSum;
        j["hoursNumber"] = c.hoursNumber;
        j["platformOS"] = c.platformOS;
        j["status"] = c.status;
        j["flagSaveAmazonS3"] = c.file.has_value();
        return j;
    }

    json ControllerRecord(const BackendControllerConfig& c) const {
        json j;
        j["_id"] = c.id;
        j["gameDataId"] = c.gameDataId;
        j["userId"] = c.userId;
        j["status"] = c.status;
        j["fileUrl"] = c.file ? baseUrl + "/storage/controller/" + c.id : "";
        return j;
    }

    // ---- routing

    static std::string Route(const RecordedRequest& r) {
        const auto& s = r.segments;
        // The overriding method counts here: a POST with the override "PUT" reaches WriteCell.
        // Each pattern fixes the number of segments, so ".../me" cannot catch ".../me/age".
        std::string m = r.effectiveMethod();
        bool get = m == "GET", post = m == "POST", put = m == "PUT", del = m == "DELETE";
        if (post && Match(s, {"pexsso", "api", "auth", "google"})) return ep::kLoginGoogle;
        if (post && Match(s, {"pexsso", "api", "auth", "apple"})) return ep::kLoginApple;
        if (post && Match(s, {"api", "common", "time"})) return ep::kServerTime;
        if (get && Match(s, {"api", "games", "players", "me"})) return ep::kProfile;
        if (get && Match(s, {"api", "games", "players", "me", "age"})) return ep::kGetAge;
        if (put && Match(s, {"api", "games", "players", "me", "age"})) return ep::kUpdateAge;
        if (post && Match(s, {"api", "games", "players", "advertising"})) return ep::kAdvertising;
        // The extra segment is the mail address, already decoded.
        if (get && Match(s, {"api", "common", "mailchimp", "subscribed"}, 1))
            return ep::kNewsletter;
        // The two extra segments are platform and version, which ForceUpdateQuery reads as
        // segments 4 and 5.
        if (get && Match(s, {"api", "common", "update", "force"}, 2)) return ep::kForceUpdate;
        if (get && Match(s, {"api", "games", "cloud", "download", "cells", "data"}))
            return ep::kCellList;
        if (post && Match(s, {"api", "games", "cloud", "cells"})) return ep::kCreateCell;
        if (get && Match(s, {"api", "games", "cloud", "upload", "header", "cells"}, 1))
            return ep::kUploadHeader;
        if (put && Match(s, {"api", "games", "cloud", "cells"}, 1)) return ep::kWriteCell;
        if (del && Match(s, {"api", "games", "cloud", "cells"}, 1)) return ep::kDeleteCell;
        if (post && Match(s, {"storage", "upload"})) return ep::kStorageUpload;
        if (get && Match(s, {"storage", "cells"}, 1)) return ep::kStorageDownload;
        if (get && Match(s, {"storage", "older"}, 1)) return ep::kOlderDownload;
        if (get && Match(s, {"storage", "controller"}, 1)) return ep::kControllerConfigDownload;
        if (get && Match(s, {"CorvaneStandalone", "config.txt"})) return ep::kConfig;
        if (get && Match(s, {"CorvaneStandalone", "controller_mapping.txt"}))
            return ep::kControllerMapping;
        if (post && Match(s, {"api", "createGameData"})) return ep::kCreateGameData;
        if (post && Match(s, {"api", "gameDataInfo"})) return ep::kGameDataInfo;
        if (post && Match(s, {"api", "createGameCell"})) return ep::kCreateGameCell;
        if (get && Match(s, {"api", "getGameCellByGameData"})) return ep::kListGameCells;
        if (get && Match(s, {"api", "getGameCell"})) return ep::kGetGameCell;
        if (post && Match(s, {"api", "saveGameCell"})) return ep::kSaveGameCell;
        if (post && Match(s, {"api", "deleteGameCell"})) return ep::kDeleteGameCell;
        if (get && Match(s, {"api", "getControllerConfig"})) return ep::kGetControllerConfig;
        if (post && Match(s, {"api", "createControllerConfig"})) return ep::kCreateControllerConfig;
        if (post && Match(s, {"api", "updateControllerConfig"})) return ep::kUpdateControllerConfig;
        // What none of the patterns takes may still be a lobby call; an empty name from here ends
        // as "Not found" in Dispatch.
        return Lobby::Route(r);
    }

    Reply Dispatch(const RecordedRequest& r) {
        const std::string& e = r.endpoint;
        // The game key is checked for every request, but the result matters for lobby calls alone.
        // The others check for themselves, as their needs differ: logins carry the key in the
        // form, and storage and config files are fetched without it.
        if (auto bad = CheckGame(r); !Lobby::Route(r).empty()) return bad ? *bad : lobby.Handle(r);
        if (e == ep::kLoginGoogle) return LoginGoogle(r);
        if (e == ep::kLoginApple) return LoginApple(r);
        if (e == ep::kServerTime) return ServerTime(r);
        if (e == ep::kProfile) return Profile(r);
        if (e == ep::kGetAge) return GetAge(r);
        if (e == ep::kUpdateAge) return UpdateAge(r);
        if (e == ep::kAdvertising) return Advertising(r);
        if (e == ep::kNewsletter) return Newsletter(r);
        if (e == ep::kForceUpdate) return ForceUpdateQuery(r);
        if (e == ep::kCellList) return CellList(r);
        if (e == ep::kCreateCell) return CreateCell(r);
        if (e == ep::kUploadHeader) return UploadHeader(r);
        if (e == ep::kWriteCell) return WriteCell(r);
        if (e == ep::kDeleteCell) return DeleteCell(r);
        if (e == ep::kStorageUpload) return StorageUpload(r);
        if (e == ep::kStorageDownload) return StorageDownload(r);
        if (e == ep::kOlderDownload) return OlderDownload(r);
        if (e == ep::kControllerConfigDownload) return ControllerDownload(r);
        if (e == ep::kConfig) return ConfigFile(configText);
        if (e == ep::kControllerMapping) return ConfigFile(mappingText);
        if (e == ep::kCreateGameData) return CreateGameData(r);
        if (e == ep::kGameDataInfo) return GameDataInfo(r);
        if (e == ep::kCreateGameCell) return CreateGameCell(r);
        if (e == ep::kListGameCells) return ListGameCells(r);
        if (e == ep::kGetGameCell) return GetGameCell(r);
        if (e == ep::kSaveGameCell) return SaveGameCell(r);
        if (e == ep::kDeleteGameCell) return DeleteGameCell(r);
        if (e == ep::kGetControllerConfig) return GetControllerConfig(r);
        if (e == ep::kCreateControllerConfig) return CreateControllerConfig(r);
        if (e == ep::kUpdateControllerConfig) return UpdateControllerConfig(r);
        return EnvelopeReply(404, 404, 404, "Not found");
    }

    // ---- authentication service

    Reply LoginGoogle(const RecordedRequest& r) {
        // Any code that is not empty logs in; it just selects the account. The first login of an
        // account also creates its player.
        if (!IsForm(r)) return BadRequest("Expected a form");
        if (!GameKeyOk(r.field("gameKey").value_or("")))
            return Refuse(401, 140, "Invalid game key");
        std::string code = r.field("authCode").value_or("");
        if (code.empty()) return Refuse(401, 140, "Authentication failed");
        return Ok(IssueTokens(PlayerFor(AccountOf(code))));
    }

    Reply LoginApple(const RecordedRequest& r) {
        if (!IsForm(r)) return BadRequest("Expected a form");
        if (!GameKeyOk(r.field("gameKey").value_or("")))
            return Refuse(401, 140, "Invalid game key");
        std::string team = r.field("teamPlayerID").value_or("");
        std::string player = r.field("playerID").value_or("");
        // The team id is preferred, and the player id stands in when it is empty. Signature and
        // key URL have to be there but are not verified.
        std::string id = team.empty() ? player : team;
        if (id.empty() || r.field("signature").value_or("").empty() ||
            r.field("publicKeyURL").value_or("").empty())
            return Refuse(401, 140, "Authentication failed");
        // The "apple:" prefix keeps these accounts apart from Google ones of the same name.
        return Ok(IssueTokens(PlayerFor("apple:" + id, r.field("playerName").value_or(""))));
    }

    // ---- API service

    Reply ServerTime(const RecordedRequest& r) {
        // Answers without game key or token; the form field T=PD is all it asks for.
        if (!IsForm(r) || r.field("T").value_or("") != "PD") return BadRequest("Expected T=PD");
        json data;
        // Sent as text, not as a JSON number.
        data["time"] = std::to_string(Now());
        return Ok(data);
    }

    Reply Profile(const RecordedRequest& r) {
        std::string pid;
        if (auto bad = CheckBoth(r, pid)) return *bad;
        const BackendPlayer& p = players[pid];
        json data;
        data["playerId"] = p.playerId;
        data["username"] = p.username;
        return Ok(data);
    }

    Reply GetAge(const RecordedRequest& r) {
        std::string pid;
        if (auto bad = CheckBoth(r, pid)) return *bad;
        return Ok(players[pid].age);
    }

    Reply UpdateAge(const RecordedRequest& r) {
        std::string pid;
        if (auto bad = CheckBoth(r, pid)) return *bad;
        // A body that is not a form is read as an empty age and gets the same refusal as a bad
        // number. 0 and 150 are both allowed.
        auto age = ParseInt(IsForm(r) ? r.field("age").value_or("") : "");
        if (!age || *age < 0 || *age > 150) return BadRequest("Invalid age");
        players[pid].age = static_cast<int>(*age);
        return Ok(*age);
    }

    Reply Advertising(const RecordedRequest& r) {
        std::string pid;
        if (auto bad = CheckBoth(r, pid)) return *bad;
        auto id = IsForm(r) ? r.field("advertisingId") : std::nullopt;
        // A missing field is refused, an empty one is stored.
        if (!id) return BadRequest("Missing advertisingId");
        players[pid].advertisingId = *id;
        return Ok(*id);
    }

    Reply Newsletter(const RecordedRequest& r) {
        // Needs the game key but no login.
        if (auto bad = CheckGame(r)) return *bad;
        const std::string& mail = r.segments.back();
        // Looked up in lower case, as SetSubscriber stores it, while the record gives the address
        // back as it was typed.
        auto it = subscribers.find(common::Lower(mail));
        json record;
        if (it != subscribers.end()) {
            // Hashed in lower case, so each spelling of an address gets the same id.
            std::string id = Md5Hex(common::Lower(mail));
            record["id"] = id;
            record["email_address"] = mail;
            record["unique_email_id"] = id.substr(0, 10);
            record["email_type"] = "html";
            record["status"] = it->second;
            record["merge_fields"] = "";
            record["source"] = "API - Generic";
            record["tags_count"] = "0";
            record["tags"] = "";
            record["list_id"] = "a1b2c3d4e5";
            record["_links"] = "";
        } else {
            record["type"] = "about:blank";
            record["title"] = "Resource Not Found";
            // An unknown address is still a successful call; the 404 is inside the record.
            record["status"] = "404";
            record["detail"] = "The requested resource could not be found.";
            record["instance"] = "";
        }
        // The record is sent as a string holding JSON, so the client has to parse data a second
        // time.
        return Ok(Dump(record));
    }

    Reply ForceUpdateQuery(const RecordedRequest& r) {
        if (auto bad = CheckGame(r)) return *bad;
        // Route let the request through with exactly six segments, so 4 and 5 exist.
        auto os = ParseInt(r.segments[4]);
        auto version = ParseInt(r.segments[5]);
        if (!os || !version || *os < 0 || *os > 3) return BadRequest("Invalid platform or version");
        // Keeps its defaults when nothing was set for the platform, which is then not an error.
        ForceUpdate f;
        if (auto it = forceUpdates.find(static_cast<int>(*os)); it != forceUpdates.end())
            f = it->second;
        json data;
        // The minimum itself is supported: with a minimum of 5, version 5 is and version 4 is not.
        data["supported"] = *version >= f.minimum;
        data["downloadUrl"] = f.url;
        data["version"] = f.latest == 0 ? *version : f.latest;
        return Ok(data);
    }

    Reply CellList(const RecordedRequest& r) {
        std::string pid;
        if (auto bad = CheckBoth(r, pid)) return *bad;
        // The list itself is the data, without an object around it as in the older API; a player
        // with no cells gets an empty array.
        json list = json::array();
        for (auto& c : cells) {
            if (c.playerId != pid) continue;
            json j;
            j["gameCellId"] = c.gameCellId;
            j["dateUpdate"] = c.dateUpdate;
            j["checksum"] = c.checksum;
            // A cell whose file was not uploaded yet is listed with an empty URL.
            j["url"] = c.file ? SignedDownloadUrl(c.gameCellId) : "";
            j["lang"] = c.lang;
            j["cheat"] = c.cheat;
            j["category"] = c.category;
            list.push_back(std::move(j));
        }
        return Ok(list);
    }

    // Returns what is wrong, or nullopt. After nullopt the fields platform, cheat, lang and
    // category are known to exist, and CreateCell and WriteCell dereference them on the strength
    // of that.
    static std::optional<std::string> CheckCellFields(const RecordedRequest& r) {
        auto platform = ParseInt(r.field("platform").value_or(""));
        if (!platform || *platform < 0 || *platform > 3) return "Invalid platform";
        std::string cheat = r.field("cheat").value_or("");
        if (cheat != "True" && cheat != "False") return "Invalid cheat";
        // An empty lang or category passes; the field just has to be there.
        if (!r.field("lang") || !r.field("category")) return "Missing lang or category";
        return std::nullopt;
    }

    // Makes the entry without a file. The usual course goes on with UploadHeader for a ticket,
    // StorageUpload for the bytes and WriteCell for the details.
    Reply CreateCell(const RecordedRequest& r) {
        std::string pid;
        if (auto bad = CheckBoth(r, pid)) return *bad;
        if (!IsForm(r)) return BadRequest("Expected a form");
        if (auto bad = CheckCellFields(r)) return BadRequest(*bad);
        BackendCell c;
        c.gameCellId = NewId();
        c.playerId = pid;
        c.dateCreate = c.dateUpdate = FormatDate(Now());
        c.platformOS = *r.field("platform");
        c.lang = *r.field("lang");
        c.cheat = *r.field("cheat");
        c.category = *r.field("category");
        c.status = "CREATED";
        cells.push_back(c);
        return Ok(CellRecord(c, c.status));
    }

    // Hands out what the upload form must repeat: key, policy and signature. Another call makes
    // another ticket, and earlier ones remain usable.
    Reply UploadHeader(const RecordedRequest& r) {
        std::string pid;
        if (auto bad = CheckBoth(r, pid)) return *bad;
        BackendCell* c = FindCell(r.segments.back(), pid);
        if (!c) return Refuse(404, 404, "Cell not found");
        std::string policy = "pol-" + RandomHex(12);
        Ticket t{c->gameCellId, RandomHex(32)};
        tickets[policy] = t;
        json data;
        data["actionUrl"] = baseUrl + "/storage/upload";
        data["key"] = "cells/" + c->gameCellId;
        data["policy"] = policy;
        data["x-amz-signature"] = t.signature;
        return Ok(data);
    }

    Reply WriteCell(const RecordedRequest& r) {
        std::string pid;
        if (auto bad = CheckBoth(r, pid)) return *bad;
        BackendCell* c = FindCell(r.segments.back(), pid);
        if (!c) return Refuse(404, 404, "Cell not found");
        if (!IsForm(r)) return BadRequest("Expected a form");
        // The id stands in the path and in the form, and the two must agree.
        if (r.field("id").value_or("") != c->gameCellId)
            return BadRequest("id does not match the cell");
        auto hours = ParseInt(r.field("hoursNumber").value_or(""));
        // Milliseconds since 1970 as sent by the client, so dateUpdate shows the client's time and
        // not the backend's.
        auto update = ParseInt(r.field("updateDate").value_or(""));
        if (!hours || !update) return BadRequest("Invalid hoursNumber or updateDate");
        // The last check comes before the first write, so a refused request leaves the cell as it
        // was.
        if (auto bad = CheckCellFields(r)) return BadRequest(*bad);
        // Kept as the client states it; the digest worked out from the stored bytes is in fileMd5.
        c->checksum = r.field("checksum").value_or("");
        c->hoursNumber = static_cast<int>(*hours);
        c->dateUpdate = FormatDate(*update);
        c->platformOS = *r.field("platform");
        c->lang = *r.field("lang");
        c->cheat = *r.field("cheat");
        c->category = *r.field("category");
        c->status = "UPLOADED";
        return Ok(CellRecord(*c, c->status));
    }

    Reply DeleteCell(const RecordedRequest& r) {
        std::string pid;
        if (auto bad = CheckBoth(r, pid)) return *bad;
        BackendCell* c = FindCell(r.segments.back(), pid);
        if (!c) return Refuse(404, 404, "Cell not found");
        if (!IsForm(r) || r.field("gameCellId").value_or("") != c->gameCellId)
            return BadRequest("gameCellId does not match the cell");
        // Record and id are copied before erasing, as c points into the vector that is about to
        // change.
        json record = CellRecord(*c, "DELETED");
        std::string id = c->gameCellId;
        std::erase_if(cells, [&](const BackendCell& x) { return x.gameCellId == id; });
        // Without its signature an old download URL gets 403 instead of 404.
        downloadSignatures.erase(id);
        return Ok(record);
    }

    // ---- storage

    Reply StorageUpload(const RecordedRequest& r) {
        // No game key or token is asked for: the ticket from UploadHeader is the permission.
        // Failures carry real HTTP statuses.
        if (!IsMultipart(r))
            return StorageError(400, "InvalidRequest", "Expected multipart form data");
        const RecordedPart* file = r.part("file");
        if (!file || !file->isFile())
            return StorageError(400, "InvalidArgument", "POST requires a file");
        // Compares addresses: the first part named "file" must be the very last part, so a field
        // after it or a second "file" is refused too.
        if (&r.parts.back() != file)
            return StorageError(400, "InvalidArgument", "The file must be the last field");
        auto policy = r.field("policy").value_or("");
        auto it = tickets.find(policy);
        // An unknown policy and a wrong signature get the same answer.
        if (it == tickets.end() || r.field("x-amz-signature").value_or("") != it->second.signature)
            return StorageError(403, "AccessDenied", "Invalid policy or signature");
        // The key must name the ticket's cell in the form UploadHeader gave it, "cells/" and the
        // id.
        if (r.field("key").value_or("") != "cells/" + it->second.cellId)
            return StorageError(403, "AccessDenied", "Key does not match the policy");
        for (auto& c : cells) {
            if (c.gameCellId != it->second.cellId) continue;
            c.file = file->data;
            c.fileMd5 = Md5Hex(file->data);
            // Success is a 204 without a body. The status stays as it was; WriteCell sets
            // "UPLOADED".
            return Reply::Status(204);
        }
        // The ticket outlives the cell, so an upload after DeleteCell arrives here.
        return StorageError(404, "NoSuchKey", "The cell no longer exists");
    }

    Reply StorageDownload(const RecordedRequest& r) {
        const std::string& id = r.segments.back();
        // Entries appear when a URL is made, so a cell whose URL was not asked for is refused here
        // even if it has a file.
        auto sig = downloadSignatures.find(id);
        if (sig == downloadSignatures.end() ||
            r.queryValue("X-Amz-Signature").value_or("") != sig->second)
            return StorageError(403, "AccessDenied", "Invalid signature");
        for (auto& c : cells)
            if (c.gameCellId == id && c.file) return Bytes(*c.file);
        return StorageError(404, "NoSuchKey", "No such file");
    }

    Reply OlderDownload(const RecordedRequest& r) {
        // These URLs carry no signature; the id in the path selects the file.
        for (auto& c : olderCells)
            if (c.id == r.segments.back() && c.file) return Bytes(*c.file);
        return StorageError(404, "NoSuchKey", "No such file");
    }

    Reply ControllerDownload(const RecordedRequest& r) {
        for (auto& c : controllerConfigs)
            if (c.id == r.segments.back() && c.file) return Bytes(*c.file);
        return StorageError(404, "NoSuchKey", "No such file");
    }

    static Reply Bytes(const std::string& data) {
        Reply out;
        out.body = data;
        out.contentType = "application/octet-stream";
        return out;
    }

    // No value gives a 404; any text, even an empty one, is a 200.
    static Reply ConfigFile(const std::optional<std::string>& text) {
        if (!text) return Reply::Status(404, "Not found");
        return Reply::Text(*text);
    }

    // ---- older API

    Reply CreateGameData(const RecordedRequest& r) {
        std::string pid;
        if (auto bad = CheckBoth(r, pid)) return *bad;
        std::string info = IsForm(r) ? r.field("gameInfoId").value_or("") : "";
        if (info.empty()) return BadRequest("Missing gameInfoId");
        // Asking again returns the record the player already has for this game, so a repeated call
        // makes no second one.
        for (auto& g : gameData)
            if (g.userId == pid && g.gameInfoId == info) return Ok(GameDataRecord(g));
        gameData.push_back({NewId(), info, pid, "ACTIVE"});
        return Ok(GameDataRecord(gameData.back()));
    }

    Reply GameDataInfo(const RecordedRequest& r) {
        std::string pid;
        if (auto bad = CheckBoth(r, pid)) return *bad;
        std::string info = IsForm(r) ? r.field("gameInfoId").value_or("") : "";
        if (info.empty()) return BadRequest("Missing gameInfoId");
        json list = json::array();
        for (auto& g : gameData)
            if (g.userId == pid && g.gameInfoId == info) list.push_back(GameDataRecord(g));
        // The shape depends on the count: one match is sent as the record itself, none or several
        // as a list under "datas". AddGameData can make several, while CreateGameData reuses the
        // first.
        if (list.size() == 1) return Ok(list[0]);
        json data;
        data["datas"] = list;
        return Ok(data);
    }

    Reply CreateGameCell(const RecordedRequest& r) {
        std::string pid;
        if (auto bad = CheckBoth(r, pid)) return *bad;
        std::string gd = IsForm(r) ? r.field("gameDataId").value_or("") : "";
        // A missing gameDataId becomes "", finds nothing and is answered like an unknown one.
        if (!FindGameData(gd, pid)) return Refuse(404, 404, "Game data not found");
        BackendOlderCell c;
        c.id = NewId();
        c.gameDataId = gd;
        c.datePlayUpdate = FormatDate(Now());
        c.platformOS = "UNKNOWN";
        c.status = "CREATED";
        olderCells.push_back(c);
        return Ok(OlderCellRecord(c));
    }

    Reply ListGameCells(const RecordedRequest& r) {
        std::string pid;
        if (auto bad = CheckBoth(r, pid)) return *bad;
        std::string gd = r.queryValue("gameDataId").value_or("");
        // Ownership is settled here, so the loop below compares the game data id alone.
        if (!FindGameData(gd, pid)) return Refuse(404, 404, "Game data not found");
        json list = json::array();
        for (auto& c : olderCells)
            if (c.gameDataId == gd) list.push_back(OlderCellRecord(c));
        json data;
        data["datas"] = list;
        return Ok(data);
    }

    Reply GetGameCell(const RecordedRequest& r) {
        std::string pid;
        if (auto bad = CheckBoth(r, pid)) return *bad;
        BackendOlderCell* c = FindOlderCell(r.queryValue("gameCellId").value_or(""), pid);
        if (!c) return Refuse(404, 404, "Cell not found");
        return Ok(OlderCellRecord(*c));
    }

    // The older way takes file and details in one multipart call, without a ticket. The checks
    // come before the first write, so a refusal changes nothing.
    Reply SaveGameCell(const RecordedRequest& r) {
        std::string pid;
        if (auto bad = CheckBoth(r, pid)) return *bad;
        if (!IsMultipart(r)) return BadRequest("Expected multipart form data");
        const RecordedPart* file = r.part("file");
        if (!file || !file->isFile()) return BadRequest("Missing file");
        BackendOlderCell* c = FindOlderCell(r.field("gameCellId").value_or(""), pid);
        if (!c) return Refuse(404, 404, "Cell not found");
        auto hours = ParseInt(r.field("hoursNumber").value_or(""));
        std::string os = r.field("platformOs").value_or("");
        if (!hours) return BadRequest("Invalid hoursNumber");
        if (std::find(std::begin(kPlatformNames), std::end(kPlatformNames), os) ==
            std::end(kPlatformNames))
            return BadRequest("Invalid platformOs");
        c->file = file->data;
        // Worked out here from the bytes received, unlike in WriteCell, which takes the client's
        // value.
        c->checkSum = Md5Hex(file->data);
        c->hoursNumber = static_cast<int>(*hours);
        c->platformOS = os;
        c->datePlayUpdate = FormatDate(Now());
        c->status = "UPLOADED";
        json data;
        data["datePlayUpdate"] = c->datePlayUpdate;
        data["fileUrl"] = baseUrl + "/storage/older/" + c->id;
        // The name the client gave its file; it is echoed and not stored.
        data["cellName"] = file->fileName;
        data["id"] = c->id;
        return Ok(data);
    }

    Reply DeleteGameCell(const RecordedRequest& r) {
        std::string pid;
        if (auto bad = CheckBoth(r, pid)) return *bad;
        std::string id = IsForm(r) ? r.field("gameCellId").value_or("") : "";
        BackendOlderCell* c = FindOlderCell(id, pid);
        if (!c) return Refuse(404, 404, "Cell not found");
        // Answers with the game data the cell belonged to, not with the cell. FindOlderCell has
        // just found that record for this player, so the dereference holds; it must come before
        // the erase, which leaves c dangling.
        json record = GameDataRecord(*FindGameData(c->gameDataId, pid));
        std::erase_if(olderCells, [&](const BackendOlderCell& x) { return x.id == id; });
        return Ok(record);
    }

    // Looks by id alone, not by player. The pointer is valid until a config is added.
    BackendControllerConfig* FindConfig(const std::string& id) {
        for (auto& c : controllerConfigs)
            if (c.id == id) return &c;
        return nullptr;
    }

    Reply GetControllerConfig(const RecordedRequest& r) {
        std::string pid;
        if (auto bad = CheckBoth(r, pid)) return *bad;
        // A missing id is looked up as "" and normally ends in the refusal below, whose code is
        // 147 instead of the 404 used for cells.
        BackendControllerConfig* c = FindConfig(r.queryValue("controllerConfigId").value_or(""));
        if (!c) return Refuse(404, 147, "Controller config not found");
        return Ok(ControllerRecord(*c));
    }

    Reply CreateControllerConfig(const RecordedRequest& r) {
        std::string pid;
        if (auto bad = CheckBoth(r, pid)) return *bad;
        std::string gd = IsForm(r) ? r.field("gameDataId").value_or("") : "";
        if (!FindGameData(gd, pid)) return Refuse(404, 404, "Game data not found");
        controllerConfigs.push_back({NewId(), gd, pid, "CREATED", std::nullopt});
        return Ok(ControllerRecord(controllerConfigs.back()));
    }

    Reply UpdateControllerConfig(const RecordedRequest& r) {
        std::string pid;
        if (auto bad = CheckBoth(r, pid)) return *bad;
        if (!IsMultipart(r)) return BadRequest("Expected multipart form data");
        const RecordedPart* file = r.part("file");
        if (!file || !file->isFile()) return BadRequest("Missing file");
        BackendControllerConfig* c = FindConfig(r.field("controllerConfigId").value_or(""));
        if (!c) return Refuse(404, 147, "Controller config not found");
        c->file = file->data;
        c->status = "UPLOADED";
        // A config added through AddControllerConfig has no owner yet; the first player to update
        // it becomes the owner.
        if (c->userId.empty()) c->userId = pid;
        json data;
        data["_id"] = c->id;
        data["gameDataId"] = c->gameDataId;
        data["userId"] = c->userId;
        data["fileUrl"] = baseUrl + "/storage/controller/" + c->id;
        data["status"] = c->status;
        return Ok(data);
    }

    // ---- entry

    Reply Handle(RecordedRequest& r) {
        // Written into the record itself, so the stored request carries its endpoint for
        // Requests() and Last(). Route reads the request alone and needs no lock.
        r.endpoint = Route(r);
        // Held until the reply is ready, so requests are answered one at a time and saving and
        // undoing see no other change in between.
        std::lock_guard lock(mutex);
        std::optional<Scripted> scripted;
        // The oldest matching entry wins, whether it names this endpoint or kAny.
        for (auto it = scripts.begin(); it != scripts.end(); ++it) {
            if (it->endpoint != r.endpoint && it->endpoint != ep::kAny) continue;
            // Copied first, since the next line may erase the entry.
            scripted = it->answer;
            // With 2 remaining, the first request leaves 1 and the second reaches 0 and removes
            // the entry. -1 fails the first test and stays.
            if (it->remaining > 0 && --it->remaining == 0) scripts.erase(it);
            break;
        }
        // A scripted reply takes the place of the real work: nothing is dispatched or saved. A
        // script without one, such as a delay, still gets the real answer.
        Reply reply = scripted && scripted->reply ? *scripted->reply : Persisted(r);
        // The wait itself happens in the server after the mutex is released, so a delayed reply
        // does not hold up other requests.
        if (scripted) reply.delaySeconds = scripted->delaySeconds;
        return reply;
    }

    // Runs `change` on the state (mutex held) and stores what it changed; a change that cannot
    // be stored is undone.
    template <class F>
    auto Change(F&& change) {
        // Copied just when there is a store, as there is nothing to undo otherwise. `change` has
        // to return a value, and the caller gets it whether or not the change was kept.
        StoredState before;
        if (store) before = *this;
        auto result = change();
        common::Error err;
        if (store && !store->Save(before, *this, &err)) {
            std::fprintf(stderr, "studio_backend: %s\n", err.message.c_str());
            // Assigning through the base puts back the stored part alone; tickets, scripts and the
            // like keep their present values.
            static_cast<StoredState&>(*this) = std::move(before);
        }
        return result;
    }

    // Dispatch, with what it changed written to the store; a change that cannot be written is
    // undone and answered as a failure.
    Reply Persisted(const RecordedRequest& r) {
        if (!store) return Dispatch(r);
        // Slices off a full copy of the stored part for each request, reads included, so that Save
        // can compare before and after.
        StoredState before = *this;
        Reply reply = Dispatch(r);
        common::Error err;
        if (!store->Save(before, *this, &err)) {
            std::fprintf(stderr, "studio_backend: %s\n", err.message.c_str());
            static_cast<StoredState&>(*this) = std::move(before);
            // Replaces the reply Dispatch made, since what it reports was just undone.
            return EnvelopeReply(500, 500, 500, "Storage failed");
        }
        return reply;
    }
};

// ---------------------------------------------------------------- StudioBackend

StudioBackend::StudioBackend() : StudioBackend(std::make_unique<State>()) {}

// Loads the stored state before any server exists, so no request can meet a half-loaded one.
// Returns null when the store cannot be opened or read, with the reason left to err.
std::unique_ptr<StudioBackend> StudioBackend::Open(const std::filesystem::path& dataDir,
                                                   common::Error* err) {
    auto state = std::make_unique<State>();
    state->store = BackendStore::Open(dataDir, err);
    if (!state->store || !state->store->Load(*state, err)) return nullptr;
    return std::unique_ptr<StudioBackend>(new StudioBackend(std::move(state)));
}

StudioBackend::StudioBackend(std::unique_ptr<State> state) : state_(std::move(state)) {
    // The handler keeps a raw pointer; the state is on the heap and does not move with state_.
    State* s = state_.get();
    server_ = std::make_unique<RecordingServer>([s](RecordedRequest& r) { return s->Handle(r); });
    // The server is already answering at this point, so even this first write needs the lock.
    std::lock_guard lock(s->mutex);
    s->baseUrl = server_->url();
}

StudioBackend::~StudioBackend() {
    // Stops first, so no handler is still running on the state when the members are destroyed.
    server_->Stop();
}

Lobby& StudioBackend::lobby() {
    // Returned without the lock: Lobby has a mutex of its own.
    return state_->lobby;
}

int StudioBackend::port() const {
    return server_->port();
}
std::string StudioBackend::baseUrl() const {
    return server_->url();
}
// Address and port without a scheme, unlike baseUrl().
std::string StudioBackend::host() const {
    return "127.0.0.1:" + std::to_string(port());
}
void StudioBackend::Stop() {
    server_->Stop();
}
bool StudioBackend::running() const {
    return server_->running();
}

void StudioBackend::SetGameKey(std::string key) {
    std::lock_guard lock(state_->mutex);
    state_->gameKey = std::move(key);
}

std::string StudioBackend::gameKey() const {
    std::lock_guard lock(state_->mutex);
    return state_->gameKey;
}

// Counts for tokens issued from now on; those already out keep their expiry.
void StudioBackend::SetTokenLifetimeSeconds(int64_t seconds) {
    std::lock_guard lock(state_->mutex);
    state_->tokenLifetimeSeconds = seconds;
}

// nullopt goes back to the system clock.
void StudioBackend::SetServerTimeMs(std::optional<int64_t> unixMs) {
    std::lock_guard lock(state_->mutex);
    state_->fixedTimeMs = unixMs;
}

int64_t StudioBackend::serverTimeMs() const {
    std::lock_guard lock(state_->mutex);
    return state_->Now();
}

// Takes the same steps as a Google login but skips the request, so the same code leads to the same
// player. The refresh token is dropped.
std::string StudioBackend::IssueToken(const std::string& authCode) {
    std::lock_guard lock(state_->mutex);
    return state_->Change([&] {
        return state_->IssueTokens(state_->PlayerFor(state_->AccountOf(authCode)))["accessToken"]
            .get<std::string>();
    });
}

void StudioBackend::ExpireAllTokens() {
    std::lock_guard lock(state_->mutex);
    // The minimum leaves tokens that ran out earlier at their own time; the rest get the present
    // moment, which CheckToken already counts as expired. The `true` is there because Change needs
    // a result.
    state_->Change([&] {
        for (auto& [k, t] : state_->tokens) t.expiresAtMs = std::min(t.expiresAtMs, state_->Now());
        return true;
    });
}

// Has to come before the first login with the code, which would otherwise go to the default
// account. The account name is given without the "google:" prefix.
void StudioBackend::MapAuthCode(const std::string& authCode, const std::string& account) {
    std::lock_guard lock(state_->mutex);
    state_->authCodeAccounts[authCode] = account;
}

// Creates the player when the account has none yet, so the id is known before the first login.
std::string StudioBackend::PlayerIdForAuthCode(const std::string& authCode) {
    std::lock_guard lock(state_->mutex);
    return state_->Change([&] { return state_->PlayerFor(state_->AccountOf(authCode)); });
}

std::optional<BackendPlayer> StudioBackend::Player(const std::string& playerId) const {
    std::lock_guard lock(state_->mutex);
    auto it = state_->players.find(playerId);
    if (it == state_->players.end()) return std::nullopt;
    return it->second;
}

void StudioBackend::SetPlayerAge(const std::string& playerId, int age) {
    std::lock_guard lock(state_->mutex);
    state_->Change([&] {
        // An unknown player is passed over, and the age is not held to the 0 to 150 of UpdateAge.
        if (auto it = state_->players.find(playerId); it != state_->players.end())
            it->second.age = age;
        return true;
    });
}

void StudioBackend::SetSubscriber(const std::string& mail, const std::string& status) {
    std::lock_guard lock(state_->mutex);
    state_->subscribers[common::Lower(mail)] = status;
}

// Replaces the whole rule for the platform. Queries accept platforms 0 to 3, so a rule under
// another number is not reached.
void StudioBackend::SetForceUpdate(int os, int minimumVersion, std::string downloadUrl,
                                   int latestVersion) {
    std::lock_guard lock(state_->mutex);
    state_->forceUpdates[os] = {minimumVersion, std::move(downloadUrl), latestVersion};
}

std::vector<BackendCell> StudioBackend::Cells(const std::string& playerId) const {
    std::lock_guard lock(state_->mutex);
    std::vector<BackendCell> out;
    for (auto& c : state_->cells)
        if (c.playerId == playerId) out.push_back(c);
    return out;
}

std::optional<BackendCell> StudioBackend::Cell(const std::string& cellId) const {
    std::lock_guard lock(state_->mutex);
    for (auto& c : state_->cells)
        if (c.gameCellId == cellId) return c;
    return std::nullopt;
}

// Fills in what the caller left empty and keeps the rest: id, creation date, an update date equal
// to it, and a status that depends on whether there is a file. The player is set from the argument
// whatever the cell says.
std::string StudioBackend::AddCell(const std::string& playerId, BackendCell cell) {
    std::lock_guard lock(state_->mutex);
    return state_->Change([&] {
        if (cell.gameCellId.empty()) cell.gameCellId = state_->NewId();
        cell.playerId = playerId;
        if (cell.dateCreate.empty()) cell.dateCreate = FormatDate(state_->Now());
        if (cell.dateUpdate.empty()) cell.dateUpdate = cell.dateCreate;
        if (cell.status.empty()) cell.status = cell.file ? "UPLOADED" : "CREATED";
        // checksum stays as given; just the digest of the bytes is worked out.
        if (cell.file) cell.fileMd5 = Md5Hex(*cell.file);
        state_->cells.push_back(cell);
        return cell.gameCellId;
    });
}

// Makes the signature on first use, even for an id without a cell; the download is then a 404
// instead of a 403.
std::string StudioBackend::DownloadUrl(const std::string& cellId) const {
    std::lock_guard lock(state_->mutex);
    return state_->SignedDownloadUrl(cellId);
}

void StudioBackend::SetConfigText(std::optional<std::string> text) {
    std::lock_guard lock(state_->mutex);
    state_->configText = std::move(text);
}

void StudioBackend::SetControllerMappingText(std::optional<std::string> text) {
    std::lock_guard lock(state_->mutex);
    state_->mappingText = std::move(text);
}

std::string StudioBackend::DefaultConfigText() {
    return R"({"RESPONSE":[{"country":"US","age":"13","upper":"","lower":""},)"
           R"({"country":"GB","age":"13","upper":"","lower":""}],)"
           R"("configuration":{"uselocalname":"1","name":"Dravik Collection","enableadvancedcontrolsetting":"0"}})";
}

std::string StudioBackend::DefaultControllerMappingText() {
    // The packaged presets: the client then names and maps pads as it does without a backend.
    return engine::Resources::LoadText("Configs/controller_mapping").value_or("");
}

std::string StudioBackend::AddGameData(const std::string& playerId, const std::string& gameInfoId) {
    std::lock_guard lock(state_->mutex);
    // Does not look for an existing record, so it can give a player several for one game, which
    // CreateGameData does not.
    state_->gameData.push_back({state_->NewId(), gameInfoId, playerId, "ACTIVE"});
    return state_->gameData.back().id;
}

std::vector<BackendOlderCell> StudioBackend::OlderCells(const std::string& gameDataId) const {
    std::lock_guard lock(state_->mutex);
    std::vector<BackendOlderCell> out;
    for (auto& c : state_->olderCells)
        if (c.gameDataId == gameDataId) out.push_back(c);
    return out;
}

std::string StudioBackend::AddControllerConfig(const std::string& gameDataId,
                                               const std::string& id) {
    std::lock_guard lock(state_->mutex);
    // A fixed id lets a caller know it beforehand; an empty one gets a new id.
    std::string cid = id.empty() ? state_->NewId() : id;
    // The empty owner is taken over by the first player to call UpdateControllerConfig.
    state_->controllerConfigs.push_back({cid, gameDataId, "", "CREATED", std::nullopt});
    return cid;
}

std::optional<BackendControllerConfig> StudioBackend::ControllerConfig(
    const std::string& id) const {
    std::lock_guard lock(state_->mutex);
    for (auto& c : state_->controllerConfigs)
        if (c.id == id) return c;
    return std::nullopt;
}

// Zero times does nothing and a negative count means without end. Entries queue up, so one without
// end keeps later ones for the same endpoint from being reached until ClearScripts.
void StudioBackend::Script(const std::string& endpoint, Scripted answer, int times) {
    if (times == 0) return;
    std::lock_guard lock(state_->mutex);
    state_->scripts.push_back({endpoint, std::move(answer), times < 0 ? -1 : times});
}

void StudioBackend::ClearScripts() {
    std::lock_guard lock(state_->mutex);
    state_->scripts.clear();
}

std::vector<RecordedRequest> StudioBackend::Requests() const {
    return server_->requests();
}

// Matches the name Handle wrote into the record; "" selects the requests no route took.
std::vector<RecordedRequest> StudioBackend::Requests(const std::string& endpoint) const {
    std::vector<RecordedRequest> out;
    for (auto& r : server_->requests())
        if (r.endpoint == endpoint) out.push_back(r);
    return out;
}

std::optional<RecordedRequest> StudioBackend::Last(const std::string& endpoint) const {
    // Records are in the order their handlers finished, so with overlapping requests the last one
    // need not have arrived last.
    auto all = Requests(endpoint);
    if (all.empty()) return std::nullopt;
    return all.back();
}

// One entry a request, in recorded order, with "" where no route matched.
std::vector<std::string> StudioBackend::Endpoints() const {
    std::vector<std::string> out;
    for (auto& r : server_->requests()) out.push_back(r.endpoint);
    return out;
}

size_t StudioBackend::RequestCount() const {
    return server_->requestCount();
}
void StudioBackend::ClearRequests() {
    server_->ClearRequests();
}
bool StudioBackend::WaitForRequests(size_t n, double seconds) const {
    return server_->WaitForRequests(n, seconds);
}

std::string StudioBackend::EnvelopeText(int status, int code, const std::string& message,
                                        const std::string& dataJson) {
    // Built as text so that a test can put any data in, valid JSON or not.
    json head;
    head["status"] = status;
    head["code"] = code;
    head["message"] = message;
    std::string text = Dump(head);
    // Takes off the closing brace so that data can be added as raw text:
    // {"status":200,"code":0,"message":"Success" goes on with ,"data":null} when dataJson is
    // empty.
    text.pop_back();
    return text + ",\"data\":" + (dataJson.empty() ? "null" : dataJson) + "}";
}

std::string StudioBackend::FormatDate(int64_t unixMs) {
    // Rounds down for times before 1970 too: -1 ms gives (-1 - 999) / 1000 = -1, the last second
    // of 1969, where plain division would give 0.
    std::time_t secs =
        static_cast<std::time_t>(unixMs >= 0 ? unixMs / 1000 : (unixMs - 999) / 1000);
    std::tm tm{};
    // UTC, so the text does not depend on the machine's time zone; the _r form fills our own
    // struct instead of a shared one.
    gmtime_r(&secs, &tm);
    char buf[80];
    // Day before month, and tm counts months from 0 and years from 1900: 0 ms becomes "01/01/1970
    // 00:00:00".
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d:%02d", tm.tm_mday, tm.tm_mon + 1,
                  tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

}  // namespace vh::servers
