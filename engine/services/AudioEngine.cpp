#include "engine/services/AudioEngine.h"
#include "engine/base/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "engine/app/Director.h"
#include "engine/scheduler/TaskQueue.h"
#include "engine/services/FileUtils.h"

namespace eng {

namespace {

struct Play {
    std::string path;
    int channel = -1;
    bool loop = false;
    bool paused = false;
    float volume = 1.0f;
    AudioEngine::FinishCallback callback;
};

struct Mixer {
    bool initialized = false;
    bool initFailed = false;
    int nextId = 0;
    TaskQueue::Poster queueOverride;
    bool saturationReported = false;
    std::map<std::string, Mix_Chunk*> cache;
    std::unordered_map<int, Play> plays;
};

Mixer& state() {
    static Mixer instance;
    return instance;
}

// The id playing on each channel, read by the mixer's thread when a channel ends. A channel is only
// given to a new play once the main thread has handled the end of the previous one (or stopped it),
// so the mixer never reads the id of a play that has not started on that channel.
std::atomic<int> channelIds[AudioEngine::kMaxChannels];
// Where the mixer's thread posts the ends of plays; guarded because the main thread replaces it.
std::mutex callbackQueueMutex;
TaskQueue::Poster callbackQueue;

void finishPlay(int audioId);

void onChannelFinished(int channel) {
    if (channel < 0 || channel >= AudioEngine::kMaxChannels) return;
    const int audioId = channelIds[channel].load();
    if (audioId == AudioEngine::kInvalidAudioId) return;
    std::lock_guard<std::mutex> lock(callbackQueueMutex);
    callbackQueue.post([audioId] { finishPlay(audioId); });
}

void releaseChannel(const Play& play, int audioId) {
    int expected = audioId;
    if (play.channel >= 0)
        channelIds[play.channel].compare_exchange_strong(expected, AudioEngine::kInvalidAudioId);
}

// Main thread: the end of a play reported by the mixer. Ends of plays that were stopped are ignored.
void finishPlay(int audioId) {
    auto it = state().plays.find(audioId);
    if (it == state().plays.end()) return;
    Play play = std::move(it->second);
    state().plays.erase(it);
    releaseChannel(play, audioId);
    if (play.callback) play.callback(audioId, play.path);
}

// The set queue while it lasts, else the current director's.
void refreshQueue() {
    TaskQueue::Poster queue = state().queueOverride.isOpen()
                                  ? state().queueOverride
                                  : Director::getInstance()->getTaskQueue().poster();
    std::lock_guard<std::mutex> lock(callbackQueueMutex);
    callbackQueue = std::move(queue);
}

// Starts SDL's audio and the mixer; on failure leaves both shut with SDL's error set.
bool openDevice() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) == 0) return true;
    const std::string error = Mix_GetError();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    SDL_SetError("%s", error.c_str());
    return false;
}

// When every channel sounds, a new effect replaces the oldest one-shot play (ids grow with time), as a
// mixer would: the newest shot is the one the player should hear. The replaced play has ended, so whoever
// waits for its end hears of it now.
int takeOldestEffectChannel() {
    int oldest = AudioEngine::kInvalidAudioId;
    for (const auto& [audioId, play] : state().plays) {
        if (play.loop || play.paused) continue;
        if (oldest == AudioEngine::kInvalidAudioId || audioId < oldest) oldest = audioId;
    }
    if (oldest == AudioEngine::kInvalidAudioId) return -1;
    Play replaced = state().plays[oldest];
    AudioEngine::stop(oldest);
    if (replaced.callback) replaced.callback(oldest, replaced.path);
    return replaced.channel;
}

int freeChannel() {
    for (int channel = 0; channel < AudioEngine::kMaxChannels; ++channel) {
        if (channelIds[channel].load() == AudioEngine::kInvalidAudioId && !Mix_Playing(channel))
            return channel;
    }
    return -1;
}

Mix_Chunk* loadChunk(const std::string& filePath) {
    auto cached = state().cache.find(filePath);
    if (cached != state().cache.end()) return cached->second;
    Mix_Chunk* chunk = nullptr;
    if (FileUtils::getInstance()->isFileExist(filePath)) {
        // The file is closed here: SDL_mixer 2.6 leaves it open when it gives up on a file too short to
        // tell its format.
        if (SDL_RWops* file =
                SDL_RWFromFile(FileUtils::getInstance()->fullPathForFilename(filePath).c_str(), "rb")) {
            chunk = Mix_LoadWAV_RW(file, 0);
            SDL_RWclose(file);
        }
    }
    if (!chunk) {
        eng::logError("AudioEngine: cannot load %s: %s", filePath.c_str(),
                      FileUtils::getInstance()->isFileExist(filePath) ? Mix_GetError() : "no such file");
        return nullptr;
    }
    state().cache[filePath] = chunk;
    return chunk;
}

int mixerVolume(float volume) {
    return static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f);
}

Play* findPlay(int audioId) {
    auto it = state().plays.find(audioId);
    return it == state().plays.end() ? nullptr : &it->second;
}

std::vector<int> playIds() {
    std::vector<int> ids;
    for (const auto& entry : state().plays)
        ids.push_back(entry.first);
    return ids;
}

}  // namespace

bool AudioEngine::lazyInit() {
    Mixer& audio = state();
    if (audio.initialized) return true;
    if (audio.initFailed) return false;
    for (std::atomic<int>& id : channelIds)
        id = kInvalidAudioId;
    if (!openDevice()) {
        // A machine without a sound device still runs the game: plays go silently through SDL's
        // dummy driver, and their ends are still reported.
        const std::string reason = SDL_GetError();
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        if (!openDevice()) {
            eng::logError("AudioEngine: cannot open an audio device: %s", reason.c_str());
            audio.initFailed = true;
            return false;
        }
        eng::logError("AudioEngine: no audio device (%s); sound plays silently", reason.c_str());
    }
    Mix_AllocateChannels(kMaxChannels);
    Mix_ChannelFinished(onChannelFinished);
    audio.initialized = true;
    return true;
}

int AudioEngine::play2d(const std::string& filePath, bool loop, float volume) {
    if (!lazyInit()) return kInvalidAudioId;
    refreshQueue();
    Mix_Chunk* chunk = loadChunk(filePath);
    if (!chunk) return kInvalidAudioId;
    int channel = freeChannel();
    if (channel < 0) channel = takeOldestEffectChannel();
    if (channel < 0) {
        if (!state().saturationReported)
            eng::logError(
                "AudioEngine: every channel holds a looping or watched sound; %s and later sounds are "
                "dropped until one ends",
                filePath.c_str());
        state().saturationReported = true;
        return kInvalidAudioId;
    }
    state().saturationReported = false;
    const int audioId = state().nextId++;
    channelIds[channel] = audioId;
    Mix_Volume(channel, mixerVolume(volume));
    if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) {
        eng::logError("AudioEngine: cannot play %s: %s", filePath.c_str(), Mix_GetError());
        channelIds[channel] = kInvalidAudioId;
        return kInvalidAudioId;
    }
    state().plays[audioId] = Play{filePath, channel, loop, false, std::clamp(volume, 0.0f, 1.0f), nullptr};
    return audioId;
}

void AudioEngine::stop(int audioId) {
    auto it = state().plays.find(audioId);
    if (it == state().plays.end()) return;
    const Play play = std::move(it->second);
    // Removed first, so that the end the mixer reports for the halt is ignored.
    state().plays.erase(it);
    Mix_HaltChannel(play.channel);
    releaseChannel(play, audioId);
}

void AudioEngine::stopAll() {
    for (int audioId : playIds())
        stop(audioId);
}

void AudioEngine::pause(int audioId) {
    if (Play* play = findPlay(audioId)) {
        Mix_Pause(play->channel);
        play->paused = true;
    }
}

void AudioEngine::pauseAll() {
    for (int audioId : playIds())
        pause(audioId);
}

void AudioEngine::resume(int audioId) {
    if (Play* play = findPlay(audioId)) {
        Mix_Resume(play->channel);
        play->paused = false;
    }
}

void AudioEngine::resumeAll() {
    for (int audioId : playIds())
        resume(audioId);
}

void AudioEngine::setVolume(int audioId, float volume) {
    if (Play* play = findPlay(audioId)) {
        play->volume = std::clamp(volume, 0.0f, 1.0f);
        Mix_Volume(play->channel, mixerVolume(volume));
    }
}

float AudioEngine::getVolume(int audioId) {
    const Play* play = findPlay(audioId);
    return play ? play->volume : 0.0f;
}

bool AudioEngine::isLoop(int audioId) {
    const Play* play = findPlay(audioId);
    return play && play->loop;
}

AudioEngine::AudioState AudioEngine::getState(int audioId) {
    const Play* play = findPlay(audioId);
    if (!play) return AudioState::ERROR;
    return play->paused ? AudioState::PAUSED : AudioState::PLAYING;
}

void AudioEngine::setFinishCallback(int audioId, FinishCallback callback) {
    if (Play* play = findPlay(audioId)) play->callback = std::move(callback);
}

bool AudioEngine::preload(const std::string& filePath, std::function<void(bool isSuccess)> callback) {
    const bool ok = lazyInit() && loadChunk(filePath) != nullptr;
    if (!callback) return ok;
    refreshQueue();
    std::lock_guard<std::mutex> lock(callbackQueueMutex);
    callbackQueue.post([callback = std::move(callback), ok] { callback(ok); });
    return ok;
}

void AudioEngine::uncache(const std::string& filePath) {
    auto cached = state().cache.find(filePath);
    if (cached == state().cache.end()) return;
    for (int audioId : playIds()) {
        if (state().plays[audioId].path == filePath) stop(audioId);
    }
    Mix_FreeChunk(cached->second);
    state().cache.erase(cached);
}

void AudioEngine::uncacheAll() {
    stopAll();
    for (auto& entry : state().cache)
        Mix_FreeChunk(entry.second);
    state().cache.clear();
}

void AudioEngine::end() {
    Mixer& audio = state();
    if (audio.initialized) {
        uncacheAll();
        Mix_ChannelFinished(nullptr);
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    audio.initialized = false;
    audio.initFailed = false;
    audio.plays.clear();
}

void AudioEngine::setTaskQueue(TaskQueue* queue) {
    state().queueOverride = queue ? queue->poster() : TaskQueue::Poster();
    // Plays already sounding report to the new queue as well, not to one that may be about to go.
    refreshQueue();
}

}  // namespace eng
