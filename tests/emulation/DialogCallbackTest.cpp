// The core's local-network dialog callbacks: from a thread of the core, through DelegateHandler,
// to the play scene on the main thread.
#include <thread>

#include "engine/core/GameObject.h"
#include "framework/DelegateHandler.h"
#include "tests/emulation/BridgeFixture.h"

using namespace bridgetest;

namespace {

// One recorded dialog call. FakePlayScene fills it by position, so the order of the fields must
// match its initialiser lists. A seconds value of -1 marks a dialog that takes no time-out, as
// distinct from a time-out of 0.
struct Call {
    std::string name, text;
    bool hasFunc = false, hasFunc2 = false, encode = false, timeout = false;
    int seconds = -1;
    std::thread::id thread;
};

// Stands in for the play scene and notes each call together with the thread it ran on. The list
// has no lock, so it relies on calls arriving on the main thread, which is what the tests check.
class FakePlayScene : public IPlaySceneDialogs {
public:
    void ShowWaitingDialog(const std::string& customdata, StringAction func, bool enabletimeout,
                           int timeoutinsec) override {
        // An empty action converts to false, so only its presence is recorded and the action
        // itself is not kept.
        calls.push_back({"ShowWaitingDialog", customdata, bool(func), false, false, enabletimeout,
                         timeoutinsec, std::this_thread::get_id()});
    }
    void CloseWaitingDialog(const std::string& customdata) override {
        calls.push_back({"CloseWaitingDialog", customdata, false, false, false, false, -1,
                         std::this_thread::get_id()});
    }
    void ShowWaitingDialogWithCode(const std::string& customdata, StringAction func, bool encode,
                                   bool enabletimeout, int timeoutinsec) override {
        calls.push_back({"ShowWaitingDialogWithCode", customdata, bool(func), false, encode,
                         enabletimeout, timeoutinsec, std::this_thread::get_id()});
    }
    void ShowWaitingDialogWithRetry(const std::string& customdata, StringAction funcQuit,
                                    StringAction funcRetry) override {
        calls.push_back({"ShowWaitingDialogWithRetry", customdata, bool(funcQuit), bool(funcRetry),
                         false, false, -1, std::this_thread::get_id()});
    }
    void ShowWrongRomNameDialog(const std::string& customdata) override {
        calls.push_back({"ShowWrongRomNameDialog", customdata, false, false, false, false, -1,
                         std::this_thread::get_id()});
    }
    std::vector<Call> calls;
};

class DialogCallbackTest : public BridgeTest {
protected:
    void SetUp() override {
        BridgeTest::SetUp();
        // The locator is asked for the scene when a callback is delivered, so changing live takes
        // effect without registering again.
        TolvoMarquel::SetPlaySceneLocator(
            [this]() -> IPlaySceneDialogs* { return live ? &scene : nullptr; });
    }
    void TearDown() override {
        // The locator is static and captures this fixture, so it is cleared before the fixture
        // goes away; a later call would otherwise reach a destroyed object.
        TolvoMarquel::SetPlaySceneLocator({});
        BridgeTest::TearDown();
    }
    void AddHandler() {
        engine::GameObject::Create("DelegateHandler")->AddComponent<DelegateHandler>();
    }
    // What the core's local-network side does: every registered callback, from its own thread.
    void CoreFires(const char* text) { mvtest::Primary().MorvathTestFireDialogCallbacks(text); }

    FakePlayScene scene;
    bool live = true;
};

}  // namespace

TEST_F(DialogCallbackTest, CallbacksReachThePlaySceneOnTheMainThreadInOrder) {
    AddHandler();
    // The handler has to exist first: without one RegisterDelegate hands the core nothing, as the
    // last test shows.
    emu->RegisterDelegate();
    CoreFires("1234");
    CoreFires("");
    EXPECT_TRUE(scene.calls.empty()) << "nothing runs on the core's thread";
    // Two firings of five callbacks each wait in the queue until the step below delivers them.
    EXPECT_EQ(DelegateHandler::PendingCount(), 10u);
    Step();

    ASSERT_EQ(scene.calls.size(), 10u);
    const std::vector<std::string> order = {"ShowWaitingDialog", "CloseWaitingDialog",
                                            "ShowWaitingDialogWithCode",
                                            "ShowWaitingDialogWithRetry", "ShowWrongRomNameDialog"};
    // The five dialogs repeat for each firing: call 7 is 7 % 5 = 2, ShowWaitingDialogWithCode, and
    // belongs to the second firing with the empty text.
    for (size_t i = 0; i < scene.calls.size(); ++i) {
        const Call& c = scene.calls[i];
        EXPECT_EQ(c.name, order[i % 5]);
        EXPECT_EQ(c.text, i < 5 ? "1234" : "") << "an empty code stays empty";
        EXPECT_EQ(c.thread, std::this_thread::get_id());
        EXPECT_FALSE(c.hasFunc) << "no quit action";
        EXPECT_FALSE(c.hasFunc2) << "no retry action";
    }
    // Calls 0 and 2 are the plain waiting dialog and the one with a code. Both carry 0 seconds,
    // but only the second has its time-out and encoding switched on.
    const Call& waiting = scene.calls[0];
    EXPECT_FALSE(waiting.timeout);
    EXPECT_EQ(waiting.seconds, 0);
    const Call& code = scene.calls[2];
    EXPECT_TRUE(code.encode);
    EXPECT_TRUE(code.timeout);
    EXPECT_EQ(code.seconds, 0);
}

TEST_F(DialogCallbackTest, CallbacksWithoutALivePlaySceneAreDropped) {
    AddHandler();
    emu->RegisterDelegate();
    // The locator stays installed but now returns null, as when the play scene has been closed.
    live = false;
    CoreFires("gone");
    Step();
    EXPECT_TRUE(scene.calls.empty());

    // An empty locator must count as no scene too; calling an empty std::function would throw.
    TolvoMarquel::SetPlaySceneLocator({});
    CoreFires("no locator");
    Step();
    EXPECT_TRUE(scene.calls.empty());

    // A scene that comes back gets the callbacks that arrive from then on.
    live = true;
    TolvoMarquel::SetPlaySceneLocator([this]() -> IPlaySceneDialogs* { return &scene; });
    CoreFires("back");
    Step();
    // Five and not fifteen: the two earlier firings were dropped, not kept for later delivery.
    EXPECT_EQ(scene.calls.size(), 5u);
}

TEST_F(DialogCallbackTest, WithoutADelegateHandlerNothingIsRegistered) {
    // The capture starts before the call so that it sees the message RegisterDelegate logs.
    vh::test::LogCapture log;
    emu->RegisterDelegate();
    EXPECT_TRUE(log.Contains("RegisterDelegate"));
    AddHandler();  // too late: the core was never given the callbacks
    CoreFires("x");
    Step();
    EXPECT_TRUE(scene.calls.empty());
    // An empty queue shows that the callbacks never got as far as the handler, rather than being
    // queued and then dropped.
    EXPECT_EQ(DelegateHandler::PendingCount(), 0u);
}
