// Fuzz target: particle files. A file that reads is run as an emitter for a few frames and drawn, so
// that its numbers also go through the simulation and the renderer.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzDrawing.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/particles/ParticleSystem.h"

constexpr int kMostParticlesDrawn = 2000;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    eng::ParticleSystem::Config config;
    if (!eng::ParticleSystem::parseConfig(std::string(reinterpret_cast<const char*>(data), size), config))
        return 0;
    if (eng::ParticleSystem* system = eng::ParticleSystem::createWithConfig(config)) {
        // Drawn small, so that the largest particles cover a few pixels; a file of many thousands of
        // them is simulated but not drawn, leaving the run's time for other inputs.
        system->setPosition(fuzzing::kViewSide / 2.0f, fuzzing::kViewSide / 2.0f);
        system->setScale(1.0f / 64);
        for (float dt : {0.0f, 1.0f / 60, 0.25f, 2.0f}) {
            system->update(dt);
            if (system->getParticleCount() <= kMostParticlesDrawn) fuzzing::drawSmall(system);
        }
    }
    eng::AutoreleasePool::current().drain();
    return 0;
}
