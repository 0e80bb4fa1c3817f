// The earlier save manager and its save layout, over the real session host and core.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/gfx/ImageConversion.h"
#include "engine/io/Files.h"
#include "engine/io/Prefs.h"
#include "framework/AppSettings.h"
#include "framework/MyTime.h"
#include "tests/emulation/session/SessionFixture.h"
#include "toolkit/SaveGameUtils.h"
#include "toolkit/SaveManager.h"

namespace {

namespace fs = std::filesystem;
using Paths = std::vector<std::string>;

// Adds a save manager and file helpers to the session fixture. The manager and the session host
// are started by separate calls, so a test can choose their order or leave the host out. Slot
// paths are kept in the preferences as one text with a line for each slot, and many tests write
// that text directly.
class SaveManagerTest : public sessiontest::SessionTest {
protected:
    // A manager that has started (its first frame), surviving scene loads.
    SaveManager* StartManager() {
        auto* go = engine::GameObject::Create("SaveManager");
        manager = go->AddComponent<SaveManager>();
        world().DontDestroyOnLoad(go);
        Step();
        return manager;
    }
    std::string Data(const std::string& rel) { return engine::Files::Data(rel).string(); }
    std::string Write(const std::string& rel, const std::string& bytes) {
        // EXPECT is used because an ASSERT cannot return from a function that gives a value. The
        // full path is returned so that a test can put it into the slot list.
        EXPECT_TRUE(engine::Files::WriteAtomic(Data(rel), bytes));
        return Data(rel);
    }
    static std::string Read(const std::string& path) {
        return engine::Files::ReadText(path).value_or("<missing>");
    }
    // Saves a slot through the manager and returns the answer the callback got.
    std::optional<SaveError> Save(int slot) {
        // The callback writes to this local variable, so it has to run before SaveSlot returns. An
        // empty result means that no answer came by then.
        std::optional<SaveError> answer;
        const bool started = manager->SaveSlot(slot, [&](const SaveError& e) { answer = e; });
        EXPECT_TRUE(started);
        return answer;
    }

    // Null until StartManager runs or the test adds the component itself.
    SaveManager* manager = nullptr;
};

TEST_F(SaveManagerTest, TheStoredSlotListIsCutOrPaddedToThreePaths) {
    struct Case {
        std::string stored;
        Paths paths;
    } cases[] = {
        {"", {"", "", ""}},
        {"a", {"a", "", ""}},
        {"a\nb", {"a", "b", ""}},
        {"a\n\nc", {"a", "", "c"}},
        {"a\nb\nc\nd\ne", {"a", "b", "c"}},
    };
    StartManager();
    for (const auto& c : cases) {
        SCOPED_TRACE("stored: " + c.stored);
        engine::Prefs::SetString(SaveManager::slots_key, c.stored);
        // The manager started before the loop, so each new stored text has to be loaded by hand.
        manager->LoadFilePathFromPref();
        EXPECT_EQ(manager->SlotFilePaths(), c.paths);
        // Saving writes all three entries with two separators, whatever was stored before: "a"
        // comes back as "a", a newline and another newline.
        manager->SaveFilePathToPref();
        EXPECT_EQ(engine::Prefs::GetString(SaveManager::slots_key),
                  c.paths[0] + "\n" + c.paths[1] + "\n" + c.paths[2]);
    }
}

TEST_F(SaveManagerTest, SlotsWhoseFilesAreGoneAreForgotten) {
    const std::string kept = Write("save/Brennik/0/0.sav", "zero");
    const std::string gone = Data("save/Brennik/1/1.sav");
    // Has to be stored before StartManager, which reads the list. The closing newline makes the
    // third entry empty.
    engine::Prefs::SetString(SaveManager::slots_key, kept + "\n" + gone + "\n");
    StartManager();
    // Loading does not check the files, so the missing one is still listed here. After the two
    // queries below its entry is blank, and the other slots keep their positions.
    EXPECT_EQ(manager->SlotFilePaths(), (Paths{kept, gone, ""}));
    EXPECT_EQ(manager->LoadFilePath(), "");
    EXPECT_EQ(manager->NumberOfSaves(), 1);
    EXPECT_EQ(manager->SlotFilePaths(), (Paths{kept, "", ""}));

    EXPECT_EQ(manager->FilepathToSlot(kept), 0);
    // The path was removed from its slot, so it no longer matches one. That same slot is now the
    // first empty one, which is why the empty path below gives 1.
    EXPECT_EQ(manager->FilepathToSlot(gone), -1);
    EXPECT_EQ(manager->FilepathToSlot(""), 1) << "the first empty slot";
    EXPECT_EQ(manager->FilepathToSlot(kept + " "), -1) << "exact match only";
}

TEST_F(SaveManagerTest, DeletingASlotTakesItsScreenshotAndAnEmptySlotCountsAsDeleted) {
    const std::string save = Write("save/Brennik/2/2.sav", "two");
    const std::string shot = Write("save/Brennik/2/2.png", "png");
    // Shares the beginning of the save's name, to show that deletion takes the exact save and its
    // .png and not everything that looks alike.
    const std::string other = Write("save/Brennik/2/2.sav.bak", "kept");
    // The two leading newlines are two empty entries, which puts the path into slot 2.
    engine::Prefs::SetString(SaveManager::slots_key, "\n\n" + save);
    StartManager();
    EXPECT_TRUE(manager->DeleteSlot(1)) << "empty slot";
    EXPECT_TRUE(manager->DeleteSlot(2));
    EXPECT_FALSE(engine::Files::Exists(save));
    EXPECT_FALSE(engine::Files::Exists(shot));
    EXPECT_TRUE(engine::Files::Exists(other));
    EXPECT_EQ(manager->SlotFilePaths()[2], "");
    // Valid slots are 0 to 2. Outside them the answer is false, unlike an empty slot inside the
    // range, which gives true.
    EXPECT_FALSE(manager->DeleteSlot(3));
    EXPECT_FALSE(manager->DeleteSlot(-1));
}

TEST_F(SaveManagerTest, FileNamesChangeOnlyAtTheirEnd) {
    const std::string game = engine::Files::DataPath().string() + "/save/Brennik";
    EXPECT_EQ(SaveGameUtils::SaveDir(), engine::Files::DataPath().string() + "/save/");
    EXPECT_EQ(SaveGameUtils::GetRomPath(0), game);
    // Index 1 has no game name, so the path falls back to the save folder, here with its closing
    // slash.
    EXPECT_EQ(SaveGameUtils::GetRomPath(1), SaveGameUtils::SaveDir()) << "no name";
    EXPECT_EQ(SaveGameUtils::GetSlotDirectoryPath(0, 2), game + "/2");
    // The extension is added unless the name already ends in it, so "1" and "1.sav" give the same
    // path. A ".sav" in the middle does not count: "a.sav.bak" still gets one at its end.
    struct Case {
        std::string name, full;
    } names[] = {
        {"1.sav", game + "/1/1.sav"},
        {"1", game + "/1/1.sav"},
        {"my.savings", game + "/1/my.savings.sav"},
        {"a.sav.bak", game + "/1/a.sav.bak.sav"},
    };
    for (const auto& c : names) EXPECT_EQ(SaveGameUtils::GetFullFilePath(c.name, 0, 1), c.full);
    // Without a slot the file lies directly in the game's folder.
    EXPECT_EQ(SaveGameUtils::GetFullFilePath("x", 0), game + "/x.sav");

    // Only a final ".sav" is exchanged. The folder "my.savings" stays as it is, "1.sav.sav" loses
    // just its last part, and "1.save" comes back unchanged because it has another ending.
    EXPECT_EQ(SaveGameUtils::ScreenshotPath("/d/my.savings/1.sav"), "/d/my.savings/1.png");
    EXPECT_EQ(SaveGameUtils::ScreenshotPath("/d/1.sav.sav"), "/d/1.sav.png");
    EXPECT_EQ(SaveGameUtils::ScreenshotPath("/d/1.save"), "/d/1.save");
    EXPECT_EQ(SaveGameUtils::WithoutGzSuffix("a.sav.gz"), "a.sav");
    EXPECT_EQ(SaveGameUtils::WithoutGzSuffix("a.gz.gz"), "a.gz");
    // There is no result when the name does not end in ".gz", or when nothing would be left in
    // front of it.
    EXPECT_EQ(SaveGameUtils::WithoutGzSuffix("a.gz.sav"), std::nullopt);
    EXPECT_EQ(SaveGameUtils::WithoutGzSuffix(".gz"), std::nullopt);

    // Empty entries are written and read back, since an entry's position is its slot number. Three
    // newlines therefore give four entries, the last one empty.
    EXPECT_EQ(SaveGameUtils::StringArraySerialize({"a", "", "c"}), "a\n\nc");
    EXPECT_EQ(SaveGameUtils::StringArrayDeserialize("a\n\nc\n"), (Paths{"a", "", "c", ""}));
}

TEST_F(SaveManagerTest, TheGameFolderNameComesFromTheSettings) {
    const std::string settings = Data(AppSettings::kDataFile);
    // A value that would lead out of the save folder and an empty one both fall back to the
    // default folder name.
    for (auto [value, folder] :
         {std::pair{"Tarrow_2", "Tarrow_2"}, {"../up", "Brennik"}, {"", "Brennik"}}) {
        ASSERT_TRUE(engine::Files::WriteAtomic(
            settings, std::string(R"({"saveGameFolderName": ")") + value + "\"}"));
        // The file was just rewritten, and the settings have to be read again before the new value
        // counts.
        AppSettings::Reload();
        EXPECT_EQ(SaveGameUtils::GetGameNameForRomIndex(0), folder) << value;
    }
    EXPECT_EQ(SaveGameUtils::GetGameNameForRomIndex(1), "");
    // Removes the last value and reloads, so that later tests see the default settings again.
    engine::Files::Delete(settings);
    AppSettings::Reload();
}

TEST_F(SaveManagerTest, FileQueriesOfTheLayout) {
    Write("save/Brennik/a.sav", "a");
    Write("save/Brennik/b.sav.gz", "b");
    Write("save/Brennik/c.png", "c");
    // Of the three files only the plain ".sav" is listed; the ".sav.gz" and the picture are left
    // out.
    const Paths listed = SaveGameUtils::GetSaveFilesPath(0);
    EXPECT_EQ(listed, Paths{Data("save/Brennik/a.sav")});
    EXPECT_TRUE(SaveGameUtils::IsFileExist(listed[0]));
    // A folder exists at this path, but only regular files count.
    EXPECT_FALSE(SaveGameUtils::IsFileExist(Data("save/Brennik")));
    // File times are the file system's, on the system clock.
    const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    for (auto date : {SaveGameUtils::GetFileCreateDate(listed[0]),
                      SaveGameUtils::GetFileModifyDate(listed[0])}) {
        ASSERT_TRUE(date);
        EXPECT_EQ(date->kind, DateTimeKind::Local);
        // Both values are in milliseconds, so the file times may differ from now by up to one
        // minute.
        EXPECT_NEAR(static_cast<double>(date->ToUniversalTime().readingMs), double(now), 60e3);
    }
    EXPECT_FALSE(SaveGameUtils::GetFileModifyDate(Data("none.sav")));
    EXPECT_FALSE(SaveGameUtils::DeleteFile(Data("none.sav")));
    EXPECT_TRUE(SaveGameUtils::DeleteFile(listed[0]));
    EXPECT_TRUE(SaveGameUtils::GetSaveFilesPath(1).empty()) << "the bare save folder";
}

TEST_F(SaveManagerTest, WithoutASessionHostNothingIsSaved) {
    StartManager();
    bool called = false;
    EXPECT_FALSE(manager->SaveSlot(0, [&](const SaveError&) { called = true; }));
    EXPECT_FALSE(manager->SaveScreenshot(Data("save/Brennik/0/0.sav")));
    EXPECT_FALSE(called);
    EXPECT_FALSE(engine::Files::Exists(Data("save/Brennik/0")));
    // The fallback text tells a key that was never written from one that holds an empty list.
    EXPECT_EQ(engine::Prefs::GetString(SaveManager::slots_key, "<none>"), "<none>");
}

TEST_F(SaveManagerTest, TheHostRegistersAndTheManagersStartKeepsIt) {
    // The host wakes before the manager's first frame, when the manager starts.
    auto* go = engine::GameObject::Create("SaveManager");
    manager = go->AddComponent<SaveManager>();
    // The manager must outlive the scene load below, or the last check would read a destroyed
    // object.
    world().DontDestroyOnLoad(go);
    CorvaneManager* session = StartSession();
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(manager->corvaneManager.get(), session);
    world().LoadSceneNow(sessiontest::kMainMenuScene);
    EXPECT_EQ(manager->corvaneManager.get(), nullptr) << "the session ended";
}

TEST_F(SaveManagerTest, ASlotSavesThroughTheCoreAndAFailedSaveKeepsTheOldOne) {
    StartManager();
    StartSession();
    ASSERT_EQ(manager->corvaneManager.get(), host());
    // Lets the core run a few frames first, so that there is a running state to save.
    ASSERT_TRUE(player.WaitUntil([&] { return CoreFrame() > 5; }));

    auto answer = Save(1);
    ASSERT_TRUE(answer);
    ASSERT_TRUE(answer->ok()) << answer->message;
    const std::string path = Data("save/Brennik/1/1.sav");
    EXPECT_EQ(manager->SlotFilePaths(), (Paths{"", path, ""}));
    // Slots 0 and 2 are empty, so the path stands between two newlines.
    EXPECT_EQ(engine::Prefs::GetString(SaveManager::slots_key), "\n" + path + "\n");
    EXPECT_EQ(manager->LastSaveSlot(), 1);
    // Kept to compare with the file after the failed save further down.
    const auto first = engine::Files::ReadAll(path);
    ASSERT_TRUE(first && !first->empty());
    EXPECT_EQ(engine::Files::List(Data("save/Brennik/1")).size(), 1u) << "nothing beside it";
    EXPECT_TRUE(host()->LoadGame(path)) << "the core reads it back";

    // The core cannot write this time: the old save, its screenshot and the list stay.
    ASSERT_TRUE(manager->SaveScreenshot(path));
    // A folder that is not empty takes the name "1.sav.new", so the core cannot write a file
    // there. The save itself is not touched by this.
    const std::string blocker = path + ".new";
    ASSERT_TRUE(engine::Files::WriteAtomic(blocker + "/x", "x"));
    answer = Save(1);
    ASSERT_TRUE(answer);
    // The failure arrives through the callback. SaveSlot still returned true, as the helper
    // checks, so its return value only tells that the save was started.
    EXPECT_FALSE(answer->ok());
    EXPECT_EQ(engine::Files::ReadAll(path), first);
    EXPECT_TRUE(engine::Files::Exists(Data("save/Brennik/1/1.png")));
    EXPECT_EQ(manager->SlotFilePaths(), (Paths{"", path, ""}));
    EXPECT_EQ(manager->LastSaveSlot(), 1);
    ASSERT_TRUE(engine::Files::DeleteDirectory(blocker));

    // Into slot 0: the list changes, slot 1 keeps its save.
    player.Linger(0.2);
    answer = Save(0);
    ASSERT_TRUE(answer && answer->ok());
    EXPECT_EQ(manager->SlotFilePaths(), (Paths{Data("save/Brennik/0/0.sav"), path, ""}));
    EXPECT_EQ(manager->LastSaveSlot(), 0);
    EXPECT_FALSE(manager->SaveSlot(3, nullptr));
}

TEST_F(SaveManagerTest, TheScreenshotIsTheHostsLastFrame) {
    StartManager();
    StartSession();
    ASSERT_TRUE(player.WaitUntil([&] { return CoreFrame() > 30; }));
    const std::string save = Data("save/Brennik/0/0.sav");
    ASSERT_TRUE(manager->SaveScreenshot(save));
    // No frame is stepped between the screenshot and this call, so both show the same picture.
    const std::vector<uint8_t> frame = host()->GetRawImgData();
    ASSERT_EQ(frame.size(), 320u * 240u * 3u);

    const std::string png = Data("save/Brennik/0/0.png");
    auto bytes = engine::Files::ReadAll(png);
    ASSERT_TRUE(bytes);
    engine::Files::Copy(png, fs::path(TOOLKIT_SCREENSHOT_DIR) / "save_manager_slot_0.png");
    auto image = engine::ImageConversion::Decode(*bytes);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width, 320);
    ASSERT_EQ(image->height, 240);
    // The decoded image may have a fourth byte for alpha, which the comparison skips. Pixels are
    // compared at equal indexes, so a flipped row order would fail as well as a wrong colour.
    const int bpp = image->format == engine::TextureFormat::RGBA32 ? 4 : 3;
    size_t differing = 0;
    for (size_t p = 0; p < 320u * 240u; ++p)
        for (int c = 0; c < 3; ++c) differing += image->pixels[p * bpp + c] != frame[p * 3 + c];
    EXPECT_EQ(differing, 0u);
    // Not a blank frame: the title's picture has more than one colour.
    EXPECT_NE(std::count(frame.begin(), frame.end(), frame[0]), static_cast<long>(frame.size()));
}

}  // namespace
