// Audio engine: plays sound files on mixer channels so that several overlap, each play known by an
// audio id; finish callbacks and preload completions arrive on the main thread.
#pragma once

#include <functional>
#include <string>

namespace eng {

class TaskQueue;

class AudioEngine {
public:
    enum class AudioState { ERROR = -1, INITIALIZING = 0, PLAYING = 1, PAUSED = 2 };
    using FinishCallback = std::function<void(int audioId, const std::string& filePath)>;

    static constexpr int kInvalidAudioId = -1;
    // Plays that can sound at once; a play beyond them stops nothing and gives kInvalidAudioId.
    static constexpr int kMaxChannels = 32;

    // Opens the audio device on first use; false when no device could be opened (every play then
    // gives kInvalidAudioId). Called by every operation, so calling it is optional.
    static bool lazyInit();

    // A relative path resolves against the resource root. Volume is 0 to 1. Gives an id of 0 or
    // more, or kInvalidAudioId when nothing could be played (missing or unreadable file, no device,
    // every channel busy).
    static int play2d(const std::string& filePath, bool loop = false, float volume = 1.0f);

    static void stop(int audioId);
    static void stopAll();
    static void pause(int audioId);
    static void pauseAll();
    static void resume(int audioId);
    static void resumeAll();

    static void setVolume(int audioId, float volume);
    static float getVolume(int audioId);
    static bool isLoop(int audioId);
    // ERROR for an id that is not playing or paused (finished, stopped or never given).
    static AudioState getState(int audioId);

    // Runs on the main thread when the play ends by itself; not after stop() or end().
    static void setFinishCallback(int audioId, FinishCallback callback);

    // Loads the file into the cache now and gives whether it loaded (false also without a device); the
    // completion, when given, runs on the main thread with the same answer.
    static bool preload(const std::string& filePath, std::function<void(bool isSuccess)> callback = nullptr);
    // Drops a cached file, stopping its plays first.
    static void uncache(const std::string& filePath);
    static void uncacheAll();

    // Stops everything, empties the cache and closes the device; a later play opens it again.
    static void end();

    // Where callbacks are posted; null (the default) means the director's task queue. Once the queue is
    // gone, ends of plays still sounding are dropped, and the next play picks the director's queue again.
    static void setTaskQueue(TaskQueue* queue);
};

}  // namespace eng
