/*
 * Checks how text callbacks are handed from other threads to the main thread. A call from any
 * thread queues a function with its text, and a world step on the main thread drains the queue and
 * runs what it finds. The callbacks are plain function pointers without captures, so their results
 * are gathered in file-level variables. The last test covers named events, which run their
 * listeners within the trigger call itself.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/World.h"
#include "framework/DelegateHandler.h"
#include "framework/EventManager.h"
#include "tests/support/WorldFixture.h"

using namespace engine;

namespace {

// Has no lock: the callbacks that fill it run in the main thread's drain. It outlives a test, so
// SetUp empties it.
std::vector<std::string> g_seen;
void Record(const char* text) {
    g_seen.emplace_back(text);
}

InputStringDelegate g_registeredCb = nullptr;
InputManagedStringDelegate g_registeredDispatcher = nullptr;
// Stands in for the core's registration function and keeps both pointers, so a test can later call
// back as the core would.
void FakeRegister(InputStringDelegate cb, InputManagedStringDelegate dispatcher) {
    g_registeredCb = cb;
    g_registeredDispatcher = dispatcher;
}

class DelegateHandlerTest : public vh::test::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        g_seen.clear();
        handler = GameObject::Create("DelegateHandler")->AddComponent<DelegateHandler>();
    }
    DelegateHandler* handler = nullptr;
};

TEST_F(DelegateHandlerTest, AddCallBackHandsTheCoreTheCallbackAndTheDispatcher) {
    EXPECT_TRUE(handler->AddCallBack(&FakeRegister, &Record));
    EXPECT_EQ(g_registeredCb, &Record);
    ASSERT_EQ(g_registeredDispatcher, &DelegateHandler::InputStringDelegateInManagedCode);
    // Joined before the check, so the text is certainly queued and an empty g_seen shows that it
    // is waiting.
    std::thread([] { g_registeredDispatcher(g_registeredCb, "from core"); }).join();
    EXPECT_TRUE(g_seen.empty()) << "nothing runs off the main thread";
    Step();
    EXPECT_EQ(g_seen, (std::vector<std::string>{"from core"}));
}

TEST_F(DelegateHandlerTest, TextsFromACoreThreadRunInArrivalOrderInTheNextDrain) {
    std::thread([] {
        std::string text = "one";
        DelegateHandler::InputStringDelegateInManagedCode(&Record, text.c_str());
        // The queue has to hold its own copy of the text; a kept pointer would deliver
        // "overwritten" instead of "one".
        text = "overwritten";  // the core frees its strings after the call
        DelegateHandler::InputStringDelegateInManagedCode(&Record, "two");
        DelegateHandler::InputStringDelegateInManagedCode(&Record, "three");
    }).join();
    Step();
    EXPECT_EQ(g_seen, (std::vector<std::string>{"one", "two", "three"}));
}

// Queues Record rather than itself, so the chain ends after one further callback.
void Requeue(const char* text) {
    g_seen.emplace_back(text);
    if (std::string(text) == "first")
        DelegateHandler::InputStringDelegateInManagedCode(&Record, "queued during drain");
}

TEST_F(DelegateHandlerTest, ACallbackQueuedDuringADrainRunsInTheNextOne) {
    DelegateHandler::InputStringDelegateInManagedCode(&Requeue, "first");
    Step();
    EXPECT_EQ(g_seen, (std::vector<std::string>{"first"}));
    Step();
    EXPECT_EQ(g_seen, (std::vector<std::string>{"first", "queued during drain"}));
}

TEST_F(DelegateHandlerTest, DestroyingTheHandlerDropsPendingCallbacks) {
    DelegateHandler::InputStringDelegateInManagedCode(&Record, "dropped");
    world().DestroyImmediate(handler->gameObject());
    // With no handler left, a new text is not queued either, so nothing can wait for a later
    // handler.
    DelegateHandler::InputStringDelegateInManagedCode(&Record, "after");
    EXPECT_EQ(DelegateHandler::PendingCount(), 0u);
    Step(2);
    EXPECT_TRUE(g_seen.empty());
}

std::atomic<int> g_count{0};
void Count(const char*) {
    ++g_count;
}

TEST_F(DelegateHandlerTest, ManyCoreThreadsWhileTheMainThreadDrains) {
    g_count = 0;
    constexpr int kThreads = 4, kEach = 2000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < kEach; ++i)
                DelegateHandler::InputStringDelegateInManagedCode(&Count, "x");
        });
    // The main thread drains while the others are still adding. Texts that arrive after the last
    // of these steps are left for the step after the joins, which brings the total to 4 * 2000 =
    // 8000.
    for (int frame = 0; frame < 50; ++frame) Step();
    for (auto& th : threads) th.join();
    Step();
    EXPECT_EQ(g_count.load(), kThreads * kEach);
}

TEST_F(DelegateHandlerTest, NamedEventsReachListenersInOrder) {
    std::vector<int> calls;
    EXPECT_EQ(EventManager::StartListening("ChangeFilter", [&] { calls.push_back(0); }), 0u)
        << "no manager yet: nothing is added";
    GameObject::Create("EventManager")->AddComponent<EventManager>();
    auto a = EventManager::StartListening("ChangeFilter", [&] { calls.push_back(1); });
    EventManager::StartListening("ChangeFilter", [&] { calls.push_back(2); });
    EventManager::TriggerEvent("ChangeFilter");
    EventManager::StopListening("ChangeFilter", a);
    EventManager::TriggerEvent("ChangeFilter");
    EventManager::TriggerEvent("TogglePixelPerfect");
    // The first trigger reaches both listeners and gives 1, 2. Once the first is removed, the
    // second trigger adds one more 2, and the other event name adds nothing.
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 2}));
}

}  // namespace
