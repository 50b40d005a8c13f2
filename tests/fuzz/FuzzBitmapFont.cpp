// Fuzz target: the text form of bitmap-font (.fnt) files, parsed, then loaded as a font file against
// page pictures already in the texture cache and drawn as a label.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzDrawing.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/services/FileUtils.h"
#include "engine/text/BitmapFont.h"
#include "engine/text/Label.h"

namespace {

std::filesystem::path& root() {
    static std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("brickmoor-fuzz-font-" + std::to_string(::getpid()));
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Each input is written as the one font file; the pages it may name are the seed's and a larger one.
    std::filesystem::create_directories(root());
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(root(), ignored);
    });
    eng::FileUtils::getInstance()->setResourceRoot(root().string());
    eng::TextureCache::getInstance()->addTexture("tiny_font.png", eng::Texture::create(16, 8));
    eng::TextureCache::getInstance()->addTexture("page.png", eng::Texture::create(64, 64));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    eng::BitmapFont::Description description;
    eng::BitmapFont::parse(text, description);

    std::ofstream(root() / "font.fnt", std::ios::binary | std::ios::trunc) << text;
    if (eng::Label* label =
            eng::Label::createWithBMFont("font.fnt", "AB A\nBA 09+-%", eng::TextHAlignment::CENTER, 24)) {
        label->setPosition(fuzzing::kViewSide / 2.0f, fuzzing::kViewSide / 2.0f);
        label->getLetter(1);  // letters as their own nodes, drawn through their transforms
        fuzzing::drawSmall(label);
        label->setBMFontSize(7);
        fuzzing::drawSmall(label);
    }
    eng::BitmapFont::purgeCache();
    eng::AutoreleasePool::current().drain();
    return 0;
}
