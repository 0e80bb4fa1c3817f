/*
 * Checks the file and string helpers against a real temporary directory: atomic replacement,
 * capped reads, setting a file aside, clearing leftover temporaries, and trimming and folding
 * text. The file tests put the directory into a known state, call a helper, then compare its
 * result, the error object and what is left on disk. The directory listings matter because a stray
 * temporary shows up there even when the target itself looks right. Where a test changes a
 * process-wide limit or signal handler, it restores it before judging the outcome.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "common/AtomicWrite.h"
#include "common/ReadFile.h"
#include "common/Strings.h"
#include "tests/support/WorldFixture.h"

namespace vh::test {
namespace {

namespace fs = std::filesystem;

// Binary mode and the stream buffer keep the bytes exact, embedded zeros included. A file that
// cannot be opened reads as an empty string, the same as an empty file.
std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Sorted because directory_iterator promises no order. Subfolders are listed but not entered, so a
// comparison covers exactly one level.
std::vector<std::string> Names(const fs::path& dir) {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

TEST(WriteAtomicTest, CreatesAndReplacesTheFileAndLeavesNothingBesideIt) {
    TempDir dir;
    const fs::path file = dir / "slot.sav";
    // Starts as a failure, so the check after the call proves that success resets it.
    common::Error err{5, "stale"};
    ASSERT_TRUE(common::WriteAtomic(file, std::string_view("first version"), &err));
    EXPECT_TRUE(err.ok()) << "a success clears the error";
    EXPECT_EQ(Read(file), "first version");

    // The zero byte shows that the length comes from the container and not from a terminator. Four
    // bytes replace thirteen, so a file overwritten in place without truncation would still end in
    // old text.
    const std::vector<uint8_t> bytes = {'n', 0, 'e', 'w'};
    ASSERT_TRUE(common::WriteAtomic(file, bytes));
    EXPECT_EQ(Read(file), std::string("n\0ew", 4)) << "shorter content leaves no tail";
    // An empty view must produce a file of zero bytes; it does not mean that there is nothing to
    // do.
    ASSERT_TRUE(common::WriteAtomic(file, std::string_view()));
    EXPECT_EQ(fs::file_size(file), 0u);
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"slot.sav"});

    // A private file stays private.
    const fs::path key = dir / "device.key";
    ASSERT_TRUE(common::WriteAtomic(key, std::string_view("k"), nullptr, 0600));
    struct stat st {};
    ASSERT_EQ(::stat(key.c_str(), &st), 0);
    // The mask 077 picks the group and other bits, so this holds for 0600 whatever the umask
    // removed.
    EXPECT_EQ(st.st_mode & 077, 0u);
}

TEST(WriteAtomicTest, AFailureSaysWhyAndLeavesTheTargetAndNoTemporary) {
    TempDir dir;
    fs::create_directories(dir / "folder");
    std::ofstream(dir / "folder" / "inside") << "kept";
    struct Case {
        fs::path target;
        int code;
        std::string says;
    };
    // The targets fail for different reasons: no folder to hold the temporary, a folder that a
    // file cannot replace, and a path with no file name at all.
    const std::vector<Case> cases = {
        {dir / "missing" / "prefs.json", ENOENT,
         "cannot create a temporary file in " + (dir / "missing").string()},
        {dir / "folder", EISDIR, "cannot replace " + (dir / "folder").string()},
        {fs::path(), EINVAL, "no file name"},
    };
    for (const Case& c : cases) {
        common::Error err;
        // Cleared so that the value checked next has to come from this call. The cause must still
        // be in errno on return, after any cleanup the call did.
        errno = 0;
        EXPECT_FALSE(common::WriteAtomic(c.target, std::string_view("data"), &err)) << c.target;
        EXPECT_EQ(errno, c.code) << c.target;
        EXPECT_EQ(err.code, c.code) << c.target;
        EXPECT_FALSE(err.ok());
        EXPECT_NE(err.message.find(c.says), std::string::npos) << err.message;
        EXPECT_NE(err.message.find(std::strerror(c.code)), std::string::npos) << err.message;
    }
    // Proves both that no temporary stayed beside the folder and that the first case did not
    // create the missing directory.
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"folder"});
    EXPECT_EQ(Names(dir / "folder"), std::vector<std::string>{"inside"});
    EXPECT_EQ(Read(dir / "folder" / "inside"), "kept");
}

// The file size limit makes the write itself fail half-way, as a full disk would.
TEST(WriteAtomicTest, AWriteThatFailsHalfWayKeepsTheOldContent) {
    TempDir dir;
    const fs::path file = dir / "state.mvs";
    ASSERT_TRUE(common::WriteAtomic(file, std::string_view("old")));

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process. With the signal ignored, the write past the limit
    // returns EFBIG instead.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit goes down. The hard limit is untouched, so an unprivileged process may
    // raise the soft one again afterwards.
    small.rlim_cur = 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    common::Error err;
    // 4096 bytes against a limit of 1024: a write can place the first 1024, and the next one is
    // refused, so the failure comes after part of the data is out.
    const bool ok = common::WriteAtomic(file, std::string(4096, 'x'), &err);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(ok);
    EXPECT_EQ(err.code, EFBIG);
    EXPECT_NE(err.message.find("cannot write"), std::string::npos) << err.message;
    EXPECT_EQ(Read(file), "old");
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"state.mvs"});
}

TEST(WriteAtomicTest, AReadOnlyFolderIsRefused) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    TempDir dir;
    const fs::path file = dir / "prefs.json";
    ASSERT_TRUE(common::WriteAtomic(file, std::string_view("old")));
    // Without write permission no entry can be created or renamed in the folder, while the file's
    // own mode is unchanged. A refusal therefore shows that the new content does not go straight
    // into the existing file.
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
    common::Error err;
    EXPECT_FALSE(common::WriteAtomic(file, std::string_view("new"), &err));
    // Given back before the remaining checks, since the entries could not be deleted from a
    // read-only folder later.
    fs::permissions(dir.path(), fs::perms::owner_all);
    EXPECT_EQ(err.code, EACCES);
    EXPECT_EQ(Read(file), "old");
}

TEST(ReadFileTest, ReadsRegularFilesUpToTheCapAndRefusesAnythingElseAtOnce) {
    TempDir dir;
    std::ofstream(dir / "small", std::ios::binary) << std::string("a\0b", 3);
    std::ofstream(dir / "empty");
    std::ofstream(dir / "big") << "x";
    fs::resize_file(dir / "big", 64u << 20);  // sparse
    fs::create_directories(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);  // no writer: an open would wait
    // /dev/zero has no end, so it has to be refused by its type, and through a symlink that means
    // the type of the target. The other link shows that links to regular files are still followed.
    fs::create_symlink("/dev/zero", dir / "zero");
    fs::create_symlink(dir / "small", dir / "link");
    struct Case {
        const char* name;
        size_t cap;
        std::optional<std::string> bytes;
        int code;
        std::string says;
    };
    const std::string root = dir.path().string() + "/";
    // The cap is inclusive: three bytes pass with a cap of 3 and fail with 2, and an empty file
    // passes with a cap of 0.
    const std::vector<Case> cases = {
        {"small", 3, std::string("a\0b", 3), 0, ""},
        {"link", 16, std::string("a\0b", 3), 0, ""},
        {"empty", 0, std::string(), 0, ""},
        {"small", 2, std::nullopt, EFBIG, root + "small holds 3 bytes, more than the 2 allowed"},
        {"big", 1 << 20, std::nullopt, EFBIG, root + "big holds 67108864 bytes"},
        {"folder", 1 << 20, std::nullopt, EISDIR, root + "folder is a directory"},
        {"fifo", 1 << 20, std::nullopt, ENODEV, root + "fifo is a FIFO, not a file"},
        {"zero", 1 << 20, std::nullopt, ENODEV, root + "zero is a character device, not a file"},
        {"missing", 1 << 20, std::nullopt, ENOENT, "cannot open " + root + "missing: No such"},
    };
    for (const Case& c : cases) {
        common::Error err{1, "stale"};
        auto text = common::ReadFile(dir / c.name, c.cap, &err);
        auto bytes = common::ReadFileBytes(dir / c.name, c.cap);
        // Comparing optionals keeps an empty file, which is an empty string, apart from a refusal,
        // which is nullopt.
        EXPECT_EQ(text, c.bytes) << c.name;
        EXPECT_EQ(bytes.has_value(), c.bytes.has_value()) << c.name;
        EXPECT_EQ(err.code, c.code) << c.name;
        // An empty search text is found at position 0 of any message, so the successful rows pass
        // here and only the failing rows test the wording.
        EXPECT_NE(err.message.find(c.says), std::string::npos) << c.name << ": " << err.message;
    }
}

TEST(ReadFileTest, MoveAsideKeepsTheFileWholeUnderAFreeName) {
    TempDir dir;
    const fs::path file = dir / "prefs.json";
    std::vector<fs::path> aside;
    // The same name is set aside three times, so the copies need different names. Reading them all
    // back later proves that no move overwrote an earlier copy.
    for (int i = 0; i < 3; ++i) {
        std::ofstream(file) << "version " << i;
        auto moved = common::MoveAside(file);
        ASSERT_TRUE(moved);
        EXPECT_EQ(moved->parent_path(), dir.path());
        EXPECT_TRUE(moved->filename().string().starts_with("prefs.json.bad-"));
        aside.push_back(*moved);
    }
    EXPECT_FALSE(fs::exists(file));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Read(aside[i]), "version " + std::to_string(i));
    common::Error err;
    EXPECT_FALSE(common::MoveAside(dir / "missing", &err));
    EXPECT_EQ(err.code, ENOENT);
}

TEST(WriteAtomicTest, OnlyTheLeftoversOfWritersThatAreGoneAreRemoved) {
    TempDir dir;
    const std::string me = std::to_string(::getpid());
    const std::string parent = std::to_string(::getppid());
    // Above the highest process id Linux hands out (4194304), so it stands for a writer that no
    // longer runs.
    const std::string gone = "999999999";
    const std::vector<std::string> leftovers = {"prefs.json.tmp-" + gone + "-3",
                                                "0.sav.tmp-" + gone + "-interrupted"};
    // Near misses that must survive: live process ids, a missing or non-numeric id, a missing,
    // empty or upper-case suffix, and no base name before the marker.
    const std::vector<std::string> kept = {
        "prefs.json",
        "0.sav",
        "0.sav.tmp-" + me + "-1",      // this process may be writing it
        "0.sav.tmp-" + parent + "-1",  // so may a running one
        "0.sav.tmp-",
        "0.sav.tmp-x-1",
        "0.sav.tmp-" + gone,
        "0.sav.tmp-" + gone + "-",
        "0.sav.tmp-" + gone + "-A",
        ".tmp-" + gone + "-1"};
    for (const auto& n : leftovers) {
        EXPECT_TRUE(common::IsWriteAtomicTemporary(n)) << n;
        std::ofstream(dir / n) << "half";
    }
    for (const auto& n : kept) std::ofstream(dir / n) << "kept";
    // The name check looks at the form alone, so a live writer's file passes it too; whether the
    // writer still runs only matters for removal.
    EXPECT_TRUE(common::IsWriteAtomicTemporary("0.sav.tmp-" + me + "-1"));
    EXPECT_FALSE(common::IsWriteAtomicTemporary("0.sav.tmp-x-1"));
    fs::create_directories(dir / "Save");
    std::ofstream(dir / "Save" / ("1.sav.tmp-" + gone + "-1")) << "below";

    auto removed = common::RemoveWriteAtomicLeftovers(dir.path());
    std::sort(removed.begin(), removed.end());
    // Sorting puts 0.sav before prefs.json, the reverse of the order in leftovers.
    std::vector<fs::path> expected = {dir / leftovers[1], dir / leftovers[0]};
    EXPECT_EQ(removed, expected);
    std::vector<std::string> left = kept;
    left.push_back("Save");
    std::sort(left.begin(), left.end());
    EXPECT_EQ(Names(dir.path()), left);
    EXPECT_TRUE(fs::exists(dir / "Save" / ("1.sav.tmp-" + gone + "-1"))) << "one folder only";
}

TEST(StringsTest, LowerTrimAndCaseBlindEquality) {
    EXPECT_EQ(common::Lower("Content-Type: TEXT/Html"), "content-type: text/html");
    EXPECT_EQ(common::Lower("\xC3\x89T\xC3\x89"), "\xC3\x89t\xC3\x89") << "UTF-8 bytes are kept";
    EXPECT_EQ(common::Lower(""), "");

    struct Trimmed {
        std::string_view in, out;
    };
    for (const Trimmed& t : std::vector<Trimmed>{
             {"  a b \r\n", "a b"}, {"\t\v\fx", "x"}, {"x", "x"}, {" \r\n\t ", ""}, {"", ""}})
        EXPECT_EQ(common::Trim(t.in), t.out) << '"' << t.in << '"';

    EXPECT_TRUE(common::EqualsNoCase("Location", "LOCATION"));
    EXPECT_FALSE(common::EqualsNoCase("Location", "Locations"));
    // '[' is 0x5B and '{' is 0x7B, the same 0x20 apart as 'A' and 'a', so folding that bit without
    // checking for a letter would make them equal.
    EXPECT_FALSE(common::EqualsNoCase("a[", "A{")) << "only letters fold";
}

}  // namespace
}  // namespace vh::test
