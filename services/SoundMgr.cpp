/*
 * Plays effects and music through the audio engine while one shared state records what is playing,
 * the volumes, the music last asked for and the sequence. Engine callbacks reach that same state
 * later, to forget finished effects, start preloaded files and move the sequence on. Music
 * requests carry a number so that late preloads can tell whether they still count. Init has to run
 * before the stored volumes take effect; until then both are 1.
 */
#include "services/SoundMgr.h"

#include <unordered_map>
#include <vector>

#include "engine/services/AudioEngine.h"
#include "engine/services/UserDefault.h"

namespace {

using eng::AudioEngine;

struct SoundState {
    float effectVolume = 1.0f;
    float bgmVolume = 1.0f;
    std::unordered_map<int, std::string> playingEffects;
    // Keeps its value while the music is paused, so a valid id does not mean that something is
    // audible; IsBgmPlaying asks the engine as well.
    int bgmId = AudioEngine::kInvalidAudioId;
    std::string bgmPath;
    bool bgmLoop = true;
    // Counts music requests (plays and stops): a preload's completion starts its music only while its
    // request is still the latest.
    unsigned bgmRequest = 0;
    // Paths whose preload succeeded; a failed one leaves no entry, so the next play with
    // auto-preload tries again.
    std::unordered_map<std::string, bool> preloaded;
    bool autoPreload = false;
    std::vector<std::string> sequence;
    int sequenceIndex = 0;
};

SoundState& sound() {
    static SoundState state;
    return state;
}

bool isPreloaded(const std::string& path) {
    const auto it = sound().preloaded.find(path);
    return it != sound().preloaded.end() && it->second;
}

int startEft(const std::string& path, bool loop, float volume) {
    const int id = AudioEngine::play2d(path, loop, volume);
    // A failed start is never recorded, so the loops over playing effects meet only ids that the
    // engine gave out.
    if (id == AudioEngine::kInvalidAudioId) return id;
    sound().playingEffects.emplace(id, path);
    AudioEngine::setFinishCallback(
        id, [](int finished, const std::string&) { sound().playingEffects.erase(finished); });
    return id;
}

int startBgm(const std::string& path, bool loop, float volume) {
    SoundState& state = sound();
    state.bgmId = AudioEngine::play2d(path, loop, volume);
    if (state.bgmId != AudioEngine::kInvalidAudioId) {
        // With a sequence present, the end of one piece starts the next. The index may step past
        // the end here, because SequenceBgmStart wraps it.
        AudioEngine::setFinishCallback(state.bgmId, [](int, const std::string&) {
            if (sound().sequence.empty()) return;
            ++sound().sequenceIndex;
            SoundMgr::SequenceBgmStart();
        });
    }
    return state.bgmId;
}

}  // namespace

void SoundMgr::Init() {
    eng::UserDefault* settings = eng::UserDefault::getInstance();
    sound().effectVolume = settings->getFloatForKey(kEffectKey, 1.0f);
    sound().bgmVolume = settings->getFloatForKey(kBgmKey, 1.0f);
}

void SoundMgr::SetEftVolume(float volume) {
    sound().effectVolume = volume;
    eng::UserDefault* settings = eng::UserDefault::getInstance();
    settings->setFloatForKey(kEffectKey, volume);
    settings->flush();
    // Switching off stops the effects for good, which leaves the loop below nothing to do. Any
    // other volume is applied to the effects already playing, including those started with a
    // volume of their own.
    if (volume == 0.0f) StopEft();
    for (const auto& [id, path] : sound().playingEffects)
        AudioEngine::setVolume(id, volume);
}

void SoundMgr::SetBgmVolume(float volume) {
    SoundState& state = sound();
    state.bgmVolume = volume;
    eng::UserDefault* settings = eng::UserDefault::getInstance();
    settings->setFloatForKey(kBgmKey, volume);
    settings->flush();
    // Music is paused at 0, not stopped like effects, so that a later non-zero volume continues it
    // from the same place. If no music has an id, ResumeBgm starts the remembered path again.
    if (volume == 0.0f) {
        if (state.bgmId != AudioEngine::kInvalidAudioId) AudioEngine::pause(state.bgmId);
    } else if (!IsBgmPlaying()) {
        ResumeBgm();
    }
    // Asked again because the resume above may just have started the music, which then needs the
    // new volume.
    if (IsBgmPlaying()) AudioEngine::setVolume(state.bgmId, volume);
}

float SoundMgr::GetSoundEftVol() {
    return sound().effectVolume;
}

float SoundMgr::GetSoundBgmVol() {
    return sound().bgmVolume;
}

bool SoundMgr::IsEft() {
    return sound().effectVolume != 0.0f;
}

bool SoundMgr::IsBgm() {
    return sound().bgmVolume != 0.0f;
}

int SoundMgr::PlayEft(const std::string& path) {
    return PlayEft(path, false, sound().effectVolume);
}

int SoundMgr::PlayEft(const std::string& path, bool loop) {
    return PlayEft(path, loop, sound().effectVolume);
}

int SoundMgr::PlayEft(const std::string& path, bool loop, float volume) {
    // The stored effect volume is also the switch: at 0 even a call with its own volume plays
    // nothing.
    if (sound().effectVolume == 0.0f) return AudioEngine::kInvalidAudioId;
    if (sound().autoPreload && !isPreloaded(path)) {
        AudioEngine::preload(path, [path, loop, volume](bool ok) {
            if (!ok) return;
            sound().preloaded[path] = true;
            // Effects switched off while the file was loading stay silent.
            if (sound().effectVolume != 0.0f) startEft(path, loop, volume);
        });
        // No audio id exists yet, so the caller gets a marker that cannot be used to stop or pause
        // this effect.
        return kPreloading;
    }
    return startEft(path, loop, volume);
}

int SoundMgr::PlayBgm(const std::string& path) {
    return PlayBgm(path, true, sound().bgmVolume);
}

int SoundMgr::PlayBgm(const std::string& path, bool loop) {
    return PlayBgm(path, loop, sound().bgmVolume);
}

int SoundMgr::PlayBgm(const std::string& path, bool loop, float volume) {
    SoundState& state = sound();
    // Paused music does not count as playing, so asking for its path again starts it from the
    // beginning.
    if (IsBgmPlaying() && state.bgmPath == path) return state.bgmId;
    // Path and loop are noted before the volume check, so music asked for while switched off can
    // be started later by ResumeBgm.
    state.bgmPath = path;
    state.bgmLoop = loop;
    // The music being replaced is freed even when it is only paused (music volume 0): left paused it
    // would hold its mixer channel for good.
    StopBgm();  // also makes any earlier request stale
    // Must be read after StopBgm, which raises the counter. If it stood at 4, this request is 5; a
    // second play makes it 6, and the first preload then finds 6 instead of 5 and only marks its
    // file as loaded.
    const unsigned request = state.bgmRequest;
    if (state.bgmVolume == 0.0f) return state.bgmId;
    if (state.autoPreload && !isPreloaded(path)) {
        AudioEngine::preload(path, [path, loop, volume, request](bool ok) {
            if (!ok) return;
            sound().preloaded[path] = true;
            // Only the latest request starts: a later play or a stop meanwhile wins. Music switched
            // off meanwhile starts when it is switched on again (ResumeBgm).
            if (sound().bgmRequest == request && sound().bgmVolume != 0.0f) startBgm(path, loop, volume);
        });
        return kPreloading;
    }
    return startBgm(path, loop, volume);
}

void SoundMgr::StopEft() {
    // The map is moved out first, so a finish callback run during a stop erases from the member
    // and not from the map being walked. The clear makes the moved-from map surely empty.
    auto playing = std::move(sound().playingEffects);
    sound().playingEffects.clear();
    for (const auto& [id, path] : playing)
        AudioEngine::stop(id);
}

void SoundMgr::PauseEft() {
    for (const auto& [id, path] : sound().playingEffects)
        AudioEngine::pause(id);
}

void SoundMgr::ResumeEft() {
    // While effects are switched off, paused ones stay paused.
    if (sound().effectVolume == 0.0f) return;
    for (const auto& [id, path] : sound().playingEffects)
        AudioEngine::resume(id);
}

void SoundMgr::StopBgm() {
    SoundState& state = sound();
    ++state.bgmRequest;  // a preload still running starts nothing
    if (state.bgmId == AudioEngine::kInvalidAudioId) return;
    AudioEngine::stop(state.bgmId);
    state.bgmId = AudioEngine::kInvalidAudioId;
}

void SoundMgr::PauseBgm() {
    if (sound().bgmId != AudioEngine::kInvalidAudioId) AudioEngine::pause(sound().bgmId);
}

void SoundMgr::ResumeBgm() {
    SoundState& state = sound();
    if (state.bgmVolume == 0.0f) return;
    // With no current id the last path is played from the start with its own loop setting, but at
    // the stored music volume. This also holds after StopBgm, which keeps the path.
    if (state.bgmId == AudioEngine::kInvalidAudioId) {
        // Nothing was ever asked for: there is no music to start again.
        if (!state.bgmPath.empty()) PlayBgm(state.bgmPath, state.bgmLoop, state.bgmVolume);
    } else {
        AudioEngine::resume(state.bgmId);
    }
}

bool SoundMgr::IsBgmPlaying() {
    return sound().bgmId != AudioEngine::kInvalidAudioId && IsPlaying(sound().bgmId);
}

int SoundMgr::GetBgmId() {
    return sound().bgmId;
}

const std::string& SoundMgr::GetBgmPath() {
    return sound().bgmPath;
}

void SoundMgr::SequenceBgmAdd(const std::string& path) {
    sound().sequence.push_back(path);
    // An explicit start after an addition begins with the first file again.
    sound().sequenceIndex = 0;
}

void SoundMgr::SequenceBgmClear() {
    // The music playing now goes on; when it ends, its finish callback sees the empty list and
    // starts nothing.
    sound().sequence.clear();
    sound().sequenceIndex = 0;
}

void SoundMgr::SequenceBgmStart() {
    SoundState& state = sound();
    if (state.sequence.empty()) return;
    // Wraps at the end: with three files the index goes 0, 1, 2, and the 3 left by the finish
    // callback becomes 0.
    if (state.sequenceIndex < 0 || state.sequenceIndex >= static_cast<int>(state.sequence.size()))
        state.sequenceIndex = 0;
    // A copy: the play may change the list's storage through its callbacks.
    const std::string path = state.sequence[static_cast<std::size_t>(state.sequenceIndex)];
    // Played without loop, since a looping piece would not finish and the next file would never
    // get its turn.
    PlayBgm(path, false, state.bgmVolume);
}

void SoundMgr::Stop() {
    // Raised here because this path does not go through StopBgm, and a preload still running must
    // not start music after everything was stopped.
    ++sound().bgmRequest;
    AudioEngine::stopAll();
    sound().playingEffects.clear();
    sound().bgmId = AudioEngine::kInvalidAudioId;
}

void SoundMgr::Pause() {
    AudioEngine::pauseAll();
}

void SoundMgr::Resume() {
    // Goes through the two separate resumes instead of one engine-wide call, so a kind that is
    // switched off stays silent. ResumeBgm may also start the last music anew if it has no id.
    ResumeBgm();
    ResumeEft();
}

void SoundMgr::Stop(int audioId) {
    AudioEngine::stop(audioId);
    sound().playingEffects.erase(audioId);
    // Forgetting the id makes a later ResumeBgm play the path again instead of resuming a stopped
    // sound.
    if (audioId == sound().bgmId) sound().bgmId = AudioEngine::kInvalidAudioId;
}

void SoundMgr::Pause(int audioId) {
    AudioEngine::pause(audioId);
}

void SoundMgr::Resume(int audioId) {
    AudioEngine::resume(audioId);
}

int SoundMgr::getState(int audioId) {
    return static_cast<int>(AudioEngine::getState(audioId));
}

bool SoundMgr::IsPlaying(int audioId) {
    return getState(audioId) == static_cast<int>(AudioEngine::AudioState::PLAYING);
}

void SoundMgr::Preload(const std::string& path) {
    AudioEngine::preload(path, [path](bool ok) {
        if (ok) sound().preloaded[path] = true;
    });
}

void SoundMgr::Unload(const std::string& path) {
    // The mark goes together with the cached file, so the next play with auto-preload loads it
    // again.
    sound().preloaded.erase(path);
    AudioEngine::uncache(path);
}

void SoundMgr::Unload() {
    sound().preloaded.clear();
    AudioEngine::uncacheAll();
}

void SoundMgr::SetAutoPreload(bool autoPreload) {
    sound().autoPreload = autoPreload;
}

bool SoundMgr::IsAutoPreload() {
    return sound().autoPreload;
}

void SoundMgr::End() {
    AudioEngine::end();
}
