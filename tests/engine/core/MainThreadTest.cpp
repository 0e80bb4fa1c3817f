/*
 * Checks that work posted from other threads runs on the main thread while a frame steps, in the
 * order each thread posted it, and that an action posted by a running action waits for the next
 * frame.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/core/MainThread.h"
#include "engine/core/World.h"
#include "tests/support/WorldFixture.h"

using namespace engine;

namespace {

class MainThreadTest : public vh::test::WorldTest {};

TEST_F(MainThreadTest, ActionsFromManyThreadsRunOnTheMainThreadInPostOrder) {
    constexpr int kThreads = 8, kEach = 500;
    // One list per posting thread, because only the order within a thread is checked. With the
    // actions all run on the main thread, the lists need no lock.
    std::vector<std::vector<int>> seen(kThreads);
    std::atomic<int> offMain{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i)
                MainThread::Post([&, t, i] {
                    if (!MainThread::IsMainThread()) ++offMain;
                    seen[t].push_back(i);
                });
        });
    // The first pass steps while threads may still be posting, then joins them. Whatever they
    // posted after that Step keeps Pending above zero and brings another pass.
    while (MainThread::Pending() > 0 ||
           std::any_of(threads.begin(), threads.end(), [](auto& th) { return th.joinable(); })) {
        Step();
        for (auto& th : threads)
            if (th.joinable()) th.join();
    }
    Step();
    EXPECT_EQ(offMain.load(), 0);
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), size_t(kEach));
        for (int i = 0; i < kEach; ++i) ASSERT_EQ(seen[t][i], i);
    }
}

TEST_F(MainThreadTest, ActionPostedFromAnActionRunsNextFrame) {
    int stage = 0;
    MainThread::Post([&] {
        stage = 1;
        MainThread::Post([&] { stage = 2; });
    });
    Step();
    EXPECT_EQ(stage, 1);
    Step();
    EXPECT_EQ(stage, 2);
}

TEST_F(MainThreadTest, IsMainThreadIsFalseElsewhere) {
    EXPECT_TRUE(MainThread::IsMainThread());
    bool other = true;
    std::thread([&] { other = MainThread::IsMainThread(); }).join();
    EXPECT_FALSE(other);
}

}  // namespace
