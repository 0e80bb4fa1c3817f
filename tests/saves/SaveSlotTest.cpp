// The save-slot store over real files in the test's data directory and the preference store.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/io/Files.h"
#include "engine/io/Prefs.h"
#include "framework/GameConfigs.h"
#include "framework/Installed.h"
#include "saves/GameSave.h"
#include "saves/SaveSeams.h"
#include "tests/support/StandInStateWriter.h"
#include "tests/support/WorldFixture.h"

namespace {

namespace fs = std::filesystem;
using engine::Files;
using engine::Prefs;

// Creates the folder too, so a test can lay down files before the store has been asked for
// anything. Binary mode keeps the bytes exact for the checksum, and the temporary stream is closed
// when the statement ends.
void WriteText(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

// The marker keeps a file that cannot be read apart from an empty one in comparisons.
std::string ReadText(const fs::path& p) {
    return Files::ReadText(p).value_or("<missing>");
}

// The account that owns the store, as the account manager does in the app.
class TestAccount : public engine::Component, public ISaveAccount {
public:
    // 0 stands for an under-age user; with 2 the store uses the ordinary Save folder.
    int ageClass = 2;
    std::shared_ptr<GameSave> store;
    // Built on the first request and kept, so later requests get the same store with the folder it
    // has settled on.
    std::shared_ptr<GameSave> GameSaveManager() override {
        if (!store) store = std::make_shared<GameSave>();
        return store;
    }
    int AgeType() const override { return ageClass; }
    // Puts this component in place as the account for code that knows only ISaveAccount.
    void Awake() override { Installed<ISaveAccount>::Set(this, this); }
};

// The store and the game configuration keep state beyond one test, so both are reset before and
// after each. The base fixture comes up first and goes down last, and every test begins with title
// 0 selected and an adult account.
class SaveSlotTest : public vh::test::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        GameSave::ResetForTesting();
        GameConfigs::ResetForTesting();
        GameConfigs::LoadConfig();  // three titles, game code "DV"
        GameConfigs::SetIndexGame(0);
        account = engine::GameObject::Create("Account")->AddComponent<TestAccount>();
    }
    void TearDown() override {
        GameSave::ResetForTesting();
        GameConfigs::ResetForTesting();
        WorldTest::TearDown();
    }
    GameSave& store() { return *GameSave::Instance(); }
    fs::path SaveDir() { return data_->path() / "Save"; }

    TestAccount* account = nullptr;
};

TEST_F(SaveSlotTest, SlotNumbersAndFileNames) {
    ASSERT_EQ(GameConfigs::numberRomInBundle(), 3);
    EXPECT_EQ(store().totalSlot(), 9);
    const std::string root = data_->path().string() + "/Save/";
    EXPECT_EQ(store().RootPath(), root);
    EXPECT_TRUE(fs::is_directory(SaveDir()));
    struct Case {
        int title, slot;
        std::string file;
    };
    // Ordinary slots are numbered across all titles, so the selected title does not change their
    // file. Numbers past the end fall back to the last slot: 9 and 1000 both give 8.sav. Any
    // negative number means slot -1, whose name carries the game code and the title counted from
    // one, so title 1 gives -1DV2.sav.
    for (const Case& c :
         {Case{0, 0, "0.sav"}, Case{0, 4, "4.sav"}, Case{0, 8, "8.sav"}, Case{0, 9, "8.sav"},
          Case{0, 1000, "8.sav"}, Case{0, -1, "-1DV1.sav"}, Case{0, -5, "-1DV1.sav"},
          Case{1, -1, "-1DV2.sav"}, Case{2, -1, "-1DV3.sav"}, Case{2, 7, "7.sav"}}) {
        GameConfigs::SetIndexGame(c.title);
        EXPECT_EQ(store().GetSlotPath(c.slot), root + c.file)
            << "title " << c.title << " slot " << c.slot;
    }
    for (int title : {0, 1, 2}) {
        GameConfigs::SetIndexGame(title);
        EXPECT_EQ(store().GetBramSlotPath(), root + std::to_string(title + 1) + "Bram.sav");
    }
}

TEST_F(SaveSlotTest, OnlyNonEmptyFilesOfTheSelectedTitleCountAsSaves) {
    WriteText(SaveDir() / "0.sav", "a");
    WriteText(SaveDir() / "2.sav", "");   // zero length: no save
    WriteText(SaveDir() / "3.sav", "b");  // the second title's
    EXPECT_TRUE(store().IsExist(0));
    EXPECT_FALSE(store().IsExist(1));
    EXPECT_FALSE(store().IsExist(2));
    EXPECT_EQ(store().GetSlotChecksum(2), "");
    EXPECT_EQ(store().GetSlotChecksum(1), "");
    // Title 0 owns slots 0 to 2, where only 0.sav has content. Slot 3 belongs to title 1, which
    // owns 3 to 5, and title 2 has nothing in 6 to 8.
    EXPECT_EQ(store().CountSave(), 1);
    GameConfigs::SetIndexGame(1);
    EXPECT_EQ(store().CountSave(), 1);
    GameConfigs::SetIndexGame(2);
    EXPECT_EQ(store().CountSave(), 0);

    WriteText(SaveDir() / "0.sav", "abc");
    // The well-known MD5 of "abc", in upper-case hex.
    EXPECT_EQ(store().GetSlotChecksum(0), "900150983CD24FB0D6963F7D28E17F72");
}

TEST_F(SaveSlotTest, MetadataKeysDefaultsAndForms) {
    EXPECT_EQ(store().GetSlotLanguage(4), "EN");
    EXPECT_FALSE(store().GetSlotCheatStatus(4));
    EXPECT_EQ(store().GetSlotPlaytime(4), 0);

    int notified = 0;
    store().OnSaveUpdateTimeChanged = [&] { ++notified; };
    store().SetSlotModifyTime(4, int64_t{1700000000123});
    store().SetSlotLanguage(4, "JP");
    store().SetSlotCheatStatus(4, "true");
    store().SetSlotPlaytime(4, 12);
    store().SetSlotLanguage(-1, "");
    store().SetLastCloudSaveTimeOfSlot(5, int64_t{42});
    // Of all the setters above, only the one for the modify time notifies.
    EXPECT_EQ(notified, 1);
    // Milliseconds since 1970 do not fit a 32-bit integer, so times are kept as decimal text,
    // while the play time is a plain integer.
    EXPECT_EQ(Prefs::GetString("Save_Savetime_4"), "1700000000123");
    EXPECT_EQ(Prefs::GetString("Save_Language_4"), "JP");
    EXPECT_EQ(Prefs::GetString("Save_Cheat_4"), "true");
    EXPECT_EQ(Prefs::GetInt("Save_Playtime_4"), 12);
    EXPECT_EQ(Prefs::GetString("Save_Language_-1"), "EN") << "an empty code is stored as EN";
    EXPECT_EQ(Prefs::GetString("key_last_cloud_save_time_5"), "42");
    EXPECT_EQ(store().GetSlotModifyTime(4), 1700000000123);
    EXPECT_EQ(store().GetLastCloudSaveTimeOfslot(5), 42);

    // Only the exact lower-case "true" turns the status on; other capitals, a leading space or an
    // empty text read as off.
    for (const char* text : {"false", "TRUE", "True", " true", ""}) {
        store().SetSlotCheatStatus(4, text);
        EXPECT_FALSE(store().GetSlotCheatStatus(4)) << "'" << text << "'";
    }

    // The cloud's date form, read as UTC.
    EXPECT_TRUE(store().SetSlotModifyTime(6, std::string("02/01/2024 03:04:05")));
    // The day comes first: this is 2 January 2024, 03:04:05 UTC. Read month first it would be 1
    // February.
    EXPECT_EQ(store().GetSlotModifyTime(6), int64_t{1704164645000});
    EXPECT_EQ(notified, 2);
    EXPECT_FALSE(store().SetSlotModifyTime(6, std::string("2024-01-02 03:04:05")));
    // 31 February has the right form but is no date; it is refused, not rolled over into March. A
    // refused text leaves the stored time alone and notifies nobody.
    EXPECT_FALSE(store().SetSlotModifyTime(6, std::string("31/02/2024 03:04:05")));
    EXPECT_EQ(notified, 2);
    EXPECT_EQ(store().GetSlotModifyTime(6), int64_t{1704164645000});
}

TEST_F(SaveSlotTest, AMissingSaveTimeFallsBackToTheFileTimeWithoutWritingIt) {
    WriteText(SaveDir() / "1.sav", "x");
    // Far enough back that the current time could not pass for the file's.
    const fs::file_time_type when = fs::file_time_type::clock::now() - std::chrono::hours(50);
    fs::last_write_time(SaveDir() / "1.sav", when);
    // Read back from the file, because the file system may keep the time more coarsely than it was
    // set.
    const int64_t expected = *Files::LastWriteUnixMs(SaveDir() / "1.sav");
    EXPECT_EQ(store().GetSlotModifyTime(1), expected);
    EXPECT_FALSE(Prefs::HasKey("Save_Savetime_1"));
    Prefs::SetString("Save_Savetime_1", "0");
    EXPECT_EQ(store().GetSlotModifyTime(1), expected) << "\"0\" counts as missing";
    EXPECT_EQ(store().GetSlotModifyTime(2), 0) << "no file either";
}

TEST_F(SaveSlotTest, UnderAgeSavesLiveApartButShareTheMetadata) {
    // Set before the first call to store(), which fixes the folder.
    account->ageClass = 0;  // under-age
    ASSERT_EQ(account->AgeType(), 0);
    const std::string root = data_->path().string() + "/Save_Underage/";
    EXPECT_EQ(store().GetSlotPath(0), root + "0.sav");
    EXPECT_TRUE(fs::is_directory(root));
    store().SetSlotLanguage(0, "DE");
    // The key has no under-age part, so both folders share one set of metadata for each slot
    // number.
    EXPECT_EQ(Prefs::GetString("Save_Language_0"), "DE");
    // The folder is fixed for the store's life.
    account->ageClass = 2;
    EXPECT_EQ(store().GetSlotPath(0), root + "0.sav");
}

TEST_F(SaveSlotTest, CopyMoveAndDelete) {
    WriteText(SaveDir() / "0.sav", "zero");
    WriteText(SaveDir() / "1.sav", "one");
    store().SetSlotLanguage(1, "FR");
    store().Copy(0, 1);
    EXPECT_EQ(ReadText(SaveDir() / "1.sav"), "zero") << "an existing target is replaced";
    EXPECT_EQ(ReadText(SaveDir() / "0.sav"), "zero");
    store().Copy(5, 1);
    EXPECT_EQ(ReadText(SaveDir() / "1.sav"), "zero") << "a missing source keeps the target";

    WriteText(SaveDir() / "-1DV1.sav", "offline");
    // Slot -1 is a valid source for Copy and Move; with title 0 selected it is the file written
    // just above.
    store().Copy(-1, 2);
    EXPECT_EQ(ReadText(SaveDir() / "2.sav"), "offline");
    // Move replaces the save already in slot 0 and leaves no source behind.
    store().Move(-1, 0);
    EXPECT_EQ(ReadText(SaveDir() / "0.sav"), "offline");
    EXPECT_FALSE(fs::exists(SaveDir() / "-1DV1.sav"));

    store().Delete(1);
    store().Delete(7);  // nothing there: nothing happens
    EXPECT_FALSE(store().IsExist(1));
    EXPECT_EQ(store().GetSlotLanguage(1), "FR") << "metadata outlives the file";
}

// The data directory's own path holds "Save": only the file names carry over.
TEST_F(SaveSlotTest, UnderAgeFolderCopyKeepsTheFileNamesAndRunsOnce) {
    const fs::path data = data_->path() / "SaveGames";
    // The data path has to change before the store is first used, since its root is derived from
    // it.
    Files::SetDataPath(data);
    const fs::path source = data / "Save", target = data / "Save_Underage";
    WriteText(source / "0.sav", "zero");
    WriteText(source / "Save1.sav", "named save");
    WriteText(source / "1Bram.sav", "bram");
    WriteText(source / "nested" / "deep.sav", "not copied");
    // What a write killed part-way leaves beside a slot is not a save.
    WriteText(source / "0.sav.tmp-999999999-4", "half a save");

    // Unlike the folder, the age is looked up at each call: the same store copies nothing now and
    // does copy once ageClass is 0.
    store().CopyFolderSaveToSaveUnderage();
    EXPECT_FALSE(fs::exists(target)) << "only for an under-age user";

    account->ageClass = 0;
    store().CopyFolderSaveToSaveUnderage();
    EXPECT_EQ(ReadText(target / "0.sav"), "zero");
    EXPECT_EQ(ReadText(target / "Save1.sav"), "named save");
    EXPECT_EQ(ReadText(target / "1Bram.sav"), "bram");
    EXPECT_FALSE(fs::exists(target / "nested"));
    EXPECT_FALSE(fs::exists(data / "SaveGames_Underage")) << "no text replacement in paths";
    // The three files checked above and nothing else: neither the nested folder nor the temporary
    // file came along.
    EXPECT_EQ(Files::List(target).size(), 3u);

    WriteText(source / "2.sav", "later");
    // The other spelling of the method shares the record that the copy was done.
    store().CopyFolderSaveToSaveUnderAge();
    EXPECT_FALSE(fs::exists(target / "2.sav")) << "the copy happens once";

    fs::remove_all(source);
    fs::remove_all(target);
    store().CopyFolderSaveToSaveUnderAge();
    EXPECT_FALSE(fs::exists(target)) << "nothing to copy from";
}

// The session host's side of a save is in HostTest.
TEST_F(SaveSlotTest, WithoutAPlaySessionASaveWritesNothingAndAnswersFalse) {
    std::vector<bool> answers;
    EXPECT_FALSE(store().Save(0, [&](const SaveError& e) { answers.push_back(e.ok()); }));
    // The callback has already been answered when Save returns, and only once.
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_FALSE(store().IsExist(0));
    // A null callback is accepted.
    EXPECT_FALSE(store().Save(3, nullptr));
}

TEST_F(SaveSlotTest, ASaveHandsTheSlotsPathToTheSessionsWriterAndPassesItsAnswerOn) {
    vh::test::StandInStateWriter core;
    std::vector<std::string> paths;
    SaveError answer;
    core.write = [&](const std::string& path, SaveStateCompleted done) {
        paths.push_back(path);
        done(answer);
    };
    core.Install();
    std::vector<SaveError> answers;
    auto record = [&](const SaveError& e) { answers.push_back(e); };
    EXPECT_TRUE(store().Save(1, record));
    answer = {GameSave::kNotWritten, "disk full"};
    // Save returns true although the write failed: the result tells that a session took the
    // request, and only the callback tells how it ended.
    EXPECT_TRUE(store().Save(-1, record));
    EXPECT_EQ(paths, (std::vector<std::string>{store().GetSlotPath(1), store().GetSlotPath(-1)}));
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_TRUE(answers[0].ok());
    EXPECT_EQ(answers[1].code, GameSave::kNotWritten);
    EXPECT_EQ(answers[1].message, "disk full");

    core.Uninstall();
    // With the writer gone Save returns false, yet the callback still hears why, and the message
    // names the path that was not written.
    EXPECT_FALSE(store().Save(1, record));
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[2].code, GameSave::kNoSession);
    EXPECT_NE(answers[2].message.find(store().GetSlotPath(1)), std::string::npos);
}

}  // namespace
