// The real app started on a data directory holding one damaged, hostile or odd file: it runs,
// says in one line which file, what was wrong and what it did, keeps the file as it was or
// moves it aside whole, and loses no other file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/Shell.h"
#include "tests/support/WorldFixture.h"

namespace {

namespace fs = std::filesystem;
using vh::test::Shell;
using vh::test::ShellRun;
using vh::test::TempDir;

// Each row of Cases() plants one file in a fresh data directory, starts the app on it as a child
// process, and checks both the app's output and what is left on disk. The test first writes
// healthy neighbour files, then lets the row make its own file, and takes a Print of each before
// the run. Afterwards it takes the prints again and compares them, so a change in kind, size, mode
// or small-file content shows up. The backup RAM rows need genuine saves, which GoodBram gets by
// running the app itself.
const std::string kApp = APP_PROGRAM;
// Headless, no settings file named from outside; a hang ends as a failure, not a stuck test.
const std::string kRun =
    "timeout 60 env -u DISPLAY -u WAYLAND_DISPLAY -u VARNHOLD_SETTINGS -u VARNHOLD_LOG "
    "SDL_AUDIODRIVER=dummy ";
// The test puts these after its own "--scene MainMenu", so a backup RAM row passes --scene twice,
// with this one last.
const std::string kGame = "--scene Game --title 1";
// Reads as root too: the app runs without the capabilities that read any file.
const std::string kWithoutReadAll = "setpriv --bounding-set -dac_override,-dac_read_search ";

// A file that cannot be opened reads as "", the same as an empty one.
std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Makes the parent directories because Settings/ and Save/ do not exist in a new data directory.
// The temporary stream closes at the end of its statement, so the bytes are in the file before the
// app is started.
void Write(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// What a path is, and for a small regular file its bytes.
struct Print {
    fs::file_type type = fs::file_type::not_found;
    uintmax_t size = 0;
    // Set only for a regular file of at most 1 MiB. Larger files, such as the 256 MiB preference
    // file, compare by type, size and mode alone.
    std::optional<std::string> bytes;
    unsigned mode = 0;
    bool operator==(const Print&) const = default;
};

// Takes the fingerprint without following links or opening anything but a regular file. Opening a
// FIFO that has no writer would block the test, and /dev/zero has no end.
Print PrintOf(const fs::path& p) {
    Print print;
    std::error_code ec;
    auto st = fs::symlink_status(p, ec);
    print.type = st.type();
    print.mode = static_cast<unsigned>(st.permissions());
    if (print.type == fs::file_type::regular) {
        print.size = fs::file_size(p, ec);
        if (print.size <= (1u << 20)) {
            // A file only root may read is read with the permission given back for a moment.
            fs::permissions(p, fs::perms::owner_read, fs::perm_options::add, ec);
            print.bytes = Read(p);
            // Puts the old mode back, so that the app meets the file as the case made it and a
            // second print compares equal.
            fs::permissions(p, st.permissions(), fs::perm_options::replace, ec);
        }
    }
    return print;
}

// Matches on the start of the name, so "prefs.json" with ".bad-" finds the moved file whatever
// time follows. If the parent directory cannot be listed the result is empty.
std::vector<fs::path> Beside(const fs::path& p, const std::string& suffix) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (auto& e : fs::directory_iterator(p.parent_path(), ec))
        if (e.path().filename().string().starts_with(p.filename().string() + suffix))
            out.push_back(e.path());
    return out;
}

// Backup RAM the core itself wrote for a title, made once per test program.
std::string GoodBram(int title) {
    static std::map<int, std::string> made;
    if (auto it = made.find(title); it != made.end()) return it->second;
    TempDir dir;
    Shell(kRun + kApp + " --headless --frames 30 --scene Game --title " + std::to_string(title) +
          " --data " + dir.path().string());
    // The save is read into the cache while the temporary directory is still in scope; later calls
    // for the same title return from the map without starting the app.
    return made[title] = Read(dir / ("Save/" + std::to_string(title) + "Bram.sav"));
}

// Where the file ends up.
enum class Fate {
    Kept,        // as it was: same kind, same bytes, same mode
    MovedAside,  // whole, as "<name>.bad-<time>" beside
    Removed,     // gone (a temporary file of an interrupted write)
};

struct Case {
    std::string name;
    std::string file;  // relative to the data directory
    // Called with the full path inside the test, not while the table is built.
    std::function<void(const fs::path&)> make;
    std::string args;  // more app options
    // Matched as a substring directly after the path, so it may stop where the text starts to
    // vary, as at ".bad-" before the time.
    std::string says;  // what the one line says after the file's path
    Fate fate;
    // Mode 000 does not stop root, so under root these rows run the app with capabilities dropped.
    bool unreadable = false;
};

// GoogleTest prints the parameter with this in its messages, so a failure shows the row's name.
std::ostream& operator<<(std::ostream& out, const Case& c) {
    return out << c.name;
}

// The child makes the directory non-empty, so a plain remove cannot delete it.
void Directory(const fs::path& p) {
    fs::create_directories(p / "inside");
}
// A reader that opens this without checking its kind waits for a writer until the 60-second
// timeout ends the run. mkfifo makes no parents, and Settings/ is missing when the mapping itself
// is the case's file.
void Fifo(const fs::path& p) {
    fs::create_directories(p.parent_path());
    ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0);
}
void Oversized(const fs::path& p, uintmax_t bytes) {
    Write(p, "{");
    fs::resize_file(p, bytes);  // sparse: nothing is written
}
void Unreadable(const fs::path& p, const std::string& bytes) {
    Write(p, bytes);
    fs::permissions(p, fs::perms::none);
}

// The two values are looked up again after the runs whose damaged file is another one. Without its
// last byte the text lacks only the outer closing brace, which is the PrefsOneByteShort row.
const std::string kPrefs = R"({"version":1,"values":{"Save_Playtime_4":{"t":"i","v":42},)"
                           R"("Save_Savetime_4":{"t":"s","v":"1772600767000"}}})";
// MappingCut keeps the first 9 characters, {"0":"A,X, and so ends inside the first value.
const std::string kMapping = R"({"0":"A,X","1":"B"})";

// Changes a single bit and keeps the length, for example 0x41 becomes 0x51. The index must lie
// inside the string; the caller's copy is untouched.
std::string Flipped(std::string bytes, size_t at) {
    bytes[at] = static_cast<char>(bytes[at] ^ 0x10);
    return bytes;
}

std::vector<Case> Cases() {
    auto bytes = [](std::string b) { return [b](const fs::path& p) { Write(p, b); }; };
    // GoodBram is called in the inner function, so the app is started for a save only when such a
    // row runs. The change works on a copy and leaves the cached save whole.
    auto bram = [](std::function<std::string(std::string)> change) {
        return [change](const fs::path& p) { Write(p, change(GoodBram(1))); };
    };
    const std::string prefs = "prefs.json", settings = "settings.json",
                      mapping = "Settings/custom_button_mapping.txt", ram = "Save/1Bram.sav";
    const std::string onDefaults = " running on defaults and leaving it as it is";
    const std::string insteadOf = " using ";
    // Ends inside a string after 16 bytes, the count the SettingsCut row expects in the message.
    const std::string cut = R"({"gameKey": "abc)";
    // The fate follows a pattern. Directories, FIFOs, the device link and unreadable files stay
    // where they are; bad content in the preferences, mapping or backup RAM is moved aside;
    // settings.json stays in place in each of its rows. In PrefsWrongEntries, "a" holds text under
    // type "i" and "b" a number too large for a float, which gives 2 of 3.
    return {
        {"PrefsDirectory", prefs, Directory, "", " is a directory;" + onDefaults, Fate::Kept},
        {"PrefsFifo", prefs, Fifo, "", " is a FIFO, not a file;" + onDefaults, Fate::Kept},
        {"PrefsLinkToDevZero", prefs, [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
         "", " is a character device, not a file;" + onDefaults, Fate::Kept},
        {"PrefsOversized", prefs, [](const fs::path& p) { Oversized(p, 256u << 20); }, "",
         " holds 268435456 bytes, more than the 4194304 allowed; it is kept as prefs.json.bad-",
         Fate::MovedAside},
        {"PrefsUnreadable", prefs, [](const fs::path& p) { Unreadable(p, kPrefs); }, "",
         ": Permission denied;" + onDefaults, Fate::Kept, true},
        {"PrefsOneByteShort", prefs, bytes(kPrefs.substr(0, kPrefs.size() - 1)), "",
         " is damaged (cut short after " + std::to_string(kPrefs.size() - 1) +
             " bytes); it is kept as prefs.json.bad-",
         Fate::MovedAside},
        {"PrefsEmpty", prefs, bytes(""), "", " is damaged (empty); it is kept as prefs.json.bad-",
         Fate::MovedAside},
        {"PrefsNotAStore", prefs, bytes("[1,2,3]"), "",
         R"( is not a preference file (no "values" object); it is kept as prefs.json.bad-)",
         Fate::MovedAside},
        {"PrefsWrongEntries", prefs,
         bytes(
             R"({"values":{"a":{"t":"i","v":"x"},"b":{"t":"f","v":1e300},"c":{"t":"s","v":"ok"}}})"),
         "", " has 2 of 3 entries that do not read; it is kept as prefs.json.bad-",
         Fate::MovedAside},

        {"SettingsEmpty", settings, bytes(""), "", " is damaged (empty);" + insteadOf, Fate::Kept},
        {"SettingsCut", settings, bytes(cut), "",
         " is damaged (cut short after " + std::to_string(cut.size()) + " bytes);" + insteadOf,
         Fate::Kept},
        {"SettingsWrongType", settings, bytes(R"(["gameKey"])"), "",
         " is not a JSON object;" + insteadOf, Fate::Kept},
        {"SettingsDirectory", settings, Directory, "", " is a directory;" + insteadOf, Fate::Kept},
        {"SettingsFifo", settings, Fifo, "", " is a FIFO, not a file;" + insteadOf, Fate::Kept},
        {"SettingsUnreadable", settings, [](const fs::path& p) { Unreadable(p, "{}"); }, "",
         ": Permission denied;" + insteadOf, Fate::Kept, true},

        {"MappingCut", mapping, bytes(kMapping.substr(0, 9)), "",
         " is not a button mapping; it is kept as custom_button_mapping.txt.bad-",
         Fate::MovedAside},
        {"MappingOversized", mapping, [](const fs::path& p) { Oversized(p, 1u << 20); }, "",
         " holds 1048576 bytes, more than the 262144 allowed; it is kept as "
         "custom_button_mapping.txt.bad-",
         Fate::MovedAside},
        {"MappingDirectory", mapping, Directory, "",
         " is a directory; the default mapping is used and the file is left as it is", Fate::Kept},
        {"MappingFifo", mapping, Fifo, "",
         " is a FIFO, not a file; the default mapping is used and the file is left as it is",
         Fate::Kept},

        {"BramEmpty", ram, bytes(""), kGame,
         " is shorter than the 32-byte header; it is kept as 1Bram.sav.bad-", Fate::MovedAside},
        {"BramCut", ram, bram([](std::string b) { return b.substr(0, b.size() - 1); }), kGame,
         " is damaged (its checksum does not match); it is kept as 1Bram.sav.bad-",
         Fate::MovedAside},
        {"BramFlippedBit", ram, bram([](std::string b) { return Flipped(b, b.size() / 2); }), kGame,
         " is damaged (its checksum does not match); it is kept as 1Bram.sav.bad-",
         Fate::MovedAside},
        {"BramOfAnotherTitle", ram, [](const fs::path& p) { Write(p, GoodBram(2)); }, kGame,
         " belongs to another ROM; it is kept as 1Bram.sav.bad-", Fate::MovedAside},
        {"BramDirectory", ram, Directory, kGame,
         " is a directory; the game starts without it and it is not written over", Fate::Kept},
        {"BramFifo", ram, Fifo, kGame,
         " is a FIFO, not a file; the game starts without it and it is not written over",
         Fate::Kept},
        {"BramUnreadable", ram, [](const fs::path& p) { Unreadable(p, GoodBram(1)); }, kGame,
         ": Permission denied; the game starts without it and it is not written over", Fate::Kept,
         true},

        {"LeftoverOfAKilledWrite", "Save/4.sav.tmp-999999999-7", bytes("half a sa"), "",
         ", left by an interrupted write", Fate::Removed},
    };
}

// GoogleTest builds a new fixture for each row, so no row sees another's directory or prints.
class DamagedDataTest : public ::testing::TestWithParam<Case> {
protected:
    // What must come through every run as it was.
    void Bystanders(const Case& c) {
        // Written but not put in kept, because the app rewrites this file at exit; the test checks
        // its values instead of its bytes.
        if (c.file != "prefs.json") Write(dir / "prefs.json", kPrefs);
        if (c.file != "Settings/custom_button_mapping.txt")
            Write(dir / "Settings/custom_button_mapping.txt", kMapping);
        Write(dir / "Save/0.sav", "slot zero");
        // The explicit length of 9 keeps the zero byte in the middle; without it the string would
        // end after "slot".
        Write(dir / "Save/4.sav", std::string("slot\0four", 9));
        for (const char* f : {"Settings/custom_button_mapping.txt", "Save/0.sav", "Save/4.sav"})
            if (c.file != f) kept[f] = PrintOf(dir / f);
    }

    TempDir dir;
    std::map<std::string, Print> kept;
};

TEST_P(DamagedDataTest, RunsReportsOnceAndLosesNothing) {
    const Case& c = GetParam();
    const fs::path file = dir / c.file;
    Bystanders(c);
    c.make(file);
    const Print before = PrintOf(file);

    std::string prefix;
    if (c.unreadable && ::geteuid() == 0) {
        // Root reads a file of mode 000; without these two capabilities it cannot.
        const ShellRun probe = Shell(kWithoutReadAll + "cat " + file.string());
        if (probe.code == 0)
            GTEST_SKIP() << "running as root and setpriv cannot drop the capability to read any "
                            "file, so no file is unreadable here";
        prefix = kWithoutReadAll;
    }
    const ShellRun run =
        Shell(prefix + kRun + kApp + " --headless --scene MainMenu --frames 30 --data " +
              dir.path().string() + " " + c.args);
    // timeout exits with 124 when it has to end the app, so a hang fails here.
    ASSERT_EQ(run.code, 0) << run.output;
    EXPECT_NE(run.output.find("app: ran 30 frames"), std::string::npos) << run.output;

    // One line names the file and says what was wrong and what was done.
    std::vector<std::string> lines;
    std::istringstream out(run.output);
    for (std::string line; std::getline(out, line);)
        if (line.find(file.string()) != std::string::npos) lines.push_back(line);
    // Stops the test before lines[0] is read when no line names the file, and also fails when the
    // problem is reported twice.
    ASSERT_EQ(lines.size(), 1u) << run.output;
    EXPECT_NE(lines[0].find(file.string() + c.says), std::string::npos)
        << lines[0] << "\nshould say: " << file.string() + c.says;

    switch (c.fate) {
        case Fate::Kept:
            EXPECT_EQ(PrintOf(file), before) << "the file is left as it was";
            EXPECT_TRUE(Beside(file, ".bad-").empty());
            break;
        case Fate::MovedAside: {
            auto aside = Beside(file, ".bad-");
            ASSERT_EQ(aside.size(), 1u);
            Print moved = PrintOf(aside[0]);
            moved.mode = before.mode;  // a rename keeps the mode; compare the content
            EXPECT_EQ(moved, before) << "moved aside whole";
            break;
        }
        case Fate::Removed:
            // symlink_status does not follow links, so even a dangling link left under this name
            // would count as present.
            EXPECT_FALSE(fs::exists(fs::symlink_status(file)));
            break;
    }

    for (const auto& [name, print] : kept)
        EXPECT_EQ(PrintOf(dir / name), print) << name << " changed";
    if (c.file != "prefs.json") {
        // Rewritten at exit with what it held.
        auto doc = nlohmann::json::parse(Read(dir / "prefs.json"), nullptr, false);
        // With exceptions turned off, text that does not parse gives a value that is not an
        // object. Stopping here keeps the lookups below from throwing on it.
        ASSERT_TRUE(doc.is_object()) << Read(dir / "prefs.json");
        EXPECT_EQ(doc["values"]["Save_Playtime_4"]["v"], 42);
        EXPECT_EQ(doc["values"]["Save_Savetime_4"]["v"], "1772600767000");
    }
}

// The row's name becomes the end of the test's name, so names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, DamagedDataTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
