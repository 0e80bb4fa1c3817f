// The secret store lives in engine/io; its tests sit with the network ones that need it.
#include "engine/io/SecretStore.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <vector>

#include "common/AtomicWrite.h"
#include "engine/io/Files.h"
#include "engine/io/Prefs.h"
#include "tests/support/WorldFixture.h"

using namespace engine;

namespace {

class SecretStoreTest : public vh::test::WorldTest {};

// The middle part, "secret-access-token", is what the tests search for in stored text, the
// preference file and the log. Change the token and those search strings together, or the
// not-found checks pass without proving anything.
const std::string kToken = "eyJhbGciOi.secret-access-token.XYZ";

TEST_F(SecretStoreTest, RoundTripAcrossARestartWithNothingInTheClear) {
    ASSERT_TRUE(SecretStore::Set("corvane_access_token", kToken));
    EXPECT_TRUE(SecretStore::Has("corvane_access_token"));
    EXPECT_TRUE(SecretStore::IsSealed("corvane_access_token"));
    EXPECT_EQ(SecretStore::Get("corvane_access_token").value_or(""), kToken);
    std::string stored = Prefs::GetString("corvane_access_token");
    // With position 0, rfind can match only at the start, so a result of 0 means that the text
    // begins with "v1:".
    EXPECT_EQ(stored.rfind("v1:", 0), 0u);
    EXPECT_EQ(stored.find("secret-access-token"), std::string::npos);

    RestartWorld();
    EXPECT_EQ(SecretStore::Get("corvane_access_token").value_or(""), kToken);
    auto file = Files::ReadText(Prefs::path());
    ASSERT_TRUE(file);
    // The name is expected in the clear. Finding it also shows that the right file was read, so
    // the missing token on the next check means something.
    EXPECT_NE(file->find("corvane_access_token"), std::string::npos);
    EXPECT_EQ(file->find("secret-access-token"), std::string::npos);

    // An empty secret is a value of its own. The fallback "x" tells it apart from a failed read,
    // which would also look empty with a fallback of "".
    ASSERT_TRUE(SecretStore::Set("empty", ""));
    EXPECT_EQ(SecretStore::Get("empty").value_or("x"), "");
}

TEST_F(SecretStoreTest, EachWriteUsesAFreshNonce) {
    ASSERT_TRUE(SecretStore::Set("a", kToken));
    std::string first = Prefs::GetString("a");
    // Name and text are the same as before, so a different stored string can only come from
    // something chosen anew for each write.
    ASSERT_TRUE(SecretStore::Set("a", kToken));
    EXPECT_NE(Prefs::GetString("a"), first);
}

TEST_F(SecretStoreTest, AlteredMovedOrPlainValuesDoNotOpen) {
    ASSERT_TRUE(SecretStore::Set("corvane_access_token", kToken));
    const std::string sealed = Prefs::GetString("corvane_access_token");

    std::string flipped = sealed;
    // Index 10 lies behind the three characters of "v1:", so the body is hit. An 'A' becomes 'B'
    // and anything else becomes 'A', which guarantees a real change whatever the sealed text
    // holds.
    flipped[10] = flipped[10] == 'A' ? 'B' : 'A';
    std::vector<std::string> bad = {
        flipped,
        sealed.substr(0, sealed.size() - 4),  // tag cut short
        sealed + "AAAA",                      // bytes added
        "v1:",
        "v1:!!!!",
        "v1:QUJD",  // shorter than nonce and tag
        "v2:" + sealed.substr(3),
    };
    for (auto& text : bad) {
        // Writing through Prefs goes round the store and plants the text as it is. The good value
        // survives in the local copy for the later steps.
        Prefs::SetString("corvane_access_token", text);
        EXPECT_FALSE(SecretStore::Get("corvane_access_token")) << text;
    }

    // Sealed under one preference key, it does not open under another.
    Prefs::SetString("corvane_refresh_token", sealed);
    EXPECT_FALSE(SecretStore::Get("corvane_refresh_token"));

    // A plain value from before the store existed is neither sealed nor returned.
    Prefs::SetString("corvane_access_token", kToken);
    EXPECT_FALSE(SecretStore::IsSealed("corvane_access_token"));
    EXPECT_FALSE(SecretStore::Get("corvane_access_token"));
    // A preference of another type and a name that was never set both read as no value.
    Prefs::SetInt("number", 5);
    EXPECT_FALSE(SecretStore::Get("number"));
    EXPECT_FALSE(SecretStore::Get("missing"));
}

TEST_F(SecretStoreTest, TheKeyFileIsPrivateAndAnotherKeyOpensNothing) {
    ASSERT_TRUE(SecretStore::Set("k", kToken));
    auto keyFile = SecretStore::KeyFilePath();
    EXPECT_EQ(keyFile.parent_path(), Files::DataPath());
    struct stat st {};
    ASSERT_EQ(::stat(keyFile.c_str(), &st), 0);
    // The mask drops the file type bits of st_mode and leaves the permissions: read and write for
    // the owner, nothing for group and others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 32);
    EXPECT_NE(keyFile, Prefs::path());

    // Another device key: the value no longer opens, and nothing crashes.
    ASSERT_TRUE(Files::WriteAtomic(keyFile, std::string(32, '\x5a')));
    // The replacement has the same 32 bytes of length as a real key, so length is no reason to
    // refuse it. The read has to notice the changed file within the same process.
    EXPECT_FALSE(SecretStore::Get("k"));

    // No key at all: nothing opens; the next write makes a new key and works.
    ASSERT_TRUE(Files::Delete(keyFile));
    EXPECT_FALSE(SecretStore::Get("k"));
    // This has to follow the failed read and come before the next Set, which does create the file.
    EXPECT_FALSE(Files::Exists(keyFile)) << "reading makes no key";
    ASSERT_TRUE(SecretStore::Set("k", "new"));
    EXPECT_EQ(SecretStore::Get("k").value_or(""), "new");

    // A damaged key file is kept aside and replaced on the next write.
    ASSERT_TRUE(Files::WriteAtomic(keyFile, std::string("short")));
    EXPECT_FALSE(SecretStore::Get("k"));
    ASSERT_TRUE(SecretStore::Set("k", "again"));
    EXPECT_EQ(SecretStore::Get("k").value_or(""), "again");
    // The file is a new one after the replacement, so its permissions are checked again.
    ASSERT_EQ(::stat(keyFile.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    int aside = 0;
    // The broken content must survive under the new name. A count of one also shows that the
    // foreign and the deleted key earlier in the test left nothing aside.
    for (auto& e : std::filesystem::directory_iterator(keyFile.parent_path()))
        if (e.path().filename().string().starts_with("device.key.bad-")) {
            ++aside;
            EXPECT_EQ(Files::ReadText(e.path()).value_or(""), "short");
        }
    EXPECT_EQ(aside, 1);
}

// Opening a FIFO to read normally blocks until a writer comes, and /dev/zero never ends, so a
// store that simply read the path would hang here instead of failing an expectation.
TEST_F(SecretStoreTest, AKeyFileThatCannotBeUsedIsNeverReplacedNorWaitedOn) {
    namespace fs = std::filesystem;
    const fs::path keyFile = SecretStore::KeyFilePath();
    struct Case {
        const char* name;
        std::function<void()> make;
        // A piece of the logged reason. "Too many levels" begins the system's text for ELOOP, the
        // error for opening a link with O_NOFOLLOW.
        std::string says;
    };
    const std::vector<Case> cases = {
        {"directory", [&] { fs::create_directories(keyFile / "x"); }, " is not a file"},
        {"FIFO", [&] { ::mkfifo(keyFile.c_str(), 0600); }, " is not a file"},
        {"link", [&] { fs::create_symlink("/dev/zero", keyFile); }, "Too many levels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ec;
        // Clears what the previous case left, a filled directory included. A link is removed
        // itself, not its target, and the error code overload keeps a failure from throwing.
        fs::remove_all(keyFile, ec);
        c.make();
        // symlink_status looks at the link itself; status would follow it and report the device
        // behind it, so a replaced link could go unnoticed.
        const auto type = fs::symlink_status(keyFile).type();
        vh::test::LogCapture log;
        EXPECT_FALSE(SecretStore::Set("k", "value")) << "nothing is stored without the key";
        EXPECT_FALSE(SecretStore::Get("k"));
        EXPECT_TRUE(log.Contains("the device key cannot be used")) << c.name;
        EXPECT_TRUE(log.Contains(c.says)) << c.name;
        EXPECT_EQ(fs::symlink_status(keyFile).type(), type) << "left as it was";
    }
    // The loop cleans up only before a case, so the link of the last one is removed here.
    fs::remove(keyFile);
}

TEST_F(SecretStoreTest, TheKeyIsWrittenByTheOneAtomicWriter) {
    // Writes of more than 16 bytes fail: the writer's step and reason come back, and neither a
    // key nor a temporary file is left.
    const auto keyFile = SecretStore::KeyFilePath();
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over the file size limit raises SIGXFSZ, which ends the process by default. Ignored,
    // it lets the write fail with EFBIG, the "File too large" checked below.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // A key needs 32 bytes, so a limit of 16 stops it halfway. Only the soft limit is lowered,
    // because an unprivileged process cannot raise a hard limit again.
    small.rlim_cur = 16;
    vh::test::LogCapture log;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The limit holds for the whole process, so the result is kept and checked only after limit
    // and signal handler are restored; a failure report written to a file could otherwise be cut
    // off.
    const bool stored = SecretStore::Set("k", "value");
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(stored);
    EXPECT_TRUE(log.Contains("could not write the device key file: cannot write " +
                             keyFile.string() + ".tmp-"));
    EXPECT_TRUE(log.Contains("File too large"));
    // The temporary name starts with the key file's name, so this one prefix finds a leftover of
    // either kind.
    for (auto& e : std::filesystem::directory_iterator(keyFile.parent_path()))
        EXPECT_FALSE(e.path().filename().string().starts_with("device.key")) << e.path();
}

TEST_F(SecretStoreTest, DeleteAndNoSecretInTheLog) {
    vh::test::LogCapture log;
    // The lowest level lets detailed messages through too, so the search at the end covers them.
    Log::SetLevel(Log::Level::Debug);
    ASSERT_TRUE(SecretStore::Set("corvane_access_token", kToken));
    // The added bytes make the next read fail, so the log also covers the error path, where a
    // message might quote the value.
    Prefs::SetString("corvane_access_token", Prefs::GetString("corvane_access_token") + "AAAA");
    EXPECT_FALSE(SecretStore::Get("corvane_access_token"));
    ASSERT_TRUE(SecretStore::Set("corvane_access_token", kToken));
    EXPECT_TRUE(SecretStore::Get("corvane_access_token"));
    SecretStore::Delete("corvane_access_token");
    EXPECT_FALSE(SecretStore::Has("corvane_access_token"));
    EXPECT_FALSE(Prefs::HasKey("corvane_access_token"));
    Log::SetLevel(Log::Level::Off);
    for (auto& line : log.lines())
        EXPECT_EQ(line.find("secret-access-token"), std::string::npos) << line;
}

}  // namespace
