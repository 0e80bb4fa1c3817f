#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Records of the studio backend's replies, read member by member by name. A member that is
// missing or of another JSON type reads as zero, false or "" (a number where a text is
// expected reads as its decimal text).

// The platform of the device that wrote a cloud save cell.
enum class PlatformOS : int32_t { UNKNOWN = 0, PC = 1, iOS = 2, Android = 3 };
// "UNKNOWN", "PC", "iOS" or "Android"; "UNKNOWN" for any other value.
const char* PlatformOSName(int32_t os);

// The reply envelope of the authentication and API services.
template <class T>
struct ResultMessage {
    int32_t status = 0;
    int32_t code = 0;
    std::string message;
    T data{};
};

// `data` of the login and of the server-time reply.
struct TokenResult {
    std::string accessToken;
    std::string refreshToken;
    std::string expireDate;  // "dd/MM/yyyy HH:mm:ss"
    std::string time;        // server time, Unix milliseconds in decimal digits
};

// The profile record (declared; the profile is read member by member).
struct Me {
    std::string username;
};

// The mailing-list service's member record inside the newsletter reply.
struct MailChimpResultOK {
    std::string id, email_address, unique_email_id, email_type, status, merge_fields, source,
        tags_count, tags, list_id, _links;
};
// Its problem record.
struct MailChimpResult {
    std::string type, title, status, detail, instance;
};

// One cell of the cell list.
struct GameCellDownloadDTO {
    std::string gameCellId;
    std::string dateUpdate;  // "dd/MM/yyyy HH:mm:ss"
    std::string checksum;
    std::string url;  // download address; follow it only when CorvaneSDK::IsAllowedServerUrl
    std::string lang;
    std::string cheat;
    std::string category;
};
struct GameCellDownloadDTOCollection {
    std::vector<GameCellDownloadDTO> data;
};

// The cell record of create, metadata write and delete.
struct GameCellDTO {
    std::string checksum;
    std::string dateCreate;
    std::string dateUpdate;
    std::string gameCellId;
    int32_t hoursNumber = 0;
    std::string platformOS;
    std::string status;
    std::string lang;
    std::string cheat;
    std::string category;
};

// `data` of the force-update reply. `downloadUrl` is "" unless it is an address the app may
// open (https; see CorvaneSDK::IsAllowedServerUrl).
struct ForceUpdateResponse {
    bool supported = false;
    std::string downloadUrl;
    int32_t version = 0;
};

// The remote configuration file "config.txt".
struct Region {
    std::string country, age, upper, lower;
};
struct Config {
    std::string uselocalname, name, enableadvancedcontrolsetting;
};
struct RegionList {
    std::vector<Region> RESPONSE;
    Config configuration;
};

// Older cloud storage.
struct CloudGameDataResult {
    std::string _id, gameId, userId, status;
};
struct CloudGameDataCollection {
    std::vector<CloudGameDataResult> datas;
};
struct CloudCellDataResult {
    std::string _id, gameDataId, datePlayUpdate, fileUrl, checkSum;
    int32_t hoursNumber = 0;
    std::string platformOS, status;
    bool flagSaveAmazonS3 = false;
};
struct CloudCellCollection {
    std::vector<CloudCellDataResult> datas;
};
struct CloudCellUploadResult {
    std::string datePlayUpdate, fileUrl, cellName, id;
};
struct CloudControllerConfigResult {
    std::string _id, gameDataId, userId, status, fileUrl;
};
struct CloudControllerConfigUploadResult {
    std::string _id, gameDataId, userId, fileUrl, status;
};

// Pre-signed form fields of an upload, in the order the server gave them.
using PresignedFields = std::vector<std::pair<std::string, std::string>>;
