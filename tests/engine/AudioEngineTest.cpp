/*
 * Plays small generated WAV files through the static AudioEngine and checks states, finish
 * callbacks, channel limits and caching. The fixture writes the sound files once, and each test
 * then starts plays by path and works with the ids it gets back. Natural ends arrive as tasks on a
 * queue, so a callback runs only when the test drains that queue, usually through pumpUntil. The
 * engine and the director are shared by the whole process, which is why every test ends with the
 * engine shut down and the director's queue emptied.
 */
#include "engine/services/AudioEngine.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/Director.h"
#include "engine/base/Log.h"
#include "engine/scheduler/TaskQueue.h"

#include "support/WavFile.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using eng::AudioEngine;
using State = AudioEngine::AudioState;

using testsupport::writeWav;

class AudioEngineTest : public ::testing::Test {
protected:
    // Runs once for the suite, before the first test. The process id in the folder name keeps test
    // processes running at the same time from deleting each other's files.
    static void SetUpTestSuite() {
        dir_ = fs::temp_directory_path() / ("brickmoor-audio-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        // The short sound has to end by itself within the waits below, while the long one has to
        // outlast the checks made while it plays.
        writeWav(path("short.wav"), 0.05);
        writeWav(path("long.wav"), 3.0);
        std::ofstream(path("broken.wav"), std::ios::binary) << "RIFF\x10\0\0\0WAVEjunkjunkjunk";
        // Too short for its format to be told at all.
        std::ofstream(path("tiny.mp3"), std::ios::binary) << "not a sound";
    }
    static void TearDownTestSuite() { fs::remove_all(dir_); }
    void TearDown() override {
        // The engine ends first and the queue is drained second, so that a task posted up to that
        // point does not stay behind for the next test.
        AudioEngine::end();
        eng::Director::getInstance()->getTaskQueue().runPending();
    }

    static std::string path(const std::string& name) { return (dir_ / name).string(); }

    // Drains the director's queue on the calling thread until the condition holds, and gives up
    // with false after 5 seconds. The condition is tested before the first drain, so one that
    // already holds returns true without running any task. A plain sleep could not replace this,
    // since nothing else here runs the queued callbacks.
    static bool pumpUntil(const std::function<bool()>& condition) {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            eng::Director::getInstance()->getTaskQueue().runPending();
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    static inline fs::path dir_;
};

TEST_F(AudioEngineTest, ShortFileFinishesWithItsCallbackOnTheMainThread) {
    const int id = AudioEngine::play2d(path("short.wav"), false, 0.5f);
    ASSERT_GE(id, 0);
    EXPECT_EQ(AudioEngine::getState(id), State::PLAYING);
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(id), 0.5f);
    int calls = 0;
    std::thread::id thread;
    std::string finishedPath;
    AudioEngine::setFinishCallback(id, [&](int finishedId, const std::string& file) {
        ++calls;
        thread = std::this_thread::get_id();
        finishedPath = file;
        EXPECT_EQ(finishedId, id);
    });
    ASSERT_TRUE(pumpUntil([&] { return calls > 0; }));
    // A second report would need time to arrive, so the test waits and drains once more before it
    // insists on exactly one call.
    std::this_thread::sleep_for(20ms);
    eng::Director::getInstance()->getTaskQueue().runPending();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(thread, std::this_thread::get_id());
    EXPECT_EQ(finishedPath, path("short.wav"));
    // A finished id is no longer known and reads as ERROR, the same state an invalid id gives.
    EXPECT_EQ(AudioEngine::getState(id), State::ERROR);
}

// A play that started while another queue was set reports to the one set last, not to a queue that is gone.
TEST_F(AudioEngineTest, FinishGoesToTheQueueSetLast) {
    // Declared outside the block because the callback runs after the block, and its queue, are
    // gone.
    int calls = 0;
    {
        eng::TaskQueue local;
        AudioEngine::setTaskQueue(&local);
        const int id = AudioEngine::play2d(path("short.wav"));
        AudioEngine::setFinishCallback(id, [&calls](int, const std::string&) { ++calls; });
        AudioEngine::setTaskQueue(nullptr);
        EXPECT_GE(id, 0);
    }
    // pumpUntil drains only the director's queue, so the count reaches 1 only if the end was sent
    // there.
    EXPECT_TRUE(pumpUntil([&] { return calls == 1; }));
}

// A queue set and gone without being unset gives way to the director's (ASan sees a post to the freed one).
TEST_F(AudioEngineTest, ASetQueueThatIsGoneGivesWayToTheDirectors) {
    {
        eng::TaskQueue local;
        AudioEngine::setTaskQueue(&local);
    }
    const int id = AudioEngine::play2d(path("short.wav"));
    ASSERT_GE(id, 0);
    bool finished = false;
    AudioEngine::setFinishCallback(id, [&finished](int, const std::string&) { finished = true; });
    EXPECT_TRUE(pumpUntil([&] { return finished; }));
}

// A sound still playing when the director goes ends without posting to the freed queue (ASan sees it).
TEST_F(AudioEngineTest, ASoundEndingAfterTheDirectorIsGoneIsDropped) {
    ASSERT_GE(AudioEngine::play2d(path("short.wav")), 0);
    eng::Director::destroyInstance();
    // Longer than the 0.05 sound, so its end falls into this wait, before the next play starts.
    std::this_thread::sleep_for(150ms);
    const int next = AudioEngine::play2d(path("short.wav"));
    EXPECT_GE(next, 0);
    bool finished = false;
    AudioEngine::setFinishCallback(next, [&finished](int, const std::string&) { finished = true; });
    EXPECT_TRUE(pumpUntil([&] { return finished; })) << "the next director's queue takes the ends again";
}

// With every channel sounding, a new effect takes the oldest one-shot's channel, and whoever waits for that
// one's end hears of it once; when only looping sounds hold the channels, new sounds are dropped with one
// line for the whole stretch.
TEST_F(AudioEngineTest, AFullMixerReplacesTheOldestEffectOrDropsWithOneLine) {
    std::vector<int> ids;
    for (int i = 0; i < AudioEngine::kMaxChannels; ++i)
        ids.push_back(AudioEngine::play2d(path("long.wav")));
    ASSERT_GE(ids.back(), 0);
    int endsHeard = 0;
    AudioEngine::setFinishCallback(ids.front(), [&endsHeard](int, const std::string&) { ++endsHeard; });
    const int newest = AudioEngine::play2d(path("short.wav"));
    EXPECT_GE(newest, 0);
    // Nothing has drained the queue since the callback was set, so the replaced play's callback
    // must have run inside play2d itself.
    EXPECT_EQ(endsHeard, 1);
    EXPECT_NE(AudioEngine::getState(ids.front()), State::PLAYING);
    EXPECT_EQ(AudioEngine::getState(ids[1]), State::PLAYING);
    AudioEngine::stopAll();
    // Had the replaced play also posted an end, this drain would raise the count to 2.
    eng::Director::getInstance()->getTaskQueue().runPending();
    EXPECT_EQ(endsHeard, 1);

    for (int i = 0; i < AudioEngine::kMaxChannels; ++i)
        ASSERT_GE(AudioEngine::play2d(path("long.wav"), true), 0);
    // Capturing starts after the channels are filled, so the one line counted belongs to the two
    // refused plays.
    eng::LogCapture log;
    EXPECT_EQ(AudioEngine::play2d(path("short.wav")), AudioEngine::kInvalidAudioId);
    EXPECT_EQ(AudioEngine::play2d(path("short.wav")), AudioEngine::kInvalidAudioId);
    EXPECT_EQ(log.lineCount(), 1) << log.text();
}

TEST_F(AudioEngineTest, OverlappingPlaysEachFinishOnce) {
    std::vector<int> ids;
    std::vector<int> finished;
    for (int i = 0; i < 3; ++i) {
        ids.push_back(AudioEngine::play2d(path("short.wav")));
        ASSERT_GE(ids.back(), 0);
        AudioEngine::setFinishCallback(ids.back(),
                                       [&](int id, const std::string&) { finished.push_back(id); });
    }
    EXPECT_NE(ids[0], ids[1]);
    EXPECT_NE(ids[1], ids[2]);
    ASSERT_TRUE(pumpUntil([&] { return finished.size() == 3; }));
    // Ends may arrive in any order. Comparing the sorted list with ids also requires that later
    // plays get higher ids.
    std::sort(finished.begin(), finished.end());
    EXPECT_EQ(finished, ids);
}

TEST_F(AudioEngineTest, PauseResumeAndStop) {
    // Looping, so that no natural end can set the flag and blur the check after stop.
    const int id = AudioEngine::play2d(path("long.wav"), true);
    ASSERT_GE(id, 0);
    EXPECT_TRUE(AudioEngine::isLoop(id));
    bool finished = false;
    AudioEngine::setFinishCallback(id, [&](int, const std::string&) { finished = true; });

    AudioEngine::pause(id);
    EXPECT_EQ(AudioEngine::getState(id), State::PAUSED);
    AudioEngine::resume(id);
    EXPECT_EQ(AudioEngine::getState(id), State::PLAYING);
    AudioEngine::pauseAll();
    EXPECT_EQ(AudioEngine::getState(id), State::PAUSED);
    AudioEngine::resumeAll();
    EXPECT_EQ(AudioEngine::getState(id), State::PLAYING);
    AudioEngine::setVolume(id, 0.25f);
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(id), 0.25f);

    // A stopped play reports no end of its own.
    AudioEngine::stop(id);
    EXPECT_EQ(AudioEngine::getState(id), State::ERROR);
    // Gives an end posted by mistake time to arrive before the flag is checked.
    std::this_thread::sleep_for(30ms);
    eng::Director::getInstance()->getTaskQueue().runPending();
    EXPECT_FALSE(finished);
}

TEST_F(AudioEngineTest, MissingOrBrokenFilesPlayNothing) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(AudioEngine::play2d(path("missing.wav")), AudioEngine::kInvalidAudioId);
    EXPECT_EQ(AudioEngine::play2d(path("broken.wav")), AudioEngine::kInvalidAudioId);
    EXPECT_EQ(AudioEngine::play2d(path("tiny.mp3")), AudioEngine::kInvalidAudioId);
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find("missing.wav"), std::string::npos);
    EXPECT_EQ(AudioEngine::getState(AudioEngine::kInvalidAudioId), State::ERROR);
    // Neither id belongs to a play; both calls must simply return and leave the engine able to
    // play.
    AudioEngine::stop(AudioEngine::kInvalidAudioId);
    AudioEngine::pause(12345);
    // A good file still plays afterwards.
    EXPECT_GE(AudioEngine::play2d(path("short.wav")), 0);
}

TEST_F(AudioEngineTest, PreloadCompletesOnTheMainThreadAndUncacheStopsPlays) {
    std::vector<std::pair<std::string, bool>> results;
    testing::internal::CaptureStderr();
    AudioEngine::preload(path("long.wav"), [&](bool ok) { results.emplace_back("long", ok); });
    AudioEngine::preload(path("missing.wav"), [&](bool ok) { results.emplace_back("missing", ok); });
    // The answer is known at once too.
    EXPECT_TRUE(AudioEngine::preload(path("short.wav")));
    EXPECT_FALSE(AudioEngine::preload(path("tiny.mp3")));
    testing::internal::GetCapturedStderr();
    // The return values are already known here, yet the callbacks still wait in the queue, even
    // the one for the missing file.
    EXPECT_TRUE(results.empty());
    // Asserted rather than expected, because the next lines index both entries. They must come in
    // the order of the preload calls.
    ASSERT_TRUE(pumpUntil([&] { return results.size() == 2; }));
    EXPECT_EQ(results[0], std::make_pair(std::string("long"), true));
    EXPECT_EQ(results[1], std::make_pair(std::string("missing"), false));

    const int id = AudioEngine::play2d(path("long.wav"));
    ASSERT_GE(id, 0);
    AudioEngine::uncache(path("long.wav"));
    EXPECT_EQ(AudioEngine::getState(id), State::ERROR);
    // Uncaching drops the loaded sound and its plays but does not bar the path, so the same file
    // can be played again.
    const int again = AudioEngine::play2d(path("long.wav"));
    EXPECT_GE(again, 0);
    AudioEngine::uncacheAll();
    EXPECT_EQ(AudioEngine::getState(again), State::ERROR);
}

}  // namespace
