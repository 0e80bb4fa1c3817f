#pragma once

// The studio backend on 127.0.0.1, for tests and the desktop build: in memory, or kept in a
// data folder across restarts (accounts, players, tokens and cells; see BackendStore).
//
// Services (one server; the client's host settings all point at it):
//   authentication  <base>/pexsso/             platform logins, tokens and expiry
//   API             <base>/api/                time, profile, age, advertising id, newsletter,
//                                              force update, cloud save cells, the older calls
//   configuration   <base>/CorvaneStandalone/  "config.txt", "controller_mapping.txt"
//   storage         <base>/storage/            pre-signed uploads of cell files, downloads
//
// Replies of the authentication and API services are the envelope
// {"status": int, "code": int, "message": text, "data": ...}; the configuration files are
// plain JSON text; the storage answers like an object store (204 on upload, raw bytes on
// download, an XML error document otherwise).
//
// Choices where the client's contract leaves the content open:
// - Success: HTTP 200, {"status": 200, "code": 0, "message": "Success", "data": ...}.
// - A PUT or DELETE arrives as a POST with "X-HTTP-Method-Override".
// - "X-Game" is checked where the client sends it (profile, age, advertising id, newsletter,
//   force update, cells, the older calls): missing or wrong gives HTTP 403 with the envelope
//   {403, 140, "Invalid game key"}. With no key set, any key of the 36-character UUID form
//   passes.
// - "X-Authorization: Bearer <token>" is checked on the calls that send it: a missing or
//   unknown token gives HTTP 401 {401, 141, "Invalid token"}, an expired one HTTP 401
//   {401, 142, "Token expired"}. The newsletter and force-update calls need no token.
// - Logins check the form's `gameKey` the same way and need a non-empty auth code (or, for
//   the iOS login, a player id and a signature); a refusal is HTTP 200 with {401, 140, ...}.
//   A login returns `accessToken`, `refreshToken` and `expireDate` ("dd/MM/yyyy HH:mm:ss",
//   UTC, the server time plus the token lifetime). Every Android auth code signs in the same
//   default player unless MapAuthCode() names another account; iOS logins sign in one player
//   per `teamPlayerID` (else `playerID`), named after `playerName`.
// - "common/time" answers {"time": "<server Unix ms>"}; the server clock is the system clock
//   unless SetServerTimeMs() fixes it. Token expiry is judged on this clock.
// - Profile: {"playerId": "<24 hex digits>", "username": "Player<n>"}. Age: an integer, -1
//   when never set; an update needs `age` as an integer from 0 to 150.
// - Advertising id: needs the `advertisingId` field (may be empty) and answers it back.
// - Newsletter: `data` is a text holding a JSON object: the member record (all members text,
//   `status` as set by SetSubscriber) for a known address (compared ignoring case), else the
//   problem record {"type": "about:blank", "title": "Resource Not Found", "status": "404",
//   "detail": "...", "instance": ""}.
// - Force update: {"supported": version >= the minimum for that os, "downloadUrl", "version":
//   the latest version}; by default every version is supported and the URL is empty.
// - Cells: ids of 24 hex digits; listed in creation order; create needs `platform` 0 to 3 and
//   `cheat` "True" or "False"; the metadata write needs `id` equal to the path's id, integer
//   `hoursNumber` and `updateDate` (Unix ms, which becomes `dateUpdate`); `status` is
//   "CREATED", then "UPLOADED", "DELETED" in the delete reply. A cell of another player, or
//   none, gives HTTP 200 {404, 404, "Cell not found"}; bad fields {400, 400, <what>}.
// - Upload header: `data` holds `actionUrl` (the storage upload address) first, then the
//   pre-signed fields "key", "policy" and "x-amz-signature". The storage takes them as text
//   parts with the file as the last part named "file" (as object stores do), answers 204,
//   and keeps the bytes and their MD5. A cell's list `url` is its signed download address
//   once a file is stored, "" before.
// - Older calls: success only as status 200 (they use the same envelope). "gameDataInfo"
//   answers a single record as the bare object and any other number of records as
//   {"datas": [...]}; the cell list is {"datas": [...]}; an unknown controller configuration
//   is {404, 147, "Controller config not found"}; `platformOs` must be a platform name.
// - Unknown paths or methods: HTTP 404 with {404, 404, "Not found"}.
// - The controller-mapping file is the packaged presets ("Configs/controller_mapping" among
//   the resources) unless SetControllerMappingText replaces it.
// - Tokens are kept as their SHA-256 only. The older API's records live in memory only.
// - A change that cannot be stored is answered with HTTP 500 {500, 500, "Storage failed"}
//   and leaves the state as it was.
//
// Scripted replies (Script) take the place of the normal answer of one endpoint for a number
// of requests without touching the state; a delay alone holds the normal answer back.
// Every request, scripted or not, is recorded.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/Error.h"
#include "servers/backend/BackendStore.h"
#include "servers/backend/Lobby.h"
#include "servers/backend/RecordingServer.h"

namespace vh::servers {

// Endpoint names: the meant method and the path with its variable parts in braces.
namespace backend {
inline constexpr const char* kLoginGoogle = "POST /pexsso/api/auth/google";
inline constexpr const char* kLoginApple = "POST /pexsso/api/auth/apple";
inline constexpr const char* kServerTime = "POST /api/common/time";
inline constexpr const char* kProfile = "GET /api/games/players/me";
inline constexpr const char* kGetAge = "GET /api/games/players/me/age";
inline constexpr const char* kUpdateAge = "PUT /api/games/players/me/age";
inline constexpr const char* kAdvertising = "POST /api/games/players/advertising";
inline constexpr const char* kNewsletter = "GET /api/common/mailchimp/subscribed/{mail}";
inline constexpr const char* kForceUpdate = "GET /api/common/update/force/{os}/{version}";
inline constexpr const char* kCellList = "GET /api/games/cloud/download/cells/data";
inline constexpr const char* kCreateCell = "POST /api/games/cloud/cells";
inline constexpr const char* kUploadHeader = "GET /api/games/cloud/upload/header/cells/{cellId}";
inline constexpr const char* kWriteCell = "PUT /api/games/cloud/cells/{cellId}";
inline constexpr const char* kDeleteCell = "DELETE /api/games/cloud/cells/{cellId}";
inline constexpr const char* kStorageUpload = "POST /storage/upload";
inline constexpr const char* kStorageDownload = "GET /storage/cells/{cellId}";
inline constexpr const char* kConfig = "GET /CorvaneStandalone/config.txt";
inline constexpr const char* kControllerMapping = "GET /CorvaneStandalone/controller_mapping.txt";
inline constexpr const char* kCreateGameData = "POST /api/createGameData";
inline constexpr const char* kGameDataInfo = "POST /api/gameDataInfo";
inline constexpr const char* kCreateGameCell = "POST /api/createGameCell";
inline constexpr const char* kListGameCells = "GET /api/getGameCellByGameData";
inline constexpr const char* kGetGameCell = "GET /api/getGameCell";
inline constexpr const char* kSaveGameCell = "POST /api/saveGameCell";
inline constexpr const char* kDeleteGameCell = "POST /api/deleteGameCell";
inline constexpr const char* kGetControllerConfig = "GET /api/getControllerConfig";
inline constexpr const char* kCreateControllerConfig = "POST /api/createControllerConfig";
inline constexpr const char* kUpdateControllerConfig = "POST /api/updateControllerConfig";
inline constexpr const char* kOlderDownload = "GET /storage/older/{cellId}";
inline constexpr const char* kControllerConfigDownload = "GET /storage/controller/{configId}";
// Script() on this name applies to every endpoint.
inline constexpr const char* kAny = "*";
}  // namespace backend

// Older API records.
struct BackendOlderCell {
    std::string id;
    std::string gameDataId;
    std::string datePlayUpdate;
    std::string checkSum;
    int hoursNumber = 0;
    std::string platformOS;
    std::string status;
    std::optional<std::string> file;
};

struct BackendControllerConfig {
    std::string id;
    std::string gameDataId;
    std::string userId;
    std::string status;
    std::optional<std::string> file;
};

// A scripted answer: `reply` replaces the normal one; a delay holds the reply (either one)
// back.
struct Scripted {
    std::optional<Reply> reply;
    double delaySeconds = 0;

    // An HTTP error status with an envelope in the body (which the client must not read).
    static Scripted HttpError(int status);
    // Any body with HTTP 200: malformed JSON, wrongly typed members, a custom envelope.
    static Scripted Body(std::string body, int httpStatus = 200);
    static Scripted Envelope(int status, int code, const std::string& message,
                             const std::string& dataJson = "null");
    static Scripted Delay(double seconds);
    // The status line and headers, then the connection closes before the body.
    static Scripted Drop();
};

class StudioBackend {
public:
    StudioBackend();  // serves at once, keeping its state in memory
    // Serves at once with its state kept in `dataDir` (see BackendStore), as it was left there
    // by the last run. Nothing when the store does not open (*err says why).
    static std::unique_ptr<StudioBackend> Open(const std::filesystem::path& dataDir,
                                               common::Error* err);
    ~StudioBackend();
    StudioBackend(const StudioBackend&) = delete;
    StudioBackend& operator=(const StudioBackend&) = delete;

    // ---- addresses
    int port() const;
    std::string baseUrl() const;  // "http://127.0.0.1:<port>"
    std::string host() const;     // "127.0.0.1:<port>"
    std::string authBase() const { return baseUrl() + "/pexsso/"; }
    std::string apiBase() const { return baseUrl() + "/api/"; }
    std::string configBase() const { return baseUrl() + "/CorvaneStandalone/"; }
    std::string storageBase() const { return baseUrl() + "/storage/"; }
    // After Stop() every connection is refused.
    void Stop();
    bool running() const;

    // ---- keys, tokens, clock
    void SetGameKey(std::string key);  // "" accepts any key of UUID form
    std::string gameKey() const;
    void SetTokenLifetimeSeconds(int64_t seconds);  // default 30 days; 0 or less: born expired
    void SetServerTimeMs(std::optional<int64_t> unixMs);
    int64_t serverTimeMs() const;
    // A valid token for the player an Android login with this auth code signs in.
    std::string IssueToken(const std::string& authCode = "test-auth-code");
    void ExpireAllTokens();
    // Android auth codes sign in the account given here (default: one shared account).
    void MapAuthCode(const std::string& authCode, const std::string& account);

    // ---- players
    std::string PlayerIdForAuthCode(const std::string& authCode);
    std::optional<BackendPlayer> Player(const std::string& playerId) const;
    void SetPlayerAge(const std::string& playerId, int age);

    // ---- newsletter and force update
    void SetSubscriber(const std::string& mail, const std::string& status = "subscribed");
    void SetForceUpdate(int os, int minimumVersion, std::string downloadUrl, int latestVersion);

    // ---- cells
    std::vector<BackendCell> Cells(const std::string& playerId) const;
    std::optional<BackendCell> Cell(const std::string& cellId) const;
    // Seeds a cell (its id and player are filled in when empty); returns its id.
    std::string AddCell(const std::string& playerId, BackendCell cell);
    // The signed download address of a cell's file.
    std::string DownloadUrl(const std::string& cellId) const;

    // ---- configuration files (none: 404)
    void SetConfigText(std::optional<std::string> text);
    void SetControllerMappingText(std::optional<std::string> text);
    static std::string DefaultConfigText();
    static std::string DefaultControllerMappingText();

    // ---- older API
    std::string AddGameData(const std::string& playerId, const std::string& gameInfoId);
    std::vector<BackendOlderCell> OlderCells(const std::string& gameDataId) const;
    std::string AddControllerConfig(const std::string& gameDataId, const std::string& id = "");
    std::optional<BackendControllerConfig> ControllerConfig(const std::string& id) const;

    // ---- the lobby (Lobby.h)
    Lobby& lobby();

    // ---- scripted answers
    // The next `times` requests of the endpoint (negative: all from now on) get `answer`.
    void Script(const std::string& endpoint, Scripted answer, int times = 1);
    void ClearScripts();

    // ---- what arrived
    std::vector<RecordedRequest> Requests() const;
    std::vector<RecordedRequest> Requests(const std::string& endpoint) const;
    std::optional<RecordedRequest> Last(const std::string& endpoint) const;
    std::vector<std::string> Endpoints() const;  // of every request, in order
    size_t RequestCount() const;
    void ClearRequests();
    bool WaitForRequests(size_t n, double seconds) const;

    // The envelope text, for scripted bodies.
    static std::string EnvelopeText(int status, int code, const std::string& message,
                                    const std::string& dataJson = "null");
    // "dd/MM/yyyy HH:mm:ss" of a Unix time in UTC.
    static std::string FormatDate(int64_t unixMs);

    struct State;

private:
    explicit StudioBackend(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
    std::unique_ptr<RecordingServer> server_;
};

}  // namespace vh::servers
