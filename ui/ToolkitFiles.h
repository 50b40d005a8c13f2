// The application files the toolkit's widgets name, and the sprite frames the game's screens and HUD
// share with them: two fonts, the frames and the click sound.
#pragma once

#include <string>

#include "ui/AppFiles.h"

namespace toolkit {

// Every text of the game except the pooled battle numbers.
inline constexpr const char* kMainFont = "fonts/SeoulNamsanB.ttf";
// The pooled battle numbers.
inline constexpr const char* kNumberFont = "fonts/dmg_font.fnt";
// Every button and every handler of a tap.
inline constexpr const char* kClickSound = "sound/click.mp3";

inline constexpr const char* kDotFrame = "dot.png";
inline constexpr const char* kCircle16Frame = "circle_16.png";
inline constexpr const char* kCircle32Frame = "circle_32.png";
inline constexpr const char* kCircle72Frame = "circle_72.png";
inline constexpr const char* kCircle256Frame = "circle_256.png";
inline constexpr const char* kBoxFrame = "icon_box.png";
inline constexpr const char* kSmallBoxFrame = "icon_box_s.png";
inline constexpr const char* kEquipFrame = "icon_box_equip.png";
inline constexpr const char* kCheckFrame = "icon_check.png";
inline constexpr const char* kChangeFrame = "icon_change.png";
inline constexpr const char* kStarFrame = "star.png";
inline constexpr const char* kLeftArrowFrame = "icon_arrow_l.png";
inline constexpr const char* kRightArrowFrame = "icon_arrow_r.png";
inline constexpr const char* kUpArrowFrame = "icon_arrow_u.png";
// The item cell's mark of the weapon slot (1 to 5) an item is fitted to.
inline constexpr int kEquipSlots = 5;
std::string equipSlotFrame(int slot);

// Every file above.
AppFiles namedFiles();

}  // namespace toolkit
