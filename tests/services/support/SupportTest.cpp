// Customer support through the frame loop against the help desk on loopback: the name prompt,
// the windows, the hidden ticket fields, the help centre, requests and the reply poll.
#include <gtest/gtest.h>

#include "engine/io/Device.h"
#include "engine/io/Files.h"
#include "engine/io/Prefs.h"
#include "framework/GameConfigs.h"
#include "framework/GameManager.h"
#include "platform/sdk/AdvertisingIdClient.h"
#include "platform/sdk/DeviceIds.h"
#include "services/NotificationManager.h"
#include "tests/services/support/SupportFixture.h"

namespace supporttest {
namespace {

namespace sdk = platform::sdk;
using vh::servers::DeskServer;
using vh::servers::FeedReply;

// Points the settings file at a desk server owned by the fixture, so that tests can compare what
// the screens show with what the desk received. The helpers open a window, send a request and look
// up a hidden field.
class SupportTest : public SupportWebTest {
protected:
    void SetUp() override {
        SupportWebTest::SetUp();
        // A failed assertion in the base SetUp leaves only that function, so it has to be checked
        // here before settings_ and the managers are used.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(desk.running());
        // The desk is given the same pair that the settings file holds, so the SDK is accepted
        // unless a test changes one of the two sides.
        desk.SetCredentials(settings_["supportAppId"], settings_["supportClientId"]);
        WriteSettings({{"supportDeskAddress", desk.url()}});
        // The base SetUp built its managers before the desk's address was in the settings, so they
        // are replaced.
        Fresh();
        engine::SystemInfo::SetDeviceModel("Pixel 7");
        GameConfigs::GameClientVersion = 1210;
    }
    // Replaces the managers so that they start from the current settings. The pointers support,
    // web and account are assigned anew, so copies taken before this call must not be used
    // afterwards.
    void Fresh() {
        engine::Destroy(support->gameObject());
        Step();
        MakeManagers();
    }
    sdk::SupportUI* ui() { return support->ZdUI(); }
    sdk::SupportMain* main() { return support->zendeskMain(); }
    ZendeskUserInput* prompt() { return support->zendeskUserInput.get(); }
    bool Initialised() { return main() && main()->isInitialised(); }
    // An empty reference counts as not active.
    bool Active(const engine::Ref<engine::GameObject>& obj) {
        return obj && obj->activeInHierarchy();
    }
    // Opens a window with a stored name and waits until the SDK shows it.
    void OpenWithName(HelpCenterWindow window) {
        // With a name stored the prompt is skipped and the window opens directly.
        engine::Prefs::SetString(ZendeskConstant::zendesk_username, "Robin");
        support->OpenHelpCenter(window);
        // A failure here ends only this helper, which is why callers check HasFatalFailure
        // afterwards.
        ASSERT_TRUE(StepUntil([&] { return Initialised() && ui()->currentPanel(); }));
        Step(8);  // the routine's 100 ms steps
    }
    // Types a message into the request form and sends it; the request's id at the desk.
    int64_t SendRequest(const std::string& message) {
        // The desk keeps earlier requests, so the wait is for the count to grow and not for it to
        // be non-zero. The status text is awaited as well, because the desk has the request before
        // the form has handled the answer. The result is 0 when the desk has received nothing.
        const size_t before = desk.received().size();
        ui()->requestMessage->SetText(message);
        ClickUi(ui()->requestSend.get());
        StepUntil([&] { return desk.received().size() > before; });
        StepUntil([&] { return ui()->requestStatus->text.find("Thank you") != std::string::npos; });
        return desk.received().empty() ? 0 : desk.received().back().id;
    }
    // The settings hold the field ids as decimal text. The marker for a missing field differs from
    // an empty value, and the tests rely on that: an advertising id that cannot be read is sent as
    // an empty field, while an under-age player has no such field.
    std::string Field(const sdk::SupportCustomFields& fields, const char* setting) {
        const int64_t id = std::stoll(settings_[setting]);
        for (const auto& [k, v] : fields)
            if (k == id) return v;
        return "<none>";
    }
    DeskServer desk;
};

TEST_F(SupportTest, TheNamePromptTakesThreeToOneHundredCharacters) {
    const std::string e = "\xC3\xA9";  // one character, two bytes
    auto repeat = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += s;
        return out;
    };
    struct Case {
        std::string name;
        bool accepted;
    };
    // The limit counts characters and not bytes: 100 of the two-byte letters make 200 bytes and
    // are accepted, while two of them make 4 bytes and are refused. A byte count would get both
    // wrong.
    const Case cases[] = {{"ab", false},
                          {"abc", true},
                          {repeat(e, 3), true},
                          {repeat("x", 100), true},
                          {repeat("x", 101), false},
                          {repeat(e, 100), true},
                          {repeat(e, 101), false},
                          {repeat(e, 2), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.name.size()) + " bytes");
        // Every case starts with no stored name and a closed window; a name accepted in the case
        // before would skip the prompt.
        engine::Prefs::DeleteKey(ZendeskConstant::zendesk_username);
        support->CloseZendesk();
        Step();
        support->OpenHelpCenter(HelpCenterWindow::none);
        Step();
        ASSERT_NE(prompt(), nullptr);
        EXPECT_TRUE(Active(prompt()->mainObj));
        // The SDK's own canvas stays hidden for as long as the prompt is asking.
        EXPECT_FALSE(ui()->buttonCanvasVisible());
        EXPECT_EQ(prompt()->label->text, "Your name");
        EXPECT_EQ(prompt()->txtOk->text, "OK");
        EXPECT_EQ(prompt()->txtSkip->text, "Skip");
        EXPECT_TRUE(prompt()->inputName->autocorrection);
        prompt()->inputName->SetText(c.name);
        ClickUi(prompt()->btnOk.get());
        Step();
        if (c.accepted) {
            EXPECT_EQ(engine::Prefs::GetString(ZendeskConstant::zendesk_username, ""), c.name);
            EXPECT_FALSE(Active(prompt()->mainObj));
            // The panel has to be waited for, since the SDK first exchanges messages with the desk
            // on other threads.
            ASSERT_TRUE(StepUntil([&] { return Active(ui()->startButtonsPanel); }));
            EXPECT_TRUE(ui()->buttonCanvasVisible());
        } else {
            EXPECT_EQ(prompt()->messageError->text, "Your name needs 3 to 100 characters.");
            EXPECT_FALSE(engine::Prefs::HasKey(ZendeskConstant::zendesk_username));
            EXPECT_TRUE(Active(prompt()->mainObj));
            // Any change of the text clears the error, even when the new text is no better: the
            // 101-character case becomes 102 here.
            prompt()->inputName->SetText(c.name + "!");  // typing clears the error
            EXPECT_EQ(prompt()->messageError->text, "");
        }
    }
}

TEST_F(SupportTest, AStoredNameSkipsThePromptAndSkipStoresNothing) {
    engine::Prefs::SetString(ZendeskConstant::zendesk_username, "Robin");
    support->OpenHelpCenter(HelpCenterWindow::none);
    // Checked right after the call, with no frame between, so the prompt must not appear even
    // briefly.
    EXPECT_FALSE(Active(prompt()->mainObj));
    EXPECT_TRUE(ui()->buttonCanvasVisible());  // at once
    ASSERT_TRUE(StepUntil([&] { return Active(ui()->startButtonsPanel); }));

    // Skip: the SDK gives the screen back, nothing is kept.
    support->CloseZendesk();
    // The name stored for the first half would otherwise suppress the prompt again.
    engine::Prefs::DeleteKey(ZendeskConstant::zendesk_username);
    Step();
    // Request is a window that marks support as opened, so isOpened being false at the end shows
    // that Skip dropped the pending window.
    support->OpenHelpCenter(HelpCenterWindow::Request);
    Step();
    ASSERT_TRUE(Active(prompt()->mainObj));
    ClickUi(prompt()->btnSkip.get());
    Step();
    EXPECT_FALSE(Active(prompt()->mainObj));
    EXPECT_FALSE(ui()->buttonCanvasVisible());
    EXPECT_FALSE(engine::Prefs::HasKey(ZendeskConstant::zendesk_username));
    EXPECT_FALSE(support->isOpened());
}

TEST_F(SupportTest, EachWindowOpensItsScreenAndOnlyTheNamedOnesMarkSupportOpened) {
    struct Case {
        HelpCenterWindow window;
        const char* title;
        bool opened;
    };
    const Case cases[] = {{HelpCenterWindow::none, "Help & Support", false},
                          {HelpCenterWindow::FAQ, "Help Centre", true},
                          {HelpCenterWindow::Ticket, "My Requests", true},
                          {HelpCenterWindow::Request, "Contact Us", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // Closing clears isOpened, so the flag checked below comes from this case and not from the
        // one before.
        support->CloseZendesk();
        Step();
        OpenWithName(c.window);
        if (HasFatalFailure()) return;
        engine::GameObject* expected = nullptr;
        // The panel is looked up after opening and not kept in the table, because closing drops
        // the SDK's copy and with it the panels of the previous case.
        switch (c.window) {
            case HelpCenterWindow::none:
                expected = ui()->startButtonsPanel.get();
                break;
            case HelpCenterWindow::FAQ:
                expected = ui()->helpCenterPanel.get();
                break;
            case HelpCenterWindow::Ticket:
                expected = ui()->ticketListPanel.get();
                break;
            case HelpCenterWindow::Request:
                expected = ui()->requestFormPanel.get();
                break;
        }
        EXPECT_EQ(ui()->currentPanel(), expected);
        EXPECT_EQ(ui()->headerTitle->text, c.title);
        EXPECT_EQ(support->isOpened(), c.opened);
        // The ticket list is the one window checked for pausing and for a back button although it
        // was opened directly.
        if (c.window == HelpCenterWindow::Ticket) {
            EXPECT_TRUE(ui()->paused());
            EXPECT_TRUE(Active(engine::Ref<engine::GameObject>(ui()->backButton->gameObject())));
        }
    }
    // The template's close control is CloseZendesk: the copy goes, isOpened is cleared.
    ClickUi(ui()->closeButton.get());
    Step();
    EXPECT_FALSE(support->ObjZendesk());
    EXPECT_FALSE(support->isOpened());
}

TEST_F(SupportTest, HiddenFieldsPerAgeClassWithAndWithoutTheAdvertisingId) {
    struct Case {
        int age;
        bool idFails;
    };
    const Case cases[] = {{0, false}, {1, false}, {2, false}, {0, true}, {2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("age " + std::to_string(c.age) + (c.idFails ? ", no id" : ""));
        // The age and the id failure are set before the window opens, because the hidden fields
        // are read from the form once it is open.
        account->ageType = c.age;
        sdk::AdvertisingIdClient::SetFailure(c.idFails ? std::optional<std::string>("no services")
                                                       : std::nullopt);
        // A new capture for each case, so that a failure logged earlier cannot satisfy the check
        // at the end of the loop.
        vh::test::LogCapture log;
        support->CloseZendesk();
        Step();
        support->playerIdSource = [] { return std::string("player-42"); };
        OpenWithName(HelpCenterWindow::Request);
        if (HasFatalFailure()) return;
        const auto& fields = ui()->requestFormCustomFields();
        std::vector<int64_t> order;
        // The ids are compared as a whole list, so a missing, extra or swapped field fails even if
        // its value is right.
        for (const auto& f : fields) order.push_back(f.first);
        std::vector<std::string> keys = {"supportFieldPlayerId",    "supportFieldGdpr",
                                         "supportFieldDeviceModel", "supportFieldOperatingSystem",
                                         "supportFieldGameName",    "supportFieldGameVersion",
                                         "supportFieldTypeAge"};
        // The advertising id comes first when it is present; for age class 0 the field is left out
        // altogether.
        if (c.age != 0) keys.insert(keys.begin(), "supportFieldAdvertisingId");
        std::vector<int64_t> expected;
        for (const auto& k : keys) expected.push_back(std::stoll(settings_[k]));
        EXPECT_EQ(order, expected);
        EXPECT_EQ(Field(fields, "supportFieldPlayerId"), "player-42");
        EXPECT_EQ(Field(fields, "supportFieldGdpr"), "gdpr_android");
        EXPECT_EQ(Field(fields, "supportFieldDeviceModel"), "Pixel 7");
        EXPECT_EQ(Field(fields, "supportFieldOperatingSystem"),
                  engine::SystemInfo::operatingSystem());
        // The trailing space belongs to the expected value.
        EXPECT_EQ(Field(fields, "supportFieldGameName"), "dravik_collection ");
        EXPECT_EQ(Field(fields, "supportFieldGameVersion"), "1210");
        EXPECT_EQ(Field(fields, "supportFieldTypeAge"),
                  c.age == 0 ? "data_request_underage_old" : "data_request_overage_old");
        if (c.age != 0) {
            EXPECT_EQ(Field(fields, "supportFieldAdvertisingId"),
                      c.idFails ? "" : platform::sdk::DeviceIds::AdvertisingId());
        }
        // This holds for age class 0 as well: the failure is logged there although the form
        // carries no advertising field.
        EXPECT_EQ(log.Contains("the advertising id cannot be read: no services"), c.idFails);
    }
}

TEST_F(SupportTest, PrivacyTableWhatTheDeskGetsPerAgeClassAndTrackingChoice) {
    // Nothing reaches the desk while support is neither opened nor polled.
    Run(30);
    // Thirty seconds is twice the 15 s countdown of the first reply poll, so a poll that started
    // by itself would show up here.
    EXPECT_EQ(desk.http().requestCount(), 0u);
    struct Row {
        int age;
        bool anonymous;
        bool advertisingId;
        const char* typeAge;
    };
    // The tracking choice changes nothing: the id goes to users who are not under age.
    const Row table[] = {{0, true, false, "data_request_underage_old"},
                         {0, false, false, "data_request_underage_old"},
                         {1, true, true, "data_request_overage_old"},
                         {1, false, true, "data_request_overage_old"},
                         {2, true, true, "data_request_overage_old"},
                         {2, false, true, "data_request_overage_old"}};
    // Each row reopens the window after changing the age and the tracking choice, so that the form
    // is filled with that row's values.
    for (const Row& r : table) {
        SCOPED_TRACE("age " + std::to_string(r.age) + (r.anonymous ? ", anonymous" : ", personal"));
        account->ageType = r.age;
        GameConfigs::SetIsAnonymousTracking(r.anonymous);
        support->CloseZendesk();
        Step();
        OpenWithName(HelpCenterWindow::Request);
        if (HasFatalFailure()) return;
        // The id picks this row's request out of those the desk has kept from earlier rows.
        const int64_t id = SendRequest("My save from yesterday is gone.");
        auto got = desk.request(id);
        ASSERT_TRUE(got);
        // Compares presence only; the value is checked separately below.
        EXPECT_EQ(Field(got->customFields, "supportFieldAdvertisingId") != "<none>",
                  r.advertisingId);
        if (r.advertisingId) {
            EXPECT_EQ(Field(got->customFields, "supportFieldAdvertisingId"),
                      platform::sdk::DeviceIds::AdvertisingId());
        }
        EXPECT_EQ(Field(got->customFields, "supportFieldTypeAge"), r.typeAge);
        // The count catches a field that none of the named checks would notice: seven fields for
        // everyone, plus the advertising id.
        EXPECT_EQ(got->customFields.size(), r.advertisingId ? 8u : 7u);
        // No request other than the player's own carries the fields.
        for (const auto& q : desk.http().requests())
            if (q.route != "create") {
                // The desk's record is not cleared between rows, so each pass also covers the
                // traffic of the rows before it.
                EXPECT_EQ(q.body.find(platform::sdk::DeviceIds::AdvertisingId()), std::string::npos)
                    << q.route;
            }
    }
}

TEST_F(SupportTest, TheRequestBodyAndTheDeskKeepRequestsAndReplies) {
    engine::Prefs::SetString(ZendeskConstant::zendesk_username, "Robin");
    // The name argument has no effect: the body takes the stored name, as the next check shows.
    const auto body = support->CreateRequestWrapperObject("ignored", "ignored@example.com", "Hello",
                                                          {{5, "v"}}, {"mobile"});
    EXPECT_EQ(body.requesterName, "Robin");
    EXPECT_EQ(body.commentBody, "Hello");
    EXPECT_EQ(body.subject, "Dravik Collection support");
    EXPECT_EQ(body.customFields, (sdk::SupportCustomFields{{5, "v"}}));
    EXPECT_EQ(body.tags, std::vector<std::string>{"mobile"});
    // A round trip through JSON, so that a field written under one key and read under another
    // would be noticed.
    auto back = sdk::SupportRequestBody::FromJson(body.ToJson());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->requesterName, "Robin");
    EXPECT_EQ(back->customFields, body.customFields);

    OpenWithName(HelpCenterWindow::Request);
    ASSERT_FALSE(HasFatalFailure());
    // An empty message is not sent.
    ui()->requestMessage->SetText("   ");
    ClickUi(ui()->requestSend.get());
    // A fixed number of frames is enough, because the refusal comes from the form itself and no
    // answer is awaited.
    Step(3);
    // The message was three blanks, so text made only of spaces counts as empty.
    EXPECT_EQ(ui()->requestStatus->text, "Please write a message first.");
    // This text is for the status check and the screenshot; SendRequest sets the message again
    // before sending.
    ui()->requestMessage->SetText("The second title freezes after the boss.");
    EXPECT_EQ(ui()->requestStatus->text, "");  // typing clears it
    Screenshot("support_request_form.png");
    const int64_t id = SendRequest("The second title freezes after the boss.");
    auto got = desk.request(id);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->requesterName, "Robin");
    EXPECT_EQ(got->subject, "Dravik Collection support");
    EXPECT_EQ(got->comments.at(0).body, "The second title freezes after the boss.");
    EXPECT_EQ(got->tags, (std::vector<std::string>{"mobile", "in_app"}));
    // The form is emptied after a successful send, so the same message is not left ready to go
    // twice.
    EXPECT_EQ(ui()->requestMessage->text(), "");

    // The ticket list, an agent's reply and the player's answer.
    ASSERT_TRUE(desk.AddAgentReply(id, "Thanks! Which device do you play on?"));
    support->ShowMyTicketsWindow();
    // The list is fetched from the desk, so its rows appear some frames after the window does.
    ASSERT_TRUE(StepUntil([&] { return ui()->tickets().size() == 1; }));
    EXPECT_EQ(ui()->ticketListContainer->childCount(), 1);
    Screenshot("support_ticket_list.png");
    ClickUi(ui()->ticketListContainer->GetChild(0)->GetComponent<engine::Button>());
    Step();
    EXPECT_EQ(ui()->currentPanel(), ui()->ticketReplyPanel.get());
    // The player's message is itself the first comment: it and the agent's reply make two, and the
    // answer below makes three.
    EXPECT_EQ(ui()->conversationContainer->childCount(), 2);
    Screenshot("support_ticket_conversation.png");
    ui()->replyMessage->SetText("A Pixel 7.");
    ClickUi(ui()->replySend.get());
    // The desk is checked first and the screen second, because the conversation grows only once
    // the answer to the send has come back.
    ASSERT_TRUE(StepUntil([&] { return desk.request(id)->comments.size() == 3; }));
    EXPECT_EQ(desk.request(id)->comments.back().body, "A Pixel 7.");
    ASSERT_TRUE(StepUntil([&] { return ui()->conversationContainer->childCount() == 3; }));
    ClickUi(ui()->backButton.get());
    // Back leads to the list the conversation was opened from, not to the request form used
    // earlier.
    EXPECT_EQ(ui()->currentPanel(), ui()->ticketListPanel.get());
}

TEST_F(SupportTest, TheHelpCentreShowsOnlyTheFamilysSectionsAndAlwaysEndsLoading) {
    OpenWithName(HelpCenterWindow::FAQ);
    ASSERT_FALSE(HasFatalFailure());
    // The panel is already showing while its sections are still being fetched, so waiting for the
    // panel alone would be too early.
    ASSERT_TRUE(StepUntil([&] { return !ui()->isLoading(); }));
    std::vector<sdk::SupportArticleList*> lists;
    // Children without the list component are passed over, so only real sections are counted.
    for (engine::GameObject* child : ui()->helpCenterContainer->children())
        if (auto* l = child->GetComponent<sdk::SupportArticleList>()) lists.push_back(l);
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(lists[0]->sectionId(), 11);
    EXPECT_EQ(lists[1]->sectionId(), 12);
    EXPECT_EQ(lists[0]->categoryTitle->text, "Dravik Collection");
    EXPECT_TRUE(lists[0]->categoryTitle->gameObject()->activeSelf());
    EXPECT_FALSE(lists[1]->categoryTitle->gameObject()->activeSelf());  // only the first
    EXPECT_EQ(lists[0]->sectionTitle->text, "Saves & cloud");           // HTML cleaned
    // Each section loads its articles separately, after the section itself is on screen.
    ASSERT_TRUE(StepUntil([&] { return lists[0]->loaded() && lists[1]->loaded(); }));
    EXPECT_EQ(lists[0]->articles().size(), 1u);
    // An article opens from its row; back returns to the list.
    ClickUi(lists[0]->rows->GetChild(0)->GetComponent<engine::Button>());
    Step();
    EXPECT_EQ(ui()->currentPanel(), ui()->articlePanel.get());
    EXPECT_EQ(ui()->articleTitle->text, "My save is missing");
    ClickUi(ui()->backButton.get());
    EXPECT_EQ(ui()->currentPanel(), ui()->helpCenterPanel.get());

    // A rendering that fails still ends the loading.
    ui()->articleListTemplate = engine::Prefab{"Broken", [](engine::GameObject&) {}};
    // The replaced template builds an object without a SupportArticleList, which is what makes
    // showing a section fail.
    vh::test::LogCapture log;
    ui()->OpenHelpCenter();
    // Loading is on as soon as the call returns; without this, the wait below could pass on the
    // state left by the previous load.
    EXPECT_TRUE(ui()->isLoading());
    ASSERT_TRUE(StepUntil([&] { return !ui()->isLoading(); }));
    EXPECT_TRUE(log.Contains("a help-centre section cannot be shown"));
    // The objects of the failed sections are removed as well, not left behind empty.
    EXPECT_EQ(ui()->helpCenterContainer->childCount(), 0);

    // So does a desk that fails: the error screen shows.
    desk.http().Script("categories", FeedReply::Status(500));
    ui()->OpenHelpCenter();
    ASSERT_TRUE(StepUntil([&] { return !ui()->isLoading(); }));
    EXPECT_TRUE(ui()->helpCenterErrorScreen->activeSelf());
}

TEST_F(SupportTest, ReplyPollComesAfter15SecondsRetriesEvery5AndRepeatsEvery45) {
    int toasts = 0;
    auto toastShown = [&] {
        auto* n = NotificationManager::instance();
        return n && n->_toastUI && n->_toastUI->activeSelf();
    };
    auto updates = [&] { return desk.http().requestCount("updates"); };
    support->onTriggerCSRequest(false);
    EXPECT_FLOAT_EQ(support->m_cs_current_time_count_to_request, 15);
    // The SDK must be ready before the countdown ends; otherwise the poll is put off by 5 s and
    // the times below no longer fit.
    ASSERT_TRUE(StepUntil([&] { return Initialised(); }));
    Run(1);
    support->onTriggerCSRequest(false);  // a second foreground keeps the countdown
    // A restart would have put the countdown back to 15; at least one second has gone, so it has
    // to be below 14.
    EXPECT_LT(support->m_cs_current_time_count_to_request, 14);
    // Stops 0.1 s short of the poll, and the 0.2 s run further down then crosses it, which pins
    // the moment from both sides.
    Run(support->m_cs_current_time_count_to_request - 0.1);
    EXPECT_EQ(updates(), 0u);
    Run(0.2);
    // The countdown is positive again once the answer has been handled, so this waits for the
    // answer and not just for the request to leave.
    ASSERT_TRUE(StepUntil([&] { return support->m_cs_current_time_count_to_request > 0; }));
    EXPECT_EQ(updates(), 1u);
    // The tolerance covers the frames that StepUntil runs between the reset and this check.
    EXPECT_NEAR(support->m_cs_current_time_count_to_request, 45, 0.5);  // no updates
    EXPECT_FALSE(toastShown());

    // A reply: the toast once, the requests marked read, the next poll 45 s later.
    const int64_t id = [&] {
        OpenWithName(HelpCenterWindow::Request);
        return SendRequest("Where is my cloud save?");
    }();
    // SendRequest gives 0 when nothing reached the desk, and the reply below would then have no
    // request to belong to.
    ASSERT_GT(id, 0);
    desk.AddAgentReply(id, "It is back now.");
    // Opening the window and sending used up game time, so the remaining countdown is read here
    // instead of assuming 45.
    Run(support->m_cs_current_time_count_to_request + 0.05);
    ASSERT_TRUE(StepUntil([&] { return desk.markReadCount() == 1; }));
    if (toastShown()) ++toasts;
    EXPECT_EQ(toasts, 1);
    EXPECT_NEAR(support->m_cs_current_time_count_to_request, 45, 0.5);
    EXPECT_EQ(updates(), 2u);
    Run(support->m_cs_current_time_count_to_request + 0.05);
    // The desk counts a request when it arrives, so the count alone could be early; the countdown
    // shows that the answer was handled too.
    ASSERT_TRUE(StepUntil(
        [&] { return updates() == 3 && support->m_cs_current_time_count_to_request > 0; }));
    EXPECT_EQ(desk.markReadCount(), 1u);  // read: no second toast

    // A desk error or a time-out answers with no result: the next poll 45 s later.
    desk.http().Script("updates", FeedReply::Status(503), 1);
    // One poll is made to fail. It still counts as answered, so the full 45 s follow and not the 5
    // s used while the SDK is not ready.
    Run(support->m_cs_current_time_count_to_request + 0.05);
    ASSERT_TRUE(StepUntil(
        [&] { return updates() == 4 && support->m_cs_current_time_count_to_request > 0; }));
    EXPECT_NEAR(support->m_cs_current_time_count_to_request, 45, 0.5);
}

TEST_F(SupportTest, TheSdkNotYetInitialisedMovesThePollBy5Seconds) {
    desk.http().Script("settings", FeedReply::Slow(30, FeedReply::Json("{}")));
    // The settings answer is held back, so the SDK stays uninitialised while Run passes 20.05 s of
    // game time without sleeping.
    support->onTriggerCSRequest(false);
    Run(15.05);
    EXPECT_FALSE(Initialised());
    // The countdown ran out at 15 s and was set to 5; the 0.05 s beyond that fits the tolerance.
    EXPECT_NEAR(support->m_cs_current_time_count_to_request, 5, 0.1);
    Run(5);
    // The second attempt is put off in the same way, so the delay repeats for as long as the SDK
    // is not ready.
    EXPECT_NEAR(support->m_cs_current_time_count_to_request, 5, 0.1);
    EXPECT_EQ(desk.http().requestCount("updates"), 0u);
}

TEST_F(SupportTest, RefusedOrMalformedCredentialsLeaveSupportOffAndTheScreensSaySo) {
    // Only the desk's side changes, so the application still sends a well-formed pair and the
    // refusal comes from the desk.
    desk.SetCredentials(std::string(48, 'a'), settings_["supportClientId"]);
    vh::test::LogCapture log;
    engine::Prefs::SetString(ZendeskConstant::zendesk_username, "Robin");
    support->OpenHelpCenter(HelpCenterWindow::none);
    ASSERT_TRUE(StepUntil([&] { return main()->status() == sdk::SupportMain::Status::Refused; }));
    Step(3);
    EXPECT_TRUE(log.Contains("the help desk refused the application's credentials"));
    EXPECT_EQ(ui()->currentPanel(), ui()->messagePanel.get());
    EXPECT_EQ(ui()->messageText->text,
              "Support is not available right now. Please try again later.");
    // The refusal is logged, but no line of the log may contain either credential.
    for (const auto& line : log.lines()) {
        EXPECT_EQ(line.find(settings_["supportAppId"]), std::string::npos);
        EXPECT_EQ(line.find(settings_["supportClientId"]), std::string::npos);
    }

    // A malformed pair is refused before anything is sent.
    WriteSettings({{"supportClientId", "client-without-the-prefix"}});
    // The existing manager has already been refused with the old pair; a new one has to start from
    // the changed settings.
    Fresh();
    // Drops the traffic of the first half, so the zero below speaks for the malformed pair alone.
    desk.http().ClearRequests();
    support->onTriggerCSRequest(false);
    Step(3);
    EXPECT_EQ(main()->status(), sdk::SupportMain::Status::Refused);
    EXPECT_EQ(desk.http().requestCount(), 0u);
}

TEST_F(SupportTest, ClosingUnmutesTheMenuVideoByTheSoundSetting) {
    auto* video = engine::GameObject::Create("Video")->AddComponent<FakeMenuVideo>();
    OpenWithName(HelpCenterWindow::none);
    ASSERT_FALSE(video->calls.empty());
    // Opening mutes track 0, and does so before any other call to the video.
    EXPECT_EQ(video->calls.front(), (std::pair<int, bool>{0, true}));
    video->calls.clear();
    support->CloseZendesk();
    // The whole list is compared, so closing must make exactly one call.
    EXPECT_EQ(video->calls, (std::vector<std::pair<int, bool>>{{0, false}}));
    gm()->SaveSoundSetting(false);
    video->calls.clear();
    // No window is open at this point, yet closing still applies the setting: with sound off the
    // track stays muted.
    support->CloseZendesk();
    EXPECT_EQ(video->calls, (std::vector<std::pair<int, bool>>{{0, true}}));
}

TEST(SupportEmailTest, TheDotAtomPattern) {
    struct Case {
        const char* address;
        bool valid;
    };
    // Dots must separate non-empty parts, the domain needs at least two labels, and no label may
    // begin or end with a hyphen. Quoted names and bracketed addresses are refused, although the
    // mail standards allow them.
    const Case cases[] = {{"a.b@c.de", true},
                          {"A.B@C.DE", true},
                          {"a+b_c!#$%&'*/=?^`{|}~-@x.y", true},
                          {"a@sub.domain-x.example", true},
                          {"a..b@c.de", false},
                          {".a@c.de", false},
                          {"a.@c.de", false},
                          {"a@-c.de", false},
                          {"a@c-.de", false},
                          {"a@c", false},
                          {"\"quoted\"@c.de", false},
                          {"a@[127.0.0.1]", false},
                          {"a b@c.de", false},
                          {"", false}};
    for (const Case& c : cases)
        EXPECT_EQ(ZendeskManager::ValidateEmail(c.address), c.valid) << c.address;
    // Every character here is allowed, so the length of 305 is the only ground for refusal.
    EXPECT_FALSE(ZendeskManager::ValidateEmail(std::string(300, 'a') + "@c.de"));
}

TEST_F(SupportTest, TheLocalDeskKeepsRequestsAsJsonLinesInTheDataDirectory) {
    WriteSettings({{"supportDeskAddress", ""}});
    // SetUp built the managers with the desk's address, so they are replaced to take up the
    // changed settings.
    Fresh();
    OpenWithName(HelpCenterWindow::Request);
    ASSERT_FALSE(HasFatalFailure());
    ui()->requestMessage->SetText("Offline question");
    ClickUi(ui()->requestSend.get());
    // SendRequest cannot be used here, since it waits for the desk server to receive something and
    // in this test nothing may reach it.
    ASSERT_TRUE(StepUntil(
        [&] { return ui()->requestStatus->text.find("Thank you") != std::string::npos; }));
    auto lines = engine::Files::ReadText(engine::Files::Data(sdk::SupportDesk::kLocalRequests));
    ASSERT_TRUE(lines);
    EXPECT_NE(lines->find("Offline question"), std::string::npos);
    // The account's age class is 2, so this value shows that the hidden fields are stored along
    // with the message.
    EXPECT_NE(lines->find("data_request_overage_old"), std::string::npos);
    EXPECT_EQ(desk.http().requestCount(), 0u);
    // The packaged help centre: the family's three sections.
    ui()->OpenHelpCenter();
    ASSERT_TRUE(StepUntil([&] { return !ui()->isLoading(); }));
    // The desk server's help centre gave two sections in the earlier test, so three also shows
    // which source was used.
    EXPECT_EQ(ui()->helpCenterContainer->childCount(), 3);
}

}  // namespace
}  // namespace supporttest
