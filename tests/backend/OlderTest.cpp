// The older cloud-storage and controller-configuration calls.
#include <gtest/gtest.h>

#include "backend/CorvaneSDK.h"
#include "engine/io/Prefs.h"
#include "tests/backend/BackendFixture.h"

using namespace vh::test;
namespace be = vh::test::backend;

namespace {

// Given to the client through Setup and expected back as gameInfoId in the requests that look up
// or create game data.
constexpr const char* kGameInfo = "6a1b2c3d4e5f60718293a4b5";

// Starts each test signed in, with Setup done and a small save file on disk. The tests compare
// complete endpoint lists that contain no login, so they rely on the Login helper leaving no
// recorded requests behind.
class OlderTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        StartSdk();
        Login("older");
        player = backend->PlayerIdForAuthCode("older");
        sdk->Setup(kGameInfo);
        file = WriteFile("Save/0.sav", "older save bytes");
    }
    std::string player, file;
};

// Keeps the parts in the order they were received, repeated names included, so a comparison also
// checks the order of sending.
std::vector<std::string> PartNames(const RecordedRequest& r) {
    std::vector<std::string> names;
    for (auto& p : r.parts) names.push_back(p.name);
    return names;
}

}  // namespace

// Listing cells needs a game data id. The first call of a run looks it up and passes it on in the
// list query; later calls reuse it.
TEST_F(OlderTest, CellListFindsTheGameDataFirstAndKeepsItForTheRun) {
    // The record must exist before the call, because listing does not create one. Without it the
    // lookup fails, as NoGameDataFailsWithExceptionAndStoresNothing shows.
    std::string gameData = backend->AddGameData(player, kGameInfo);
    Answer<std::vector<CloudCellDataResult>> list;
    sdk->GetGameCellList(list.ok(), list.fail());
    ASSERT_TRUE(Wait([&] { return list.done(); }));
    ASSERT_TRUE(list.value) << list.failure->message;
    EXPECT_TRUE(list.value->empty());
    EXPECT_EQ(backend->Endpoints(),
              (std::vector<std::string>{be::kGameDataInfo, be::kListGameCells}));
    auto info = backend->Last(be::kGameDataInfo);
    EXPECT_EQ(info->method, "POST");
    EXPECT_EQ(info->fieldNames(), std::vector<std::string>{"gameInfoId"});
    EXPECT_EQ(info->field("gameInfoId").value_or(""), kGameInfo);
    EXPECT_TRUE(info->hasHeader("X-Authorization") && info->hasHeader("X-Game"));
    EXPECT_EQ(backend->Last(be::kListGameCells)->rawQuery, "gameDataId=" + gameData);
    // The field and the method of nearly the same name are separate: the field holds the id for
    // this run, while the method still returns it after a restart.
    EXPECT_EQ(sdk->gameDataID, gameData);
    EXPECT_EQ(sdk->GameDataID(), gameData);

    // Clearing the record first leaves only the requests of the second call to compare.
    backend->ClearRequests();
    Answer<std::vector<CloudCellDataResult>> again;
    sdk->GetGameCellList(again.ok(), again.fail());
    ASSERT_TRUE(Wait([&] { return again.done(); }));
    EXPECT_EQ(backend->Endpoints(), std::vector<std::string>{be::kListGameCells});

    // The next run asks again.
    RestartWorld();
    StartSdk();
    Login("older");
    sdk->Setup(kGameInfo);
    // After the restart the field is empty although GameDataID() still gives the old id. The
    // stored id alone does not spare the lookup, so both endpoints appear again below.
    EXPECT_EQ(sdk->gameDataID, "");
    EXPECT_EQ(sdk->GameDataID(), gameData);
    Answer<std::vector<CloudCellDataResult>> nextRun;
    sdk->GetGameCellList(nextRun.ok(), nextRun.fail());
    ASSERT_TRUE(Wait([&] { return nextRun.done(); }));
    EXPECT_EQ(backend->Endpoints(),
              (std::vector<std::string>{be::kGameDataInfo, be::kListGameCells}));
}

// The client accepts three layouts: one record directly in data, a datas array inside data, and a
// datas array at the top level. All of them arrive as a list.
TEST_F(OlderTest, GameDataRepliesOfOneOrManyRecords) {
    backend->Script(be::kGameDataInfo,
                    Scripted::Envelope(200, 0, "Success",
                                       R"({"_id":"g1","gameId":"x","userId":"u","status":"A"})"));
    Answer<std::vector<CloudGameDataResult>> one;
    sdk->GetGameData(one.ok(), one.fail());
    ASSERT_TRUE(Wait([&] { return one.done(); }));
    ASSERT_TRUE(one.value);
    ASSERT_EQ(one.value->size(), 1u);
    EXPECT_EQ((*one.value)[0]._id, "g1");

    for (const char* body :
         {R"({"status":200,"code":0,"message":"","data":{"datas":[{"_id":"g1"},{"_id":"g2"}]}})",
          R"({"status":200,"code":0,"message":"","datas":[{"_id":"g1"},{"_id":"g2"}]})"}) {
        SCOPED_TRACE(body);
        backend->Script(be::kGameDataInfo, Scripted::Body(body));
        Answer<std::vector<CloudGameDataResult>> many;
        sdk->GetGameData(many.ok(), many.fail());
        ASSERT_TRUE(Wait([&] { return many.done(); }));
        ASSERT_TRUE(many.value);
        ASSERT_EQ(many.value->size(), 2u);
        // Checking the second record shows that the array is read past its first entry and keeps
        // its order.
        EXPECT_EQ((*many.value)[1]._id, "g2");
    }
}

// No record is added for the player, so the lookup comes back without an id and the chain stops
// there: the cell list is not requested.
TEST_F(OlderTest, NoGameDataFailsWithExceptionAndStoresNothing) {
    Answer<std::vector<CloudCellDataResult>> list;
    sdk->GetGameCellList(list.ok(), list.fail());
    ASSERT_TRUE(Wait([&] { return list.done(); }));
    ASSERT_TRUE(list.failure);
    EXPECT_EQ(list.failure->code, 102);
    EXPECT_EQ(list.failure->message, "Exception");
    // The key must be absent altogether, not present with an empty value.
    EXPECT_FALSE(engine::Prefs::HasKey(CorvaneSDK::GAME_DATA_STRING));
    EXPECT_EQ(backend->Endpoints(), std::vector<std::string>{be::kGameDataInfo});
}

TEST_F(OlderTest, OnlyStatus200Succeeds) {
    // The count of -1 keeps this reply in place for all the calls in the loop, whichever endpoint
    // each one uses.
    backend->Script(be::kAny, Scripted::Envelope(201, 5, "Created", R"({"_id":"x"})"), -1);
    // Each entry takes only a failure callback and passes nullptr for success, so nothing but a
    // reported failure can end the wait below.
    std::vector<std::pair<const char*, std::function<void(CorvaneSDK::OnFailed)>>> calls{
        {"CreateGameDataID", [&](auto f) { sdk->CreateGameDataID(kGameInfo, nullptr, f); }},
        {"GetGameData", [&](auto f) { sdk->GetGameData(nullptr, f); }},
        {"CreateGameCell", [&](auto f) { sdk->CreateGameCell(nullptr, f); }},
        {"GetListGameCell", [&](auto f) { sdk->GetListGameCell(nullptr, f); }},
        {"GetGameCellInfo", [&](auto f) { sdk->GetGameCellInfo("c", nullptr, f); }},
        {"ProcessUploadSave", [&](auto f) { sdk->ProcessUploadSave(file, "c", 0, 3, nullptr, f); }},
        {"DeleteSave", [&](auto f) { sdk->DeleteSave("c", nullptr, f); }},
        {"GetControllerCongifInfo", [&](auto f) { sdk->GetControllerCongifInfo("c", nullptr, f); }},
        {"CreateControllerCfg", [&](auto f) { sdk->CreateControllerCfg(nullptr, f); }},
        {"ProcessUploadControllerCfg",
         [&](auto f) { sdk->ProcessUploadControllerCfg(file, "c", nullptr, f); }},
    };
    for (auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        std::optional<Failed> failure;
        call([&](int32_t code, const std::string& message) { failure = Failed{code, message}; });
        ASSERT_TRUE(Wait([&] { return failure.has_value(); }));
        // The code comes from the envelope, 5, and not from its status, 201.
        EXPECT_EQ(failure->code, 5);
        EXPECT_EQ(failure->message, "Created");
    }
}

// With an empty cell id the upload has to build what it needs: game data first, then a cell inside
// it, then the file. Each step uses the id returned by the one before.
TEST_F(OlderTest, UploadSaveCreatesTheGameDataAndTheCellThenSendsTheFileFirst) {
    Answer<CloudCellUploadResult> upload;
    // The 2 is sent as hoursNumber, and platform 3 is sent as "Android". The later upload passes
    // 1, which is sent as "PC".
    sdk->UploadSave(file, "", 2, 3, upload.ok(), upload.fail());
    ASSERT_TRUE(Wait([&] { return upload.done(); }));
    ASSERT_TRUE(upload.value) << upload.failure->message;
    EXPECT_EQ(
        backend->Endpoints(),
        (std::vector<std::string>{be::kCreateGameData, be::kCreateGameCell, be::kSaveGameCell}));
    EXPECT_TRUE(engine::Prefs::HasKey(CorvaneSDK::CLOUD_SAVE_LAST_TIMESTAMP));
    EXPECT_FALSE(sdk->gameDataID.empty());
    // The id of newly created game data must be both kept for this run and stored.
    EXPECT_EQ(sdk->GameDataID(), sdk->gameDataID);
    EXPECT_EQ(backend->Last(be::kCreateGameData)->field("gameInfoId").value_or(""), kGameInfo);
    EXPECT_EQ(backend->Last(be::kCreateGameCell)->field("gameDataId").value_or(""),
              sdk->gameDataID);

    auto save = backend->Last(be::kSaveGameCell);
    EXPECT_EQ(PartNames(*save),
              (std::vector<std::string>{"file", "gameCellId", "hoursNumber", "platformOs"}));
    // The part is named "save" whatever the file on disk is called, here 0.sav.
    EXPECT_EQ(save->parts[0].fileName, "save");
    EXPECT_EQ(save->parts[0].contentType, "text/plain");
    EXPECT_EQ(save->parts[0].data, "older save bytes");
    EXPECT_EQ(save->field("hoursNumber").value_or(""), "2");
    EXPECT_EQ(save->field("platformOs").value_or(""), "Android");
    // The id given to the caller must be that of the cell the file went into, since the caller
    // passes it back for the next upload.
    EXPECT_EQ(save->field("gameCellId").value_or(""), upload.value->id);
    auto cells = backend->OlderCells(sdk->gameDataID);
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0].file.value_or(""), "older save bytes");

    // A given cell goes straight to the upload; an unreadable file is 404.
    backend->ClearRequests();
    Answer<CloudCellUploadResult> again;
    sdk->UploadSave(file, upload.value->id, 0, 1, again.ok(), again.fail());
    ASSERT_TRUE(Wait([&] { return again.done(); }));
    EXPECT_EQ(backend->Endpoints(), std::vector<std::string>{be::kSaveGameCell});
    EXPECT_EQ(backend->Last(be::kSaveGameCell)->field("platformOs").value_or(""), "PC");
    Answer<CloudCellUploadResult> missing;
    sdk->UploadSave(file + ".gone", upload.value->id, 0, 1, missing.ok(), missing.fail());
    ASSERT_TRUE(Wait([&] { return missing.done(); }));
    ASSERT_TRUE(missing.failure);
    EXPECT_EQ(missing.failure->code, 404);
    EXPECT_EQ(missing.failure->message, "File not found");

    sdk->ClearToken();
    Answer<CloudCellUploadResult> signedOut;
    sdk->UploadSave(file, "", 0, 3, signedOut.ok(), signedOut.fail());
    // There is no wait before this check: without a token the failure has to be delivered inside
    // the UploadSave call itself.
    ASSERT_TRUE(signedOut.failure);
    EXPECT_EQ(signedOut.failure->code, 401);
}

// Covers a lookup that finds nothing, an upload that creates its own configuration, and the
// escaping of ids in queries.
TEST_F(OlderTest, ControllerConfiguration) {
    Answer<CloudControllerConfigResult> unknown;
    sdk->GetControllerCongifInfo(sdk->ControllerConfigID(), unknown.ok(), unknown.fail());
    ASSERT_TRUE(Wait([&] { return unknown.done(); }));
    ASSERT_TRUE(unknown.failure);
    EXPECT_EQ(unknown.failure->code, 147);
    EXPECT_EQ(backend->Last(be::kGetControllerConfig)->rawQuery,
              "controllerConfigId=" + sdk->ControllerConfigID());

    Answer<CloudControllerConfigUploadResult> upload;
    // The empty id makes the client create the configuration before sending the file, and game
    // data before that. The expected list starts with the earlier lookup because the requests are
    // not cleared in between.
    sdk->UploadControllerConfig(file, "", upload.ok(), upload.fail());
    ASSERT_TRUE(Wait([&] { return upload.done(); }));
    ASSERT_TRUE(upload.value) << upload.failure->message;
    EXPECT_EQ(backend->Endpoints(),
              (std::vector<std::string>{be::kGetControllerConfig, be::kCreateGameData,
                                        be::kCreateControllerConfig, be::kUpdateControllerConfig}));
    auto update = backend->Last(be::kUpdateControllerConfig);
    EXPECT_EQ(PartNames(*update), (std::vector<std::string>{"file", "controllerConfigId"}));
    EXPECT_EQ(update->parts[0].fileName, "save");
    EXPECT_EQ(update->field("controllerConfigId").value_or(""), upload.value->_id);
    // Looking up the returned id on the backend shows that the file was stored under the same
    // configuration the caller was told about.
    auto stored = backend->ControllerConfig(upload.value->_id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->file.value_or(""), "older save bytes");

    // Ids in queries stay one component.
    Answer<CloudCellDataResult> odd;
    // Unescaped, this id would be read as gameCellId=x followed by a second parameter y=z. Sent as
    // x%26y%3Dz, it decodes back to the whole id.
    sdk->GetGameCellInfo("x&y=z", odd.ok(), odd.fail());
    ASSERT_TRUE(Wait([&] { return odd.done(); }));
    EXPECT_EQ(backend->Last(be::kGetGameCell)->rawQuery, "gameCellId=x%26y%3Dz");
    EXPECT_EQ(backend->Last(be::kGetGameCell)->queryValue("gameCellId").value_or(""), "x&y=z");
}
