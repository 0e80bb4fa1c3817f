// The session hub's lockstep frame buffer, its requests to the emulation thread, its events
// and its sends.
#include <any>
#include <thread>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "multiplayer/MultiplayerManager.h"
#include "tests/support/WorldFixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Fills a whole 13-byte array with one value, so a test can tell from a single number which step a
// frame's input came from. Without p2 the second input stays absent, which is not the same as
// thirteen zero bytes.
FrameInfo Input(uint8_t p1, std::optional<uint8_t> p2 = std::nullopt) {
    FrameInfo f;
    f.input1 = Bytes(13, p1);
    if (p2) f.input2 = Bytes(13, *p2);
    return f;
}

// seen and hadData grow together, so the same index in both describes the same event. Other has
// OnEvent's signature but its own list, which lets a test tell two handlers on one object apart.
struct Listener {
    void OnEvent(MultiEvent e, const std::any& data) {
        seen.push_back(e);
        hadData.push_back(data.has_value());
    }
    void Other(MultiEvent e, const std::any&) { other.push_back(e); }
    std::vector<MultiEvent> seen, other;
    std::vector<bool> hadData;
};

class HubTest : public vh::test::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        hub = engine::GameObject::Create("MultiplayerManager")->AddComponent<MultiplayerManager>();
    }
    // What the emulation thread does each pass before it asks for a frame.
    std::shared_ptr<const FrameInfo> Take(int frame) {
        // Queued messages are applied in this call, so it has to come before the frame is asked
        // for; a step added since the last pass would otherwise not be in the buffer yet.
        hub->CorvaneUpdate();
        return hub->getAvailableFrame(frame);
    }
    MultiplayerManager* hub = nullptr;
};

}  // namespace

TEST_F(HubTest, OneHubAtATimeKeptAcrossSceneLoads) {
    EXPECT_EQ(MultiplayerManager::Instance(), hub);
    engine::Scenes::Register("HubTestScene", [](engine::Scene&) {});
    world().LoadSceneNow("HubTestScene");
    Step();
    EXPECT_EQ(MultiplayerManager::Instance(), hub);
    auto* later = engine::GameObject::Create("Later")->AddComponent<MultiplayerManager>();
    EXPECT_EQ(MultiplayerManager::Instance(), later) << "a later hub replaces the first";
    world().DestroyImmediate(later->gameObject());
    // Destroying the current hub clears the instance; it does not fall back to the first hub.
    EXPECT_EQ(MultiplayerManager::Instance(), nullptr);
}

TEST_F(HubTest, FramesAreReleasedByTheServerOnly) {
    EXPECT_EQ(Take(0), nullptr) << "nothing before START";
    hub->addIngameMessage(IngameMessage::Start(0));
    const auto first = Take(0);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->input1 || first->input2) << "frame 0 carries no input change";
    EXPECT_EQ(hub->countBuffer(0), 0);
    EXPECT_EQ(Take(1), nullptr) << "frame 1 waits for the first step";

    // Three steps are queued before one Take, and that single pass applies them together: frames 1
    // to 3 are released at once, so asking about frame 1 already counts 2 ahead.
    hub->addIngameMessage(IngameMessage::FrameUpdate(Input(1, 2)));
    hub->addIngameMessage(IngameMessage::FrameUpdate());  // no payload: released, no input
    hub->addIngameMessage(IngameMessage::FrameUpdate(Input(3)));
    const auto one = Take(1);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->input1, Bytes(13, 1));
    EXPECT_EQ(one->input2, Bytes(13, 2));
    EXPECT_EQ(hub->countBuffer(1), 2);
    const auto two = Take(2);
    // Shared pointers compare by address, so this checks for the same record and not merely
    // another empty one.
    EXPECT_EQ(two, first) << "the one shared empty record";
    const auto three = Take(3);
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(three->input1, Bytes(13, 3));
    EXPECT_FALSE(three->input2);
    EXPECT_EQ(Take(4), nullptr);
    // The count is the last released frame less the asked one: 3 - 1 gave 2 above, and 3 - 10
    // gives -7 for a caller ahead of the server.
    EXPECT_EQ(hub->countBuffer(10), -7);
}

TEST_F(HubTest, SeveralFramesPerServerStepTakeTheirInputOnTheFirst) {
    hub->framePerUpdate = 3;
    hub->fasterFrame = 2;
    hub->addIngameMessage(IngameMessage::Start(0));
    hub->addIngameMessage(IngameMessage::FrameUpdate(Input(9)));
    hub->CorvaneUpdate();
    // Frames 0 to 2 come without input, and the one step then adds three more, 3 to 5, so the last
    // released frame is 5.
    EXPECT_EQ(hub->countBuffer(0), 5);
    std::vector<bool> withInput;
    for (int f = 0; f <= 5; ++f) {
        const auto info = hub->getAvailableFrame(f);
        ASSERT_NE(info, nullptr) << f;
        withInput.push_back(info->input1.has_value());
    }
    EXPECT_EQ(withInput, (std::vector<bool>{false, false, false, true, false, false}));
    EXPECT_EQ(hub->getAvailableFrame(6), nullptr);
}

TEST_F(HubTest, AStartAboveFrameZeroAsksTheThreadToLoadItsState) {
    hub->addIngameMessage(IngameMessage::Start(0));
    hub->CorvaneUpdate();
    EXPECT_FALSE(hub->needResetState()) << "a start at 0 loads nothing";
    EXPECT_FALSE(hub->TakeResetRequest());

    // The start sits between two steps with different bytes, 1 and 7, so the frame after it shows
    // which step survived.
    hub->addIngameMessage(IngameMessage::FrameUpdate(Input(1)));
    hub->addIngameMessage(IngameMessage::Start(120, Bytes{1, 2, 3}));
    hub->addIngameMessage(IngameMessage::FrameUpdate(Input(7)));
    hub->CorvaneUpdate();
    // Looking at the request does not use it up: these reads leave it for TakeResetRequest, which
    // hands over frame and state and clears them, so a second call finds nothing and the state is
    // not loaded twice.
    EXPECT_TRUE(hub->needResetState());
    EXPECT_EQ(hub->resetFrame(), 120);
    EXPECT_EQ(hub->resetState(), (Bytes{1, 2, 3}));
    const auto request = hub->TakeResetRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->frame, 120);
    EXPECT_EQ(request->state, (Bytes{1, 2, 3}));
    EXPECT_FALSE(hub->needResetState());
    EXPECT_EQ(hub->resetFrame(), 0);
    EXPECT_FALSE(hub->resetState());
    EXPECT_FALSE(hub->TakeResetRequest());

    // The thread goes on at 121, which the step after the start carries; the step before the
    // start was dropped with it.
    const auto next = hub->getAvailableFrame(121);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->input1, Bytes(13, 7));
}

TEST_F(HubTest, AStepBelowTheAskedFrameDoesNotHideTheLaterOnes) {
    hub->addIngameMessage(IngameMessage::Start(0));
    for (uint8_t i = 1; i <= 4; ++i) hub->addIngameMessage(IngameMessage::FrameUpdate(Input(i)));
    hub->CorvaneUpdate();
    // The thread skipped frames 1 and 2 (their steps can never be returned).
    const auto three = hub->getAvailableFrame(3);
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(three->input1, Bytes(13, 3));
    EXPECT_EQ(hub->getAvailableFrame(4)->input1, Bytes(13, 4));
}

TEST_F(HubTest, UnknownInGameCommandsAreDropped) {
    IngameMessage odd;
    odd.command = 5;
    // An unknown command neither blocks the start queued behind it nor releases a frame: frame 0
    // arrives and frame 1 does not.
    hub->addIngameMessage(odd);
    hub->addIngameMessage(IngameMessage::Start(0));
    hub->CorvaneUpdate();
    EXPECT_NE(hub->getAvailableFrame(0), nullptr);
    EXPECT_EQ(hub->getAvailableFrame(1), nullptr);
}

TEST_F(HubTest, OneHandlerPerEventAndRemovalByHandler) {
    Listener a, b;
    hub->addListeners(EventDelegate(&a, &Listener::OnEvent),
                      {MultiEvent::CONNECTING, MultiEvent::PLAYER_LEAVE});
    // An event holds one handler: b takes PLAYER_LEAVE over from a, while a keeps CONNECTING from
    // the same earlier call.
    hub->addListeners(EventDelegate(&b, &Listener::OnEvent), {MultiEvent::PLAYER_LEAVE});
    hub->fire(MultiEvent::CONNECTING, 5);
    hub->fire(MultiEvent::PLAYER_LEAVE, std::string("p2"));
    EXPECT_EQ(a.seen, (std::vector<MultiEvent>{MultiEvent::CONNECTING}));
    EXPECT_EQ(b.seen, (std::vector<MultiEvent>{MultiEvent::PLAYER_LEAVE}));
    EXPECT_EQ(b.hadData, (std::vector<bool>{true}));

    // Equal handlers name the same method of the same object.
    EXPECT_TRUE(EventDelegate(&a, &Listener::OnEvent) == EventDelegate(&a, &Listener::OnEvent));
    EXPECT_FALSE(EventDelegate(&a, &Listener::OnEvent) == EventDelegate(&b, &Listener::OnEvent));
    EXPECT_FALSE(EventDelegate(&a, &Listener::OnEvent) == EventDelegate(&a, &Listener::Other));
    hub->addListeners(EventDelegate(&a, &Listener::Other), {MultiEvent::LOGIN_FAILED});
    // Removal names a handler and no event. It matches by the equality checked above, so a's
    // OnEvent loses CONNECTING while a's Other keeps LOGIN_FAILED and b is untouched.
    hub->removeListener(EventDelegate(&a, &Listener::OnEvent));
    hub->fire(MultiEvent::CONNECTING);
    hub->fire(MultiEvent::LOGIN_FAILED);
    hub->fire(MultiEvent::PLAYER_LEAVE);
    EXPECT_EQ(a.seen.size(), 1u);
    EXPECT_EQ(a.other, (std::vector<MultiEvent>{MultiEvent::LOGIN_FAILED}));
    EXPECT_EQ(b.seen.size(), 2u);
}

TEST_F(HubTest, EventsRaisedOffTheMainThreadArriveNextFrameInOrderWithoutData) {
    Listener a;
    hub->addListeners(EventDelegate(&a, &Listener::OnEvent),
                      {MultiEvent::INGAME_READY, MultiEvent::STATUS_CHANGED});
    // The thread is joined before the checks, so the listener's lists are not read while another
    // thread could be writing them.
    std::thread([&] {
        hub->fire(MultiEvent::STATUS_CHANGED, 42);
        hub->addIngameMessage(IngameMessage::Start(0));
        hub->CorvaneUpdate();  // START raises INGAME_READY on this thread
    }).join();
    EXPECT_TRUE(a.seen.empty());
    // The events wait for the main thread's next frame, in the order raised. The payload does not
    // travel with them: even the 42 given to STATUS_CHANGED arrives as no data.
    Step();
    EXPECT_EQ(a.seen,
              (std::vector<MultiEvent>{MultiEvent::STATUS_CHANGED, MultiEvent::INGAME_READY}));
    EXPECT_EQ(a.hadData, (std::vector<bool>{false, false}));
    Step();
    EXPECT_EQ(a.seen.size(), 2u);
}

TEST_F(HubTest, SendsCarryTheirGroupCommandAndBytes) {
    const Bytes pad = {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    // Each call leaves one message, kept in call order, so the index into sent is the call's
    // position.
    hub->sendReady();
    hub->sendInput(pad);
    hub->sendUploadState(Bytes{9, 9}, 77);
    hub->sendUploadState(std::nullopt, 78);
    const auto sent = hub->sentMessages();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(std::make_pair(sent[0].group, sent[0].command), std::make_pair(0, 1));
    EXPECT_FALSE(sent[0].bytes);
    EXPECT_EQ(std::make_pair(sent[1].group, sent[1].command), std::make_pair(0, 3));
    EXPECT_EQ(sent[1].bytes, pad);
    EXPECT_EQ(std::make_pair(sent[2].group, sent[2].command), std::make_pair(1, 7));
    EXPECT_EQ(sent[2].bytes, (Bytes{9, 9}));
    EXPECT_EQ(sent[2].frame, 77);
    EXPECT_FALSE(sent[3].bytes) << "a failed compression still uploads, without state";
    EXPECT_EQ(sent[3].frame, 78);
}
