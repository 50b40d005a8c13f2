// Fuzz target: atlas plist files read into the sprite-frame cache, against a texture already in the
// cache; the frames the seeds name are drawn as sprites and nine-slice sprites, then dropped.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "FuzzDrawing.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/services/FileUtils.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Texture names other than the seeds' "atlas.png" resolve in an empty folder and are not found.
    static const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("brickmoor-fuzz-atlas-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root);
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    });
    eng::FileUtils::getInstance()->setResourceRoot(root.string());
    eng::TextureCache::getInstance()->addTexture("atlas.png", eng::Texture::create(64, 64));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    eng::SpriteFrameCache* cache = eng::SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithData(std::string(reinterpret_cast<const char*>(data), size), "", "atlas.plist");
    for (const char* name : {"frame.png", "turned.png", "10_attk_1.png"}) {
        eng::SpriteFrame* frame = cache->findSpriteFrame(name);
        if (!frame) continue;
        eng::Node* root = eng::Node::create();
        eng::Sprite* sprite = eng::Sprite::createWithSpriteFrame(frame);
        sprite->setPosition(fuzzing::kViewSide / 2.0f, fuzzing::kViewSide / 2.0f);
        root->addChild(sprite);
        eng::Scale9Sprite* panel = eng::Scale9Sprite::createWithSpriteFrame(frame, eng::Rect(2, 2, 4, 4));
        panel->setContentSize(eng::Size(20, 20));
        root->addChild(panel);
        fuzzing::drawSmall(root);
    }
    cache->removeSpriteFrames();
    eng::AutoreleasePool::current().drain();
    return 0;
}
