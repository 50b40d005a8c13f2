// Small pieces every screen builds with: labels in the game font, tinted nine-slice boxes, the click
// sound and the refusal toasts.
#pragma once

#include <string>

#include "engine/base/Color3B.h"
#include "engine/base/Size.h"
#include "engine/base/Vec2.h"

namespace eng {
class Label;
class Scale9Sprite;
}  // namespace eng

class ScreenKit {
public:
    // The game's pale text colour and its darkest tint.
    static const eng::Color3B kPale;
    static const eng::Color3B kDark;
    static const eng::Color3B kPanel;

    static eng::Label* MakeLabel(const std::string& text, float size, const eng::Vec2& anchor = {0.5f, 0.5f});
    // A "circle_16.png" box with its cap insets, of that size and colour.
    static eng::Scale9Sprite* MakeRoundBox(const eng::Size& size, const eng::Color3B& color);
    // An "icon_box.png" panel of that size.
    static eng::Scale9Sprite* MakePanel(const eng::Size& size);
    static void PlayClick();
    // Shows the string-table text of the key as a toast.
    static void ShowToast(const char* key);
};
