/*
 * Exercises the stores and device services that sit on the file system or stand in for the
 * platform: preferences, files, resources, pings, opened links and quitting. Each test runs in the
 * world fixture and mostly calls static interfaces, so state is shared through those classes
 * rather than through fixture members. The preference tests change values in memory, then save,
 * reopen or restart to see what really reached the disk. The ping tests move world time forward to
 * let answers arrive.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <thread>

#include "engine/io/Device.h"
#include "engine/io/Files.h"
#include "engine/io/Prefs.h"
#include "engine/io/Resources.h"
#include "tests/support/WorldFixture.h"

using namespace engine;

namespace {

class IoTest : public vh::test::WorldTest {};

TEST_F(IoTest, PreferencesSurviveARestart) {
    Prefs::SetInt("SoundSetting", 0);
    Prefs::SetFloat("music_on", 0.5f);
    Prefs::SetString("KEY_LAST_VERSION", "1.2.3");
    // The test never calls Save itself, so the restart has to carry the values over. The defaults
    // passed below differ from the stored values, so a lost value would show.
    RestartWorld();
    EXPECT_EQ(Prefs::GetInt("SoundSetting", 1), 0);
    EXPECT_FLOAT_EQ(Prefs::GetFloat("music_on", 1), 0.5f);
    EXPECT_EQ(Prefs::GetString("KEY_LAST_VERSION"), "1.2.3");
}

TEST_F(IoTest, PreferenceTypesAndDefaults) {
    EXPECT_EQ(Prefs::GetInt("missing", 7), 7);
    Prefs::SetString("k", "text");
    // Reading with the wrong type neither converts nor removes the entry, as the next check shows.
    EXPECT_EQ(Prefs::GetInt("k", 3), 3) << "another type reads as the default";
    EXPECT_TRUE(Prefs::HasKey("k"));
    Prefs::DeleteKey("k");
    EXPECT_FALSE(Prefs::HasKey("k"));
    Prefs::SetInt("a", 1);
    Prefs::DeleteAll();
    EXPECT_TRUE(Prefs::Keys().empty());
}

TEST_F(IoTest, InterruptedWriteLeavesTheOldFile) {
    Prefs::SetInt("value", 1);
    ASSERT_TRUE(Prefs::Save());
    Prefs::SetInt("value", 2);
    // Arms a failure for the next write, which is the one made by the Save below.
    Files::FailNextWriteForTesting();
    EXPECT_FALSE(Prefs::Save());
    // Opening again drops the 2 held in memory and reads what the disk has, which must still be
    // the 1 saved first.
    Prefs::Open(Prefs::path());
    EXPECT_EQ(Prefs::GetInt("value"), 1);
}

TEST_F(IoTest, ACorruptPreferenceFileIsMovedAsideAndTheStoreStartsEmpty) {
    const auto file = Prefs::path();
    ASSERT_TRUE(Files::WriteAtomic(file, std::string("{not json")));
    // Capture has to start before Open, since that is the call that logs.
    vh::test::LogCapture log;
    Prefs::Open(file);
    EXPECT_TRUE(Prefs::Keys().empty());
    EXPECT_TRUE(Prefs::writable());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.Contains(file.string() + " is damaged (not JSON at byte 3); it is kept as "
                                             "prefs.json.bad-"))
        << log.lines()[0];
    std::vector<std::filesystem::path> aside;
    // The name goes on after "bad-" with a part the test does not know, so the file is found by
    // its prefix.
    for (const auto& f : Files::List(file.parent_path()))
        if (f.filename().string().starts_with("prefs.json.bad-")) aside.push_back(f);
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(Files::ReadText(aside[0]).value_or(""), "{not json");
    // After the damaged file has been moved aside, the store must save and load as usual.
    Prefs::SetInt("x", 5);
    EXPECT_TRUE(Prefs::Save());
    Prefs::Open(file);
    EXPECT_EQ(Prefs::GetInt("x"), 5);
}

TEST_F(IoTest, APreferenceFileThatCannotBeReadIsNeverWrittenOver) {
    const auto file = Prefs::path();
    // Creating a child turns the preference path itself into a non-empty directory, which can be
    // neither read as a file nor replaced by one.
    std::filesystem::create_directories(file / "inside");
    vh::test::LogCapture log;
    Prefs::Open(file);
    EXPECT_FALSE(Prefs::writable());
    EXPECT_TRUE(log.Contains(file.string() + " is a directory; running on defaults"));
    Prefs::SetInt("x", 5);
    EXPECT_EQ(Prefs::GetInt("x"), 5) << "the run goes on with the values it sets";
    EXPECT_FALSE(Prefs::Save());
    EXPECT_TRUE(std::filesystem::is_directory(file / "inside"));
    // Neither setting a value nor the refused Save adds a second message.
    EXPECT_EQ(log.lines().size(), 1u) << "said once";
    std::filesystem::remove_all(file);
    Prefs::Open(file);
    EXPECT_TRUE(Prefs::writable()) << "a missing file is a fresh store";
}

TEST_F(IoTest, FilesUnderTheDataDirectory) {
    auto dir = Files::Data("Save");
    EXPECT_TRUE(Files::CreateDirectory(dir));
    EXPECT_TRUE(Files::WriteAtomic(dir / "1.sav", std::string("abc")));
    EXPECT_EQ(Files::Length(dir / "1.sav"), 3);
    // A missing file gives -1, which keeps it distinct from an empty file's 0.
    EXPECT_EQ(Files::Length(dir / "none"), -1);
    EXPECT_TRUE(Files::Copy(dir / "1.sav", dir / "2.sav"));
    EXPECT_TRUE(Files::Move(dir / "2.sav", dir / "3.sav"));
    auto list = Files::List(dir);
    ASSERT_EQ(list.size(), 2u);
    // 1.sav is still there and 2.sav became 3.sav. Taking it by index relies on the list being in
    // name order.
    EXPECT_EQ(list[1].filename(), "3.sav");
    EXPECT_TRUE(Files::LastWriteUnixMs(dir / "3.sav").has_value());
    EXPECT_TRUE(Files::Delete(dir / "3.sav"));
    EXPECT_FALSE(Files::Exists(dir / "3.sav"));
    EXPECT_FALSE(Files::ReadAll(dir / "3.sav").has_value());
}

TEST_F(IoTest, WholeFilesReadBackByteForByteAtEverySize) {
    // Around the reader's block size.
    auto dir = Files::Data("Read");
    for (size_t size :
         {size_t{0}, size_t{1}, size_t{65535}, size_t{65536}, size_t{65537}, size_t{300001}}) {
        SCOPED_TRACE(size);
        std::string bytes(size, '\0');
        // The i / 7 term keeps the blocks from being alike. Without it the pattern would repeat
        // every 256 bytes; with it, byte 0 is 0 and byte 65536 is 146, so a repeated or misplaced
        // block shows.
        for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 131 + i / 7);
        ASSERT_TRUE(Files::WriteAtomic(dir / "f.bin", bytes));
        EXPECT_EQ(Files::ReadText(dir / "f.bin"), bytes);
        auto all = Files::ReadAll(dir / "f.bin");
        ASSERT_TRUE(all.has_value());
        EXPECT_EQ(std::string(all->begin(), all->end()), bytes);
    }
    // A pipe has no end to read to: it is refused at once, never waited on.
    const auto fifo = dir / "pipe";
    // Nothing opens the writing end, so a plain blocking open for reading would hang the test
    // here.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(Files::ReadText(fifo).has_value());
    EXPECT_FALSE(Files::ReadAll(fifo).has_value());
}

TEST_F(IoTest, ResourcesByNameIgnoringCaseAndExtension) {
    vh::test::TempDir root;
    std::filesystem::create_directories(root / "Configs");
    std::filesystem::create_directories(root / "ROMS");
    ASSERT_TRUE(Files::WriteAtomic(root / "Configs/LOCALIZATION.csv", std::string("a,b")));
    // The explicit length makes the content exactly two bytes.
    ASSERT_TRUE(Files::WriteAtomic(root / "ROMS/R_1EN.bin", std::string("\x01\x02", 2)));
    Resources::SetRoot(root.path());
    EXPECT_EQ(Resources::LoadText("Configs/LOCALIZATION").value_or(""), "a,b");
    EXPECT_EQ(Resources::LoadBytes("ROMs/R_1EN").value_or(std::vector<uint8_t>{}).size(), 2u);
    EXPECT_EQ(Resources::LoadText("configs/localization.csv").value_or(""), "a,b");
    EXPECT_FALSE(Resources::LoadText("Configs/missing").has_value());
    // An override answers for a name that has no file under the root.
    Resources::Override("Configs/missing", "x");
    EXPECT_EQ(Resources::LoadText("Configs/missing").value_or(""), "x");
    // The root is set back before the temporary directory goes away.
    Resources::SetRoot(VH_RESOURCE_DIR);
}

TEST_F(IoTest, PingsAreAnsweredOnlyByTheResponder) {
    // No responder is set yet, so this ping stays open however much time passes.
    Ping silent("8.8.8.8");
    Advance(5);
    EXPECT_FALSE(silent.isDone());
    EXPECT_EQ(silent.time(), -1);
    Network::SetPingResponder([](const std::string& a) -> std::optional<int> {
        if (a == "1.1.1.1") return 40;
        return std::nullopt;
    });
    Ping answered("1.1.1.1");
    EXPECT_FALSE(answered.isDone());
    // The answer takes 40 ms of world time, so 50 ms is enough, while the check just before finds
    // it still pending.
    Advance(0.05);
    EXPECT_TRUE(answered.isDone());
    EXPECT_EQ(answered.time(), 40);
    // The unanswered ping is recorded as well.
    EXPECT_EQ(Network::pingedAddresses().size(), 2u);
}

TEST_F(IoTest, AnErrorReplyFinishesThePingAtOnceWithoutATime) {
    // A negative reply means an error, unlike nullopt, which means no answer. The ping is done
    // without any time passing, and its time reads -1, not the -5 returned here.
    Network::SetPingResponder([](const std::string&) -> std::optional<int> { return -5; });
    Ping refused("9.9.9.9");
    EXPECT_TRUE(refused.isDone());
    EXPECT_EQ(refused.time(), -1);
}

TEST_F(IoTest, ApplicationRecordsLinksAndQuit) {
    Application::OpenURL("https://example.invalid/x");
    EXPECT_EQ(Application::openedUrls().size(), 1u);
    Application::Quit();
    EXPECT_TRUE(world().quitRequested());
    // The count must start at zero for this test, so quits requested in other tests may not carry
    // over.
    EXPECT_EQ(Application::quitCount(), 1);
}

}  // namespace
