// The desktop icon: the game's wall with an armed slot, holding off an enemy coming down the field,
// on a rounded tile in the game's colours. One drawing at any size, so every size shows the same.
#pragma once

#include <memory>
#include <string>

#include "tools/assetgen/Canvas.h"

std::unique_ptr<Canvas> drawAppIcon(int size);

// Writes the icon at 256 and 512 pixels as DIR/<size>x<size>/apps/NAME.png (the hicolor theme's layout).
bool writeAppIcons(const std::string& dir, const std::string& name);
