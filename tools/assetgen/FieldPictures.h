// The battle field's two pictures: the quiet backdrop behind everything and the low band of
// rubble and grass drawn over the enemies' feet along the wall's top edge.
#pragma once

#include <memory>

#include "tools/assetgen/Canvas.h"

constexpr int kFieldWidth = 750;
constexpr int kFieldHeight = 1334;
constexpr int kWallTop = 208;

// "res/field_bg2.png": 750 x 1334, light and quiet.
std::unique_ptr<Canvas> drawFieldBackdrop();
// "res/field_bg.png": white shapes (the game tints them like the wall), transparent above the band.
std::unique_ptr<Canvas> drawFieldGround();
