// Cloud saves against the local backend: the slot of a save, uploads with their attempts, the
// offline save's upload, and the sync between two devices (two data directories).
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "backend/AccountManager.h"
#include "engine/core/World.h"
#include "engine/io/Device.h"
#include "engine/io/Files.h"
#include "engine/io/Prefs.h"
#include "framework/GameConfigs.h"
#include "framework/MyTime.h"
#include "framework/MyUtilities.h"
#include "saves/GameSave.h"
#include "servers/backend/RecordingServer.h"
#include "tests/backend/AccountFixture.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/StandInStateWriter.h"
#include "tests/support/StateFiles.h"

using namespace vh::test;
namespace be = vh::test::backend;
using Error = AccountManager::ESaveSyncingError;

namespace {

class CloudSaveTest : public AccountTest {
protected:
    void SetUp() override {
        AccountTest::SetUp();
        InstallCore();
    }

    GameSave& store() { return *account()->GameSaveManager(); }

    // The running session's core: each save writes a new state of its own.
    void InstallCore() {
        core_.write = [this](const std::string& path, SaveStateCompleted done) {
            const int slot = StandInStateWriter::SlotOf(store(), path);
            ++saves;
            const bool ok =
                coreWrites &&
                engine::Files::WriteAtomic(path, StateFileOf(slot >= 0 ? slot / GameSave::MAX_SLOT
                                                                       : GameConfigs::indexGame(),
                                                             State(slot, saves)));
            done(StandInStateWriter::Outcome(ok));
        };
        core_.Install();
    }
    StandInStateWriter core_;
    // The text a save of the stand-in core carries (see tests/support/StateFiles.h).
    std::string State(int slot, int n) const {
        return "STATE" + std::to_string(slot) + ":" + std::to_string(n) + ":" + deviceTag;
    }
    // The text of the core's save in the slot, else the file's bytes as they are.
    std::string FileOf(int slot) {
        const std::string file =
            engine::Files::ReadText(store().GetSlotPath(slot)).value_or("<none>");
        for (int title = 0; title < 3; ++title)
            if (std::string tag = TagOfStateFile(file, title); !tag.empty()) return tag;
        return file;
    }
    // A cloud cell of `category` holding a save of `title` that carries `text`.
    std::string AddCloudSave(const std::string& category, int title, const std::string& text,
                             bool withChecksum = true) {
        BackendCell cell;
        cell.category = category;
        cell.lang = "EN";
        cell.cheat = "False";
        cell.file = StateFileOf(title, text);
        if (withChecksum) cell.checksum = Md5(*cell.file);
        return backend->AddCell(Player(), cell);
    }
    struct SaveResult {
        bool answered = false;
        bool ok = false;
    };
    // Saves through the account and waits for the answer.
    SaveResult Save(int slot, double seconds = 5) {
        SaveResult r;
        account()->SaveGame(slot, [&r](bool ok) {
            r.answered = true;
            r.ok = ok;
        });
        Wait([&] { return r.answered; }, seconds);
        return r;
    }
    std::string Player() { return backend->PlayerIdForAuthCode(authCode_); }
    // The checksum a cell carries: MD5 in upper-case hexadecimal.
    std::string Md5(const std::string& bytes) {
        const std::string path = engine::Files::Data("md5-input").string();
        engine::Files::WriteAtomic(path, bytes);
        std::string sum = MyClasses::MyUtilities::HashMD5Hex(path).value_or("");
        engine::Files::Delete(path);
        return sum;
    }
    // The slot's metadata as the slot dialog reads it.
    struct Meta {
        int64_t time;
        std::string lang;
        bool cheat;
        bool operator==(const Meta&) const = default;
    };
    Meta MetaOf(int slot) {
        return {store().GetSlotModifyTime(slot), store().GetSlotLanguage(slot),
                store().GetSlotCheatStatus(slot)};
    }
    struct SyncOutcome {
        bool done = false;
        std::optional<Error> error;
    };
    // Registers the sync callbacks as the dialogs do (15 s) and waits for the outcome.
    SyncOutcome AwaitSync(double seconds = 5) {
        SyncOutcome o;
        account()->RegisterSaveSyncingCallback([&o] { o.done = true; },
                                               [&o](Error e) {
                                                   o.done = true;
                                                   o.error = e;
                                               },
                                               15);
        Wait([&] { return o.done; }, seconds);
        return o;
    }

    void ExpectAChangedSlotKeptAsABackup();

    int saves = 0;
    bool coreWrites = true;
    std::string deviceTag = "A";
};

}  // namespace

TEST_F(CloudSaveTest, ASaveGoesToTheLowestEmptySlotOfItsTitleBelowTheRequest) {
    GameConfigs::SetIndexGame(1);  // slots 3, 4, 5
    struct Case {
        int requested;
        int expected;
    };
    // 3 and 4 empty: 5 goes to 3. Then 3 is taken: 3 stays 3, 5 goes to 4, 4 goes to 4.
    const Case cases[] = {{5, 3}, {3, 3}, {5, 4}, {4, 4}, {5, 5}};
    for (const auto& c : cases) {
        auto r = Save(c.requested);
        ASSERT_TRUE(r.answered && r.ok);  // not signed in: the save's own answer, at once
        EXPECT_EQ(account()->SaveSlotIndex(), c.expected) << c.requested;
    }
    EXPECT_EQ(saves, 5);
    EXPECT_FALSE(account()->HasUploadTimer());
}

TEST_F(CloudSaveTest, OfflineSavesGoToTheOfflineSlotUntilTheNextOnlineSave) {
    GameConfigs::SetIndexGame(2);
    GameConfigs::SetROMLanguageCode("JP");
    store().CheatEnabled = true;
    engine::Application::SetInternetReachability(engine::NetworkReachability::NotReachable);
    ASSERT_TRUE(Save(7).ok);
    EXPECT_EQ(account()->SaveSlotIndex(), -1);
    EXPECT_EQ(FileOf(-1), State(-1, 1));
    EXPECT_EQ(engine::Prefs::GetInt(AccountManager::HAS_LOCAL_SAVE_FOR_RECONNECT, 0), 1);
    EXPECT_TRUE(account()->HasLocalSaveForReconnect());
    EXPECT_EQ(MetaOf(-1), (Meta{MyTime::CurrentUnixTime(), "JP", true}));
    EXPECT_FALSE(store().IsExist(6));

    engine::Application::SetInternetReachability(
        engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    ASSERT_TRUE(Save(7).ok);
    EXPECT_EQ(account()->SaveSlotIndex(), 6);
    EXPECT_FALSE(store().IsExist(-1));
    EXPECT_FALSE(account()->HasLocalSaveForReconnect());

    // A failed save writes no metadata and answers false.
    coreWrites = false;
    const Meta before = MetaOf(6);
    Advance(2);
    auto r = Save(6);
    EXPECT_TRUE(r.answered);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(MetaOf(6), before);
}

TEST_F(CloudSaveTest, ASignedInSaveAnswersAfterItsUploadAndTheCellCarriesTheSlotsLabels) {
    SignIn();
    GameConfigs::SetIndexGame(1);
    GameConfigs::SetROMLanguageCode("DE");
    store().CheatEnabled = true;
    bool answered = false, ok = false;
    account()->SaveGame(3, [&](bool v) {
        answered = true;
        ok = v;
    });
    EXPECT_FALSE(answered);  // waits for the upload
    EXPECT_TRUE(account()->HasUploadTimer());
    // The session changes before the upload starts: the cell keeps the slot's own labels.
    GameConfigs::SetROMLanguageCode("EN");
    store().CheatEnabled = false;
    ASSERT_TRUE(Wait([&] { return answered; }));
    EXPECT_TRUE(ok);

    auto cells = backend->Cells(Player());
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0].lang, "DE");
    EXPECT_EQ(cells[0].cheat, "True");
    EXPECT_EQ(cells[0].category, "1");
    EXPECT_EQ(cells[0].file, engine::Files::ReadText(store().GetSlotPath(3)));
    EXPECT_EQ(cells[0].checksum, store().GetSlotChecksum(3));
    auto create = backend->Last(be::kCreateCell);
    ASSERT_TRUE(create);
    EXPECT_EQ(create->field("lang").value_or(""), "DE");
    EXPECT_EQ(create->field("platform").value_or(""), "1");  // the desktop is a PC

    // The new cell joins the cached list; the slot's save time is the cell's.
    EXPECT_EQ(account()->_GetCellID(3).value_or(""), cells[0].gameCellId);
    ASSERT_TRUE(account()->ListCloudSaveInfo());
    EXPECT_EQ(account()->ListCloudSaveInfo()->size(), 1u);
    auto cellTime = DateTime::ParseInvariant(cells[0].dateUpdate, DateTimeKind::Utc);
    ASSERT_TRUE(cellTime);
    EXPECT_EQ(MetaOf(3), (Meta{MyTime::ConvertDateTimeToUnixTime(*cellTime), "DE", true}));

    // The next save of that slot goes into the same cell.
    ASSERT_TRUE(Save(3).ok);
    EXPECT_EQ(backend->Cells(Player()).size(), 1u);
    EXPECT_EQ(backend->Cells(Player())[0].file, engine::Files::ReadText(store().GetSlotPath(3)));
}

TEST_F(CloudSaveTest, EveryUploadEndsAfterFourAttemptsIntoOneCell) {
    SignIn();
    GameConfigs::SetIndexGame(0);
    // Not stored at the first attempt: the reply names a cell the retries then go to.
    const std::string held = backend->AddCell(Player(), BackendCell{});
    const std::string notUploaded = "{\"gameCellId\":\"" + held + "\",\"status\":\"NOT_UPLOADED\"}";
    backend->Script(be::kWriteCell, Scripted::Envelope(200, 0, "Success", notUploaded), -1);

    auto r = Save(0, 10);
    ASSERT_TRUE(r.answered);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(backend->Requests(be::kWriteCell).size(), 4u);
    EXPECT_EQ(backend->Requests(be::kCreateCell).size(), 1u);
    auto headers = backend->Requests(be::kUploadHeader);
    ASSERT_EQ(headers.size(), 4u);
    for (size_t i = 1; i < headers.size(); ++i)
        EXPECT_EQ(headers[i].path(), "/api/games/cloud/upload/header/cells/" + held);
    // A failed upload leaves the local slot as the save wrote it.
    EXPECT_EQ(FileOf(0), State(0, 1));

    // The next upload counts its own attempts, the offline one too.
    backend->ClearRequests();
    EXPECT_FALSE(Save(1, 10).ok);
    EXPECT_EQ(backend->Requests(be::kWriteCell).size(), 4u);

    backend->ClearRequests();
    engine::Files::WriteAtomic(store().GetSlotPath(-1), State(-1, 99));
    bool answered = false, ok = true;
    account()->UploadLocalSave(2, [&](bool v) {
        answered = true;
        ok = v;
    });
    ASSERT_TRUE(Wait([&] { return answered; }, 10));
    EXPECT_FALSE(ok);
    EXPECT_EQ(backend->Requests(be::kWriteCell).size(), 4u);
    EXPECT_FALSE(store().IsExist(2));
}

// A success reply that brings no record is an upload to try again, not a failure.
TEST_F(CloudSaveTest, ASuccessWithoutARecordIsTriedAgain) {
    SignIn();
    GameConfigs::SetIndexGame(0);
    backend->Script(be::kWriteCell, Scripted::Envelope(200, 0, "Success", "null"), 1);
    auto r = Save(0, 10);
    ASSERT_TRUE(r.answered);
    EXPECT_TRUE(r.ok) << "the second attempt is stored";
    EXPECT_EQ(backend->Requests(be::kWriteCell).size(), 2u);
    EXPECT_EQ(backend->Cells(Player()).size(), 1u);
    EXPECT_EQ(store().GetSlotSyncedChecksum(0), store().GetSlotChecksum(0));

    backend->ClearRequests();
    backend->Script(be::kWriteCell, Scripted::Envelope(200, 0, "Success", "null"), -1);
    r = Save(0, 10);
    ASSERT_TRUE(r.answered);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(backend->Requests(be::kWriteCell).size(), 4u);
}

TEST_F(CloudSaveTest, TheOfflineSaveGoesIntoAChosenSlotAndStartsTheCellList) {
    // The login's cell list does not come: uploads after saves stay off.
    backend->Script(be::kCellList, Scripted::HttpError(500));
    platform().SetAuthenticated(true);
    gameServices()->SignInMarquelServer("");
    ASSERT_TRUE(Wait([&] { return !backend->Requests(be::kCellList).empty(); }));
    ASSERT_TRUE(Settle());
    ASSERT_FALSE(account()->ListCloudSaveInfo());
    GameConfigs::SetIndexGame(1);
    ASSERT_TRUE(Save(4).ok);  // answered by the save alone
    EXPECT_TRUE(backend->Cells(Player()).empty());

    engine::Files::WriteAtomic(store().GetSlotPath(-1), State(-1, 42));
    store().SetSlotLanguage(-1, "FR");
    bool ok = false, answered = false;
    account()->UploadLocalSave(4, [&](bool v) {
        answered = true;
        ok = v;
    });
    ASSERT_TRUE(Wait([&] { return answered; }));
    EXPECT_TRUE(ok);
    EXPECT_EQ(FileOf(4), State(-1, 42));
    EXPECT_TRUE(store().IsExist(-1));  // the offline file stays
    ASSERT_TRUE(account()->ListCloudSaveInfo());
    ASSERT_EQ(account()->ListCloudSaveInfo()->size(), 1u);
    auto cells = backend->Cells(Player());
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0].lang, "FR");
    EXPECT_EQ(store().GetSlotLanguage(4), "FR");
}

TEST_F(CloudSaveTest, TwoDevicesEndWithTheSameSlotsAndMetadata) {
    // Device A: signed in, saves in two titles.
    SignIn();
    GameConfigs::SetIndexGame(0);
    GameConfigs::SetROMLanguageCode("EN");
    ASSERT_TRUE(Save(0).ok);
    GameConfigs::SetIndexGame(2);
    GameConfigs::SetROMLanguageCode("JP");
    store().CheatEnabled = true;
    ASSERT_TRUE(Save(7).ok);  // 6 is empty: the save goes there
    store().CheatEnabled = false;
    ASSERT_EQ(account()->SaveSlotIndex(), 6);
    const std::string a0 = FileOf(0), a6 = FileOf(6);
    const Meta m0 = MetaOf(0), m6 = MetaOf(6);

    // Device B: an empty install of the same account.
    deviceTag = "B";
    SwitchToDevice(1);
    InstallCore();
    EXPECT_FALSE(store().IsExist(0));
    SignIn();
    EXPECT_EQ(FileOf(0), a0);
    EXPECT_EQ(FileOf(6), a6);
    EXPECT_EQ(MetaOf(0), m0);
    EXPECT_EQ(MetaOf(6), m6);
    EXPECT_EQ(store().GetSlotPlaytime(6), 0);
    for (int s : {1, 2, 3, 4, 5, 7, 8}) EXPECT_FALSE(store().IsExist(s)) << s;

    // B saves into the first title's second slot; A asks for another sync and gets it, and
    // keeps a slot that never reached the cloud.
    GameConfigs::SetIndexGame(0);
    ASSERT_TRUE(Save(1).ok);
    const std::string b1 = FileOf(1);
    const Meta mb1 = MetaOf(1);

    deviceTag = "A";
    SwitchToDevice(0);
    InstallCore();
    engine::Files::WriteAtomic(store().GetSlotPath(4), "a save that never reached the cloud");
    SignIn();
    // The login's sync already brought slot 1; another sync changes nothing more.
    EXPECT_EQ(FileOf(1), b1);
    account()->SyncSave(true);
    EXPECT_TRUE(account()->IsSaveSyncing());
    auto outcome = AwaitSync();
    ASSERT_TRUE(outcome.done);
    EXPECT_FALSE(outcome.error);
    EXPECT_EQ(FileOf(0), a0);
    EXPECT_EQ(FileOf(1), b1);
    EXPECT_EQ(MetaOf(1), mb1);
    EXPECT_EQ(FileOf(6), a6);
    EXPECT_EQ(FileOf(4), "a save that never reached the cloud");
    EXPECT_FALSE(store().IsExist(-1));  // the offline slot is never synced
}

TEST_F(CloudSaveTest, AFailedOrCorruptDownloadLeavesTheOldSlotAndReportsFailure) {
    struct Case {
        const char* name;
        bool corrupt;
    };
    for (const Case c : {Case{"failed", false}, Case{"corrupt", true}}) {
        // An account of its own for each case.
        accountName_ = std::string("player-") + c.name;
        SwitchToDevice(c.corrupt ? 2 : 1);
        InstallCore();
        // Cloud: a newer save of slot 0 (title 0); device: an older one.
        BackendCell cell;
        cell.category = "0";
        cell.lang = "EN";
        cell.cheat = "False";
        cell.file = StateFileOf(0, std::string("cloud save of ") + c.name);
        cell.checksum = c.corrupt ? "0123456789ABCDEF0123456789ABCDEF"  // not that file's
                                  : Md5(*cell.file);
        backend->AddCell(Player(), cell);
        engine::Files::WriteAtomic(store().GetSlotPath(0), "the old local save");
        store().SetSlotLanguage(0, "DE");
        if (!c.corrupt) backend->Script(be::kStorageDownload, Scripted::HttpError(500), -1);

        platform().SetAuthenticated(true);
        gameServices()->SignInMarquelServer("");
        ASSERT_TRUE(Wait([&] { return account()->IsSaveSyncing(); })) << c.name;
        auto outcome = AwaitSync();
        ASSERT_TRUE(outcome.done) << c.name;
        EXPECT_EQ(outcome.error, Error::FAILED) << c.name;
        EXPECT_EQ(FileOf(0), "the old local save") << c.name;
        EXPECT_EQ(store().GetSlotLanguage(0), "DE") << c.name;
        EXPECT_FALSE(engine::Files::Exists(store().GetSlotPath(0) + ".download")) << c.name;
        gameServices()->SignOut();
        backend->ClearScripts();
    }
}

// Cloud copies that cannot be trusted never take a local slot's place: whatever the reply, the
// local save stays byte for byte, nothing is kept aside, and the sync reports FAILED.
TEST_F(CloudSaveTest, HostileRepliesLeaveTheLocalSlotAndFailTheSync) {
    // Another server on another port, serving a good save of the first title.
    const std::string elsewhere = StateFileOf(0, "served by another port");
    RecordingServer other([elsewhere](RecordedRequest&) {
        Reply r;
        r.body = elsewhere;
        r.contentType = "application/octet-stream";
        return r;
    });
    const std::string html = "<html><body>Service unavailable</body></html>\r\n";
    const std::string junk(5u << 20, 'j');
    auto redirect = [&] {
        Scripted s;
        s.reply = Reply::Redirect(302, other.url("/cells/0"));
        return s;
    };
    struct Case {
        const char* name;
        // The cell's checksum: "" none, "file" the stored file's, else this text's MD5.
        std::string checksumOf;
        std::optional<Scripted> download;  // the storage's reply instead of the file
        std::optional<Scripted> list;      // the cell list's reply instead of the list
    };
    const std::vector<Case> cases{
        {"empty checksum", "", std::nullopt, std::nullopt},
        {"wrong MD5", "something else", std::nullopt, std::nullopt},
        {"body cut at close", "file", Scripted::Drop(), std::nullopt},
        {"an HTML page as 200", html, Scripted::Body(html), std::nullopt},
        {"5 MiB over the state cap", junk, Scripted::Body(junk), std::nullopt},
        {"a redirect to another port", elsewhere, redirect(), std::nullopt},
        {"a malformed cell list", "file", std::nullopt,
         Scripted::Envelope(200, 0, "Success",
                            R"([{"gameCellId":"65f1a2b300000000000000aa","checksum":7,)"
                            R"("url":["x"],"category":"0"}])")},
    };
    const std::string local = StateFileOf(0, "the local save");
    size_t index = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend->ClearRequests();
        accountName_ = std::string("hostile-") + std::to_string(index);
        SwitchToDevice(index++);
        InstallCore();
        BackendCell cell;
        cell.category = "0";
        cell.lang = "EN";
        cell.cheat = "False";
        cell.file = StateFileOf(0, "the cloud's save");
        cell.checksum = c.checksumOf.empty()     ? ""
                        : c.checksumOf == "file" ? Md5(*cell.file)
                                                 : Md5(c.checksumOf);
        backend->AddCell(Player(), cell);
        ASSERT_TRUE(engine::Files::WriteAtomic(store().GetSlotPath(0), local));
        if (c.download) backend->Script(be::kStorageDownload, *c.download, -1);
        if (c.list) backend->Script(be::kCellList, *c.list, -1);

        platform().SetAuthenticated(true);
        gameServices()->SignInMarquelServer("");
        ASSERT_TRUE(Wait([&] { return !backend->Requests(be::kCellList).empty(); }));
        auto outcome = AwaitSync();
        ASSERT_TRUE(outcome.done);
        EXPECT_EQ(outcome.error, Error::FAILED);
        EXPECT_EQ(engine::Files::ReadText(store().GetSlotPath(0)), local);
        const auto folder = std::filesystem::path(store().GetSlotPath(0)).parent_path();
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            EXPECT_EQ(entry.path().filename().string().find(".backup-"), std::string::npos)
                << entry.path();
        EXPECT_FALSE(engine::Files::Exists(store().GetSlotPath(0) + ".download"));
        // The same holds for a sync asked for again.
        account()->SyncSave(true);
        outcome = AwaitSync();
        ASSERT_TRUE(outcome.done);
        EXPECT_EQ(outcome.error, Error::FAILED);
        EXPECT_EQ(engine::Files::ReadText(store().GetSlotPath(0)), local);
        if (std::string(c.name) == "empty checksum") {
            EXPECT_TRUE(backend->Requests(be::kStorageDownload).empty()) << "not even fetched";
        }
        gameServices()->SignOut();
        backend->ClearScripts();
    }
}

// A local save made since the last sync is not lost to the cloud's copy: it is kept beside the
// slot as a dated backup, and the slot takes the cloud's copy. A slot that did not change
// since it was synced takes the new copy without a backup.
void CloudSaveTest::ExpectAChangedSlotKeptAsABackup() {
    auto fileOf = [&](int slot) {
        return engine::Files::ReadText(store().GetSlotPath(slot)).value_or("<none>");
    };
    auto backupsOf = [&](int slot) {
        std::vector<std::string> found;
        const std::filesystem::path file = store().GetSlotPath(slot);
        const std::string prefix = file.filename().string() + ".backup-";
        for (const auto& entry : std::filesystem::directory_iterator(file.parent_path()))
            if (entry.path().filename().string().rfind(prefix, 0) == 0)
                found.push_back(entry.path().string());
        return found;
    };
    // Device A saves and uploads: its slot and the cloud agree.
    SignIn();
    ASSERT_TRUE(Save(0).ok);
    // Device B brings it down, saves over it and uploads.
    deviceTag = "B";
    SwitchToDevice(1);
    InstallCore();
    SignIn();
    ASSERT_TRUE(Save(0).ok);
    const std::string fromB = fileOf(0);
    // Back on A, before it signs in again: a save that stays on the device.
    deviceTag = "A";
    SwitchToDevice(0);
    InstallCore();
    ASSERT_TRUE(Save(0).ok);
    const std::string mine = fileOf(0);
    {
        LogCapture log;
        SignIn();  // its sync brings B's save down
        EXPECT_EQ(fileOf(0), fromB);
        EXPECT_TRUE(log.Contains("changed since its last sync"));
    }
    auto backups = backupsOf(0);
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_EQ(engine::Files::ReadText(backups[0]), mine);

    // A slot unchanged since its sync takes the next copy without another backup.
    deviceTag = "B";
    SwitchToDevice(1);
    InstallCore();
    SignIn();
    ASSERT_TRUE(Save(0).ok);
    const std::string again = fileOf(0);
    SwitchToDevice(0);
    InstallCore();
    SignIn();
    EXPECT_EQ(fileOf(0), again);
    EXPECT_EQ(backupsOf(0).size(), 1u);
}

TEST_F(CloudSaveTest, AChangedLocalSlotIsKeptAsABackupWhenTheCloudCopyComesDown) {
    ExpectAChangedSlotKeptAsABackup();
}

// The same against the backend program, as scripts/run starts it, with its data in a folder.
class CloudSaveProgramTest : public CloudSaveTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(program_.Start(STUDIO_BACKEND_PROGRAM,
                                   {"--data", (folder_.path() / "backend").string()}));
        backendUrl = program_.firstLine();
        CloudSaveTest::SetUp();
    }
    void TearDown() override {
        CloudSaveTest::TearDown();
        EXPECT_EQ(program_.Stop(), 0);
    }
    TempDir folder_;
    ServerProcess program_;
};

TEST_F(CloudSaveProgramTest, AChangedLocalSlotIsKeptAsABackupWhenTheCloudCopyComesDown) {
    ExpectAChangedSlotKeptAsABackup();
}

TEST_F(CloudSaveTest, ATimeOutCancelsTheDownloadsStillRunning) {
    AddCloudSave("0", 0, "late cloud save");
    engine::Files::WriteAtomic(store().GetSlotPath(0), "local save");
    backend->Script(be::kStorageDownload, Scripted::Delay(1.5), -1);

    platform().SetAuthenticated(true);
    gameServices()->SignInMarquelServer("");
    ASSERT_TRUE(Wait([&] { return account()->IsSaveSyncing(); }));
    SyncOutcome o;
    account()->RegisterSaveSyncingCallback([&o] { o.done = true; },
                                           [&o](Error e) {
                                               o.done = true;
                                               o.error = e;
                                           },
                                           15);
    player.Play(14.9);
    EXPECT_FALSE(o.done);
    player.Play(0.2);
    ASSERT_TRUE(o.done);
    EXPECT_EQ(o.error, Error::TIMEOUT);
    EXPECT_FALSE(account()->IsSaveSyncing());
    // The held reply comes after the time-out and writes nothing.
    Linger(1.8);
    EXPECT_EQ(FileOf(0), "local save");
}

TEST_F(CloudSaveTest, AnotherSyncFetchesTheListBeforeItTouchesAnySlot) {
    SignIn();
    ASSERT_TRUE(Save(0).ok);
    const std::string mine = FileOf(0);
    // Without a cached list nothing happens; here one exists, but its refresh fails.
    backend->Script(be::kCellList, Scripted::HttpError(503));
    account()->SyncSave(true);
    EXPECT_TRUE(account()->IsSaveSyncing());
    auto outcome = AwaitSync();
    ASSERT_TRUE(outcome.done);
    EXPECT_EQ(outcome.error, Error::FAILED);
    EXPECT_EQ(FileOf(0), mine);
    EXPECT_FALSE(account()->IsSaveSyncing());
}

TEST_F(CloudSaveTest, SyncWithoutACachedListChangesNothing) {
    engine::Files::WriteAtomic(store().GetSlotPath(0), "local");
    account()->SyncSave(true);
    EXPECT_FALSE(account()->IsSaveSyncing());
    Linger(0.1);
    EXPECT_EQ(backend->RequestCount(), 0u);
    EXPECT_EQ(FileOf(0), "local");
}

TEST_F(CloudSaveTest, CellsFindTheirTitleByCategoryAndTheirSlotByPosition) {
    // The last title gets five cells: the first three fill its slots, the rest are ignored.
    std::vector<std::string> ids;
    auto add = [&](const std::string& category, int title, const std::string& text) {
        ids.push_back(AddCloudSave(category, title, text));
    };
    add("DV2", 1, "second title, first cell");
    add("", 0, "no category");
    add("1", 1, "second title, second cell");
    for (int i = 0; i < 5; ++i) add(i % 2 ? "DV3" : "2", 2, "third title " + std::to_string(i));
    SignIn();
    EXPECT_EQ(FileOf(0), "no category");  // counted for the title filtered first
    EXPECT_EQ(FileOf(3), "second title, first cell");
    EXPECT_EQ(FileOf(4), "second title, second cell");
    EXPECT_FALSE(store().IsExist(5));
    EXPECT_EQ(FileOf(6), "third title 0");
    EXPECT_EQ(FileOf(7), "third title 1");
    EXPECT_EQ(FileOf(8), "third title 2");
    EXPECT_EQ(account()->ListCloudSaveInfo()->at(1).category, "0");
    GameConfigs::SetIndexGame(1);
    EXPECT_EQ(account()->_GetCellID(4).value_or(""), ids[2]);
    EXPECT_FALSE(account()->_GetCellID(5));
}

TEST_F(CloudSaveTest, TheBackgroundPostponesAPendingUploadFifteenSeconds) {
    SignIn();
    bool answered = false;
    account()->SaveGame(0, [&](bool) { answered = true; });
    ASSERT_TRUE(account()->HasUploadTimer());
    world().SetApplicationPause(true);
    player.Play(1);
    world().SetApplicationPause(false);
    player.Play(14.8);
    EXPECT_TRUE(backend->Requests(be::kCreateCell).empty());
    player.Play(0.3);
    ASSERT_TRUE(Wait([&] { return answered; }));
    EXPECT_EQ(backend->Requests(be::kCreateCell).size(), 1u);
}
