// The small white textures the particle files name ("particle_soft.png" and friends), written
// beside the particle files; the particle systems colour them.
#pragma once

#include <string>

bool writeParticleTextures(const std::string& dir);
