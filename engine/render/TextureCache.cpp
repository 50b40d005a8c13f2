/*
 * Loads image files into textures and keeps a reference to each under a string key, so that a
 * repeated request gets the same texture. A single lazily made instance holds the map; after
 * destroyInstance the next getInstance starts with an empty one.
 */
#include "engine/render/TextureCache.h"
#include "engine/base/Log.h"

#include <SDL_image.h>

#include <cstdio>
#include <memory>

#include "engine/services/FileUtils.h"

namespace eng {

namespace {
std::unique_ptr<TextureCache>& instance() {
    static std::unique_ptr<TextureCache> cache;
    return cache;
}
}  // namespace

TextureCache* TextureCache::getInstance() {
    if (!instance()) instance() = std::make_unique<TextureCache>();
    return instance().get();
}

void TextureCache::destroyInstance() {
    instance().reset();
}

Texture* TextureCache::addImage(const std::string& path) {
    if (path.empty()) return nullptr;
    auto it = textures_.find(path);
    if (it != textures_.end()) return it->second.get();
    // The key is the path as given, not the resolved one: two spellings of one file load two
    // textures. Failures are not remembered, so a later call tries the file again.
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(path);
    SDL_Surface* surface = IMG_Load(fullPath.c_str());
    if (!surface) {
        eng::logError("TextureCache: cannot load image %s: %s", path.c_str(), IMG_GetError());
        return nullptr;
    }
    Texture* texture = Texture::createWithSurface(surface);
    if (!texture) {
        eng::logError("TextureCache: cannot use image %s", path.c_str());
        return nullptr;
    }
    texture->setDebugName(path);
    textures_[path] = texture;
    return texture;
}

Texture* TextureCache::getTextureForKey(const std::string& key) const {
    auto it = textures_.find(key);
    return it == textures_.end() ? nullptr : it->second.get();
}

void TextureCache::addTexture(const std::string& key, Texture* texture) {
    if (!texture) return;
    // A texture put under several keys keeps its first name in log lines.
    if (texture->getDebugName().empty()) texture->setDebugName(key);
    textures_[key] = texture;
}

void TextureCache::removeTextureForKey(const std::string& key) {
    textures_.erase(key);
}

void TextureCache::removeAllTextures() {
    textures_.clear();
}

}  // namespace eng
