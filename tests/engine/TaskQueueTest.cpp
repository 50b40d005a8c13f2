#include "engine/scheduler/TaskQueue.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace {

TEST(TaskQueueTest, WorkersPostAndTheMainThreadRunsEachTaskOnceInPostingOrder) {
    eng::TaskQueue queue;
    constexpr int kThreads = 4, kTasks = 500;
    std::vector<std::vector<int>> seen(kThreads);  // touched only by the tasks, on this thread
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([&queue, &seen, t] {
            for (int i = 0; i < kTasks; ++i)
                queue.post([&seen, t, i] { seen[static_cast<std::size_t>(t)].push_back(i); });
        });
    }
    std::size_t ran = 0;
    while (ran < kThreads * kTasks) {
        ran += queue.runPending();
        std::this_thread::yield();
    }
    for (auto& worker : workers)
        worker.join();
    EXPECT_EQ(queue.runPending(), 0u);
    for (const auto& fromOne : seen) {
        ASSERT_EQ(fromOne.size(), static_cast<std::size_t>(kTasks));
        for (int i = 0; i < kTasks; ++i)
            EXPECT_EQ(fromOne[static_cast<std::size_t>(i)], i);
    }
}

TEST(TaskQueueTest, TasksPostedByATaskWaitForTheNextRun) {
    eng::TaskQueue queue;
    int runs = 0;
    queue.post([&] {
        ++runs;
        queue.post([&] { ++runs; });
    });
    EXPECT_EQ(queue.runPending(), 1u);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(queue.pendingCount(), 1u);
    EXPECT_EQ(queue.runPending(), 1u);
    EXPECT_EQ(runs, 2);
}

// A poster outlives its queue: tasks waiting when the queue goes are destroyed unrun, and later posts are
// dropped, so a service need not be told that the queue is gone.
TEST(TaskQueueTest, APosterOfAQueueThatIsGoneDropsItsTasks) {
    auto held = std::make_shared<int>(0);
    eng::TaskQueue::Poster poster;
    EXPECT_FALSE(poster.isOpen());
    poster.post([held] { ++*held; });
    {
        eng::TaskQueue queue;
        poster = queue.poster();
        EXPECT_TRUE(poster.isOpen());
        poster.post([held] { ++*held; });
        EXPECT_EQ(queue.pendingCount(), 1u);
    }
    EXPECT_FALSE(poster.isOpen());
    poster.post([held] { ++*held; });
    EXPECT_EQ(*held, 0);
    EXPECT_EQ(held.use_count(), 1) << "no dropped task is kept";
}

}  // namespace
