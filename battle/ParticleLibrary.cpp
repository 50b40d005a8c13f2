#include "battle/ParticleLibrary.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "engine/base/RefPtr.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/Texture.h"
#include "profile/UserInfo.h"

namespace {

struct ParsedFile {
    eng::ParticleSystem::Config config;
    eng::RefPtr<eng::Texture> texture;
};

// Files by name; an empty entry remembers a file that could not be used. Never destroyed, so that no
// texture is released during the program's static destruction.
std::unordered_map<std::string, std::optional<ParsedFile>>& parsedFiles() {
    static auto* files = new std::unordered_map<std::string, std::optional<ParsedFile>>();
    return *files;
}

// The calm-effects option: half the particles, emitted at half the rate.
eng::ParticleSystem* withPlayersAmount(eng::ParticleSystem* system) {
    if (system && UserInfo::Instance()->options.calmEffects) {
        system->setTotalParticles(std::max(1, system->getTotalParticles() / 2));
        system->setEmissionRate(system->getEmissionRate() / 2);
    }
    return system;
}

}  // namespace

eng::ParticleSystem* ParticleLibrary::create(const std::string& plistFile) {
    auto& files = parsedFiles();
    auto found = files.find(plistFile);
    if (found == files.end()) {
        eng::ParticleSystem* first = eng::ParticleSystem::create(plistFile);
        if (!first) {
            files.emplace(plistFile, std::nullopt);
            return nullptr;
        }
        files.emplace(plistFile,
                      ParsedFile{first->getConfig(), eng::RefPtr<eng::Texture>(first->getTexture())});
        return withPlayersAmount(first);
    }
    if (!found->second) return nullptr;
    return withPlayersAmount(
        eng::ParticleSystem::createWithConfig(found->second->config, found->second->texture.get()));
}

bool ParticleLibrary::preload(const std::string& plistFile) {
    auto& files = parsedFiles();
    auto found = files.find(plistFile);
    if (found != files.end()) return found->second.has_value();
    return create(plistFile) != nullptr;
}
