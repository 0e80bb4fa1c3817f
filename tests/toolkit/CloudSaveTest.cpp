// The earlier cloud save against the local backend's older cell calls, and its gzip transfer
// files.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/core/GameObject.h"
#include "engine/io/Files.h"
#include "engine/io/Gzip.h"
#include "engine/io/Prefs.h"
#include "framework/MyUtilities.h"
#include "tests/backend/BackendFixture.h"
#include "tests/support/Shell.h"
#include "toolkit/CloudSaveManager.h"
#include "toolkit/Compressor.h"
#include "toolkit/SaveGameUtils.h"
#include "toolkit/SaveManager.h"

using namespace vh::test;
namespace be = vh::test::backend;

namespace {

constexpr const char* kGameInfo = "6a1b2c3d4e5f60718293a4b5";
// In milliseconds, the unit of the backend's clock.
constexpr int64_t kHour = 3600 * 1000;
constexpr int64_t kT0 = 1767225600000LL;  // the backend's clock at the start

using Errors = std::vector<CloudSaveError>;

// The answers of one operation.
struct Outcome {
    // The callbacks hold a pointer to this object, so it has to stay in place until the operation
    // has answered. Counting every kind of answer together lets a test notice a second one,
    // whichever callback it arrives through.
    int successes = 0;
    Errors failures;
    std::vector<bool> saved;
    CloudSaveManager::OnSuccess ok() {
        return [this] { ++successes; };
    }
    CloudSaveManager::OnFail fail() {
        return [this](CloudSaveError e) { failures.push_back(e); };
    }
    CloudSaveManager::OnSaved done() {
        return [this](bool b) { saved.push_back(b); };
    }
    size_t count() const { return successes + failures.size() + saved.size(); }
};

// A session host that writes a fixed state, or fails as the core would.
class StandInHost : public engine::Component, public ISaveManagerHost {
public:
    std::string state = "state one";
    bool fail = false;
    // Answers before it returns, and a default SaveError stands for success. With `fail` set the
    // write is skipped altogether, so the slot's file keeps what it had. An empty callback is
    // allowed.
    void SaveGame(const std::string& path, SaveStateCompleted done) override {
        SaveError e;
        if (fail || !engine::Files::WriteAtomic(path, state)) e = {5, "the core did not write"};
        if (done) done(e);
    }
    const std::vector<uint8_t>& GetRawImgData() override { return frame; }
    // One zeroed frame of 320 x 240 pixels at three bytes each. It is a member because
    // GetRawImgData returns a reference, which must stay valid after the call.
    std::vector<uint8_t> frame = std::vector<uint8_t>(320 * 240 * 3);
};

class CloudSaveTest : public BackendTest {
protected:
    // The player id is looked up by the code that Login used, so the login comes first. The game
    // data is then added for that player under the same id that Setup receives, which lets the SDK
    // find it.
    void SetUp() override {
        BackendTest::SetUp();
        StartSdk();
        Login("cloud");
        player = backend->PlayerIdForAuthCode("cloud");
        gameData = backend->AddGameData(player, kGameInfo);
        sdk->Setup(kGameInfo);
    }
    void TearDown() override {
        // Worker threads are joined before the base class tears down, so none of them is still
        // running while the fixture goes away.
        MyClasses::MyUtilities::JoinThreads();
        BackendTest::TearDown();
    }

    // The managers after their first frame; the save manager comes with the cloud one.
    void StartManagers() {
        auto* go = world().CreateObject("CloudSave");
        cloud = go->AddComponent<CloudSaveManager>();
        saves = SaveManager::instance();
        ASSERT_NE(saves, nullptr);
        Step();
    }
    // Frames paced to real time (so that the manager's 5 s are about 5 s) until `done`.
    bool Paced(const std::function<bool()>& done, double seconds = 8) {
        // The condition is tested before the clock and before any step, so one that already holds
        // costs no frame. The default limit of 8 s is longer than the manager's own 5 s, so a
        // time-out inside the manager is reported before this wait gives up.
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
        return true;
    }
    static std::string SlotFile(int slot) {
        return SaveGameUtils::GetFullFilePath(std::to_string(slot), 0, slot);
    }
    // A local save in the slot.
    void LocalSave(int slot, const std::string& bytes) {
        // Writes the file and registers its path but leaves the slot's date as it was. A test that
        // needs a dated local save also calls LocalDates.
        ASSERT_TRUE(engine::Files::WriteAtomic(SlotFile(slot), bytes));
        saves->SetSlotFilePath(slot, SlotFile(slot));
    }
    void LocalDates(const std::vector<std::string>& dates) {
        // Sets the dates in the running manager and stores them in the preferences, so that both
        // agree, as after a real upload.
        cloud->slotToUpdateDate = dates;
        cloud->SaveUploadDateToPlayerPref();
    }
    // A cloud cell holding the gzip form of `bytes`, dated `atMs` by the backend.
    std::string SeedCell(const std::string& bytes, int64_t atMs) {
        // Each call adds a new cell, and the order of the calls decides which slot a cell belongs
        // to: the first goes with slot 0. The backend's clock stays at `atMs` afterwards, so a
        // test that needs another upload date must set it again. The request log is cleared so
        // that the upload made here is not counted by Uploads().
        backend->SetServerTimeMs(atMs);
        const std::string plain = WriteFile("seed/seed.sav", bytes);
        EXPECT_TRUE(Compressor::Compress(plain));
        Answer<CloudCellUploadResult> up;
        sdk->UploadSave(plain + ".gz", "", 0, 1, up.ok(), up.fail());
        EXPECT_TRUE(Wait([&] { return up.done(); }));
        backend->ClearRequests();
        return up.value ? up.value->id : "";
    }
    std::vector<std::string> CellFiles() {
        std::vector<std::string> out;
        for (auto& c : backend->OlderCells(gameData)) {
            // Inflating is capped at 1 MiB. A cell with no file gives the same placeholder as one
            // whose file does not unpack, so neither can match an expected text.
            auto plain = c.file ? engine::Gzip::Inflate(*c.file, 1 << 20) : std::nullopt;
            out.push_back(plain.value_or("<not gzip>"));
        }
        return out;
    }
    std::vector<std::string> CellIds() {
        std::vector<std::string> out;
        for (auto& c : backend->OlderCells(gameData)) out.push_back(c.id);
        return out;
    }
    static std::string Read(const std::string& path) {
        // The placeholder keeps an absent file distinct from an empty one.
        return engine::Files::ReadText(path).value_or("<missing>");
    }
    // Syncs and waits for its one answer.
    Outcome Sync() {
        Outcome o;
        // A return of -2 means the sync has started and will answer later through a callback;
        // signed out, the same call returns -1. After the first answer the frames run on a little,
        // so that a second one would be caught by the count.
        EXPECT_EQ(cloud->SyncSaves(o.ok(), o.fail()), -2);
        EXPECT_TRUE(Paced([&] { return o.count() > 0; }));
        Linger(0.1);
        EXPECT_EQ(o.count(), 1u);
        return o;
    }
    // Both counts cover the requests since the log was last cleared, including those the backend
    // refused.
    size_t Uploads() { return backend->Requests(be::kSaveGameCell).size(); }
    size_t Downloads() { return backend->Requests(be::kOlderDownload).size(); }

    std::string player, gameData;
    CloudSaveManager* cloud = nullptr;
    SaveManager* saves = nullptr;
};

TEST_F(CloudSaveTest, SignedOutNothingIsAsked) {
    // SetUp has already logged in, so the world is restarted and the SDK started again without a
    // login.
    RestartWorld();
    StartSdk();
    sdk->Setup(kGameInfo);
    StartManagers();
    Outcome sync, save;
    EXPECT_EQ(cloud->SyncSaves(sync.ok(), sync.fail()), -1);
    // Checked without running a frame: when signed out, the failure is delivered before the call
    // returns.
    EXPECT_EQ(sync.failures, Errors{CloudSaveError::SDK_NOT_AUTHENTICATED});
    cloud->SaveToCloud(0, save.done(), save.fail());
    EXPECT_EQ(save.failures, Errors{CloudSaveError::SDK_NOT_AUTHENTICATED});
    Linger(0.1);
    EXPECT_EQ(backend->RequestCount(), 0u);
    EXPECT_EQ(sync.count() + save.count(), 2u);
}

TEST_F(CloudSaveTest, TheEmptyCasesAndARefusedList) {
    StartManagers();
    Outcome o = Sync();
    EXPECT_EQ(o.successes, 1) << "no cells, no saves";
    // The game data is looked up before the first list. Later syncs in the same session ask for
    // the list alone, as the three-cell test shows.
    EXPECT_EQ(backend->Endpoints(),
              (std::vector<std::string>{be::kGameDataInfo, be::kListGameCells}));

    backend->Script(be::kListGameCells, Scripted::HttpError(500));
    o = Sync();
    EXPECT_EQ(o.failures, Errors{CloudSaveError::CANT_GET_CELL_LIST});
    Outcome save;
    // A refusal inside the envelope counts the same as an HTTP error. There is no session host
    // here either, yet the answer is the list error and not a failed save, so the list is asked
    // for before the local save is attempted.
    backend->Script(be::kListGameCells, Scripted::Envelope(201, 7, "Later"));
    cloud->SaveToCloud(0, save.done(), save.fail());
    ASSERT_TRUE(Paced([&] { return save.count() > 0; }));
    EXPECT_EQ(save.failures, Errors{CloudSaveError::CANT_GET_CELL_LIST});
    EXPECT_EQ(Uploads(), 0u);
}

// Local saves in slots 0 and 2 with no cell: both go up as new cells, in slot order.
TEST_F(CloudSaveTest, LocalSavesWithoutCellsGoUpAsNewCells) {
    StartManagers();
    LocalSave(0, "zero");
    LocalSave(2, "two");
    // Moves the clock on so that the recorded dates can only have come from the backend's answer
    // to the upload.
    backend->SetServerTimeMs(kT0 + kHour);
    Outcome o = Sync();
    EXPECT_EQ(o.successes, 1);
    EXPECT_EQ(CellFiles(), (std::vector<std::string>{"zero", "two"}));
    const auto ids = CellIds();
    EXPECT_EQ(cloud->slotToCellUploadResult[0].id, ids[0]);
    // Cells are numbered by upload and not by slot: slot 1 is empty, so the second cell belongs to
    // slot 2.
    EXPECT_EQ(cloud->slotToCellUploadResult[2].id, ids[1]);
    const std::string date = StudioBackend::FormatDate(kT0 + kHour);
    EXPECT_EQ(cloud->slotToUpdateDate, (std::vector<std::string>{date, "", date}));
    // The stored text has one line per slot, and the empty middle line has to stay, or the date of
    // slot 2 would be read as that of slot 1. The slot paths below follow the same layout.
    EXPECT_EQ(engine::Prefs::GetString(CloudSaveManager::cloud_save_upload_date),
              date + "\n\n" + date);
    EXPECT_EQ(backend->Last(be::kSaveGameCell)->field("hoursNumber").value_or(""), "0");
    EXPECT_EQ(backend->Last(be::kSaveGameCell)->field("platformOs").value_or(""), "PC");
    EXPECT_EQ(engine::Prefs::GetString(SaveManager::slots_key), SlotFile(0) + "\n\n" + SlotFile(2));
}

// Cells for all three slots: an empty slot downloads, a newer local slot goes up into its own
// cell, a newer cell replaces the local file. A second sync changes nothing.
TEST_F(CloudSaveTest, ThreeCellsDownloadUploadAndReplace) {
    const std::string c0 = SeedCell("cloud zero", kT0);
    const std::string c1 = SeedCell("cloud one", kT0);
    const std::string c2 = SeedCell("cloud two", kT0 + kHour);
    StartManagers();
    LocalSave(1, "local one");
    LocalSave(2, "local two");
    // Slot 0 has neither date nor file, so its cell comes down. Slot 1 is dated two hours after
    // its cell, so it goes up. Slot 2 is an hour older than its cell, so it is replaced.
    LocalDates({"", StudioBackend::FormatDate(kT0 + 2 * kHour), StudioBackend::FormatDate(kT0)});
    // Three hours is a time no cell or slot has yet, so the new date of slot 1 below can only be
    // that of its upload.
    backend->SetServerTimeMs(kT0 + 3 * kHour);

    Outcome o = Sync();
    EXPECT_EQ(o.successes, 1);
    EXPECT_EQ(Read(SlotFile(0)), "cloud zero");
    EXPECT_EQ(Read(SlotFile(2)), "cloud two");
    EXPECT_EQ(Read(SlotFile(1)), "local one");
    EXPECT_EQ(CellIds(), (std::vector<std::string>{c0, c1, c2})) << "no new cell";
    EXPECT_EQ(CellFiles(), (std::vector<std::string>{"cloud zero", "local one", "cloud two"}));
    EXPECT_EQ(saves->SlotFilePaths(),
              (std::vector<std::string>{SlotFile(0), SlotFile(1), SlotFile(2)}));
    // A downloaded slot takes over the date of its cell, and an uploaded one the date the backend
    // gave the upload. Local and cloud dates are then equal, which is why the next sync transfers
    // nothing.
    EXPECT_EQ(cloud->slotToUpdateDate,
              (std::vector<std::string>{StudioBackend::FormatDate(kT0),
                                        StudioBackend::FormatDate(kT0 + 3 * kHour),
                                        StudioBackend::FormatDate(kT0 + kHour)}));
    EXPECT_EQ(Uploads(), 1u);
    EXPECT_EQ(Downloads(), 2u);
    // The transfer files are gzip; the unpacked files are what counts.
    EXPECT_TRUE(engine::Files::Exists(SlotFile(0) + ".gz"));

    backend->ClearRequests();
    o = Sync();
    EXPECT_EQ(o.successes, 1);
    EXPECT_EQ(backend->Endpoints(), std::vector<std::string>{be::kListGameCells});
    EXPECT_EQ(CellIds(), (std::vector<std::string>{c0, c1, c2}));

    // The next run reads the dates back and still finds everything current.
    RestartWorld();
    StartSdk();
    Login("cloud");
    sdk->Setup(kGameInfo);
    // The slot paths are put in place before StartManagers creates the save manager. The dates are
    // not set here, since reading them back from the earlier run is the point of this part.
    engine::Prefs::SetString(SaveManager::slots_key,
                             SlotFile(0) + "\n" + SlotFile(1) + "\n" + SlotFile(2));
    StartManagers();
    o = Sync();
    EXPECT_EQ(o.successes, 1);
    EXPECT_EQ(Uploads() + Downloads(), 0u);
}

// One cell: the slot with its date is left alone, a second local save goes up as a new cell,
// the empty third slot stays empty.
TEST_F(CloudSaveTest, SameDateNoCellAndNothingAtAll) {
    const std::string c0 = SeedCell("cloud zero", kT0);
    StartManagers();
    LocalSave(0, "local zero");
    LocalSave(1, "local one");
    // Slot 0 has the date of its cell but other contents, which shows that the choice rests on the
    // date and the bytes are not compared.
    LocalDates({StudioBackend::FormatDate(kT0), "", ""});
    Outcome o = Sync();
    EXPECT_EQ(o.successes, 1);
    EXPECT_EQ(Read(SlotFile(0)), "local zero") << "same date: left alone";
    EXPECT_EQ(CellFiles(), (std::vector<std::string>{"cloud zero", "local one"}));
    EXPECT_EQ(saves->SlotFilePaths()[2], "");
    // Not even the directory of a slot with nothing to store is created.
    EXPECT_FALSE(engine::Files::Exists(SaveGameUtils::GetSlotDirectoryPath(0, 2)));
    EXPECT_EQ(Downloads(), 0u);

    backend->ClearRequests();
    o = Sync();
    EXPECT_EQ(o.successes, 1);
    EXPECT_EQ(CellIds().size(), 2u);
    EXPECT_EQ(Uploads() + Downloads(), 0u);
}

// A failed or corrupt download keeps the slot's file, path and date, and is reported.
TEST_F(CloudSaveTest, AFailedOrCorruptDownloadKeepsTheSlot) {
    // Both cells need a download: slot 0 holds an older save, and slot 1 holds none.
    SeedCell("cloud zero", kT0 + kHour);
    SeedCell("cloud one", kT0 + kHour);
    StartManagers();
    LocalSave(0, "local zero");
    const std::vector<std::string> dates{StudioBackend::FormatDate(kT0), "", ""};
    LocalDates(dates);

    for (auto answer :
         {Scripted::HttpError(500), Scripted::Drop(), Scripted::Body("not a gzip stream at all")}) {
        // The answer is scripted twice, once for each of the two downloads, so that both fail and
        // nothing scripted is left for the next round.
        backend->Script(be::kOlderDownload, answer, 2);
        Outcome o = Sync();
        // Two downloads fail, but the operation reports a single failure.
        EXPECT_EQ(o.failures, Errors{CloudSaveError::DOWNLOAD_FAILED});
        EXPECT_EQ(Read(SlotFile(0)), "local zero");
        EXPECT_FALSE(engine::Files::Exists(SlotFile(1))) << "nothing in the empty slot";
        EXPECT_EQ(saves->SlotFilePaths(), (std::vector<std::string>{SlotFile(0), "", ""}));
        // The old date has to stay: with the cell's date recorded, the next sync would take the
        // slot for current and never fetch the cell again.
        EXPECT_EQ(cloud->slotToUpdateDate, dates);
        EXPECT_EQ(engine::Files::List(SaveGameUtils::GetSlotDirectoryPath(0, 0)),
                  std::vector<std::filesystem::path>{SlotFile(0)})
            << "no transfer or partial file left";
    }
    // Once the downloads work, both slots come in.
    Outcome o = Sync();
    EXPECT_EQ(o.successes, 1);
    EXPECT_EQ(Read(SlotFile(0)), "cloud zero");
    EXPECT_EQ(Read(SlotFile(1)), "cloud one");
}

TEST_F(CloudSaveTest, UnreadableDates) {
    SeedCell("cloud zero", kT0);
    StartManagers();
    LocalSave(0, "local zero");
    // February has no 31st and a day no 99th hour, so this text cannot be read as a date.
    LocalDates({"31/02/2026 99:00:00", "", ""});
    Outcome o = Sync();
    EXPECT_EQ(o.successes, 1);
    EXPECT_EQ(Read(SlotFile(0)), "cloud zero") << "an unreadable stored date counts as none";

    // A cell whose date does not read leaves its slot alone and is reported.
    LocalSave(0, "local zero");
    backend->ClearRequests();
    const auto cell = backend->OlderCells(gameData).front();
    // Only the date in this list is wrong. The id and the file address are those of the real cell,
    // so a download would succeed if one were tried, and the untouched slot proves that none was.
    backend->Script(
        be::kListGameCells,
        Scripted::Envelope(200, 0, "Success",
                           R"({"datas":[{"_id":")" + cell.id +
                               R"(","datePlayUpdate":"2026-01-01T00:00:00Z",)"
                               R"("fileUrl":")" +
                               backend->baseUrl() + "/storage/older/" + cell.id + R"("}]})"));
    o = Sync();
    EXPECT_EQ(o.failures, Errors{CloudSaveError::INVALID_CELL_DATE});
    EXPECT_EQ(Read(SlotFile(0)), "local zero");
    EXPECT_EQ(Uploads() + Downloads(), 0u);
}

TEST_F(CloudSaveTest, DownloadsNotDoneWithinFiveSecondsTimeOut) {
    SeedCell("cloud zero", kT0);
    StartManagers();
    // Held past the time it takes a busy machine to advance 5 s, within the request's time-out.
    backend->Script(be::kOlderDownload, Scripted::Delay(1.5));
    Outcome o;
    EXPECT_EQ(cloud->SyncSaves(o.ok(), o.fail()), -2);
    // The wait ensures that the download is under way before the 5 s are run through.
    ASSERT_TRUE(Wait([&] { return backend->Requests(be::kOlderDownload).size() == 1; }));
    // Advance moves frame time, while the backend holds its answer in real time. After 4.9 s
    // nothing may have been reported, and 0.2 s more brings the total to 5.1 s, past the limit.
    Advance(4.9);
    EXPECT_EQ(o.count(), 0u);
    Advance(0.2);
    EXPECT_EQ(o.failures, Errors{CloudSaveError::DOWNLOAD_TIMEOUT});
    // The late download still lands, and nothing more is reported.
    ASSERT_TRUE(Paced([&] { return Read(SlotFile(0)) == "cloud zero"; }));
    Linger(0.2);
    EXPECT_EQ(o.count(), 1u);
}

TEST_F(CloudSaveTest, SaveToCloudUploadsIntoTheSlotsOwnCell) {
    StartManagers();
    auto* host = world().CreateObject("Host")->AddComponent<StandInHost>();
    // The save manager hands the local save to this host, whose file is then packed and uploaded.
    saves->corvaneManager = engine::Ref<StandInHost>(host);

    Outcome first;
    cloud->SaveToCloud(0, first.done(), first.fail());
    ASSERT_TRUE(Paced([&] { return first.count() > 0; }));
    EXPECT_EQ(first.saved, std::vector<bool>{true});
    EXPECT_EQ(Read(SlotFile(0)), "state one");
    EXPECT_EQ(CellFiles(), std::vector<std::string>{"state one"});
    // -1 means that no cloud save is in progress.
    EXPECT_EQ(cloud->currentSlot, -1);

    host->state = "state two";
    Outcome second;
    cloud->SaveToCloud(0, second.done(), second.fail());
    ASSERT_TRUE(Paced([&] { return second.count() > 0; }));
    EXPECT_EQ(second.saved, std::vector<bool>{true});
    // There is still a single cell with new contents, so the second upload replaced the first and
    // did not add another.
    EXPECT_EQ(CellFiles(), std::vector<std::string>{"state two"}) << "the same cell";
    // A sync then finds the slot current.
    backend->ClearRequests();
    // The upload also recorded its date for the slot; otherwise this sync would transfer the save
    // again.
    EXPECT_EQ(Sync().successes, 1);
    EXPECT_EQ(Uploads() + Downloads(), 0u);
}

TEST_F(CloudSaveTest, SaveToCloudFailures) {
    StartManagers();
    // No session host: the local save fails, and the caller hears so.
    Outcome noHost;
    cloud->SaveToCloud(0, noHost.done(), noHost.fail());
    ASSERT_TRUE(Paced([&] { return noHost.count() > 0; }));
    // A failed local save is reported as `false` through the saved callback and not through the
    // failure callback.
    EXPECT_EQ(noHost.saved, std::vector<bool>{false});

    auto* host = world().CreateObject("Host")->AddComponent<StandInHost>();
    saves->corvaneManager = engine::Ref<StandInHost>(host);
    host->fail = true;
    Outcome failed;
    cloud->SaveToCloud(0, failed.done(), failed.fail());
    ASSERT_TRUE(Paced([&] { return failed.count() > 0; }));
    EXPECT_EQ(failed.saved, std::vector<bool>{false});
    // The slot is released after a failure too, which leaves the manager ready for the next save.
    EXPECT_EQ(cloud->currentSlot, -1);
    EXPECT_EQ(Uploads(), 0u);

    // A refused upload ends the operation without an answer; the next one goes through.
    host->fail = false;
    backend->Script(be::kSaveGameCell, Scripted::HttpError(500));
    Outcome refused;
    cloud->SaveToCloud(0, refused.done(), refused.fail());
    // With no answer to wait for, the end shows only in the refused request having arrived and the
    // slot being released. Uploads() was 0 until here, so 1 is this request.
    ASSERT_TRUE(Paced([&] { return Uploads() == 1 && cloud->currentSlot == -1; }));
    Linger(0.2);
    EXPECT_EQ(refused.count(), 0u);
    Outcome again;
    cloud->SaveToCloud(0, again.done(), again.fail());
    ASSERT_TRUE(Paced([&] { return again.count() > 0; }));
    EXPECT_EQ(again.saved, std::vector<bool>{true});
}

TEST(CompressorTest, ARoundTripThatAStandardGzipReaderReads) {
    TempDir dir;
    const std::string plain = (dir / "a.sav").string();
    std::string bytes;
    // 251 is prime and does not divide 7919, so the bytes run through all values from 0 to 250
    // before repeating. That covers zero bytes and bytes above 127, which text handling could
    // spoil.
    for (int i = 0; i < 20000; ++i) bytes += static_cast<char>((i * 7919) % 251);
    ASSERT_TRUE(engine::Files::WriteAtomic(plain, bytes));
    ASSERT_TRUE(Compressor::Compress(plain));
    const auto gz = engine::Files::ReadAll(plain + ".gz");
    ASSERT_TRUE(gz && gz->size() > 2);
    // 0x1f 0x8b are the two bytes that open every gzip stream.
    EXPECT_EQ((*gz)[0], 0x1f);
    EXPECT_EQ((*gz)[1], 0x8b);
    ShellRun gunzip = Shell("gzip -dc " + plain + ".gz > " + (dir / "by_gzip").string());
    ASSERT_EQ(gunzip.code, 0) << gunzip.output;
    EXPECT_EQ(engine::Files::ReadText(dir / "by_gzip"), bytes);

    // "a.sav.gz" unpacks to "a.sav".
    ASSERT_TRUE(engine::Files::Delete(plain));
    ASSERT_TRUE(Compressor::Decompress(plain + ".gz"));
    EXPECT_EQ(engine::Files::ReadText(plain), bytes);
    // A file gzip made reads as well.
    ASSERT_EQ(Shell("printf 'from gzip' | gzip -c > " + (dir / "b.sav.gz").string()).code, 0);
    ASSERT_TRUE(Compressor::Decompress((dir / "b.sav.gz").string()));
    EXPECT_EQ(engine::Files::ReadText(dir / "b.sav"), "from gzip");
}

TEST(CompressorTest, BadStreamsAreRefusedAndTheTargetStays) {
    TempDir dir;
    const std::string target = (dir / "a.sav").string();
    const std::string good = engine::Gzip::Compress("the new save");
    std::string corrupt = good;
    // Flips four bits of one byte in the middle and keeps the length, so only the contents are
    // damaged.
    corrupt[corrupt.size() / 2] ^= 0x55;
    // One byte over the cap once unpacked. A run of equal bytes packs very small, so the limit has
    // to apply to the output and not to the size of the file.
    const std::string huge =
        engine::Gzip::Compress(std::string(Compressor::kMaxDecompressedBytes + 1, 'x'));
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"not gzip", "plain text"},
        {"truncated", good.substr(0, good.size() - 5)},
        {"corrupt", corrupt},
        {"trailing data", good + "x"},
        {"over the cap", huge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both files are written anew for each case, so a case that damaged the target could not
        // affect the next one.
        ASSERT_TRUE(engine::Files::WriteAtomic(target, "the old save"));
        ASSERT_TRUE(engine::Files::WriteAtomic(target + ".gz", c.bytes));
        std::string why;
        EXPECT_FALSE(Compressor::Decompress(target + ".gz", &why));
        EXPECT_FALSE(why.empty());
        EXPECT_EQ(engine::Files::ReadText(target), "the old save");
        // Two files are the target and its .gz, so a refused stream leaves no partly unpacked file
        // behind.
        EXPECT_EQ(engine::Files::List(dir.path()).size(), 2u) << "nothing left beside it";
    }
    // The target's name is the path without its .gz ending, so a path without that ending is
    // refused.
    EXPECT_FALSE(Compressor::Decompress(target)) << "no .gz suffix";
    EXPECT_FALSE(Compressor::Compress((dir / "missing.sav").string()));
    // A missing source must not leave an empty archive behind.
    EXPECT_FALSE(engine::Files::Exists(dir / "missing.sav.gz"));
}

}  // namespace
