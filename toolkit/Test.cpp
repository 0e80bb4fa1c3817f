/*
 * Runs a developer screen that passes typed ids and paths to CorvaneSDK and shows or logs what
 * comes back. Start reads the sign-in state and creates the HTTP client; DownloadSave needs that
 * client once the backend has named the file's address. Replies arrive in callbacks, so those that
 * use the screen hold a Ref and check it again before touching any member.
 */
#include "toolkit/Test.h"

#include <filesystem>

#include "backend/AccountSettings.h"
#include "backend/CorvaneSDK.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/io/Files.h"
#include "engine/net/Http.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "framework/CorvaneDebug.h"

namespace {

namespace fs = std::filesystem;

// An unset field reads as empty text, so callers need no null check of their own.
std::string FieldText(const engine::Ref<engine::InputField>& field) {
    return field ? field->text() : "";
}

// A path the developer typed, inside the data directory: relative paths are taken from there.
fs::path InData(const std::string& typed) {
    // "saves/a.sav" is taken from the data directory, while an absolute path is used exactly as
    // typed.
    const fs::path p(typed);
    return p.is_absolute() ? p : engine::Files::DataPath() / p;
}

// A download target: relative, without "..", naming a file inside the data directory.
std::optional<fs::path> DownloadTarget(const std::string& typed) {
    const fs::path p(typed);
    // has_root_name also catches forms such as "C:a.sav", which Windows does not count as
    // absolute. has_filename refuses "saves/", which names a folder and no file.
    if (typed.empty() || p.is_absolute() || p.has_root_name() || !p.has_filename()) return {};
    // Whole path parts are compared, so "a/../b" is refused while "a..b" passes as an ordinary
    // name.
    for (const auto& part : p)
        if (part == "..") return {};
    return engine::Files::DataPath() / p;
}

}  // namespace

// The parameter names differ from the header's because those would hide the text fields of the
// same name. Each text is optional; an unset one is skipped and the rest are still filled.
void TestCell::Setup(const std::string& cellId, int hoursNumber, bool isSynched,
                     const std::string& date, const std::string& fileUrl, const std::string& cks) {
    if (id) id->text = "ID: " + cellId;
    if (hours) hours->text = "Hours: " + std::to_string(hoursNumber);
    if (synched) synched->text = std::string("IsSynched: ") + (isSynched ? "True" : "False");
    if (dateUpdated) dateUpdated->text = "DateUpdated: " + date;
    if (url) url->text = "URL: " + fileUrl;
    if (checksum) checksum->text = "CKS: " + cks;
}

// Constructor and destructor are defined here because the header only forward-declares Http, and
// destroying the unique_ptr needs the full type.
Test::Test() = default;
Test::~Test() = default;

void Test::Start() {
    // The sign-in state is sampled once, so the panel's touch setting and the status text both
    // follow the same answer.
    CorvaneSDK* sdk = CorvaneSDK::instance();
    const bool signedIn = sdk && sdk->IsAuthenticated();
    if (auto* panel = functionPanel.get()) panel->raycastTarget = signedIn;
    if (sdk) sdk->gameInfoID = AccountSettings::Load().gameInfoId;
    if (auto* s = status.get())
        s->text = signedIn ? "Signed in to the backend" : "Not signed in to the backend";
    // Without a current world http_ stays null, and DownloadSave then stops before sending its
    // request.
    if (auto* world = engine::World::Current()) http_ = std::make_unique<engine::net::Http>(*world);
}

void Test::GetSaveList() {
    CorvaneSDK* sdk = CorvaneSDK::instance();
    if (!sdk) return;
    engine::Ref<Test> self(this);
    sdk->GetGameCellList(
        [self](const std::vector<CloudCellDataResult>& cells) {
            // The screen may have been destroyed before the reply came, in which case the Ref
            // gives null.
            Test* t = self.get();
            if (!t || !t->testCell) return;
            for (const auto& cell : cells) {
                engine::GameObject* row = engine::Instantiate(t->testCell);
                if (!row) continue;
                // A prefab without a TestCell still becomes a row, just without filled texts.
                if (auto* c = row->GetComponent<TestCell>())
                    c->Setup(cell._id, cell.hoursNumber, cell.flagSaveAmazonS3, cell.datePlayUpdate,
                             cell.fileUrl, cell.checkSum);
                row->SetParent(t->cellContent.get());
                row->rect().localScale = {1, 1, 1};
            }
        },
        nullptr);
}

void Test::UploadSave() {
    CorvaneSDK* sdk = CorvaneSDK::instance();
    if (!sdk) return;
    const std::string path = InData(FieldText(cellPathUpload)).string();
    // The callbacks capture nothing, so the outcome is logged even if the screen has gone by then.
    sdk->UploadSave(
        path, FieldText(cellIdUpload), 1, static_cast<int32_t>(PlatformOS::Android),
        [](const CloudCellUploadResult& r) { CorvaneDebug::Log("[Test] uploaded into " + r.id); },
        [](int32_t code, const std::string& message) {
            CorvaneDebug::Log("ErrorCode: " + std::to_string(code) + " msg: " + message);
        });
}

void Test::DownloadSave() {
    CorvaneSDK* sdk = CorvaneSDK::instance();
    if (!sdk) return;
    // The target is checked before the backend is asked, so a refused path costs no request.
    const auto target = DownloadTarget(FieldText(cellPathDownload));
    if (!target) {
        engine::Log::Warning(
            "[Test] a download goes to a relative path inside the data folder, without \"..\"; "
            "refused: \"" +
            FieldText(cellPathDownload) + "\"");
        return;
    }
    engine::Ref<Test> self(this);
    const fs::path to = *target;
    sdk->GetGameCellInfo(
        FieldText(cellIdDownload),
        [self, to](const CloudCellDataResult& cell) {
            Test* t = self.get();
            if (!t || !t->http_) return;
            // The address comes from the backend's reply and not from this screen, so it is
            // checked before a request is built from it.
            if (!CorvaneSDK::IsAllowedServerUrl(cell.fileUrl)) {
                engine::Log::Warning("[Test] refused the cell's download address");
                return;
            }
            auto request = engine::net::HttpRequest::Get(cell.fileUrl);
            request.httpsOnly = true;
            // The SDK is looked up again because this runs later than the click; without it the
            // request keeps its default timeout.
            if (auto* sdk = CorvaneSDK::instance()) request.Timeout(sdk->requestTimeoutSeconds);
            t->http_->Send(
                std::move(request),
                [to](const engine::net::HttpResponse& r) {
                    // A failed response returns before the write, so a file already at the target
                    // is left as it was.
                    if (r.failed()) return;
                    if (engine::Files::WriteAtomic(to, r.body)) engine::Log::Info("Download done");
                },
                t);
        },
        nullptr);
}
