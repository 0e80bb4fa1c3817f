// Cloud save cells: list, upload chain (create, upload form, storage post, metadata write),
// delete.
#include "backend/CorvaneSDK.h"
#include "backend/CorvaneSDKInternal.h"
#include "engine/core/Log.h"
#include "engine/io/Files.h"
#include "engine/io/Prefs.h"
#include "engine/net/Url.h"
#include "framework/GameConfigs.h"

using engine::net::FormField;
using engine::net::HttpRequest;
using engine::net::MultipartPart;
namespace replies = corvane_replies;
using namespace corvane_detail;

namespace {
// Builds the envelope reader DeleteSave_New uses. Returning false marks the reply as unusable, so
// onSucceed stays uncalled and the failure path answers instead. A caller that passes no onSucceed
// still gets true for a readable record.
CorvaneSDK::EnvelopeReader CellRecord(CorvaneSDK::OnSucceed<GameCellDTO> onSucceed) {
    return [onSucceed](const replies::Envelope& e) {
        auto cell = replies::ReadGameCell(e.data);
        if (!cell) return false;
        if (onSucceed) onSucceed(*cell);
        return true;
    };
}

// The id is escaped because it becomes part of the path. The metadata PUT and the DELETE share
// this path and differ only in the method.
std::string CellPath(const std::string& cellID) {
    return "games/cloud/cells/" + engine::net::EncodeComponent(cellID);
}
}  // namespace

void CorvaneSDK::GetGameCellList_New(OnSucceed<std::vector<GameCellDownloadDTO>> onSucceed,
                                     OnFailed onFailed) {
    // The stored token goes as it is, with or without a session of this run.
    StartEnvelope(
        ApiGet("games/cloud/download/cells/data", kBothHeaders), ERR_EXCEPTION, false,
        [onSucceed](const replies::Envelope& e) {
            auto cells = replies::ReadCellList(e.data);
            // Data that cannot be read as a cell list is a failure, so onSucceed never sees a
            // half-read list.
            if (!cells) return false;
            if (onSucceed) onSucceed(*cells);
            return true;
        },
        std::move(onFailed));
}

// Entry of the upload chain. With an id it fetches the upload form, posts the file to the storage,
// then writes the metadata. Without one it creates a cell first, and that step calls back in here
// with the new id.
void CorvaneSDK::UploadSave_New(const std::string& localFilePath, const std::string& cellID,
                                const std::string& checksum, int32_t hoursNumber,
                                int64_t dateUpdate, const std::string& language, bool cheat,
                                int32_t os, UploadAnswer onSucceed, OnFailed onFailed) {
    // This runs again when the create step re-enters, so a session that ended in between stops the
    // chain here. The answer comes before this call returns.
    if (!isAuthenticated_) {
        if (onFailed) onFailed(ERR_UNAUTHORIZE, MSG_UNAUTHORIZED);
        return;
    }
    // An empty id means a new cell. The create step refuses a record with an empty id, so the
    // second pass cannot take this branch again.
    if (cellID.empty()) {
        ProcessCreateGameCell_New(localFilePath, cellID, checksum, hoursNumber, dateUpdate,
                                  language, cheat, os, std::move(onSucceed), std::move(onFailed));
        return;
    }
    // cheat moves from before os to the last place here. bool and int32_t convert to each other
    // silently, so a swapped pair would still compile.
    StartCoroutine(UploadSave_NewIE(localFilePath, cellID, checksum, hoursNumber, dateUpdate,
                                    language, os, std::move(onSucceed), std::move(onFailed),
                                    cheat));
}

// The parameters are values, not references: the routine is suspended while it waits for the
// reply, and the caller's strings may be gone by then.
engine::Routine CorvaneSDK::UploadSave_NewIE(std::string localFilePath, std::string cellID,
                                             std::string checksum, int32_t hoursNumber,
                                             int64_t dateUpdate, std::string language, int32_t os,
                                             UploadAnswer onSucceed, OnFailed onFailed,
                                             std::optional<bool> cheat) {
    // The exchange lives in the routine's frame, so the address of its done flag stays valid
    // across the wait.
    Exchange x;
    Send(x, ApiGet("games/cloud/upload/header/cells/" + engine::net::EncodeComponent(cellID),
                   kBothHeaders));
    co_await AwaitDone{&x.done};
    replies::Envelope envelope;
    if (auto f = ReadReply(x.response, ERR_EXCEPTION, false, envelope)) {
        if (onFailed) onFailed(f->code, f->message);
        co_return;
    }
    // An envelope that reports success can still lack a readable form, and without its address and
    // fields there is nowhere to post the file.
    auto form = replies::ReadUploadHeader(envelope.data);
    if (!form) {
        if (onFailed) onFailed(ERR_EXCEPTION, MSG_INVALID_REPLY);
        co_return;
    }
    // A plain call, not awaited: it starts the next routine with its own copies, so `form` may die
    // when this routine ends.
    ProcessUploadSave_New(localFilePath, form->actionUrl, form->fields, cellID, checksum,
                          hoursNumber, dateUpdate, language, os, std::move(onSucceed),
                          std::move(onFailed), cheat);
}

// Creates the cell, then uploads into it. Checksum, hours and date are not part of this request;
// they are only carried along in the reader for the metadata step.
void CorvaneSDK::ProcessCreateGameCell_New(const std::string& localFilePath,
                                           const std::string& /*cellID*/,
                                           const std::string& checksum, int32_t hoursNumber,
                                           int64_t dateUpdate, const std::string& language,
                                           bool cheat, int32_t os, UploadAnswer onSucceed,
                                           OnFailed onFailed) {
    std::vector<FormField> form{{"platform", std::to_string(os)},
                                {"lang", LabelLanguage(language)},
                                {"cheat", TrueFalse(LabelCheat(cheat))},
                                {"category", std::to_string(GameConfigs::indexGame())}};
    // Both callbacks are copied, not moved. onFailed is needed twice, by this request if it fails
    // and by the upload that follows if it succeeds.
    StartEnvelope(
        ApiPost("games/cloud/cells", std::move(form), kBothHeaders), ERR_EXCEPTION, false,
        [this, localFilePath, checksum, hoursNumber, dateUpdate, language, cheat, os, onSucceed,
         onFailed](const replies::Envelope& e) {
            auto cell = replies::ReadGameCell(e.data);
            // Without an id there is nothing to upload into: fail once, create nothing more.
            if (!cell || cell->gameCellId.empty()) return false;
            // With an id of "c7" in the reply, this call passes the empty-id check and goes on to
            // fetch the upload form. Returning true afterwards closes the create request as a
            // success; later failures are reported by the upload itself.
            UploadSave_New(localFilePath, cell->gameCellId, checksum, hoursNumber, dateUpdate,
                           language, cheat, os, onSucceed, onFailed);
            return true;
        },
        onFailed);
}

// Does the checks that need no network before the storage request starts: the file must be
// readable and the address acceptable. Either failure is answered at once and starts no routine.
void CorvaneSDK::ProcessUploadSave_New(const std::string& localFilePath,
                                       const std::string& actionUrl,
                                       const PresignedFields& amazonData, const std::string& cellID,
                                       const std::string& checksum, int32_t hoursNumber,
                                       int64_t dateUpdate, const std::string& language, int32_t os,
                                       UploadAnswer onSucceed, OnFailed onFailed,
                                       std::optional<bool> cheat) {
    auto bytes = engine::Files::ReadAll(localFilePath);
    if (!bytes) {
        if (onFailed) onFailed(ERR_FILE_NOT_FOUND, MSG_FILE_NOT_FOUND);
        return;
    }
    // The storage address comes from the server: followed only when it is https.
    if (!IsAllowedServerUrl(actionUrl)) {
        engine::Log::Warning("[CorvaneSDK] refused a storage address that is not https");
        if (onFailed) onFailed(ERR_EXCEPTION, MSG_REFUSED_ADDRESS);
        return;
    }
    // The bytes are copied into a string because the file part of the multipart body takes one.
    StartCoroutine(ProcessUploadSave_NewIE(
        actionUrl, std::string(bytes->begin(), bytes->end()), amazonData, cellID, checksum,
        hoursNumber, dateUpdate, language, os, std::move(onSucceed), std::move(onFailed), cheat));
}

engine::Routine CorvaneSDK::ProcessUploadSave_NewIE(std::string actionUrl, std::string file,
                                                    PresignedFields amazonData, std::string cellID,
                                                    std::string checksum, int32_t hoursNumber,
                                                    int64_t dateUpdate, std::string language,
                                                    int32_t os, UploadAnswer onSucceed,
                                                    OnFailed onFailed, std::optional<bool> cheat) {
    // The signed fields keep the order in which they are iterated and the file comes last, since
    // storage form posts of this kind ignore fields that follow the file.
    std::vector<MultipartPart> parts;
    for (auto& [name, value] : amazonData) parts.push_back(MultipartPart::Text(name, value));
    parts.push_back(MultipartPart::Text("Content-Type", "text/plain"));
    parts.push_back(MultipartPart::File("file", cellID, std::move(file)));
    // No backend headers go to the storage.
    HttpRequest request = HttpRequest::PostMultipart(actionUrl, std::move(parts));
    // This request is built directly, not through ApiPost, so its time-out and https rule have to
    // be set here.
    request.Timeout(requestTimeoutSeconds);
    request.httpsOnly = true;

    Exchange x;
    Send(x, std::move(request));
    co_await AwaitDone{&x.done};
    // The storage does not answer with the backend's envelope, so only the transport and the HTTP
    // status are judged. A 204 goes on to the metadata; a 403 ends here as ERR_EXCEPTION.
    if (auto f = TransportFailure(x.response, ERR_EXCEPTION)) {
        if (onFailed) onFailed(f->code, f->message);
        co_return;
    }
    // The metadata follows only an accepted file, so a failed upload does not make this client
    // describe a save the storage never took.
    ProcessUploadSaveData_New(cellID, checksum, hoursNumber, dateUpdate, language, os,
                              std::move(onSucceed), std::move(onFailed), cheat);
}

// Last step of the chain: describes the uploaded file in the cell's record. The id travels both in
// the path and in the form.
void CorvaneSDK::ProcessUploadSaveData_New(const std::string& cellID, const std::string& checksum,
                                           int32_t hoursNumber, int64_t dateUpdate,
                                           const std::string& language, int32_t os,
                                           UploadAnswer onSucceed, OnFailed onFailed,
                                           std::optional<bool> cheat) {
    std::vector<FormField> form{{"id", cellID},
                                {"checksum", checksum},
                                {"hoursNumber", std::to_string(hoursNumber)},
                                {"updateDate", std::to_string(dateUpdate)},
                                {"platform", std::to_string(os)},
                                {"lang", LabelLanguage(language)},
                                {"cheat", TrueFalse(LabelCheat(cheat))},
                                {"category", std::to_string(GameConfigs::indexGame())}};
    StartEnvelope(
        ApiPost(CellPath(cellID), std::move(form), kBothHeaders, "PUT"), ERR_EXCEPTION, false,
        [this, onSucceed, cellID](const replies::Envelope& e) {
            // A success without a record is answered as such, not as a failure.
            auto cell = replies::ReadGameCell(e.data);
            if (onSucceed) {
                // Stored before onSucceed runs, so a callback that reads the timestamp finds the
                // new one. Without a record, or without a callback, the earlier timestamp stays.
                if (cell) SaveCloudSaveTimestamp();
                onSucceed(cell, cellID);
            }
            return true;
        },
        std::move(onFailed));
}

// Success needs a readable cell record in the reply, since CellRecord rejects anything else. The
// stored timestamp is left as it is.
void CorvaneSDK::DeleteSave_New(const std::string& cellID, OnSucceed<GameCellDTO> onSucceed,
                                OnFailed onFailed) {
    StartEnvelope(
        ApiPost(CellPath(cellID), {FormField{"gameCellId", cellID}}, kBothHeaders, "DELETE"),
        ERR_EXCEPTION, false, CellRecord(std::move(onSucceed)), std::move(onFailed));
}

// Writes the device's clock in local time, not the dateUpdate that was sent with the save.
void CorvaneSDK::SaveCloudSaveTimestamp() {
    engine::Prefs::SetString(CLOUD_SAVE_LAST_TIMESTAMP,
                             NowUtc().ToLocalTime().ToString(DATE_TIME_FORMAT));
}
