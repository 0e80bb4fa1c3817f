// Remote configuration, force update and the controller-mapping download.
#include <gtest/gtest.h>

#include "backend/CorvaneSDK.h"
#include "engine/io/Device.h"
#include "engine/io/Files.h"
#include "framework/GameConfigs.h"
#include "tests/backend/BackendFixture.h"

using namespace vh::test;
namespace be = vh::test::backend;

namespace {
// Both arguments are pasted in as raw JSON, so each must already be valid: passing "[]" as regions
// gives {"RESPONSE":[],"configuration":...}. The default list mixes upper and lower case, which
// lets the tests see that country codes are kept as sent.
std::string ConfigText(const std::string& configuration,
                       const std::string& regions = R"([{"country":"US"},{"country":"de"}])") {
    return R"({"RESPONSE":)" + regions + R"(,"configuration":)" + configuration + "}";
}
}  // namespace

TEST_F(BackendTest, ConfigurationGivesTheBlockedRegionsAndTheTitle) {
    // Set before the SDK starts, and different from the "Remote" used below, so a title shows
    // which source it came from.
    engine::Application::SetProductName("Dravik Local Name");
    StartSdk();
    sdk->DownloadGameConfigFromServer();
    ASSERT_TRUE(Settle());
    // Counted before the getter on the next line, because that getter starts a download of its own
    // when the list is empty.
    EXPECT_EQ(backend->Requests(be::kConfig).size(), 1u);
    EXPECT_EQ(sdk->GetUnderAgeAdBlockedRegions(), (std::vector<std::string>{"US", "GB"}));
    EXPECT_EQ(sdk->gameTitle, "Dravik Local Name");
    auto r = backend->Last(be::kConfig);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->method, "GET");
    EXPECT_EQ(r->path(), "/CorvaneStandalone/config.txt");
    EXPECT_FALSE(r->hasHeader("X-Game"));
    EXPECT_FALSE(r->hasHeader("X-Authorization"));

    // Only the exact text "1" selects the local product name. "true", " 1" with its leading space
    // and a missing key all fall through to the remote name.
    const std::vector<std::pair<std::string, std::string>> cases{
        {R"({"uselocalname":"1","name":"Remote"})", "Dravik Local Name"},
        {R"({"uselocalname":"0","name":"Remote"})", "Remote"},
        {R"({"uselocalname":"true","name":"Remote"})", "Remote"},
        {R"({"uselocalname":" 1","name":"Remote"})", "Remote"},
        {R"({"name":"Remote"})", "Remote"},
    };
    for (const auto& [configuration, title] : cases) {
        SCOPED_TRACE(configuration);
        backend->SetConfigText(ConfigText(configuration));
        // Without this reset, a case expecting "Remote" could pass on the title left by the case
        // before it.
        sdk->gameTitle = "";
        sdk->DownloadGameConfigFromServer();
        ASSERT_TRUE(Settle());
        EXPECT_EQ(sdk->gameTitle, title);
        // Reads the field rather than the getter, so the check itself cannot trigger a request.
        // "de" stays in lower case.
        EXPECT_EQ(sdk->adBlockedRegions, (std::vector<std::string>{"US", "de"}));
    }
}

TEST_F(BackendTest, EmptyValuesStartAnotherDownloadAtEveryCall) {
    StartSdk();
    backend->SetConfigText(ConfigText(R"({"name":"T"})", "[]"));
    // Bound by reference on purpose: the same object is looked at again at the end of the test.
    // The call finds the list empty and so starts the first download, which also fills the title.
    const auto& regions = sdk->GetUnderAgeAdBlockedRegions();
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(regions.empty());
    EXPECT_EQ(sdk->gameTitle, "T");
    // The first answer held no regions, so the list is still empty and asking again sends request
    // number two.
    sdk->GetUnderAgeAdBlockedRegions();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(backend->Requests(be::kConfig).size(), 2u);

    // Both calls made before the first answer start a download and get "".
    backend->ClearRequests();
    sdk->gameTitle = "";
    EXPECT_EQ(sdk->GetGameTitle(), "");
    EXPECT_EQ(sdk->GetGameTitle(), "");
    ASSERT_TRUE(Settle());
    EXPECT_EQ(backend->Requests(be::kConfig).size(), 2u);

    // The list the caller kept fills when a download brings entries.
    backend->SetConfigText(StudioBackend::DefaultConfigText());
    // The SDK has to fill its list in place; the reference taken at the top would otherwise not
    // see the two default entries.
    sdk->DownloadGameConfigFromServer();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(regions.size(), 2u);
}

TEST_F(BackendTest, AnUnusableConfigurationChangesNothing) {
    StartSdk();
    // Known starting state: title "Kept" and regions US and de, none of which appear in the bodies
    // below, so a partly applied answer would show.
    backend->SetConfigText(ConfigText(R"({"uselocalname":"0","name":"Kept"})"));
    sdk->DownloadGameConfigFromServer();
    ASSERT_TRUE(Settle());
    ASSERT_EQ(sdk->gameTitle, "Kept");
    // An answer is applied whole or not at all. The third body has a usable configuration but no
    // RESPONSE, so "X" is not taken; the fourth has regions but no configuration, so "FR" is not
    // taken; in the fifth RESPONSE is an object, not an array.
    const std::vector<std::optional<std::string>> bodies{
        "not json",
        "[1,2]",
        R"({"configuration":{"name":"X"}})",
        R"({"RESPONSE":[{"country":"FR"}]})",
        R"({"RESPONSE":{},"configuration":{"name":"X"}})",
        std::nullopt /* 404 */};
    for (const auto& body : bodies) {
        SCOPED_TRACE(body.value_or("(404)"));
        backend->SetConfigText(body);
        sdk->DownloadGameConfigFromServer();
        ASSERT_TRUE(Settle());
        EXPECT_EQ(sdk->gameTitle, "Kept");
        EXPECT_EQ(sdk->adBlockedRegions, (std::vector<std::string>{"US", "de"}));
    }
}

TEST_F(BackendTest, ForceUpdateQuery) {
    StartSdk();
    // Logging in first gives the missing X-Authorization below its meaning: the query omits the
    // header even during a session.
    Login();
    backend->SetForceUpdate(3, 9, "https://store.example/app", 9);
    Answer<ForceUpdateResponse> answer;
    // The first argument never reaches the request, and the two numbers swap places in the path:
    // (7, 3) becomes /3/7.
    sdk->onCheckNewVersionAvaiable("not-sent", 7, 3, answer.ok(), answer.fail());
    ASSERT_TRUE(Wait([&] { return answer.done(); }));
    ASSERT_TRUE(answer.value);
    EXPECT_FALSE(answer.value->supported);
    EXPECT_EQ(answer.value->downloadUrl, "https://store.example/app");
    EXPECT_EQ(answer.value->version, 9);
    auto r = backend->Last(be::kForceUpdate);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->method, "GET");
    EXPECT_EQ(r->path(), "/api/common/update/force/3/7");
    // Compared inside EXPECT_TRUE, which prints the expression on failure and not the two values,
    // so the key stays out of the test log.
    EXPECT_TRUE(r->header("X-Game") == kGameKey);
    EXPECT_FALSE(r->hasHeader("X-Authorization"));
    EXPECT_EQ(r->target.find("not-sent"), std::string::npos);

    // An update address that is not https is not passed on.
    backend->SetForceUpdate(3, 9, "http://store.example/app", 9);
    Answer<ForceUpdateResponse> plain;
    sdk->onCheckNewVersionAvaiable("", 7, 3, plain.ok(), plain.fail());
    ASSERT_TRUE(Wait([&] { return plain.done(); }));
    ASSERT_TRUE(plain.value);
    // The query still succeeds; only the address is blanked.
    EXPECT_EQ(plain.value->downloadUrl, "");

    // Without a readable `supported` there is no answer to give.
    backend->Script(be::kForceUpdate,
                    Scripted::Envelope(200, 0, "Success", R"({"downloadUrl":""})"));
    Answer<ForceUpdateResponse> broken;
    sdk->onCheckNewVersionAvaiable("", 7, 3, broken.ok(), broken.fail());
    ASSERT_TRUE(Wait([&] { return broken.done(); }));
    ASSERT_TRUE(broken.failure);
    // HTTP 200 with envelope code 0 still ends in the failure callback. The 503 below gives the
    // same 102, so the code alone does not tell a malformed answer from a failed request.
    EXPECT_EQ(broken.failure->code, 102);

    backend->Script(be::kForceUpdate, Scripted::HttpError(503));
    Answer<ForceUpdateResponse> down;
    sdk->onCheckNewVersionAvaiable("", 7, 3, down.ok(), down.fail());
    ASSERT_TRUE(Wait([&] { return down.done(); }));
    ASSERT_TRUE(down.failure);
    EXPECT_EQ(down.failure->code, 102);
}

TEST_F(BackendTest, ControllerMappingDownloadReplacesTheStoredFileOnlyWithAUsableOne) {
    StartSdk();
    const std::string path = CorvaneSDK::ControllerMappingFilePath();
    EXPECT_EQ(path, GameConfigs::SETTING_PATH() + "/updated_controller_mapping.txt");
    // Checked against the fixture's data directory too, which shows that the downloads below write
    // inside it.
    EXPECT_EQ(path, (data_->path() / "Settings" / "updated_controller_mapping.txt").string());

    // A bad first download leaves no file (the packaged presets stay in use).
    backend->SetControllerMappingText("not json");
    sdk->DownloadControllerMappingFromServer();
    ASSERT_TRUE(Settle());
    EXPECT_FALSE(engine::Files::Exists(path));

    backend->SetControllerMappingText(StudioBackend::DefaultControllerMappingText());
    sdk->DownloadControllerMappingFromServer();
    ASSERT_TRUE(Settle());
    // The value_or turns a missing file into an ordinary mismatch. The text must be stored exactly
    // as downloaded.
    EXPECT_EQ(engine::Files::ReadText(path).value_or(""),
              StudioBackend::DefaultControllerMappingText());
    auto r = backend->Last(be::kControllerMapping);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->path(), "/CorvaneStandalone/controller_mapping.txt");
    EXPECT_FALSE(r->hasHeader("X-Game"));

    // Well-formed and with a _model, so its size is the only ground for refusal: the name alone is
    // 300 * 1024 = 307200 characters.
    const std::string big =
        R"({"Android":{"p":{"_model":"x","Name":")" + std::string(300 * 1024, 'n') + R"("}}})";
    // Button values read as "number,label". Uniqueness goes by the number: "96,A" and "96,B" clash
    // although their labels differ.
    const std::vector<std::pair<const char*, std::optional<std::string>>> bad{
        {"missing (404)", std::nullopt},
        {"empty", ""},
        {"not JSON", "{\"Android\":"},
        {"no Android member", R"({"iOS":{}})"},
        {"Android not an object", R"({"Android":[]})"},
        {"preset not an object", R"({"Android":{"p":"x"}})"},
        {"no _model", R"({"Android":{"p":{"A":"1,A"}}})"},
        {"value not a number", R"({"Android":{"p":{"_model":"x","A":"one,Cross"}}})"},
        {"value not a text", R"({"Android":{"p":{"_model":"x","A":1}}})"},
        {"two buttons with one value", R"({"Android":{"p":{"_model":"x","A":"96,A","B":"96,B"}}})"},
        {"InvertY neither", R"({"Android":{"p":{"_model":"x","InvertY":"yes"}}})"},
        {"larger than the cap", big},
    };
    for (const auto& [name, text] : bad) {
        SCOPED_TRACE(name);
        backend->SetControllerMappingText(text);
        sdk->DownloadControllerMappingFromServer();
        ASSERT_TRUE(Settle());
        // The good file stored earlier must survive each refusal, so a download has to be checked
        // before it replaces anything.
        EXPECT_EQ(engine::Files::ReadText(path).value_or(""),
                  StudioBackend::DefaultControllerMappingText());
    }
    // With good text back in place, the scripted 500 is the only thing that can fail this
    // download.
    backend->SetControllerMappingText(StudioBackend::DefaultControllerMappingText());
    backend->Script(be::kControllerMapping, Scripted::HttpError(500));
    sdk->DownloadControllerMappingFromServer();
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(engine::Files::Exists(path));

    // Unusual but accepted: "2" without a label, InvertY as a real boolean, and an empty _model,
    // which passes where a missing one does not. It differs from the default text, so the final
    // comparison proves a replacement.
    const std::string other =
        R"({"Android":{"q":{"_model":"Pad A | Pad B","A":"1,Cross","B":"2","InvertY":true},"r":{"_model":""}}})";
    backend->SetControllerMappingText(other);
    sdk->DownloadControllerMappingFromServer();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(engine::Files::ReadText(path).value_or(""), other);
}
