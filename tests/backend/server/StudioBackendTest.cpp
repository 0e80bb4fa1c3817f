/*
 * Tests the studio backend over real HTTP connections, so the expectations are about what a client
 * receives. The first fixture calls it with httplib and compares statuses, envelopes and the
 * records the backend keeps; the second goes through the engine's Http, whose replies arrive while
 * world frames are stepped. A token comes from a login or from IssueToken and goes with the game
 * key. Uploads follow a fixed chain: create the cell, fetch its signed header, post the file to
 * storage, write the cell's values. Scripted answers take the place of the normal ones and leave
 * the stored state alone.
 */
#include "servers/backend/StudioBackend.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>
#include <optional>

#include "engine/net/Http.h"
#include "tests/support/WorldFixture.h"

using namespace vh::servers;
namespace be = vh::servers::backend;
using json = nlohmann::ordered_json;

namespace {

const char* kKey = "0f8e2d4c-6b5a-4978-8a1b-2c3d4e5f6a7b";

// Each test gets a new backend with its own port, records and request log, so nothing carries over
// and the counts start at zero.
class StudioBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        backend.SetGameKey(kKey);
        // With the clock set, dates in the answers can be compared as exact text: one hour of
        // token life gives 01:00:00 on the same day.
        backend.SetServerTimeMs(1767225600000LL);  // 01/01/2026 00:00:00
    }

    httplib::Client Client() {
        httplib::Client c("127.0.0.1", backend.port());
        // Five seconds bound the wait, so a backend that hangs fails the test instead of blocking
        // it.
        c.set_read_timeout(5, 0);
        return c;
    }
    httplib::Headers Auth(const std::string& token) {
        return {{"X-Authorization", "Bearer " + token}, {"X-Game", kKey}};
    }
    static json Parse(const httplib::Result& r) {
        // No response gives null JSON and a bad body gives a discarded value; neither throws here,
        // and Head reports both as "not an envelope".
        if (!r) return json();
        return json::parse(r->body, nullptr, false);
    }
    // An envelope's status, code and message in one line for comparisons.
    static std::string Head(const json& j) {
        if (!j.is_object()) return "not an envelope";
        // A missing status or code shows up as -1, so an incomplete envelope cannot match an
        // expected line.
        return std::to_string(j.value("status", -1)) + "/" + std::to_string(j.value("code", -1)) +
               " " + j.value("message", std::string());
    }

    StudioBackend backend;
};

TEST_F(StudioBackendTest, LoginTimeAndProfile) {
    // Set before the login, because the login's answer already carries the expiry: 00:00:00 plus
    // 3600 s is 01:00:00.
    backend.SetTokenLifetimeSeconds(3600);
    auto c = Client();
    auto login =
        c.Post("/pexsso/api/auth/google", "gameKey=" + std::string(kKey) + "&authCode=4%2F0abc",
               "application/x-www-form-urlencoded");
    ASSERT_TRUE(login);
    EXPECT_EQ(login->status, 200);
    json j = Parse(login);
    EXPECT_EQ(Head(j), "200/0 Success");
    std::string token = j["data"]["accessToken"].get<std::string>();
    EXPECT_FALSE(token.empty());
    EXPECT_FALSE(j["data"]["refreshToken"].get<std::string>().empty());
    EXPECT_EQ(j["data"]["expireDate"], "01/01/2026 01:00:00");

    auto rec = backend.Last(be::kLoginGoogle);
    ASSERT_TRUE(rec);
    // The names are compared in the order they were sent. The value is stored decoded: 4%2F0abc
    // becomes 4/0abc.
    EXPECT_EQ(rec->fieldNames(), (std::vector<std::string>{"gameKey", "authCode"}));
    EXPECT_EQ(rec->field("authCode").value_or(""), "4/0abc");

    auto time = Parse(c.Post("/api/common/time", "T=PD", "application/x-www-form-urlencoded"));
    // The time is a string of milliseconds in the answer, although the clock was set as a number.
    EXPECT_EQ(time["data"]["time"], "1767225600000");

    json me = Parse(c.Get("/api/games/players/me", Auth(token)));
    EXPECT_EQ(Head(me), "200/0 Success");
    // The player id belongs to the auth code, so a test can work it out from the code without
    // reading the login's answer.
    EXPECT_EQ(me["data"]["playerId"], backend.PlayerIdForAuthCode("4/0abc"));
    EXPECT_EQ(me["data"]["playerId"].get<std::string>().size(), 24u);

    // A wrong game key in the form is refused inside the envelope.
    json bad = Parse(c.Post("/pexsso/api/auth/google", "gameKey=nope&authCode=x",
                            "application/x-www-form-urlencoded"));
    EXPECT_EQ(Head(bad), "401/140 Invalid game key");

    auto apple = Parse(c.Post(
        "/pexsso/api/auth/apple",
        "publicKeyURL=https%3A%2F%2Fk&playerID=G1&teamPlayerID=T1&bundleID=b&timestamp=1&salt=s&"
        "signature=sig&playerName=Ann&gameKey=" +
            std::string(kKey),
        "application/x-www-form-urlencoded"));
    EXPECT_EQ(Head(apple), "200/0 Success");
}

TEST_F(StudioBackendTest, GameKeyAndTokenChecks) {
    std::string token = backend.IssueToken();
    auto c = Client();
    // Each row spoils at most one of the two headers, which ties every answer to one cause: code
    // 140 with 403 for the game key, code 141 with 401 for the token. What happens when both are
    // wrong is not covered.
    struct Case {
        const char* what;
        httplib::Headers headers;
        int http;
        std::string head;
    } cases[] = {
        {"both", Auth(token), 200, "200/0 Success"},
        {"no game key", {{"X-Authorization", "Bearer " + token}}, 403, "403/140 Invalid game key"},
        {"wrong game key",
         {{"X-Authorization", "Bearer " + token}, {"X-Game", "a-b"}},
         403,
         "403/140 Invalid game key"},
        {"no token",
         {{"X-Authorization", "Bearer "}, {"X-Game", kKey}},
         401,
         "401/141 Invalid token"},
        {"unknown token", Auth("at-unknown"), 401, "401/141 Invalid token"},
    };
    for (auto& k : cases) {
        auto r = c.Get("/api/games/players/me/age", k.headers);
        ASSERT_TRUE(r) << k.what;
        EXPECT_EQ(r->status, k.http) << k.what;
        EXPECT_EQ(Head(Parse(r)), k.head) << k.what;
    }
    // An expired token is still known, so it gets code 142 and not the 141 of an unknown one. A
    // client can tell the two apart by the code, as both have status 401.
    backend.ExpireAllTokens();
    EXPECT_EQ(Head(Parse(c.Get("/api/games/players/me", Auth(token)))), "401/142 Token expired");

    // The newsletter and force-update calls need the game key only.
    auto news = c.Get("/api/common/mailchimp/subscribed/a%40b.c", {{"X-Game", kKey}});
    ASSERT_TRUE(news);
    EXPECT_EQ(news->status, 200);
    auto update = c.Get("/api/common/update/force/3/7", httplib::Headers{});
    ASSERT_TRUE(update);
    EXPECT_EQ(update->status, 403);
}

TEST_F(StudioBackendTest, ProfileValuesNewsletterAndForceUpdate) {
    std::string token = backend.IssueToken();
    auto c = Client();
    auto h = Auth(token);
    // A player who never gave an age reads as -1.
    EXPECT_EQ(Parse(c.Get("/api/games/players/me/age", h))["data"], -1);
    // From here on `h` turns every POST into a PUT, which is why the advertising call further down
    // builds its headers afresh.
    h.emplace("X-HTTP-Method-Override", "PUT");
    EXPECT_EQ(Parse(c.Post("/api/games/players/me/age", h, "age=15",
                           "application/x-www-form-urlencoded"))["data"],
              15);
    // Text that is not a number is refused, and the stored 15 stays, as the check of the player's
    // record shows.
    EXPECT_EQ(Head(Parse(c.Post("/api/games/players/me/age", h, "age=old",
                                "application/x-www-form-urlencoded"))),
              "400/400 Invalid age");
    // The request travelled as POST; the effective method is the one from the override header.
    EXPECT_EQ(backend.Last(be::kUpdateAge)->effectiveMethod(), "PUT");
    auto ad = Parse(c.Post("/api/games/players/advertising", Auth(token),
                           "advertisingId=", "application/x-www-form-urlencoded"));
    EXPECT_EQ(ad["data"], "");
    // IssueToken without an argument signs in the player of the code "test-auth-code", so that
    // code leads to the record.
    auto player = backend.Player(backend.PlayerIdForAuthCode("test-auth-code"));
    ASSERT_TRUE(player);
    EXPECT_EQ(player->age, 15);
    // value_or("x") tells an empty id that was stored from one that was never sent, which would
    // read as "x".
    EXPECT_EQ(player->advertisingId.value_or("x"), "");

    // Capitals, a slash and a question mark are chosen on purpose. The lookup below uses lower
    // case and must still match, and / ? @ have to be sent as %2F, %3F and %40 to stay in one path
    // segment.
    backend.SetSubscriber("Someone/Odd?@example.com");
    backend.SetSubscriber("gone@example.com", "unsubscribed");
    httplib::Headers game{{"X-Game", kKey}};
    // Parsed twice: the outer parse opens the envelope, the inner one the JSON text held in its
    // data.
    auto member = json::parse(Parse(c.Get(
        "/api/common/mailchimp/subscribed/someone%2Fodd%3F%40example.com", game))["data"]
                                  .get<std::string>());
    EXPECT_EQ(member["status"], "subscribed");
    auto gone = json::parse(
        Parse(c.Get("/api/common/mailchimp/subscribed/gone%40example.com", game))["data"]
            .get<std::string>());
    EXPECT_EQ(gone["status"], "unsubscribed");
    // An address that left the list is still a known member with a status; only an unknown one
    // carries a title.
    EXPECT_FALSE(gone.contains("title"));
    auto unknown = json::parse(
        Parse(c.Get("/api/common/mailchimp/subscribed/x%40y.z", game))["data"].get<std::string>());
    EXPECT_EQ(unknown["title"], "Resource Not Found");
    // An address sent unescaped is not one path segment, and no endpoint answers it.
    auto split = c.Get("/api/common/mailchimp/subscribed/a/b@c", game);
    ASSERT_TRUE(split);
    EXPECT_EQ(split->status, 404);

    // The first two numbers are matched with the path. For 3, version 7 is below 8 and
    // unsupported, and 8 itself is supported. 1/1 has no rule and counts as supported.
    backend.SetForceUpdate(3, 8, "https://store.example/app", 9);
    auto old = Parse(c.Get("/api/common/update/force/3/7", game))["data"];
    EXPECT_EQ(old["supported"], false);
    EXPECT_EQ(old["downloadUrl"], "https://store.example/app");
    EXPECT_EQ(old["version"], 9);
    EXPECT_EQ(Parse(c.Get("/api/common/update/force/3/8", game))["data"]["supported"], true);
    EXPECT_EQ(Parse(c.Get("/api/common/update/force/1/1", game))["data"]["supported"], true);
}

TEST_F(StudioBackendTest, CellUploadChainAndDownload) {
    std::string token = backend.IssueToken();
    std::string player = backend.PlayerIdForAuthCode("test-auth-code");
    auto c = Client();
    const char* form = "application/x-www-form-urlencoded";

    auto created = Parse(c.Post("/api/games/cloud/cells", Auth(token),
                                "platform=3&lang=en&cheat=False&category=1", form));
    ASSERT_EQ(Head(created), "200/0 Success");
    std::string id = created["data"]["gameCellId"];
    EXPECT_EQ(created["data"]["status"], "CREATED");
    // The flag is compared by its exact spelling: "False" was accepted above and "false" is
    // refused.
    EXPECT_EQ(Head(Parse(c.Post("/api/games/cloud/cells", Auth(token),
                                "platform=3&lang=en&cheat=false&category=1", form))),
              "400/400 Invalid cheat");

    auto header = Parse(c.Get("/api/games/cloud/upload/header/cells/" + id, Auth(token)))["data"];
    std::vector<std::string> names;
    // ordered_json keeps the order of the reply, so the list checks the order of the fields as
    // well. The first one is the address to post to, the other three are form fields for that
    // post.
    for (auto& [k, v] : header.items()) names.push_back(k);
    EXPECT_EQ(names, (std::vector<std::string>{"actionUrl", "key", "policy", "x-amz-signature"}));
    EXPECT_EQ(header["actionUrl"], backend.storageBase() + "upload");

    // The length of 9 covers 4 letters, a zero byte and 4 letters; leaving it out would cut the
    // data at the zero.
    std::string bytes("save\0data", 9);
    // The header values are right and only the order is wrong, so the 400 comes from the file
    // being first.
    httplib::MultipartFormDataItems wrongOrder{
        {"file", bytes, id, "application/octet-stream"},
        {"key", header["key"], "", ""},
        {"policy", header["policy"], "", ""},
        {"x-amz-signature", header["x-amz-signature"], "", ""}};
    auto refused = c.Post("/storage/upload", wrongOrder);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 400);
    // The order is right this time and only the signature is off, which gives 403 instead of 400.
    httplib::MultipartFormDataItems badSignature{{"key", header["key"], "", ""},
                                                 {"policy", header["policy"], "", ""},
                                                 {"x-amz-signature", "0", "", ""},
                                                 {"file", bytes, id, "application/octet-stream"}};
    EXPECT_EQ(c.Post("/storage/upload", badSignature)->status, 403);
    // An additional field such as Content-Type is accepted as long as it stands before the file.
    httplib::MultipartFormDataItems parts{{"key", header["key"], "", ""},
                                          {"policy", header["policy"], "", ""},
                                          {"x-amz-signature", header["x-amz-signature"], "", ""},
                                          {"Content-Type", "text/plain", "", ""},
                                          {"file", bytes, id, "application/octet-stream"}};
    auto stored = c.Post("/storage/upload", parts);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->status, 204);
    // Refused uploads are recorded too, so this is the third attempt, the one that was stored.
    auto upload = backend.Last(be::kStorageUpload);
    ASSERT_TRUE(upload);
    EXPECT_EQ(upload->fieldNames(), (std::vector<std::string>{"key", "policy", "x-amz-signature",
                                                              "Content-Type", "file"}));
    EXPECT_EQ(upload->part("file")->fileName, id);
    EXPECT_EQ(upload->part("file")->data, bytes);

    auto put = Auth(token);
    put.emplace("X-HTTP-Method-Override", "PUT");
    // The update date is 86400000 ms, one day, before the backend's clock, hence 31/12/2025
    // 00:00:00. Language and cheat differ from the values at creation, so the list below can show
    // that the write replaced them.
    auto written =
        Parse(c.Post("/api/games/cloud/cells/" + id, put,
                     "id=" + id +
                         "&checksum=ABC&hoursNumber=0&updateDate=1767139200000&platform=3&lang=ja&"
                         "cheat=True&category=1",
                     form));
    ASSERT_EQ(Head(written), "200/0 Success");
    EXPECT_EQ(written["data"]["status"], "UPLOADED");
    EXPECT_EQ(written["data"]["dateUpdate"], "31/12/2025 00:00:00");

    auto list = Parse(c.Get("/api/games/cloud/download/cells/data", Auth(token)))["data"];
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["gameCellId"], id);
    EXPECT_EQ(list[0]["checksum"], "ABC");
    EXPECT_EQ(list[0]["lang"], "ja");
    EXPECT_EQ(list[0]["cheat"], "True");
    std::string url = list[0]["url"];
    ASSERT_EQ(url.rfind(backend.baseUrl(), 0), 0u);
    auto cell = backend.Cell(id);
    ASSERT_TRUE(cell);
    // An MD5 sum written as hexadecimal digits has 32 characters; its presence shows that the file
    // reached the cell.
    EXPECT_EQ(cell->fileMd5.size(), 32u);

    // The client already has the host and port, so the base is cut off. The rest keeps what signs
    // the address; the plain path to the same cell is answered with 403.
    auto download = c.Get(url.substr(backend.baseUrl().size()));
    ASSERT_TRUE(download);
    EXPECT_EQ(download->status, 200);
    EXPECT_EQ(download->body, bytes);
    EXPECT_EQ(c.Get("/storage/cells/" + id)->status, 403) << "unsigned download";

    auto del = Auth(token);
    del.emplace("X-HTTP-Method-Override", "DELETE");
    auto deleted = Parse(c.Post("/api/games/cloud/cells/" + id, del, "gameCellId=" + id, form));
    EXPECT_EQ(deleted["data"]["status"], "DELETED");
    // Deleting removes the record itself, so asking for an upload header with the old id gives 404
    // and not a new chance to upload.
    EXPECT_TRUE(backend.Cells(player).empty());
    EXPECT_EQ(Head(Parse(c.Get("/api/games/cloud/upload/header/cells/" + id, Auth(token)))),
              "404/404 Cell not found");

    // The log holds refused calls as well as accepted ones: the second create, two of the three
    // uploads, the unsigned download and the last header request all failed and still count. That
    // makes twelve entries in order of arrival.
    EXPECT_EQ(backend.Endpoints(),
              (std::vector<std::string>{be::kCreateCell, be::kCreateCell, be::kUploadHeader,
                                        be::kStorageUpload, be::kStorageUpload, be::kStorageUpload,
                                        be::kWriteCell, be::kCellList, be::kStorageDownload,
                                        be::kStorageDownload, be::kDeleteCell, be::kUploadHeader}));
}

TEST_F(StudioBackendTest, ConfigurationFiles) {
    auto c = Client();
    auto config = c.Get("/CorvaneStandalone/config.txt");
    ASSERT_TRUE(config);
    json j = json::parse(config->body, nullptr, false);
    ASSERT_TRUE(j.is_object());
    EXPECT_TRUE(j["RESPONSE"].is_array());
    EXPECT_EQ(j["configuration"]["uselocalname"], "1");
    EXPECT_TRUE(json::parse(c.Get("/CorvaneStandalone/controller_mapping.txt")->body, nullptr,
                            false)["Android"]
                    .is_object());

    // The text is served exactly as it was set, without being parsed, so tests can hand a client a
    // broken file.
    backend.SetControllerMappingText("not json");
    EXPECT_EQ(c.Get("/CorvaneStandalone/controller_mapping.txt")->body, "not json");
    // nullopt takes the file away, and the route answers 404 instead of an empty body.
    backend.SetConfigText(std::nullopt);
    EXPECT_EQ(c.Get("/CorvaneStandalone/config.txt")->status, 404);
}

TEST_F(StudioBackendTest, OlderCalls) {
    std::string token = backend.IssueToken();
    auto c = Client();
    const char* form = "application/x-www-form-urlencoded";
    auto created = Parse(c.Post("/api/createGameData", Auth(token), "gameInfoId=info1", form));
    std::string gd = created["data"]["_id"];
    auto one = Parse(c.Post("/api/gameDataInfo", Auth(token), "gameInfoId=info1", form));
    // The older call has two shapes: one match comes as a bare record in "data", no match as an
    // empty "datas" array. A client has to handle both.
    EXPECT_EQ(one.dump().find(']'), std::string::npos) << "a single record comes bare";
    EXPECT_EQ(one["data"]["_id"], gd);
    EXPECT_EQ(
        Parse(c.Post("/api/gameDataInfo", Auth(token), "gameInfoId=none", form))["data"]["datas"]
            .size(),
        0u);

    std::string cell =
        Parse(c.Post("/api/createGameCell", Auth(token), "gameDataId=" + gd, form))["data"]["_id"];
    // Unlike the storage upload, this route takes the file as the first part. The cell gets its
    // name from the file name "save".
    httplib::MultipartFormDataItems parts{{"file", "older", "save", "text/plain"},
                                          {"gameCellId", cell, "", ""},
                                          {"hoursNumber", "2", "", ""},
                                          {"platformOs", "Android", "", ""}};
    auto saved = Parse(c.Post("/api/saveGameCell", Auth(token), parts));
    EXPECT_EQ(Head(saved), "200/0 Success");
    EXPECT_EQ(saved["data"]["cellName"], "save");
    auto list =
        Parse(c.Get("/api/getGameCellByGameData?gameDataId=" + gd, Auth(token)))["data"]["datas"];
    ASSERT_EQ(list.size(), 1u);
    // The field is sent as platformOs and comes back as platformOS; a reader must use the second
    // spelling.
    EXPECT_EQ(list[0]["platformOS"], "Android");
    EXPECT_EQ(list[0]["flagSaveAmazonS3"], true);
    // Sent as the text "2", returned as a number.
    EXPECT_EQ(
        Parse(c.Get("/api/getGameCell?gameCellId=" + cell, Auth(token)))["data"]["hoursNumber"], 2);

    // The id has the 24 characters of a real one but belongs to no record, so the answer is about
    // the missing config and not about its form.
    EXPECT_EQ(
        Head(Parse(c.Get("/api/getControllerConfig?controllerConfigId=0123456789abcdef01234567",
                         Auth(token)))),
        "404/147 Controller config not found");
    std::string cfg = Parse(c.Post("/api/createControllerConfig", Auth(token), "gameDataId=" + gd,
                                   form))["data"]["_id"];
    httplib::MultipartFormDataItems cfgParts{{"file", "{}", "save", "text/plain"},
                                             {"controllerConfigId", cfg, "", ""}};
    EXPECT_EQ(Parse(c.Post("/api/updateControllerConfig", Auth(token), cfgParts))["data"]["status"],
              "UPLOADED");
    EXPECT_EQ(backend.ControllerConfig(cfg)->file.value_or(""), "{}");

    // The answer names the game data the cell belonged to, not the deleted cell.
    EXPECT_EQ(Parse(c.Post("/api/deleteGameCell", Auth(token), "gameCellId=" + cell,
                           form))["data"]["_id"],
              gd);
    EXPECT_TRUE(backend.OlderCells(gd).empty());
}

TEST_F(StudioBackendTest, ScriptedFailures) {
    std::string token = backend.IssueToken();
    auto c = Client();
    const char* form = "application/x-www-form-urlencoded";

    // Without a count a scripted answer serves one request, and the next one gets the normal
    // reply.
    backend.Script(be::kServerTime, Scripted::HttpError(503));
    auto failed = c.Post("/api/common/time", "T=PD", form);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->status, 503);
    EXPECT_EQ(Head(Parse(failed)), "503/503 HTTP error 503");
    EXPECT_EQ(c.Post("/api/common/time", "T=PD", form)->status, 200) << "once only";

    // The third argument is the number of requests to answer this way: two broken bodies, then the
    // real profile.
    backend.Script(be::kProfile, Scripted::Body("{not json"), 2);
    EXPECT_EQ(c.Get("/api/games/players/me", Auth(token))->body, "{not json");
    EXPECT_EQ(c.Get("/api/games/players/me", Auth(token))->body, "{not json");
    EXPECT_EQ(Head(Parse(c.Get("/api/games/players/me", Auth(token)))), "200/0 Success");

    // A valid envelope around data of the wrong type, for clients that expect a list of cells.
    backend.Script(be::kCellList, Scripted::Envelope(200, 0, "Success", R"({"not":"an array"})"));
    EXPECT_TRUE(
        Parse(c.Get("/api/games/cloud/download/cells/data", Auth(token)))["data"].is_object());
    // The create handler does not run for a scripted answer, so the player has no cell afterwards,
    // although the envelope says 200.
    backend.Script(be::kCreateCell, Scripted::Envelope(200, 0, "", R"({"status":7})"));
    EXPECT_FALSE(Parse(c.Post("/api/games/cloud/cells", Auth(token),
                              "platform=3&lang=en&cheat=False&category=1", form))["data"]
                     .contains("gameCellId"));
    EXPECT_TRUE(backend.Cells(backend.PlayerIdForAuthCode("test-auth-code")).empty())
        << "scripted answers change nothing";

    backend.Script(be::kConfig, Scripted::Drop());
    EXPECT_FALSE(c.Get("/CorvaneStandalone/config.txt")) << "the connection breaks";

    // -1 keeps the script until ClearScripts, and kAny applies it to all endpoints. The 2 s delay
    // is far longer than the 0.3 s (300000 microseconds) that the second client waits.
    backend.Script(be::kAny, Scripted::Delay(2), -1);
    auto slow = Client();
    slow.set_read_timeout(0, 300000);
    EXPECT_FALSE(slow.Get("/CorvaneStandalone/config.txt")) << "slower than the client waits";
    // The two are the dropped request and the one that timed out; neither got a usable answer.
    EXPECT_EQ(backend.Requests(be::kConfig).size(), 2u) << "recorded on arrival";
    backend.ClearScripts();
    EXPECT_EQ(c.Get("/CorvaneStandalone/config.txt")->status, 200);

    auto unknown = c.Get("/api/no/such/thing?q=1");
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->status, 404);
    auto last = backend.Requests().back();
    // A path without an endpoint is still recorded, under an empty name and with its query
    // readable.
    EXPECT_EQ(last.endpoint, "");
    EXPECT_EQ(last.queryValue("q").value_or(""), "1");

    // Read before Stop, so that the new client aims at the port that was just given up.
    int port = backend.port();
    backend.Stop();
    httplib::Client after("127.0.0.1", port);
    EXPECT_FALSE(after.Get("/CorvaneStandalone/config.txt")) << "refused once stopped";
}

}  // namespace

// The same backend through the engine's own client, driven by frames.
namespace {

using engine::net::Http;
using engine::net::HttpRequest;
using engine::net::HttpResponse;
using engine::net::MultipartPart;

// Runs the backend beside a world, because the engine's client delivers its replies through the
// world's frames.
class StudioBackendWithHttpTest : public vh::test::WorldTest {
protected:
    std::optional<HttpResponse> Fetch(Http& http, HttpRequest request) {
        std::optional<HttpResponse> got;
        // Send returns at once and the callback fills `got` during a later frame, so stepping
        // until then makes the call read like a blocking one. Empty means that no reply came
        // before StepUntil gave up, which the callers assert against.
        http.Send(std::move(request), [&](const HttpResponse& r) { got = r; });
        vh::test::StepUntil(world(), [&] { return got.has_value(); });
        return got;
    }
    // SetGameKey is not called in this fixture; the key sent below is the one the backend accepts
    // by default.
    StudioBackend backend;
};

TEST_F(StudioBackendWithHttpTest, PreSignedUploadAndASlowReplyPastTheTimeOut) {
    std::string token = backend.IssueToken();
    Http http(world());
    auto withAuth = [&](HttpRequest r) {
        // Takes the request by value and returns it with both headers added, so it can wrap a
        // request on its way into Fetch.
        return r.Header("X-Authorization", "Bearer " + token)
            .Header("X-Game", "0f8e2d4c-6b5a-4978-8a1b-2c3d4e5f6a7b");
    };
    auto created = Fetch(
        http, withAuth(HttpRequest::PostForm(
                  backend.apiBase() + "games/cloud/cells",
                  {{"platform", "3"}, {"lang", "en"}, {"cheat", "False"}, {"category", "0"}})));
    ASSERT_TRUE(created);
    std::string id = json::parse(created->body, nullptr, false)["data"]["gameCellId"];
    auto header = Fetch(http, withAuth(HttpRequest::Get(backend.apiBase() +
                                                        "games/cloud/upload/header/cells/" + id)));
    ASSERT_TRUE(header);
    json data = json::parse(header->body, nullptr, false)["data"];
    std::vector<MultipartPart> parts;
    // The signed fields are passed on in the order received, without knowing their names;
    // actionUrl is left out because it is the target of the post.
    for (auto& [k, v] : data.items())
        if (k != "actionUrl") parts.push_back(MultipartPart::Text(k, v.get<std::string>()));
    parts.push_back(MultipartPart::Text("Content-Type", "text/plain"));
    // Added last, since the storage route refuses a form in which the file comes before the signed
    // fields.
    parts.push_back(MultipartPart::File("file", id, "slot bytes"));
    // Sent without withAuth: the signed fields are what the storage checks, and the player's token
    // must not go there. The hasHeader check below confirms it.
    auto stored = Fetch(http, HttpRequest::PostMultipart(data["actionUrl"], parts));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->status, 204) << stored->body;
    EXPECT_EQ(backend.Cell(id)->file.value_or(""), "slot bytes");
    EXPECT_FALSE(backend.Last(backend::kStorageUpload)->hasHeader("X-Authorization"));

    // The reply takes 3 s and the request allows 0.3 s. The time-out arrives as a response with
    // timedOut set, so the callback still runs and `slow` is not empty.
    backend.Script(backend::kServerTime, Scripted::Delay(3));
    auto slow = Fetch(
        http, HttpRequest::PostForm(backend.apiBase() + "common/time", {{"T", "PD"}}).Timeout(0.3));
    ASSERT_TRUE(slow);
    EXPECT_TRUE(slow->timedOut);
}

}  // namespace
