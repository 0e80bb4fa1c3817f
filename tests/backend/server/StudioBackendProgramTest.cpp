// The studio backend as the program scripts/run starts: state kept across restarts in its data
// folder, the packaged presets served, and a damaged or taken database refused in one line.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sqlite3.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/io/Files.h"
#include "engine/io/Resources.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/Shell.h"
#include "tests/support/WorldFixture.h"

namespace {

using json = nlohmann::ordered_json;
using vh::test::ServerProcess;
using vh::test::Shell;

const char* kForm = "application/x-www-form-urlencoded";
// Sent as the gameKey field at login and as the X-Game header afterwards. Programs started without
// --game-key accept it too.
const char* kKey = "0f8e2d4c-6b5a-4978-8a1b-2c3d4e5f6a7b";

json Data(const httplib::Result& r) {
    // A failed request, a body that is not JSON and a body that is not an object all give null
    // JSON. Parsing with exceptions off yields a discarded value, which is_object() rejects. A
    // missing "data" also reads as null, because [] on the object adds it.
    if (!r) return json();
    json j = json::parse(r->body, nullptr, false);
    return j.is_object() ? j["data"] : json();
}

httplib::Headers Auth(const std::string& token) {
    return {{"X-Authorization", "Bearer " + token}, {"X-Game", kKey}};
}

// Signs in, creates a cell and stores `bytes` in it; returns the access token.
std::string SaveOneCell(httplib::Client& c, const std::string& bytes) {
    // The steps depend on each other: the login gives the token, the new cell gives the id, and
    // the id gives the signed header that the storage upload needs.
    std::string token = Data(c.Post("/pexsso/api/auth/google",
                                    "gameKey=" + std::string(kKey) + "&authCode=code", kForm))
                            .value("accessToken", "");
    std::string id = Data(c.Post("/api/games/cloud/cells", Auth(token),
                                 "platform=1&lang=EN&cheat=False&category=0", kForm))
                         .value("gameCellId", "");
    json header = Data(c.Get("/api/games/cloud/upload/header/cells/" + id, Auth(token)));
    // The signed fields go before the file, because the storage route refuses a form that starts
    // with the file. The id serves as the file name.
    httplib::MultipartFormDataItems parts{
        {"key", header.value("key", ""), "", ""},
        {"policy", header.value("policy", ""), "", ""},
        {"x-amz-signature", header.value("x-amz-signature", ""), "", ""},
        {"file", bytes, id, "application/octet-stream"}};
    auto stored = c.Post("/storage/upload", parts);
    EXPECT_TRUE(stored && stored->status == 204);
    auto put = Auth(token);
    // The write is an update sent as POST; this header makes the backend treat it as PUT.
    put.emplace("X-HTTP-Method-Override", "PUT");
    // Storing the file does not complete the cell. This call records the checksum and the other
    // values that the cell list returns later.
    c.Post("/api/games/cloud/cells/" + id, put,
           "id=" + id +
               "&checksum=C0FFEE&hoursNumber=0&updateDate=1767139200000&platform=1&lang=EN&"
               "cheat=False&category=0",
           kForm);
    return token;
}

TEST(StudioBackendProgramTest, KeepsAccountsTokensAndCellsAcrossRestarts) {
    vh::test::TempDir dir;
    const std::string data = (dir / "backend").string();
    // The length is given because the text holds a zero byte: 5 + 1 + 5 + 2 = 13. Without it the
    // string would end after "state", and the test would no longer show that binary data survives.
    const std::string bytes("state\0bytes\x01\xff", 13);
    std::string token;
    {
        ServerProcess backend;
        ASSERT_TRUE(backend.Start(STUDIO_BACKEND_PROGRAM, {"--data", data}));
        // The program's first line is its base address. Comparing rfind(prefix, 0) with 0 is a
        // test for "starts with".
        EXPECT_EQ(backend.firstLine().rfind("http://127.0.0.1:", 0), 0u) << backend.firstLine();
        httplib::Client c("127.0.0.1", backend.port());
        token = SaveOneCell(c, bytes);
        ASSERT_FALSE(token.empty());
        // The first program has to end before the second opens the same folder, as a database in
        // use by another backend is refused.
        EXPECT_EQ(backend.Stop(), 0);
    }
    EXPECT_TRUE(std::filesystem::exists(dir / "backend" / "backend.sqlite"));
    // The database holds no token in the clear.
    auto db = engine::Files::ReadAll((dir / "backend" / "backend.sqlite").string());
    ASSERT_TRUE(db);
    // Searches the raw bytes of the whole file, so the token would be found in whichever table or
    // page it was written.
    EXPECT_EQ(std::string(db->begin(), db->end()).find(token), std::string::npos);

    ServerProcess again;
    ASSERT_TRUE(again.Start(STUDIO_BACKEND_PROGRAM, {"--data", data}));
    httplib::Client c("127.0.0.1", again.port());
    // The token from the first run is used without a new login, so this call also proves that the
    // token was kept.
    json list = Data(c.Get("/api/games/cloud/download/cells/data", Auth(token)));
    ASSERT_TRUE(list.is_array());
    ASSERT_EQ(list.size(), 1u) << list.dump();
    EXPECT_EQ(list[0]["checksum"], "C0FFEE");
    std::string url = list[0]["url"];
    // The download address must begin with the base of the program now running, not with the one
    // from the run that stored the file. Cutting that base off leaves the path the client needs.
    ASSERT_EQ(url.rfind(again.firstLine(), 0), 0u) << url;
    auto file = c.Get(url.substr(again.firstLine().size()));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->status, 200);
    EXPECT_EQ(file->body, bytes);
    EXPECT_EQ(Data(c.Get("/api/games/players/me", Auth(token))).value("username", ""), "Player1");
}

TEST(StudioBackendProgramTest, ServesThePackagedControllerPresets) {
    ServerProcess backend;
    // No --data here: the presets are served without a data folder.
    ASSERT_TRUE(backend.Start(STUDIO_BACKEND_PROGRAM, {}));
    httplib::Client c("127.0.0.1", backend.port());
    auto mapping = c.Get("/CorvaneStandalone/controller_mapping.txt");
    ASSERT_TRUE(mapping);
    EXPECT_EQ(mapping->status, 200);
    EXPECT_EQ(mapping->body,
              engine::Resources::LoadText("Configs/controller_mapping").value_or(""));
    auto config = c.Get("/CorvaneStandalone/config.txt");
    ASSERT_TRUE(config);
    EXPECT_TRUE(json::parse(config->body, nullptr, false).is_object());
}

// A damaged database, or one another backend holds, ends the program with one line and 1; the
// file is left as it was.
TEST(StudioBackendProgramTest, ADamagedOrTakenDatabaseIsReportedInOneLine) {
    vh::test::TempDir dir;
    std::filesystem::create_directories(dir / "damaged");
    // 4096 bytes of 'x' lack the header that SQLite expects at the start of a database, so the
    // file cannot be opened as one.
    const std::string junk(4096, 'x');
    { std::ofstream(dir / "damaged" / "backend.sqlite", std::ios::binary) << junk; }
    auto run = Shell(std::string(STUDIO_BACKEND_PROGRAM) + " --data " + (dir / "damaged").string());
    EXPECT_EQ(run.code, 1) << run.output;
    // One newline means one line: a stack trace or a second message would raise the count.
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
    EXPECT_NE(run.output.find("backend.sqlite"), std::string::npos) << run.output;
    auto after = engine::Files::ReadAll((dir / "damaged" / "backend.sqlite").string());
    ASSERT_TRUE(after);
    // The bytes are compared in full, so a program that replaced the damaged file with a new
    // database would fail here.
    EXPECT_EQ(std::string(after->begin(), after->end()), junk);

    const std::string taken = (dir / "taken").string();
    ServerProcess first;
    // This one keeps running and holds the database while the second program tries the same
    // folder.
    ASSERT_TRUE(first.Start(STUDIO_BACKEND_PROGRAM, {"--data", taken}));
    run = Shell(std::string(STUDIO_BACKEND_PROGRAM) + " --data " + taken);
    EXPECT_EQ(run.code, 1) << run.output;
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
    EXPECT_NE(run.output.find("locked"), std::string::npos) << run.output;
    // The refused rival must not disturb the holder, which still stops with 0.
    EXPECT_EQ(first.Stop(), 0);
}

// As scripts/run starts it, with its store and the match server's port: the lobby names that
// server, and the cell routes serve beside it. A port outside 1..65535 is refused.
TEST(StudioBackendProgramTest, TheLobbyNamesTheMatchServerGivenByItsPort) {
    vh::test::TempDir dir;
    ServerProcess backend;
    ASSERT_TRUE(backend.Start(STUDIO_BACKEND_PROGRAM,
                              {"--data", (dir / "backend").string(), "--match-port", "40123"}));
    httplib::Client c("127.0.0.1", backend.port());
    // The room is created with an empty bearer, so the lobby asks for no login; the cell routes
    // below do get a token.
    json room = Data(c.Post("/lobby/room/create", Auth(""), "gameId=DV&gameVersion=1", kForm));
    EXPECT_EQ(room.value("domain", ""), "127.0.0.1");
    EXPECT_EQ(room.value("port", 0), 40123);
    EXPECT_FALSE(room.value("token", "").empty());
    EXPECT_FALSE(SaveOneCell(c, "cell").empty()) << "the store's routes beside the lobby";
    EXPECT_EQ(backend.Stop(), 0);

    // 0 and 65536 are the first values outside the range on either side. "80x" starts with a good
    // number, so the whole text has to be checked and not just its leading digits. The code is 2
    // here, against 1 for a database that cannot be used.
    for (const char* bad : {"0", "65536", "80x"}) {
        auto run = Shell(std::string(STUDIO_BACKEND_PROGRAM) + " --match-port " + bad);
        EXPECT_EQ(run.code, 2) << bad << ": " << run.output;
    }
}

// The newsletter list holds the addresses given with --subscriber; others are not found.
TEST(StudioBackendProgramTest, TheNewsletterListHoldsTheGivenSubscribers) {
    ServerProcess backend;
    ASSERT_TRUE(backend.Start(STUDIO_BACKEND_PROGRAM, {"--game-key", kKey, "--subscriber",
                                                       "a.b@c.d", "--subscriber", "e@f.g"}));
    httplib::Client c("127.0.0.1", backend.port());
    const httplib::Headers game{{"X-Game", kKey}};
    auto member = [&](const std::string& path) {
        // The envelope's data is a string that itself contains JSON, so it is parsed a second
        // time. Any other type gives null.
        json text = Data(c.Get("/api/common/mailchimp/subscribed/" + path, game));
        return text.is_string() ? json::parse(text.get<std::string>(), nullptr, false) : json();
    };
    EXPECT_EQ(member("a%2Eb%40c%2Ed").value("status", ""), "subscribed");
    EXPECT_EQ(member("e%40f.g").value("status", ""), "subscribed");
    // An unknown address is answered with a "title" instead of a "status".
    EXPECT_EQ(member("x%40y.z").value("title", ""), "Resource Not Found");
    EXPECT_EQ(backend.Stop(), 0);
}

}  // namespace
