// The real game scene run headless for the simulator: settings in memory, sound off, no game server
// (the clock is answered once at the start, as a server would), and frames of 1/60 s stepped with
// drawing skipped. One battle per process: the scene and the profile are process-wide.
#pragma once

#include <string>

#include "engine/base/RefPtr.h"
#include "engine/view/HeadlessView.h"

class GameScene;

namespace balancesim {

class HeadlessBattle {
public:
    static constexpr float kFrameTime = 1.0f / 60.0f;
    static constexpr int kFramesPerSecond = 60;
    // The server clock the run starts at (any fixed time gives the same run).
    static constexpr unsigned int kServerEpoch = 1'800'000'000u;

    // A new player's battle on the tables under `resourceRoot`, with the game's random engine seeded.
    HeadlessBattle(const std::string& resourceRoot, unsigned int seed);
    ~HeadlessBattle();
    HeadlessBattle(const HeadlessBattle&) = delete;
    HeadlessBattle& operator=(const HeadlessBattle&) = delete;

    // False when the scene could not be built or a table failed to load (error() says which).
    bool isReady() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    GameScene& scene() const { return *scene_.get(); }

    // One simulated second: 60 frames, nothing drawn.
    void stepSecond();

private:
    eng::RefPtr<eng::HeadlessView> view_;
    eng::RefPtr<GameScene> scene_;
    std::string error_;
};

}  // namespace balancesim
