// Cloud save cells: the list, the upload chain and delete.
#include <gtest/gtest.h>

#include "backend/CorvaneSDK.h"
#include "engine/core/Clock.h"
#include "engine/io/Prefs.h"
#include "engine/io/SecretStore.h"
#include "framework/GameConfigs.h"
#include "tests/backend/BackendFixture.h"

using namespace vh::test;
namespace be = vh::test::backend;

namespace {

// The explicit length keeps the zero byte, where a C string would end. It is 4 letters, 4 control
// bytes and 12 characters of text, 20 in all.
const std::string kSave = std::string("SAVE\0\x01\x02\xff state bytes", 20);
constexpr const char* kChecksum = "0123456789ABCDEF0123456789ABCDEF";

class CellsTest : public BackendTest {
protected:
    // The client must be signed in before the tests add cells. The player id is derived from the
    // same auth code as the login, so cells added for that player show up in this session's list.
    void SetUp() override {
        BackendTest::SetUp();
        StartSdk();
        token = Login("cells");
        player = backend->PlayerIdForAuthCode("cells");
        slot = WriteFile("Save/3.sav", kSave);
        GameConfigs::SetIndexGame(1);
        // JP, and the cheat flag false below, differ on purpose from the EN and true that Upload
        // passes. The request then shows which source was used.
        GameConfigs::SetROMLanguageCode("JP");
        sdk->cheatEnabledSource = [] { return false; };
    }

    // An upload's answer into `a`: its record when one came.
    static CorvaneSDK::UploadAnswer RecordInto(Answer<GameCellDTO>& a) {
        // A success without a record counts as a call but leaves the value empty. A test can so
        // tell it from a failure and from no answer at all.
        return [&a](const std::optional<GameCellDTO>& record, const std::string&) {
            ++a.calls;
            if (record) a.value = *record;
        };
    }

    // Uploads with the arguments the account session passes; waits for the answer.
    Answer<GameCellDTO> Upload(const std::string& cellID, const std::string& path = "") {
        Answer<GameCellDTO> a;
        sdk->UploadSave_New(path.empty() ? slot : path, cellID, kChecksum, 0, 1767225600123LL, "EN",
                            true, 3, RecordInto(a), a.fail());
        EXPECT_TRUE(Wait([&] { return a.done(); }));
        // Steps on for a moment after the answer, so that a second callback for the same upload
        // would be counted and fail the check below.
        Linger(0.05);
        EXPECT_EQ(a.calls, 1);
        return a;
    }

    std::string token, player, slot;
};

}  // namespace

// The whole chain for an empty cell id: create a cell, fetch the upload form, post the file to the
// storage, then write the metadata. The id from the create reply is used in the later steps.
TEST_F(CellsTest, ASlotWithoutACellCreatesItThenUploadsAndWritesTheMetadata) {
    // The stored timestamp is in local time. Without a fixed offset, a machine west of Greenwich
    // would still be on 31 December at the clock's start and the date check would fail.
    engine::SetLocalUtcOffsetOverride(0);
    auto a = Upload("");
    ASSERT_TRUE(a.value) << a.failure->message;
    EXPECT_EQ(backend->Endpoints(), (std::vector<std::string>{be::kCreateCell, be::kUploadHeader,
                                                              be::kStorageUpload, be::kWriteCell}));
    auto cells = backend->Cells(player);
    ASSERT_EQ(cells.size(), 1u);
    const std::string id = cells[0].gameCellId;
    EXPECT_EQ(a.value->gameCellId, id);
    EXPECT_EQ(a.value->status, "UPLOADED");
    EXPECT_EQ(cells[0].file.value_or(""), kSave);

    auto create = backend->Last(be::kCreateCell);
    EXPECT_EQ(create->method, "POST");
    EXPECT_EQ(create->path(), "/api/games/cloud/cells");
    EXPECT_EQ(create->fieldNames(),
              (std::vector<std::string>{"platform", "lang", "cheat", "category"}));
    EXPECT_EQ(create->field("platform").value_or(""), "3");
    // Language and cheat flag are the session's, not the arguments'.
    EXPECT_EQ(create->field("lang").value_or(""), "JP");
    EXPECT_EQ(create->field("cheat").value_or(""), "False");
    EXPECT_EQ(create->field("category").value_or(""), "1");
    EXPECT_TRUE(create->header("X-Authorization") == "Bearer " + token);
    EXPECT_TRUE(create->header("X-Game") == kGameKey);

    auto header = backend->Last(be::kUploadHeader);
    EXPECT_EQ(header->method, "GET");
    EXPECT_EQ(header->path(), "/api/games/cloud/upload/header/cells/" + id);
    EXPECT_TRUE(header->hasHeader("X-Authorization") && header->hasHeader("X-Game"));

    auto storage = backend->Last(be::kStorageUpload);
    std::vector<std::string> names;
    for (auto& p : storage->parts) names.push_back(p.name);
    // The form's fields come first and the file last, as S3-style form uploads need it, since
    // fields after the file are ignored there.
    EXPECT_EQ(names, (std::vector<std::string>{"key", "policy", "x-amz-signature", "Content-Type",
                                               "file"}));
    EXPECT_EQ(storage->parts[3].data, "text/plain");
    EXPECT_FALSE(storage->parts[3].isFile());
    EXPECT_EQ(storage->parts[4].fileName, id);
    EXPECT_EQ(storage->parts[4].data, kSave);
    // The storage request carries neither the session token nor the game key. What it brings along
    // are the policy and signature fields from the upload form.
    EXPECT_FALSE(storage->hasHeader("X-Authorization"));
    EXPECT_FALSE(storage->hasHeader("X-Game"));

    auto write = backend->Last(be::kWriteCell);
    EXPECT_EQ(write->method, "POST");
    // The request travels as POST and names PUT as the method it stands for.
    EXPECT_EQ(write->methodOverride, "PUT");
    EXPECT_EQ(write->path(), "/api/games/cloud/cells/" + id);
    EXPECT_EQ(write->fieldNames(),
              (std::vector<std::string>{"id", "checksum", "hoursNumber", "updateDate", "platform",
                                        "lang", "cheat", "category"}));
    EXPECT_EQ(write->field("id").value_or(""), id);
    EXPECT_EQ(write->field("checksum").value_or(""), kChecksum);
    EXPECT_EQ(write->field("hoursNumber").value_or(""), "0");
    EXPECT_EQ(write->field("updateDate").value_or(""), "1767225600123");
    EXPECT_EQ(write->field("cheat").value_or(""), "False");
    EXPECT_EQ(write->field("lang").value_or(""), "JP");

    std::string stamp = engine::Prefs::GetString(CorvaneSDK::CLOUD_SAVE_LAST_TIMESTAMP);
    EXPECT_EQ(stamp.substr(0, 10), "01/01/2026");
    // Ten characters of date, a separator and eight of time make 19.
    EXPECT_EQ(stamp.size(), 19u);
    engine::ClearLocalUtcOffsetOverride();
}

// Upload passes true as its cheat argument here as in the test above, where the cell got "False".
// The change to "True" therefore comes from cheatEnabledSource.
TEST_F(CellsTest, ASlotWithACellSkipsTheCreateAndSendsTheSessionCheatFlag) {
    std::string id = backend->AddCell(player, BackendCell{});
    sdk->cheatEnabledSource = [] { return true; };
    auto a = Upload(id);
    ASSERT_TRUE(a.value);
    EXPECT_EQ(backend->Endpoints(),
              (std::vector<std::string>{be::kUploadHeader, be::kStorageUpload, be::kWriteCell}));
    EXPECT_EQ(backend->Last(be::kWriteCell)->field("cheat").value_or(""), "True");
    EXPECT_EQ(backend->Cell(id)->file.value_or(""), kSave);
}

TEST_F(CellsTest, WithoutASessionTheUploadFailsAtOnceWhileTheListSendsTheStoredToken) {
    // The new client has not signed in, but the token of the earlier login is still stored in the
    // preferences.
    RestartWorld();
    StartSdk();
    ASSERT_FALSE(sdk->IsAuthenticated());
    Answer<GameCellDTO> a;
    // Called directly and not through Upload, because the failure must be there before a frame is
    // stepped.
    sdk->UploadSave_New(slot, "", kChecksum, 0, 1, "EN", false, 3, RecordInto(a), a.fail());
    ASSERT_TRUE(a.failure);  // before returning
    EXPECT_EQ(a.failure->code, 401);
    EXPECT_EQ(a.failure->message, "Unauthorized");
    Linger(0.05);
    EXPECT_EQ(backend->RequestCount(), 0u);

    backend->AddCell(player, BackendCell{});
    Answer<std::vector<GameCellDownloadDTO>> list;
    sdk->GetGameCellList_New(list.ok(), list.fail());
    ASSERT_TRUE(Wait([&] { return list.done(); }));
    ASSERT_TRUE(list.value);
    EXPECT_EQ(list.value->size(), 1u);
    // The list call does not need a signed-in client. It sends the token left by the earlier
    // login, and the backend accepts it.
    EXPECT_TRUE(backend->Last(be::kCellList)->header("X-Authorization") == "Bearer " + token);
}

// The file is read after the form has arrived, so one header request goes out and nothing reaches
// the storage.
TEST_F(CellsTest, AMissingSlotFileFailsWith404AfterTheUploadForm) {
    std::string id = backend->AddCell(player, BackendCell{});
    auto a = Upload(id, (data_->path() / "Save/none.sav").string());
    ASSERT_TRUE(a.failure);
    EXPECT_EQ(a.failure->code, 404);
    EXPECT_EQ(a.failure->message, "File not found");
    EXPECT_EQ(backend->Endpoints(), std::vector<std::string>{be::kUploadHeader});
}

TEST_F(CellsTest, CellListAndTheSuccessRule) {
    BackendCell one;
    one.lang = "EN";
    one.cheat = "False";
    one.category = "0";
    one.file = "first";
    BackendCell two;
    // This cell gets no file, which is why its url comes back empty further down.
    two.category = "GC2";
    std::string a = backend->AddCell(player, one);
    std::string b = backend->AddCell(player, two);
    Answer<std::vector<GameCellDownloadDTO>> list;
    sdk->GetGameCellList_New(list.ok(), list.fail());
    ASSERT_TRUE(Wait([&] { return list.done(); }));
    ASSERT_TRUE(list.value);
    ASSERT_EQ(list.value->size(), 2u);
    EXPECT_EQ((*list.value)[0].gameCellId, a);
    EXPECT_EQ((*list.value)[0].category, "0");
    EXPECT_TRUE(
        CorvaneSDK::IsAllowedServerUrl((*list.value)[0].url));  // loopback while tests allow it
    EXPECT_EQ((*list.value)[1].gameCellId, b);
    EXPECT_EQ((*list.value)[1].url, "");
    auto r = backend->Last(be::kCellList);
    EXPECT_EQ(r->method, "GET");
    EXPECT_EQ(r->path(), "/api/games/cloud/download/cells/data");

    // CheckResult itself picks the branch below, so the loop ties the list's outcome to that rule
    // for statuses on both sides of it. A refused status reports the envelope's code, 55, and not
    // the status number.
    for (int status : {200, 201, 202, 199, 203, 204, 0}) {
        SCOPED_TRACE(status);
        backend->Script(be::kCellList, Scripted::Envelope(status, 55, "Status", "[]"));
        Answer<std::vector<GameCellDownloadDTO>> scripted;
        sdk->GetGameCellList_New(scripted.ok(), scripted.fail());
        ASSERT_TRUE(Wait([&] { return scripted.done(); }));
        if (CorvaneSDK::CheckResult(status)) {
            ASSERT_TRUE(scripted.value);
            EXPECT_TRUE(scripted.value->empty());
        } else {
            ASSERT_TRUE(scripted.failure);
            EXPECT_EQ(scripted.failure->code, 55);
            EXPECT_EQ(scripted.failure->message, "Status");
        }
    }
}

TEST_F(CellsTest, ACreateReplyWithoutAnIdFailsOnce) {
    // The count of -1 keeps this reply in place for later requests too, so a client that tried
    // again would show up as a second create.
    backend->Script(be::kCreateCell,
                    Scripted::Envelope(200, 0, "Success", R"({"status":"CREATED"})"), -1);
    auto a = Upload("");
    Linger(0.2);
    ASSERT_TRUE(a.failure);
    EXPECT_EQ(a.failure->code, 102);
    EXPECT_EQ(backend->Endpoints(), std::vector<std::string>{be::kCreateCell});
}

TEST_F(CellsTest, UnusableUploadFormsAndStorageFailuresEndTheChain) {
    std::string id = backend->AddCell(player, BackendCell{});
    struct Case {
        const char* name;
        const char* endpoint;
        Scripted script;
        const char* message;  // nullptr: the transport's text
        // Requests sent up to and including the failing step: 1 when the form is unusable, 2 when
        // the storage refuses, 3 when the metadata write does.
        size_t requests;
    };
    const std::vector<Case> cases{
        {"no actionUrl", be::kUploadHeader, Scripted::Envelope(200, 0, "Success", R"({"key":"k"})"),
         "Invalid reply", 1},
        {"a field that is not a text", be::kUploadHeader,
         Scripted::Envelope(200, 0, "Success", R"({"actionUrl":"https://s.example/u","key":{}})"),
         "Invalid reply", 1},
        {"plain http to another host", be::kUploadHeader,
         Scripted::Envelope(200, 0, "Success",
                            R"({"actionUrl":"http://storage.example.com/u","key":"k"})"),
         "Refused address", 1},
        {"another scheme", be::kUploadHeader,
         Scripted::Envelope(200, 0, "Success", R"({"actionUrl":"ftp://127.0.0.1/u","key":"k"})"),
         "Refused address", 1},
        {"storage refuses", be::kStorageUpload, Scripted::HttpError(403), nullptr, 2},
        {"metadata write refused", be::kWriteCell, Scripted::Envelope(404, 404, "Cell not found"),
         "Cell not found", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        backend->ClearRequests();
        // The script is used up by its own case. The storage case, for example, needs a normal
        // form reply again after four bad ones.
        backend->Script(c.endpoint, c.script);
        auto a = Upload(id);
        ASSERT_TRUE(a.failure);
        if (c.message) {
            EXPECT_EQ(a.failure->message, c.message);
        }
        EXPECT_EQ(backend->RequestCount(), c.requests);
    }
}

// The account tries such an upload again; it is no failure.
TEST_F(CellsTest, AMetadataWriteSuccessWithoutARecordIsAnsweredAsNoRecord) {
    std::string id = backend->AddCell(player, BackendCell{});
    // The status says success but the data is null, so there is no record to hand on. Both value
    // and failure stay empty, and no timestamp is stored.
    backend->Script(be::kWriteCell, Scripted::Envelope(200, 0, "Success", "null"));
    auto a = Upload(id);
    EXPECT_FALSE(a.value);
    EXPECT_FALSE(a.failure);
    EXPECT_FALSE(engine::Prefs::HasKey(CorvaneSDK::CLOUD_SAVE_LAST_TIMESTAMP));
}

TEST_F(CellsTest, AMetadataWriteWithoutASuccessCallbackStoresNoTimestamp) {
    std::string id = backend->AddCell(player, BackendCell{});
    // Calls the metadata step alone, with no callbacks. The backend still marks the cell as
    // uploaded, but the client stores the timestamp just when there is a success callback to
    // answer.
    sdk->ProcessUploadSaveData_New(id, kChecksum, 0, 5, "EN", 3, nullptr, nullptr);
    ASSERT_TRUE(Wait([&] { return backend->Requests(be::kWriteCell).size() == 1; }));
    // With no callback to wait for, the test watches the request record and then lets the reply be
    // handled. Checked earlier, the missing timestamp would prove nothing.
    ASSERT_TRUE(Settle());
    EXPECT_EQ(backend->Cell(id)->status, "UPLOADED");
    EXPECT_FALSE(engine::Prefs::HasKey(CorvaneSDK::CLOUD_SAVE_LAST_TIMESTAMP));
}

TEST_F(CellsTest, DeleteAndIdsInPaths) {
    std::string id = backend->AddCell(player, BackendCell{});
    Answer<GameCellDTO> del;
    sdk->DeleteSave_New(id, del.ok(), del.fail());
    ASSERT_TRUE(Wait([&] { return del.done(); }));
    ASSERT_TRUE(del.value);
    EXPECT_EQ(del.value->status, "DELETED");
    auto r = backend->Last(be::kDeleteCell);
    EXPECT_EQ(r->methodOverride, "DELETE");
    EXPECT_EQ(r->path(), "/api/games/cloud/cells/" + id);
    // The id is sent twice, in the path and as a form field.
    EXPECT_EQ(r->fieldNames(), std::vector<std::string>{"gameCellId"});
    EXPECT_TRUE(backend->Cells(player).empty());

    // An id with path characters stays one segment.
    const std::string odd = "a/b?c#d";
    Answer<GameCellDTO> oddDelete;
    sdk->DeleteSave_New(odd, oddDelete.ok(), oddDelete.fail());
    ASSERT_TRUE(Wait([&] { return oddDelete.done(); }));
    ASSERT_TRUE(oddDelete.failure);
    EXPECT_EQ(oddDelete.failure->code, 404);  // the backend's own envelope code
    auto o = backend->Last(be::kDeleteCell);
    ASSERT_TRUE(o);
    // The slash, question mark and hash become %2F, %3F and %23. Left as they are, they would
    // split the path, start a query and start a fragment, and the request would name another cell.
    EXPECT_EQ(o->rawPath, "/api/games/cloud/cells/a%2Fb%3Fc%23d");
    EXPECT_EQ(o->field("gameCellId").value_or(""), odd);

    // The upload's result does not matter here. The call is made to see how the header request
    // writes the id into its path.
    Upload(odd);
    auto h = backend->Last(be::kUploadHeader);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->rawPath, "/api/games/cloud/upload/header/cells/a%2Fb%3Fc%23d");
}
