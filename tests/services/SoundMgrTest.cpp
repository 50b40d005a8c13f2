/*
 * Runs SoundMgr on the real AudioEngine with small generated WAV files. Requests go to SoundMgr,
 * which plays at once or, with auto preload on, answers kPreloading and plays when a task on the
 * Director's queue runs; tests run that queue by hand with pump. Music has one current id and a
 * remembered path, while several effects can sound together. Volumes live in UserDefault, so the
 * store must be opened before Init reads them. All of this is static state, which TearDown takes
 * apart before the next test.
 */
#include "services/SoundMgr.h"

#include <gtest/gtest.h>
#include <unistd.h>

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
#include "engine/services/AudioEngine.h"
#include "engine/services/UserDefault.h"

#include "support/WavFile.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using eng::AudioEngine;

using testsupport::writeWav;

class SoundMgrTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Must come first: path() builds on dir_.
        dir_ = fs::temp_directory_path() / ("brickmoor-sound-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        for (const char* name : {"a.wav", "b.wav", "c.wav"})
            writeWav(path(name), 0.05);
        // The long files must still be sounding when a test checks them; the short ones let a test
        // wait for a track to end.
        writeWav(path("long.wav"), 3.0);
        writeWav(path("long2.wav"), 3.0);
    }
    static void TearDownTestSuite() { fs::remove_all(dir_); }
    void SetUp() override {
        eng::UserDefault::setDatabasePath(settingsPath());
        SoundMgr::Init();
    }
    void TearDown() override {
        SoundMgr::Stop();
        SoundMgr::SequenceBgmClear();
        SoundMgr::SetAutoPreload(false);
        SoundMgr::Unload();
        SoundMgr::End();
        // Runs the tasks still queued before destroyInstance below. It must not come later, since
        // getInstance would be asked for a Director already taken down.
        pump();
        eng::UserDefault::setDatabasePath("");
        fs::remove(settingsPath());
        eng::Director::destroyInstance();
    }

    static std::string path(const std::string& name) { return (dir_ / name).string(); }
    // Works only while a test runs, because current_test_info() is null otherwise; the suite-wide
    // set-up and tear-down cannot use it.
    static std::string settingsPath() {
        return path(std::string("settings-") +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".sqlite");
    }
    static void pump() { eng::Director::getInstance()->getTaskQueue().runPending(); }
    static bool pumpUntil(const std::function<bool()>& condition) {
        // The condition is tested before the clock, so one that already holds returns true without
        // pumping. A steady clock keeps the five seconds right when the system time changes.
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            pump();
            // Gives playback time to move on between two looks.
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    // How many sounds below a fresh play's id are still sounding (ids are handed out in order).
    static int soundingBefore(int probe) {
        // With a probe of 7 this asks about ids 0 to 6, which finds sounds SoundMgr no longer
        // counts as current, such as a second copy of the music.
        int sounding = 0;
        for (int id = 0; id < probe; ++id)
            sounding += SoundMgr::IsPlaying(id) ? 1 : 0;
        return sounding;
    }
    static int probePlay() {
        // Goes straight to the engine, past SoundMgr's volumes and preloading, so it yields an id
        // even when the sound is off. The play is stopped at once, as only its id matters as an
        // upper bound.
        const int probe = AudioEngine::play2d(path("a.wav"));
        EXPECT_GE(probe, 0);
        AudioEngine::stop(probe);
        return probe;
    }

    static inline fs::path dir_;
};

TEST_F(SoundMgrTest, EffectVolumeZeroPlaysNothingAndStopsWhatPlays) {
    // One looping and one single effect, since volume zero has to stop both kinds.
    const int looping = SoundMgr::PlayEft(path("long.wav"), true);
    const int once = SoundMgr::PlayEft(path("long2.wav"));
    ASSERT_GE(looping, 0);
    ASSERT_GE(once, 0);
    EXPECT_TRUE(SoundMgr::IsPlaying(looping));
    EXPECT_TRUE(SoundMgr::IsPlaying(once));

    SoundMgr::SetEftVolume(0);
    EXPECT_FALSE(SoundMgr::IsEft());
    EXPECT_FALSE(SoundMgr::IsPlaying(looping));
    EXPECT_FALSE(SoundMgr::IsPlaying(once));
    EXPECT_EQ(SoundMgr::PlayEft(path("a.wav")), AudioEngine::kInvalidAudioId);
    // Volume zero stops effects and does not merely pause them, so there is nothing for a resume
    // to bring back.
    SoundMgr::ResumeEft();
    EXPECT_FALSE(SoundMgr::IsPlaying(looping));

    SoundMgr::SetEftVolume(0.5f);
    const int again = SoundMgr::PlayEft(path("long.wav"));
    ASSERT_GE(again, 0);
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(again), 0.5f);
    SoundMgr::SetEftVolume(0.25f);  // reaches the effects already playing
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(again), 0.25f);
}

TEST_F(SoundMgrTest, AFileThatCannotPlayIsNotRecorded) {
    EXPECT_EQ(SoundMgr::PlayEft(path("missing.wav")), AudioEngine::kInvalidAudioId);
    // A failed play must not become the current music either, or IsBgmPlaying would refer to a
    // sound that does not exist.
    EXPECT_EQ(SoundMgr::PlayBgm(path("missing.wav")), AudioEngine::kInvalidAudioId);
    EXPECT_FALSE(SoundMgr::IsBgmPlaying());
}

TEST_F(SoundMgrTest, TheSameMusicIsNotRestarted) {
    const int first = SoundMgr::PlayBgm(path("long.wav"));
    ASSERT_GE(first, 0);
    EXPECT_TRUE(AudioEngine::isLoop(first));
    // Asking for the path that already plays returns the same id, and the music goes on from where
    // it was.
    EXPECT_EQ(SoundMgr::PlayBgm(path("long.wav")), first);
    EXPECT_TRUE(SoundMgr::IsPlaying(first));

    // A different path stops the old music and takes its place as the current one.
    const int second = SoundMgr::PlayBgm(path("long2.wav"), false);
    ASSERT_GE(second, 0);
    EXPECT_NE(second, first);
    EXPECT_FALSE(SoundMgr::IsPlaying(first));
    EXPECT_TRUE(SoundMgr::IsBgmPlaying());
    EXPECT_EQ(SoundMgr::GetBgmId(), second);

    SoundMgr::StopBgm();
    EXPECT_FALSE(SoundMgr::IsBgmPlaying());
    EXPECT_EQ(SoundMgr::GetBgmId(), AudioEngine::kInvalidAudioId);
}

TEST_F(SoundMgrTest, MusicVolumeZeroPausesAndAVolumeResumesTheSameMusic) {
    const int music = SoundMgr::PlayBgm(path("long.wav"));
    ASSERT_GE(music, 0);
    SoundMgr::SetBgmVolume(0);
    // Music is paused at volume zero, whereas effects are stopped.
    EXPECT_EQ(AudioEngine::getState(music), AudioEngine::AudioState::PAUSED);
    // The request is refused but its path is remembered, and that path decides what starts when
    // the volume returns.
    EXPECT_EQ(SoundMgr::PlayBgm(path("long2.wav")), AudioEngine::kInvalidAudioId);  // music is off
    EXPECT_EQ(SoundMgr::GetBgmPath(), path("long2.wav"));

    // Switched on again: the music last asked for starts, at the new volume.
    SoundMgr::SetBgmVolume(0.5f);
    ASSERT_TRUE(SoundMgr::IsBgmPlaying());
    // A new id is expected because the remembered path is now long2.wav; the paused long.wav is
    // not resumed.
    EXPECT_NE(SoundMgr::GetBgmId(), music);
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(SoundMgr::GetBgmId()), 0.5f);

    SoundMgr::Pause();
    EXPECT_FALSE(SoundMgr::IsBgmPlaying());
    SoundMgr::Resume();
    EXPECT_TRUE(SoundMgr::IsBgmPlaying());
}

TEST_F(SoundMgrTest, ResumingWhileMusicIsSwitchedOffStartsNothing) {
    const int music = SoundMgr::PlayBgm(path("long.wav"));
    ASSERT_GE(music, 0);
    SoundMgr::SetBgmVolume(0);
    // Back from the background: the music the player switched off stays off.
    SoundMgr::Resume();
    EXPECT_EQ(AudioEngine::getState(music), AudioEngine::AudioState::PAUSED);
    EXPECT_FALSE(SoundMgr::IsBgmPlaying());
    // Nor is the last music asked for started again when none is current.
    SoundMgr::Stop();
    // Stop has left no current music and the volume is still zero, so the remembered path alone
    // must not start anything.
    SoundMgr::ResumeBgm();
    EXPECT_FALSE(SoundMgr::IsBgmPlaying());
    // Counts over all earlier ids, because a track started by mistake need not be the current one.
    EXPECT_EQ(soundingBefore(probePlay()), 0);
}

TEST_F(SoundMgrTest, MusicReplacedWhilePausedIsFreedSoEffectsKeepTheirChannels) {
    // Music switched off, replaced, switched on again: more times than there are mixer channels.
    for (int cycle = 0; cycle < AudioEngine::kMaxChannels + 4; ++cycle) {
        SoundMgr::SetBgmVolume(0);
        // The path alternates between cycles, so from the second cycle on the paused music is
        // replaced and not resumed. One track left paused per cycle would use up the channels
        // before the loop ends, and the effect below would get none.
        SoundMgr::PlayBgm(path(cycle % 2 == 0 ? "long.wav" : "long2.wav"));
        SoundMgr::SetBgmVolume(1);
        ASSERT_TRUE(SoundMgr::IsBgmPlaying()) << "cycle " << cycle;
    }
    EXPECT_GE(SoundMgr::PlayEft(path("a.wav")), 0);
    int held = 0;
    // Ids below the current music belong to earlier tracks; one still PAUSED would be holding a
    // channel.
    for (int id = 0; id < SoundMgr::GetBgmId(); ++id)
        held += AudioEngine::getState(id) == AudioEngine::AudioState::PAUSED ? 1 : 0;
    EXPECT_EQ(held, 0);
}

TEST_F(SoundMgrTest, APreloadStartsItsMusicOnlyIfItIsStillTheLatestRequest) {
    SoundMgr::SetAutoPreload(true);
    // The same music asked for twice while it loads: one copy plays.
    EXPECT_EQ(SoundMgr::PlayBgm(path("long.wav")), SoundMgr::kPreloading);
    EXPECT_EQ(SoundMgr::PlayBgm(path("long.wav")), SoundMgr::kPreloading);
    pump();
    ASSERT_TRUE(SoundMgr::IsBgmPlaying());
    // Stopping the one current id should leave silence, so whatever still sounds must be another
    // copy started by the second request.
    SoundMgr::Stop(SoundMgr::GetBgmId());
    EXPECT_EQ(soundingBefore(probePlay()), 0) << "a second copy of the music is playing";

    // Stopped while it loads: nothing plays afterwards.
    EXPECT_EQ(SoundMgr::PlayBgm(path("long2.wav")), SoundMgr::kPreloading);
    // Withdraws the request while its load is pending. The load still finishes in pump, but then
    // finds its music no longer wanted.
    SoundMgr::StopBgm();
    pump();
    EXPECT_FALSE(SoundMgr::IsBgmPlaying());
    EXPECT_EQ(soundingBefore(probePlay()), 0);
}

TEST_F(SoundMgrTest, AutoPreloadLoadsFirstThenPlays) {
    // Played before auto preload is on, so it returns a real id at once and gives the base for
    // predicting the next one.
    const int before = SoundMgr::PlayEft(path("long.wav"));
    ASSERT_GE(before, 0);
    SoundMgr::Stop(before);

    SoundMgr::SetAutoPreload(true);
    EXPECT_TRUE(SoundMgr::IsAutoPreload());
    EXPECT_EQ(SoundMgr::PlayEft(path("long2.wav")), SoundMgr::kPreloading);
    // Audio ids are handed out in order: the preload's play is the next one.
    EXPECT_FALSE(SoundMgr::IsPlaying(before + 1));
    pump();
    EXPECT_TRUE(SoundMgr::IsPlaying(before + 1));
    // Preloaded now: the next play starts at once.
    EXPECT_GE(SoundMgr::PlayEft(path("long2.wav")), 0);

    // A failed preload marks nothing and plays nothing.
    EXPECT_EQ(SoundMgr::PlayEft(path("missing.wav")), SoundMgr::kPreloading);
    pump();
    // Had the failed file been marked as loaded, this call would have tried to play it at once and
    // not answered kPreloading again.
    EXPECT_EQ(SoundMgr::PlayEft(path("missing.wav")), SoundMgr::kPreloading);

    EXPECT_EQ(SoundMgr::PlayBgm(path("long.wav")), SoundMgr::kPreloading);
    EXPECT_FALSE(SoundMgr::IsBgmPlaying());
    pump();
    EXPECT_TRUE(SoundMgr::IsBgmPlaying());

    // Music asked for while another was loading: only the latest starts.
    SoundMgr::StopBgm();
    // Forgets what is loaded. Otherwise long.wav, loaded just above, would start at once and no
    // two loads would be pending together.
    SoundMgr::Unload();
    EXPECT_EQ(SoundMgr::PlayBgm(path("long.wav")), SoundMgr::kPreloading);
    EXPECT_EQ(SoundMgr::PlayBgm(path("long2.wav")), SoundMgr::kPreloading);
    pump();
    ASSERT_TRUE(SoundMgr::IsBgmPlaying());
    EXPECT_EQ(SoundMgr::GetBgmPath(), path("long2.wav"));
}

TEST_F(SoundMgrTest, APreloadEndingAfterTheSoundWasSwitchedOffPlaysNothing) {
    SoundMgr::SetAutoPreload(true);
    const int effectsBefore = SoundMgr::PlayEft(path("long.wav"));
    ASSERT_EQ(effectsBefore, SoundMgr::kPreloading);
    ASSERT_EQ(SoundMgr::PlayBgm(path("long2.wav")), SoundMgr::kPreloading);
    // Both volumes go to zero after the requests and before pump, so each load ends with its sound
    // switched off and has to look at the volume again.
    SoundMgr::SetEftVolume(0);
    SoundMgr::SetBgmVolume(0);
    pump();
    EXPECT_FALSE(SoundMgr::IsBgmPlaying());
    EXPECT_EQ(SoundMgr::GetBgmId(), AudioEngine::kInvalidAudioId);
    SoundMgr::SetEftVolume(1);
    // Nothing started while the sound was off: no effect to resume, and the music waits for its switch.
    const int probe = SoundMgr::PlayEft(path("long.wav"));
    // A real id, not kPreloading, shows that the load did finish while effects were off and only
    // the play was left out. The id then bounds the search for sounds started earlier.
    ASSERT_GE(probe, 0);
    SoundMgr::Stop(probe);
    for (int id = 0; id < probe; ++id)
        EXPECT_FALSE(SoundMgr::IsPlaying(id)) << id;

    SoundMgr::SetBgmVolume(1);
    // Needs no pump: long2.wav was loaded above and its path was remembered, so raising the volume
    // starts it directly.
    EXPECT_TRUE(SoundMgr::IsBgmPlaying());
    EXPECT_EQ(SoundMgr::GetBgmPath(), path("long2.wav"));
}

TEST_F(SoundMgrTest, ASequenceOfThreeTracksWrapsAround) {
    for (const char* name : {"a.wav", "b.wav", "c.wav"})
        SoundMgr::SequenceBgmAdd(path(name));
    SoundMgr::SequenceBgmStart();
    ASSERT_TRUE(SoundMgr::IsBgmPlaying());
    // Tracks of a sequence must not loop, since it is the end of one that starts the next.
    EXPECT_FALSE(AudioEngine::isLoop(SoundMgr::GetBgmId()));
    std::vector<std::string> heard{SoundMgr::GetBgmPath()};
    for (int step = 0; step < 3; ++step) {
        const int current = SoundMgr::GetBgmId();
        // A changed current id marks the step to the next track. Three steps from a.wav give
        // b.wav, c.wav and a.wav again.
        ASSERT_TRUE(pumpUntil([&] { return SoundMgr::GetBgmId() != current; })) << "step " << step;
        heard.push_back(SoundMgr::GetBgmPath());
    }
    EXPECT_EQ(heard, (std::vector<std::string>{path("a.wav"), path("b.wav"), path("c.wav"), path("a.wav")}));

    // Without a sequence a track that ends starts nothing.
    SoundMgr::SequenceBgmClear();
    const int last = SoundMgr::GetBgmId();
    ASSERT_TRUE(pumpUntil([&] { return !SoundMgr::IsPlaying(last); }));
    // One more run of the queue, in case the task for the track's end arrived after the sound had
    // stopped.
    pump();
    // The id of the finished track stays current, so an id alone does not mean music is playing;
    // IsBgmPlaying tells that.
    EXPECT_EQ(SoundMgr::GetBgmId(), last);
    EXPECT_FALSE(SoundMgr::IsBgmPlaying());
}

TEST_F(SoundMgrTest, VolumesSurviveARestart) {
    SoundMgr::SetEftVolume(0);
    SoundMgr::SetBgmVolume(0.3f);

    // Another player's store: full volume when nothing was stored.
    const std::string other = settingsPath() + ".other";
    eng::UserDefault::setDatabasePath(other);
    // Init replaces the volumes in memory with those of the open store, so the zero and 0.3 set
    // above must not carry over.
    SoundMgr::Init();
    EXPECT_TRUE(SoundMgr::IsEft());
    EXPECT_FLOAT_EQ(SoundMgr::GetSoundEftVol(), 1.0f);
    EXPECT_FLOAT_EQ(SoundMgr::GetSoundBgmVol(), 1.0f);

    // Back to the first store, opened afresh as after a restart.
    eng::UserDefault::setDatabasePath(settingsPath());
    SoundMgr::Init();
    EXPECT_FALSE(SoundMgr::IsEft());
    EXPECT_FLOAT_EQ(SoundMgr::GetSoundBgmVol(), 0.3f);
    // TearDown removes only settingsPath(), so the second store has to be removed here.
    fs::remove(other);
}

}  // namespace
