// A picture of every generated frame for people to look at: the sprite sheet's frames on dark
// tiles, the twenty enemies in their four frames as the game colours them, a mock battle strip
// and item tiles as the screens show them.
#pragma once

#include <string>

#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/FontFace.h"
#include "tools/assetgen/FrameList.h"

struct ContactSheetInput {
    const FrameList* frames;
    const Canvas* fieldBackdrop;
    const Canvas* fieldGround;
    const Canvas* damageFont;  // glyph sample strip, may be null
    const FontFace* font;      // for the captions
};

bool writeContactSheet(const ContactSheetInput& in, const std::string& path);
