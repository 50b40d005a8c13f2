// Textures loaded from PNG files (through SDL_image), kept by the name they were asked for.
#pragma once

#include <string>
#include <unordered_map>

#include "engine/base/RefPtr.h"
#include "engine/render/Texture.h"

namespace eng {

class TextureCache {
public:
    static TextureCache* getInstance();
    // Drops the cache and its references (tests, shutdown).
    static void destroyInstance();

    // The texture of an application file, loading it on first use; null, with a log line naming the
    // file, when it is missing or not an image.
    Texture* addImage(const std::string& path);
    // The texture under that key only if already loaded or added; null otherwise (no log).
    Texture* getTextureForKey(const std::string& key) const;
    // Puts a texture made in code under a key, replacing what was there.
    void addTexture(const std::string& key, Texture* texture);
    void removeTextureForKey(const std::string& key);
    void removeAllTextures();

private:
    std::unordered_map<std::string, RefPtr<Texture>> textures_;
};

}  // namespace eng
