// The families of pictures in the sprite sheet; each function draws its frames into the list.
#pragma once

#include "tools/assetgen/FontFace.h"
#include "tools/assetgen/FrameList.h"

// Panels, circles, bars, marks, arrows and the HUD icons.
void drawUiPictures(FrameList& frames, const FontFace& font);
// Gold, coin and ruby.
void drawGoodsIcons(FrameList& frames);
// "weapon1.png" to "weapon10.png", white on transparent (the game tints them).
void drawWeaponIcons(FrameList& frames);
// "part1.png" to "part10.png", white on transparent.
void drawPartIcons(FrameList& frames);
// Four frames for each of the twenty enemy kinds, white silhouettes.
void drawEnemies(FrameList& frames);
