// The font files the toolkit's widgets draw their texts with.
#pragma once

namespace toolkit {

// Every text of the game except the pooled battle numbers.
inline constexpr const char* kMainFont = "fonts/SeoulNamsanB.ttf";
// The pooled battle numbers.
inline constexpr const char* kNumberFont = "fonts/dmg_font.fnt";

}  // namespace toolkit
