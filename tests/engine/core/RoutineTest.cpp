/*
 * Tests coroutines owned by components. A routine runs at once to its first wait, then is resumed
 * by a frame, by game or real time, or by a condition, until it finishes, throws, is stopped, or
 * its object is deactivated or destroyed. Host offers a nested pair that logs its progress; most
 * other tests start lambdas that change local counters or flags.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "tests/support/WorldFixture.h"

using namespace engine;

namespace {

struct Host : Component {
    std::vector<std::string> log;

    Routine Inner() {
        log.push_back("inner-start");
        co_await NextFrame();
        log.push_back("inner-end");
    }
    Routine Outer() {
        log.push_back("outer-start");
        // Awaiting another routine runs it straight to its own first wait, so "outer-start" and
        // "inner-start" are both logged before StartCoroutine returns.
        co_await Inner();
        log.push_back("outer-after");
        co_await Seconds(0.5);
        log.push_back("outer-end");
    }
};

class RoutineTest : public vh::test::WorldTest {
protected:
    Host* MakeHost() { return GameObject::Create("host")->AddComponent<Host>(); }
};

TEST_F(RoutineTest, RunsToFirstWaitAtOnceThenResumesByFrameAndTime) {
    Host* h = MakeHost();
    h->StartCoroutine(h->Outer());
    EXPECT_EQ(h->log, (std::vector<std::string>{"outer-start", "inner-start"}));
    Step();
    EXPECT_EQ(h->log.back(), "outer-after")
        << "a finished child resumes its parent in the same frame";
    // 0.49 s falls just short of the half second; 0.02 more makes 0.51 and ends the wait.
    Advance(0.49);
    EXPECT_EQ(h->log.back(), "outer-after");
    Advance(0.02);
    EXPECT_EQ(h->log.back(), "outer-end");
    EXPECT_EQ(world().routineCount(), 0u);
}

TEST_F(RoutineTest, GameAndRealTimeDiffer) {
    Host* h = MakeHost();
    int game = 0, real = 0;
    h->StartCoroutine([&]() -> Routine {
        co_await Seconds(1);
        ++game;
    });
    h->StartCoroutine([&]() -> Routine {
        co_await RealSeconds(1);
        ++real;
    });
    // At scale zero game time stands still, so the 1.5 s that pass count only for the RealSeconds
    // wait.
    world().SetTimeScale(0);
    Advance(1.5);
    EXPECT_EQ(game, 0);
    EXPECT_EQ(real, 1);
    world().SetTimeScale(1);
    // The stopped clock earned the first routine nothing, so it needs a full second of game time
    // from here.
    Advance(1.1);
    EXPECT_EQ(game, 1);
}

TEST_F(RoutineTest, UntilWaitsForItsCondition) {
    Host* h = MakeHost();
    bool flag = false, done = false;
    h->StartCoroutine([&]() -> Routine {
        co_await Until([&] { return flag; });
        done = true;
    });
    Step(5);
    EXPECT_FALSE(done);
    flag = true;
    Step();
    EXPECT_TRUE(done);
}

TEST_F(RoutineTest, DiesWithItsObjectAndWithDeactivation) {
    Host* h = MakeHost();
    int ticks = 0;
    auto body = [&]() -> Routine {
        for (;;) {
            ++ticks;
            co_await NextFrame();
        }
    };
    h->StartCoroutine(body);
    Step(2);
    // One tick at the start, before any frame, and one for each of the two frames.
    EXPECT_EQ(ticks, 3);
    h->gameObject()->SetActive(false);
    Step(2);
    EXPECT_EQ(ticks, 3);
    h->gameObject()->SetActive(true);
    Step();
    EXPECT_EQ(ticks, 3) << "reactivation does not revive a stopped routine";
    // A nonzero id means the routine started. Its first tick comes inside the call, so the count
    // is 4 without a Step.
    EXPECT_NE(h->StartCoroutine(body), 0u);
    EXPECT_EQ(ticks, 4);
}

TEST_F(RoutineTest, DestroyedOwnerStopsRoutine) {
    Host* h = MakeHost();
    int ticks = 0;
    h->StartCoroutine([&]() -> Routine {
        for (;;) {
            ++ticks;
            co_await NextFrame();
        }
    });
    // One tick came at the start; the destroy is deferred, so the coming frame gives the second
    // and last.
    world().Destroy(h->gameObject());
    Step(3);
    EXPECT_EQ(ticks, 2) << "runs in the frame of the destroy, not after";
    EXPECT_EQ(world().routineCount(), 0u);
}

TEST_F(RoutineTest, CannotStartOnInactiveObjectAndCanBeStopped) {
    Host* h = MakeHost();
    h->gameObject()->SetActive(false);
    // Id 0 is the answer when a start is refused.
    EXPECT_EQ(h->StartCoroutine(h->Outer()), 0u);
    h->gameObject()->SetActive(true);
    RoutineId id = h->StartCoroutine(h->Outer());
    EXPECT_TRUE(h->IsRoutineRunning(id));
    h->StopCoroutine(id);
    EXPECT_FALSE(h->IsRoutineRunning(id));
    Step(60);
    // Had the routine lived on, the first of those frames would have logged "inner-end".
    EXPECT_EQ(h->log.back(), "inner-start");
}

TEST_F(RoutineTest, StoppingItselfFromInsideEndsIt) {
    Host* h = MakeHost();
    int after = 0;
    h->StartCoroutine([&, h]() -> Routine {
        co_await NextFrame();
        // A coroutine can be let go only where it suspends, so the body goes on to its next
        // co_await and is never resumed from there.
        h->StopAllCoroutines();
        co_await NextFrame();
        ++after;
    });
    Step(3);
    EXPECT_EQ(after, 0);
}

TEST_F(RoutineTest, ExceptionEndsOnlyThatRoutine) {
    Host* h = MakeHost();
    vh::test::LogCapture capture;
    int other = 0;
    h->StartCoroutine([]() -> Routine {
        co_await NextFrame();
        throw std::runtime_error("bad routine");
    });
    h->StartCoroutine([&]() -> Routine {
        for (;;) {
            ++other;
            co_await NextFrame();
        }
    });
    Step(3);
    // One count at the start and one in each of three frames: the other routine's exception in the
    // first frame costs this one nothing.
    EXPECT_EQ(other, 4);
    EXPECT_TRUE(capture.Contains("bad routine"));
}

TEST_F(RoutineTest, InvokeAndInvokeRepeatingAndCancel) {
    Host* h = MakeHost();
    int once = 0, rep = 0;
    h->Invoke([&] { ++once; }, 0.25);
    h->InvokeRepeating([&] { ++rep; }, 0.0, 0.5);
    Advance(1.01);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(rep, 3);  // 0.0 (first frame), 0.5, 1.0
    h->CancelInvoke();
    // Two more seconds would bring four more calls at the 0.5 s interval if the repeat were still
    // alive.
    Advance(2);
    EXPECT_EQ(rep, 3);
}

}  // namespace
