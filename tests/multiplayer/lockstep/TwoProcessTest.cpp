// Lockstep in two processes on the real core: two lockstep_player programs in one room of the
// match server, one pausing and then losing its connection, the other leaving and coming
// back, both pressing random keys; both must reach the same state after every frame.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/multiplayer/lockstep/LockstepFixture.h"

// Starts two player programs against a match server inside the test and steers them by watching
// the room, whose START count goes from 1 to 2 when B returns and to 3 when A reconnects. It
// closes A's connection in between, waits for both journal files, stops the children and compares
// the hashes frame by frame. Child owns a process and Read parses the file it wrote. environ
// passes the test's environment on to the children.
extern char** environ;

using namespace lockstep;
using namespace std::chrono_literals;

namespace {

// A child process, ended (SIGTERM) with the object.
class Child {
public:
    // Taken by value because argv points into these strings, which must stay alive and writable
    // until posix_spawn returns. The first one is the program's path; PATH is not searched.
    explicit Child(std::vector<std::string> args) {
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
    }
    ~Child() {
        // A failed spawn leaves -1, and kill with -1 would signal every process the user may
        // signal.
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        // Blocks until the child has exited and reaps it, so this relies on the player's loop
        // reacting to SIGTERM.
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    bool running() const { return pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0; }

private:
    pid_t pid_ = -1;
};

struct Written {
    int64_t loadedAt = -1;
    Journal journal;
};

// Expects "loaded N" and then pairs of frame and hash. A file that can't be opened fails at the
// first read and gives none; the pairs end at the first failed read.
std::optional<Written> Read(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::string word;
    Written w;
    if (!(in >> word >> w.loadedAt) || word != "loaded") return std::nullopt;
    uint32_t frame = 0;
    uint64_t hash = 0;
    while (in >> frame >> hash) w.journal[frame] = hash;
    return w;
}

class TwoProcessTest : public ::testing::TestWithParam<int> {
protected:
    vh::test::TempDir dir;
    match::MatchServer server;
};

}  // namespace

TEST_P(TwoProcessTest, BothPlayTheSameFramesOnTheRealCore) {
    const int k = GetParam();
    const uint32_t frames = 720;
    match::LoginScript script;
    script.framePerUpdate = k;
    server.SetLogin(script);
    const std::string address = "127.0.0.1:" + std::to_string(server.port());
    // Gives a player its own data directory and output file, so the two processes share nothing on
    // disk here. The children are locals of the test, so an early failure stops them before the
    // server and directory go away.
    auto player = [&](const std::string& name, std::vector<std::string> extra) {
        std::filesystem::create_directories(dir / name);
        // The seed is the character code of the name, 97 for "a" and 98 for "b", so the two press
        // different keys.
        std::vector<std::string> args = {LOCKSTEP_PLAYER,
                                         "--server",
                                         address,
                                         "--token",
                                         "R1:" + name,
                                         "--data",
                                         (dir / name).string(),
                                         "--out",
                                         (dir / (name + ".txt")).string(),
                                         "--frames",
                                         std::to_string(frames),
                                         "--seed",
                                         std::to_string(name[0])};
        args.insert(args.end(), extra.begin(), extra.end());
        return std::make_unique<Child>(args);
    };
    // A pauses at 150 for half a second and later retries after its connection drops; B
    // leaves at 300 and comes back after 0.6 s.
    auto room = [&] { return server.Room("R1").value_or(match::RoomInfo{}); };
    auto a = player("a", {"--pause-at", "150", "--pause-ms", "500", "--retry-ms", "300"});
    // B starts after A is seated; otherwise the seat order, and with it aId, would depend on which
    // process came up first.
    ASSERT_TRUE(server.WaitUntil([&] { return room().seated == 1; }, 60s));
    const std::string aId = room().playerIds[0];  // A takes the first seat
    auto b = player("b", {"--leave-at", "300", "--away-ms", "600"});
    ASSERT_TRUE(server.WaitUntil([&] { return room().starts == 2; }, 120s))
        << "B left and came back";
    // Counted in frames so both parameters play equally long before the drop: 121 steps at one
    // frame a step, 41 steps (123 frames) at three.
    ASSERT_TRUE(server.WaitUntil([&] { return room().steps * k > 120; }, 60s));
    const int aConnection = server.ConnectionOf(aId);
    ASSERT_NE(aConnection, 0);
    server.Close(aConnection);
    ASSERT_TRUE(server.WaitUntil([&] { return room().starts == 3; }, 60s))
        << "A retried with its reconnect token";
    EXPECT_EQ(room().playerIds[0], aId) << "in its own seat";
    // Existence is enough, because the player renames a finished file into place.
    ASSERT_TRUE(server.WaitUntil(
        [&] {
            return std::filesystem::exists(dir / "a.txt") && std::filesystem::exists(dir / "b.txt");
        },
        180s));
    a.reset();
    b.reset();

    const auto wa = Read(dir / "a.txt"), wb = Read(dir / "b.txt");
    ASSERT_TRUE(wa && wb);
    // Compares just the frames both journals hold, so it would also pass with no overlap; the
    // count of common frames below rules that out.
    EXPECT_EQ(FirstDesync(wa->journal, wb->journal), std::nullopt);
    EXPECT_NE(wa->loadedAt, -1) << "the last START loaded a state";
    EXPECT_EQ(wa->loadedAt, wb->loadedAt) << "the same one";
    // If no state was loaded, -1 turns into 4294967295, lower_bound finds nothing and the count
    // stays 0, so the check below fails too.
    const auto from = static_cast<uint32_t>(wa->loadedAt);
    size_t common = 0;
    for (auto it = wa->journal.lower_bound(from); it != wa->journal.end(); ++it)
        common += wb->journal.count(it->first);
    EXPECT_GT(common, 100u) << "both ran the frames after the last START";
    // The player writes its file once it has reached this count, so the last key is at least 719
    // and the journal isn't empty.
    EXPECT_GE(wa->journal.rbegin()->first + 1, frames);
    EXPECT_GE(wb->journal.rbegin()->first + 1, frames);
    size_t pauses = 0, resumes = 0, inputs = 0;
    for (const auto& f : server.Received()) {
        pauses += f.group == 1 && f.command == 3;
        resumes += f.group == 1 && f.command == 4;
        inputs += f.group == 0 && f.command == 3;
    }
    // One of each, since Driver pauses once and its resume deadline is cleared when used.
    EXPECT_EQ(pauses, 1u);
    EXPECT_EQ(resumes, 1u);
    EXPECT_GT(inputs, 40u) << "random keys went out as pad changes";
}

// One frame a step and several, so that inputs are also tested when they hold for more than one
// frame.
INSTANTIATE_TEST_SUITE_P(FramesPerStep, TwoProcessTest, ::testing::Values(1, 3));
