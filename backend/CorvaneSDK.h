#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backend/CorvaneRecords.h"
#include "engine/core/Routine.h"
#include "engine/net/Http.h"
#include "framework/CorvaneMonoSingleton.h"
#include "framework/LoobyDataResult.h"
#include "framework/MyTime.h"

namespace corvane_replies {
struct Envelope;
}

// The client of the studio backend: login and profile, cloud save cells, remote
// configuration, force update, the controller-mapping download and the older cloud-storage
// calls. One persistent manager; every request runs as a routine of this component on the
// main thread and answers through the callbacks it was started with (a missing callback is
// skipped). Exactly one callback per request, except where an operation says otherwise; when
// the component is disabled or destroyed its requests end unanswered.
//
// Failure codes: 102 (`ERR_EXCEPTION`) for a transport failure, a time-out, an HTTP status of
// 400 or higher (the transport's text) and a reply this client cannot read ("Invalid reply");
// 401 (`ERR_UNAUTHORIZE`) for the transport failures of the login and the advertising-id
// report, and "Unauthorized" for uploads without a session of this run; 404
// (`ERR_FILE_NOT_FOUND`) "File not found" for an unreadable local file; 142
// (`ERR_TOKEN_EXPIRED`) "Token expired" for a login whose token has already expired;
// otherwise the `code` and `message` of the server's envelope.
//
// Tokens are kept only in the secret store; no token, auth code, game key or e-mail address
// reaches a log.
class CorvaneSDK : public CorvaneMonoSingleton<CorvaneSDK> {
public:
    template <class T>
    using OnSucceed = std::function<void(const T&)>;
    using OnFailed = std::function<void(int32_t errorCode, const std::string& message)>;
    using OnSucceedSubMail = std::function<void(const std::string& status)>;
    using OnFailedSubMail =
        std::function<void(const std::string& errorCode, const std::string& message)>;

    // The platform's answer to an advertising-identifier request.
    using AdvertisingIdAnswer = std::function<void(const std::string& advertisingId,
                                                   bool trackingEnabled, const std::string& error)>;
    // Asks the platform; the answer may come later and on any thread.
    using AdvertisingIdSource = std::function<void(AdvertisingIdAnswer)>;

    // ---- constants
    static constexpr const char* BASE_AUTH = "pexsso";
    static constexpr const char* BASE_CLOUD = "api";
    static constexpr const char* BASE_CONFIG = "CorvaneStandalone";
    static constexpr const char* BASE_LOBBY = "lobby";

    static constexpr int32_t ERR_NONE = 200;
    static constexpr int32_t ERR_EXCEPTION = 102;
    static constexpr int32_t ERR_UNAUTHORIZE = 401;
    static constexpr int32_t ERR_FILE_NOT_FOUND = 404;
    static constexpr int32_t ERR_AUTH_FAILED = 140;
    static constexpr int32_t ERR_TOKEN_INVALID = 141;
    static constexpr int32_t ERR_TOKEN_EXPIRED = 142;

    static constexpr const char* MSG_UNAUTHORIZED = "Unauthorized";
    static constexpr const char* MSG_FILE_NOT_FOUND = "File not found";
    static constexpr const char* MSG_EXCEPTION = "Exception";
    static constexpr const char* MSG_INVALID_REPLY = "Invalid reply";
    static constexpr const char* MSG_TOKEN_EXPIRED = "Token expired";
    static constexpr const char* MSG_REFUSED_ADDRESS = "Refused address";

    static constexpr const char* TOKEN_STRING = "corvane_access_token";
    static constexpr const char* TOKEN_REFRESH = "corvane_refresh_token";
    static constexpr const char* TOKEN_EXPIRE = "corvane_token_expire";
    static constexpr const char* GAME_DATA_STRING = "corvane_game_data_id";
    static constexpr const char* CLOUD_SAVE_LAST_TIMESTAMP = "corvane_cloud_save_last_timestamp";
    static constexpr const char* DATE_TIME_FORMAT = "MM/dd/yyyy HH:mm:ss";
    static inline const std::string NOT_UPLOADED = "NOT_UPLOADED";

    // The downloaded controller-mapping presets, in the settings folder.
    static constexpr const char* UPDATED_CONTROLLER_MAPPING_FILE = "updated_controller_mapping.txt";
    static std::string ControllerMappingFilePath();  // SETTING_PATH + "/" + that name

    // ---- fields
    std::string HTTPS = "https://";
    std::string BASE_AUTHEN_URL;
    std::string BASE_CLOUD_URL;
    std::string BASE_CONFIG_URL;
    std::string BASE_LOBBY_URL;
    // Host settings (CorvaneSettings.h); only the production ones are addressed.
    std::string BASE_SERVER_PROD, BASE_SERVER_STAGING, BASE_SERVER_DEV, BASE_SERVER_LOCAL;
    std::string BASE_CONFIG_PROD, BASE_CONFIG_STAGING, BASE_CONFIG_DEV;

    std::string gameInfoID;
    std::string accessToken;
    DateTime expireDate;
    DateTime curservertime;
    DateTime curlocaltime;
    std::string authCode;  // last auth code handed to the login; kept, never sent again
    // The callbacks of the login in progress (a later login replaces them and cancels it).
    OnSucceed<TokenResult> succeed;
    OnFailed failed;
    std::string businessToken;
    std::string gameDataID;
    std::vector<std::string> adBlockedRegions;
    std::string gameTitle;

    // Time-out of every request (from the settings at wake).
    double requestTimeoutSeconds = 30;
    // Where the advertising identifier comes from; none: "" with an error text, a frame later.
    AdvertisingIdSource advertisingIdSource;
    // The running session's cheat flag (the save-slot store's `CheatEnabled`); none: false.
    std::function<bool()> cheatEnabledSource;
    // Cells are labelled with the language and cheat flag the upload is given instead of the
    // running session's (the account layer passes the uploaded slot's own).
    bool labelUploadsWithArguments = false;

    CorvaneSDK();
    ~CorvaneSDK() override;

    void Awake() override;
    void Start() override;

    // ---- properties
    const std::string& playerID() const { return playerID_; }
    bool IsAuthenticated() const { return isAuthenticated_; }
    const std::string& advertisingId() const { return advertisingId_; }
    std::string GameDataID() const;
    const std::string& ControllerConfigID() const { return controllerConfigID_; }

    // ---- common operations
    // Refreshes the server clock; `succeed` then gets isAccessTokenNotExpired(). Never fails.
    void GetServerTime(OnSucceed<bool> succeed = nullptr);
    bool isAccessTokenValid(OnSucceed<bool> cbresult = nullptr);
    // The stored expiry against the server-clock estimate; a missing or unreadable expiry is
    // expired. With a callback: answered after a fresh server time, or at once when the device
    // is offline.
    bool isAccessTokenNotExpired(OnSucceed<bool> cbresult = nullptr);
    static bool CheckResult(int responseCode);  // 200, 201, 202
    void ClearToken();
    static bool IsStrEqualNull(std::string_view text) { return text.empty(); }
    void Setup(const std::string& gameInfoID);
    static std::string GetTimestamp(const DateTime& time);  // "yyyyMMddHHmmssffff"
    // curservertime + (now − curlocaltime).
    DateTime ServerClockEstimate() const;
    // An address from the server that may be followed or opened: https (or plain http to
    // 127.0.0.1 while the engine's loopback switch is on).
    static bool IsAllowedServerUrl(std::string_view url);
    size_t pendingRequestCount() const;

    // ---- login and profile
    void AuthenticateGG(const std::string& authCode, OnSucceed<TokenResult> succeed,
                        OnFailed failed, const std::string& businessToken = "");
    void AuthenticateGameCenter(const std::string& publicKeyURL, const std::string& playerID,
                                const std::string& teamPlayerID, const std::string& bundleID,
                                const std::string& timestamp, const std::string& salt,
                                const std::string& signature, const std::string& playerName,
                                OnSucceed<TokenResult> succeed, OnFailed failed,
                                const std::string& businessToken = "");
    void GetUserID_New(OnSucceed<std::string> succeed, OnFailed failed);
    void GetUserAge(OnSucceed<int32_t> succeed, OnFailed failed);
    void UpdateUserAge(int32_t userAge, OnSucceed<int32_t> succeed, OnFailed failed);
    void GetAndTrackingAdsId();
    void trackingAdsId(const std::string& adsId, OnSucceed<std::string> succeed, OnFailed failed);
    // `mail` comes escaped (one path segment) and is sent as it is; text that is not one
    // escaped segment is refused with "102" and nothing is sent.
    void sendSubcriberMail(const std::string& mail, OnSucceedSubMail succeed,
                           OnFailedSubMail failed);

    // ---- cloud save cells
    // The answer of an upload: the cell record the metadata write returned, or none when its
    // success reply brought no record (the account then tries again), and the id of the cell
    // the file went to.
    using UploadAnswer =
        std::function<void(const std::optional<GameCellDTO>& record, const std::string& cellId)>;
    void GetGameCellList_New(OnSucceed<std::vector<GameCellDownloadDTO>> succeed, OnFailed failed);
    void UploadSave_New(const std::string& localFilePath, const std::string& cellID,
                        const std::string& checksum, int32_t hoursNumber, int64_t dateUpdate,
                        const std::string& language, bool cheat, int32_t os, UploadAnswer succeed,
                        OnFailed failed);
    void ProcessCreateGameCell_New(const std::string& localFilePath, const std::string& cellID,
                                   const std::string& checksum, int32_t hoursNumber,
                                   int64_t dateUpdate, const std::string& language, bool cheat,
                                   int32_t os, UploadAnswer succeed, OnFailed failed);
    void ProcessUploadSave_New(const std::string& localFilePath, const std::string& actionUrl,
                               const PresignedFields& amazonData, const std::string& cellID,
                               const std::string& checksum, int32_t hoursNumber, int64_t dateUpdate,
                               const std::string& language, int32_t os, UploadAnswer succeed,
                               OnFailed failed, std::optional<bool> cheat = std::nullopt);
    void ProcessUploadSaveData_New(const std::string& cellID, const std::string& checksum,
                                   int32_t hoursNumber, int64_t dateUpdate,
                                   const std::string& language, int32_t os, UploadAnswer succeed,
                                   OnFailed failed, std::optional<bool> cheat = std::nullopt);
    void DeleteSave_New(const std::string& cellID, OnSucceed<GameCellDTO> succeed, OnFailed failed);
    void SaveCloudSaveTimestamp();
    bool CheckCloudSaveInterval() { return true; }

    // ---- remote configuration, force update, controller mapping
    void DownloadGameConfigFromServer();
    const std::vector<std::string>& GetUnderAgeAdBlockedRegions();
    std::string GetGameTitle();
    void DownloadControllerMappingFromServer();
    void onCheckNewVersionAvaiable(const std::string& gameKey, int32_t version, int32_t os,
                                   OnSucceed<ForceUpdateResponse> succeed, OnFailed failed);

    // ---- older cloud storage and controller configuration
    void CreateGameDataID(const std::string& gameInfoID, OnSucceed<CloudGameDataResult> succeed,
                          OnFailed failed);
    void GetGameData(OnSucceed<std::vector<CloudGameDataResult>> succeed, OnFailed failed);
    void CreateGameCell(OnSucceed<CloudCellDataResult> succeed, OnFailed failed);
    void GetListGameCell(OnSucceed<std::vector<CloudCellDataResult>> succeed, OnFailed failed);
    void GetGameCellInfo(const std::string& cellId, OnSucceed<CloudCellDataResult> succeed,
                         OnFailed failed);
    void ProcessUploadSave(const std::string& localFilePath, const std::string& cellID,
                           int32_t hoursPlayed, int32_t os,
                           OnSucceed<CloudCellUploadResult> succeed, OnFailed failed);
    void DeleteSave(const std::string& cellID, OnSucceed<CloudGameDataResult> succeed,
                    OnFailed failed);
    void GetControllerCongifInfo(const std::string& controllerConfigID,
                                 OnSucceed<CloudControllerConfigResult> succeed, OnFailed failed);
    void CreateControllerCfg(OnSucceed<CloudControllerConfigResult> succeed, OnFailed failed);
    void ProcessUploadControllerCfg(const std::string& localFilePath,
                                    const std::string& controllerConfigID,
                                    OnSucceed<CloudControllerConfigUploadResult> succeed,
                                    OnFailed failed);
    void GetGameCellList(OnSucceed<std::vector<CloudCellDataResult>> succeed, OnFailed failed);
    void UploadSave(const std::string& localFilePath, const std::string& cellID,
                    int32_t hoursPlayed, int32_t os, OnSucceed<CloudCellUploadResult> succeed,
                    OnFailed failed);
    void UploadControllerConfig(const std::string& localFilePath,
                                const std::string& controllerConfigID,
                                OnSucceed<CloudControllerConfigUploadResult> succeed,
                                OnFailed failed);

    // ---- lobby (CorvaneSDKLobby.cpp)
    // The room requests: quick join (the lobby picks the room), create (a new room) and find
    // (the room of a typed code). Each returns at once; exactly one callback runs later on the
    // main thread. Success only for the envelope status 200 with a server to connect to;
    // otherwise 102 with the transport's text for a transport or HTTP failure or a time-out,
    // 102 "Invalid reply" for a body that is not an envelope or names no usable server, 102
    // "Exception" without a live backend client, else the envelope's code and message.
    static void QuickJoinMachineRequest(const std::string& gameId, const std::string& gameVersion,
                                        OnSucceed<LoobyDataResult> succeed, OnFailed failed);
    static void CreateMachineRequest(const std::string& gameId, const std::string& gameVersion,
                                     OnSucceed<LoobyDataResult> succeed, OnFailed failed);
    static void FindMachineRequest(const std::string& gameId, const std::string& gameVersion,
                                   const std::string& room, OnSucceed<LoobyDataResult> succeed,
                                   OnFailed failed);
    // The localised invitation, then its link under the API base (the room code escaped).
    static std::string GenerateLinkInviteToJoinRoom(const std::string& roomid);
    static std::string GenerateLinkInviteFriend();

    // One request in flight (defined with the client's sources).
    struct Exchange;
    // Reads a successful envelope and answers; false for data it cannot read.
    using EnvelopeReader = std::function<bool(const corvane_replies::Envelope&)>;

private:
    enum Headers : unsigned { kNoHeaders = 0, kAuthHeader = 1, kGameHeader = 2, kBothHeaders = 3 };

    engine::net::HttpRequest Request(engine::net::HttpRequest::Method method, std::string url,
                                     std::vector<engine::net::FormField> form, unsigned headers,
                                     const char* methodOverride = nullptr) const;
    engine::net::HttpRequest ApiGet(const std::string& path, unsigned headers) const;
    engine::net::HttpRequest ApiPost(const std::string& path,
                                     std::vector<engine::net::FormField> form, unsigned headers,
                                     const char* methodOverride = nullptr) const;
    // Sends the request for `x`; `x.done` is set when its reply is in.
    void Send(Exchange& x, engine::net::HttpRequest request);
    std::string GameKey() const;
    std::string CurrentLanguage() const;
    bool CurrentCheat() const;
    // The language and cheat flag a cell is labelled with (see labelUploadsWithArguments).
    std::string LabelLanguage(const std::string& given) const;
    bool LabelCheat(std::optional<bool> given) const;
    void StoreTokens(const TokenResult& tokens);
    std::string LoadStoredAccessToken();
    void StoreGameDataID(const std::string& id);
    void Authenticate(std::string url, std::vector<engine::net::FormField> form);

    // Routines (operation name + "IE").
    engine::Routine GetServerTimeIE(OnSucceed<bool> succeed);
    engine::Routine AuthenticateIE(std::string url, std::vector<engine::net::FormField> form,
                                   uint64_t generation);
    // The envelope requests: sends, reports failures (transport and HTTP ones with
    // `transportCode`, a time-out with 102), and hands a successful envelope to `onSuccess`,
    // which calls the success callback and returns true, or returns false for data it cannot
    // read (then: 102 "Invalid reply").
    engine::Routine EnvelopeIE(engine::net::HttpRequest request, int32_t transportCode,
                               bool only200, EnvelopeReader onSuccess, OnFailed failed);
    void StartEnvelope(engine::net::HttpRequest request, int32_t transportCode, bool only200,
                       EnvelopeReader onSuccess, OnFailed failed);
    engine::Routine SendSubcriberMailIE(std::string mail, OnSucceedSubMail succeed,
                                        OnFailedSubMail failed);
    engine::Routine UploadSave_NewIE(std::string localFilePath, std::string cellID,
                                     std::string checksum, int32_t hoursNumber, int64_t dateUpdate,
                                     std::string language, int32_t os, UploadAnswer succeed,
                                     OnFailed failed, std::optional<bool> cheat);
    engine::Routine ProcessUploadSave_NewIE(std::string actionUrl, std::string file,
                                            PresignedFields amazonData, std::string cellID,
                                            std::string checksum, int32_t hoursNumber,
                                            int64_t dateUpdate, std::string language, int32_t os,
                                            UploadAnswer succeed, OnFailed failed,
                                            std::optional<bool> cheat);
    engine::Routine DownloadGameConfig();
    engine::Routine DownloadControllerMapping();
    static void LobbyRequest(const char* path, std::vector<engine::net::FormField> form,
                             OnSucceed<LoobyDataResult> succeed, OnFailed failed);
    // The older calls: multipart upload of a local file ("file", file name "save").
    void OlderUpload(const std::string& path, const std::string& localFilePath,
                     std::vector<engine::net::MultipartPart> fields, EnvelopeReader onSuccess,
                     OnFailed failed);

    std::string playerID_;
    bool isAuthenticated_ = false;
    std::string advertisingId_;
    std::string controllerConfigID_;
    std::unique_ptr<engine::net::Http> http_;
    uint64_t loginGeneration_ = 0;
    engine::RoutineId loginRoutine_ = 0;
};
