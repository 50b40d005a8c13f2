// Sound effects and background music over the engine's audio: the player's two volumes kept in the
// stored settings, the effects playing now, a music sequence, and optional preload-before-play.
#pragma once

#include <string>

class SoundMgr {
public:
    static constexpr const char* kEffectKey = "DATA_EFFECT";
    static constexpr const char* kBgmKey = "DATA_BGM";
    // What a play gives when it started a preload instead (auto-preload).
    static constexpr int kPreloading = -2;

    // Reads both volumes from the stored settings (1 when never stored).
    static void Init();
    // Sets and stores a volume; 0 switches effects (music) off.
    static void SetEftVolume(float volume);
    static void SetBgmVolume(float volume);
    static float GetSoundEftVol();
    static float GetSoundBgmVol();
    static bool IsEft();
    static bool IsBgm();

    // An audio id, the engine's invalid id when nothing started, or kPreloading. Effects default to
    // no loop and the effect volume.
    static int PlayEft(const std::string& path);
    static int PlayEft(const std::string& path, bool loop);
    static int PlayEft(const std::string& path, bool loop, float volume);
    // The music already playing from the same path is not restarted; other music it replaces is
    // stopped, also when paused. A preload (auto-preload) starts its music only if no later play or
    // stop came meanwhile. Music defaults to loop and the music volume.
    static int PlayBgm(const std::string& path);
    static int PlayBgm(const std::string& path, bool loop);
    static int PlayBgm(const std::string& path, bool loop, float volume);

    static void StopEft();
    static void PauseEft();
    static void ResumeEft();
    static void StopBgm();
    static void PauseBgm();
    static void ResumeBgm();
    static bool IsBgmPlaying();
    // The current music's audio id (invalid when none) and the path last asked for.
    static int GetBgmId();
    static const std::string& GetBgmPath();

    // Music files played one after another, from the first again after the last.
    static void SequenceBgmAdd(const std::string& path);
    static void SequenceBgmClear();
    static void SequenceBgmStart();

    // Every sound.
    static void Stop();
    static void Pause();
    static void Resume();

    // One audio id.
    static void Stop(int audioId);
    static void Pause(int audioId);
    static void Resume(int audioId);
    // The audio engine's state (1 is playing).
    static int getState(int audioId);
    static bool IsPlaying(int audioId);

    static void Preload(const std::string& path);
    static void Unload(const std::string& path);
    static void Unload();
    static void SetAutoPreload(bool autoPreload);
    static bool IsAutoPreload();

    // Shuts the audio engine down.
    static void End();
};
