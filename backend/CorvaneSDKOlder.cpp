// The older cloud-storage and controller-configuration calls: success only as status 200.
#include "backend/CorvaneSDK.h"
#include "backend/CorvaneSDKInternal.h"
#include "engine/io/Files.h"
#include "engine/net/Url.h"

using engine::net::FormField;
using engine::net::HttpRequest;
using engine::net::MultipartPart;
namespace replies = corvane_replies;
using namespace corvane_detail;

namespace {

constexpr bool kOnly200 = true;

// Adapts a reader of a single record to the EnvelopeReader form that StartEnvelope takes. The
// reader gets just e.data, so replies whose reader needs the whole envelope, such as the two lists
// below, write their own lambda instead.
template <class T, class Read>
CorvaneSDK::EnvelopeReader Record(CorvaneSDK::OnSucceed<T> onSucceed, Read read) {
    return [onSucceed, read](const replies::Envelope& e) {
        auto record = read(e.data);
        // False reports that the data could not be read, and onSucceed is then not called. An
        // empty onSucceed is no failure: the lambda still returns true.
        if (!record) return false;
        if (onSucceed) onSucceed(*record);
        return true;
    };
}

// Builds a query with a single parameter: Query("gameCellId", "a1") gives "?gameCellId=a1". The
// value is encoded but the name is not, so pass a name that needs no encoding. A second call
// cannot add a parameter, because it would start with "?" again.
std::string Query(const char* name, const std::string& value) {
    return std::string("?") + name + "=" + engine::net::EncodeComponent(value);
}

}  // namespace

// Hands the new record to onSucceed and does not store its id. WithGameData does that, through its
// `store` callback, before any step that reads gameDataID.
void CorvaneSDK::CreateGameDataID(const std::string& id, OnSucceed<CloudGameDataResult> onSucceed,
                                  OnFailed onFailed) {
    StartEnvelope(ApiPost("createGameData", {FormField{"gameInfoId", id}}, kBothHeaders),
                  ERR_EXCEPTION, kOnly200, Record(std::move(onSucceed), replies::ReadGameData),
                  std::move(onFailed));
}

// Asks with the gameInfoID member and leaves gameDataID alone; GetGameCellList picks a record from
// the answer and stores its id.
void CorvaneSDK::GetGameData(OnSucceed<std::vector<CloudGameDataResult>> onSucceed,
                             OnFailed onFailed) {
    StartEnvelope(
        ApiPost("gameDataInfo", {FormField{"gameInfoId", gameInfoID}}, kBothHeaders), ERR_EXCEPTION,
        kOnly200,
        [onSucceed](const replies::Envelope& e) {
            auto list = replies::ReadGameDataList(e);
            // The number of entries is not checked here, so callers have to deal with an empty
            // list themselves, as GetGameCellList does.
            if (!list) return false;
            if (onSucceed) onSucceed(*list);
            return true;
        },
        std::move(onFailed));
}

// The new cell is attached to the gameDataID held at the time of the call. The id goes out as it
// stands, even when empty, so UploadSave comes here through WithGameData.
void CorvaneSDK::CreateGameCell(OnSucceed<CloudCellDataResult> onSucceed, OnFailed onFailed) {
    StartEnvelope(ApiPost("createGameCell", {FormField{"gameDataId", gameDataID}}, kBothHeaders),
                  ERR_EXCEPTION, kOnly200, Record(std::move(onSucceed), replies::ReadOlderCell),
                  std::move(onFailed));
}

// Puts the current gameDataID into the URL without checking it. GetGameCellList is the entry that
// first looks the id up when it is empty.
void CorvaneSDK::GetListGameCell(OnSucceed<std::vector<CloudCellDataResult>> onSucceed,
                                 OnFailed onFailed) {
    StartEnvelope(
        ApiGet("getGameCellByGameData" + Query("gameDataId", gameDataID), kBothHeaders),
        ERR_EXCEPTION, kOnly200,
        [onSucceed](const replies::Envelope& e) {
            auto list = replies::ReadOlderCellList(e);
            if (!list) return false;
            if (onSucceed) onSucceed(*list);
            return true;
        },
        std::move(onFailed));
}

void CorvaneSDK::GetGameCellInfo(const std::string& cellId,
                                 OnSucceed<CloudCellDataResult> onSucceed, OnFailed onFailed) {
    StartEnvelope(ApiGet("getGameCell" + Query("gameCellId", cellId), kBothHeaders), ERR_EXCEPTION,
                  kOnly200, Record(std::move(onSucceed), replies::ReadOlderCell),
                  std::move(onFailed));
}

// Shared by the save and the controller-configuration uploads. The whole file is read into memory
// before the request is built, and `path` is the endpoint name added to BASE_CLOUD_URL, not a file
// path.
void CorvaneSDK::OlderUpload(const std::string& path, const std::string& localFilePath,
                             std::vector<MultipartPart> fields, EnvelopeReader onSuccess,
                             OnFailed onFailed) {
    auto bytes = engine::Files::ReadAll(localFilePath);
    if (!bytes) {
        // This failure is reported before the method returns and no request is started, so
        // onFailed may run inside the caller's own call.
        if (onFailed) onFailed(ERR_FILE_NOT_FOUND, MSG_FILE_NOT_FOUND);
        return;
    }
    std::vector<MultipartPart> parts;
    // The bytes are copied by range, so zero bytes in the file are kept. The local path is not
    // sent; the part carries fixed texts whatever the file is called.
    parts.push_back(MultipartPart::File("file", "save", std::string(bytes->begin(), bytes->end()),
                                        "text/plain"));
    // `fields` was taken by value, so its parts can be moved out. They follow the file part in the
    // caller's order.
    for (auto& f : fields) parts.push_back(std::move(f));
    HttpRequest request =
        Request(HttpRequest::Method::Post, BASE_CLOUD_URL + path, {}, kBothHeaders);
    // The request was made with an empty form, so its body kind is switched here and the content
    // comes from `parts` alone.
    request.body = HttpRequest::Body::Multipart;
    request.form.clear();
    request.parts = std::move(parts);
    StartEnvelope(std::move(request), ERR_EXCEPTION, kOnly200, std::move(onSuccess),
                  std::move(onFailed));
}

// Needs the id of an existing cell; UploadSave creates one first when it has none. The hours and
// the platform travel as text parts, so 12 hours are sent as "12".
void CorvaneSDK::ProcessUploadSave(const std::string& localFilePath, const std::string& cellID,
                                   int32_t hoursPlayed, int32_t os,
                                   OnSucceed<CloudCellUploadResult> onSucceed, OnFailed onFailed) {
    OlderUpload("saveGameCell", localFilePath,
                {MultipartPart::Text("gameCellId", cellID),
                 MultipartPart::Text("hoursNumber", std::to_string(hoursPlayed)),
                 MultipartPart::Text("platformOs", PlatformOSName(os))},
                Record(std::move(onSucceed), replies::ReadOlderUpload), std::move(onFailed));
}

// The answer is read as a game-data record, not as a cell, which is why the result type differs
// from the other cell calls.
void CorvaneSDK::DeleteSave(const std::string& cellID, OnSucceed<CloudGameDataResult> onSucceed,
                            OnFailed onFailed) {
    StartEnvelope(ApiPost("deleteGameCell", {FormField{"gameCellId", cellID}}, kBothHeaders),
                  ERR_EXCEPTION, kOnly200, Record(std::move(onSucceed), replies::ReadGameData),
                  std::move(onFailed));
}

void CorvaneSDK::GetControllerCongifInfo(const std::string& controllerConfigID,
                                         OnSucceed<CloudControllerConfigResult> onSucceed,
                                         OnFailed onFailed) {
    StartEnvelope(ApiGet("getControllerConfig" + Query("controllerConfigId", controllerConfigID),
                         kBothHeaders),
                  ERR_EXCEPTION, kOnly200,
                  Record(std::move(onSucceed), replies::ReadControllerConfig), std::move(onFailed));
}

// Like CreateGameCell, this relies on gameDataID being set beforehand. UploadControllerConfig
// takes the new record's id from the result and uploads to it.
void CorvaneSDK::CreateControllerCfg(OnSucceed<CloudControllerConfigResult> onSucceed,
                                     OnFailed onFailed) {
    StartEnvelope(
        ApiPost("createControllerConfig", {FormField{"gameDataId", gameDataID}}, kBothHeaders),
        ERR_EXCEPTION, kOnly200, Record(std::move(onSucceed), replies::ReadControllerConfig),
        std::move(onFailed));
}

// Replaces the content of an existing record, so the id must be known; UploadControllerConfig
// obtains one when it is empty.
void CorvaneSDK::ProcessUploadControllerCfg(const std::string& localFilePath,
                                            const std::string& controllerConfigID,
                                            OnSucceed<CloudControllerConfigUploadResult> onSucceed,
                                            OnFailed onFailed) {
    OlderUpload("updateControllerConfig", localFilePath,
                {MultipartPart::Text("controllerConfigId", controllerConfigID)},
                Record(std::move(onSucceed), replies::ReadControllerConfigUpload),
                std::move(onFailed));
}

// ---------------------------------------------------------------- composites

void CorvaneSDK::GetGameCellList(OnSucceed<std::vector<CloudCellDataResult>> onSucceed,
                                 OnFailed onFailed) {
    // With a known id a single request is enough. Otherwise the records are fetched first and the
    // list is asked for from their callback.
    if (!gameDataID.empty()) {
        GetListGameCell(std::move(onSucceed), std::move(onFailed));
        return;
    }
    // The callbacks are copied, not moved, because onFailed is needed both inside the lambda and
    // as the failure handler of this request. The lambda holds a plain `this`, so the object must
    // outlive the request.
    GetGameData(
        [this, onSucceed, onFailed](const std::vector<CloudGameDataResult>& records) {
            // Having no record is a failure here: listing does not create one, unlike the upload
            // path in WithGameData.
            if (records.empty() || records.front()._id.empty()) {
                if (onFailed) onFailed(ERR_EXCEPTION, MSG_EXCEPTION);
                return;
            }
            // Must come before GetListGameCell, which takes the id from the member and not from an
            // argument.
            StoreGameDataID(records.front()._id);
            GetListGameCell(onSucceed, onFailed);
        },
        onFailed);
}

namespace {
// Runs `next` once a game-data record exists in this run, creating it when needed.
void WithGameData(CorvaneSDK& sdk, std::function<void()> next, CorvaneSDK::OnFailed onFailed,
                  std::function<void(const std::string&)> store) {
    // With an id present, `next` runs at once, inside this call.
    if (!sdk.gameDataID.empty()) {
        next();
        return;
    }
    sdk.CreateGameDataID(
        sdk.gameInfoID,
        [next, onFailed, store](const CloudGameDataResult& record) {
            // A reply can be readable and still carry no id. Going on would send an empty id in
            // the next request, so the chain ends here.
            if (record._id.empty()) {
                if (onFailed) onFailed(CorvaneSDK::ERR_EXCEPTION, CorvaneSDK::MSG_INVALID_REPLY);
                return;
            }
            // Store first: `next` may create a cell or a controller record, and both read
            // gameDataID.
            store(record._id);
            next();
        },
        onFailed);
}
}  // namespace

// Runs up to three requests in a row: create the game data, create the cell, upload the file.
// Steps whose id is already known are skipped, and a failure in any step ends the chain through
// the same onFailed.
void CorvaneSDK::UploadSave(const std::string& localFilePath, const std::string& cellID,
                            int32_t hoursPlayed, int32_t os,
                            OnSucceed<CloudCellUploadResult> onSucceed, OnFailed onFailed) {
    if (!isAuthenticated_) {
        if (onFailed) onFailed(ERR_UNAUTHORIZE, MSG_UNAUTHORIZED);
        return;
    }
    // Called after the sign-in check but before any request, so a refused call does not reach it,
    // while an upload that fails later does.
    SaveCloudSaveTimestamp();
    // The arguments are captured by copy because this may run from a reply callback, long after
    // the caller's references are gone.
    auto upload = [this, localFilePath, cellID, hoursPlayed, os, onSucceed, onFailed] {
        if (!cellID.empty()) {
            ProcessUploadSave(localFilePath, cellID, hoursPlayed, os, onSucceed, onFailed);
            return;
        }
        // Reached with gameDataID already stored, since WithGameData runs this lambda last.
        CreateGameCell(
            [this, localFilePath, hoursPlayed, os, onSucceed,
             onFailed](const CloudCellDataResult& cell) {
                if (cell._id.empty()) {
                    if (onFailed) onFailed(ERR_EXCEPTION, MSG_INVALID_REPLY);
                    return;
                }
                ProcessUploadSave(localFilePath, cell._id, hoursPlayed, os, onSucceed, onFailed);
            },
            onFailed);
    };
    WithGameData(*this, upload, onFailed, [this](const std::string& id) { StoreGameDataID(id); });
}

// Follows the same chain as UploadSave with a controller record in place of the cell, and without
// the timestamp.
void CorvaneSDK::UploadControllerConfig(const std::string& localFilePath,
                                        const std::string& controllerConfigID,
                                        OnSucceed<CloudControllerConfigUploadResult> onSucceed,
                                        OnFailed onFailed) {
    if (!isAuthenticated_) {
        if (onFailed) onFailed(ERR_UNAUTHORIZE, MSG_UNAUTHORIZED);
        return;
    }
    auto upload = [this, localFilePath, controllerConfigID, onSucceed, onFailed] {
        if (!controllerConfigID.empty()) {
            ProcessUploadControllerCfg(localFilePath, controllerConfigID, onSucceed, onFailed);
            return;
        }
        // An empty id means that no record exists yet. The one created here supplies the id for
        // the upload.
        CreateControllerCfg(
            [this, localFilePath, onSucceed, onFailed](const CloudControllerConfigResult& record) {
                if (record._id.empty()) {
                    if (onFailed) onFailed(ERR_EXCEPTION, MSG_INVALID_REPLY);
                    return;
                }
                ProcessUploadControllerCfg(localFilePath, record._id, onSucceed, onFailed);
            },
            onFailed);
    };
    WithGameData(*this, upload, onFailed, [this](const std::string& id) { StoreGameDataID(id); });
}
