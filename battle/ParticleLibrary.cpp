#include "battle/ParticleLibrary.h"

#include <optional>
#include <unordered_map>

#include "engine/base/RefPtr.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/Texture.h"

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
        return first;
    }
    if (!found->second) return nullptr;
    return eng::ParticleSystem::createWithConfig(found->second->config, found->second->texture.get());
}

bool ParticleLibrary::preload(const std::string& plistFile) {
    auto& files = parsedFiles();
    auto found = files.find(plistFile);
    if (found != files.end()) return found->second.has_value();
    return create(plistFile) != nullptr;
}
