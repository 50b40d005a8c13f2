// Fuzz target: particle files. A file that reads is run as an emitter for a few frames, so that its
// numbers also go through the simulation.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/AutoreleasePool.h"
#include "engine/particles/ParticleSystem.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    eng::ParticleSystem::Config config;
    if (!eng::ParticleSystem::parseConfig(std::string(reinterpret_cast<const char*>(data), size), config))
        return 0;
    if (eng::ParticleSystem* system = eng::ParticleSystem::createWithConfig(config)) {
        for (float dt : {0.0f, 1.0f / 60, 0.25f, 2.0f})
            system->update(dt);
    }
    eng::AutoreleasePool::current().drain();
    return 0;
}
