// Particle systems of the battle, made from files read once: projectiles and deaths make many systems
// from the same few files, so each file is parsed on first use and later systems copy its settings.
#pragma once

#include <string>

namespace eng {
class ParticleSystem;
}

class ParticleLibrary {
public:
    // A new, autoreleased system from the particle file (with half its particles under the calm-effects
    // option), or null when the file cannot be used (its
    // failure is logged on the first attempt only).
    static eng::ParticleSystem* create(const std::string& plistFile);
    // Reads the file now, so that later systems copy it; false when it cannot be used.
    static bool preload(const std::string& plistFile);
};
