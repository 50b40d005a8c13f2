#include "screens/ScreenKit.h"

#include "catalogue/Language.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/text/Label.h"
#include "services/SoundMgr.h"
#include "ui/PopupMgr.h"
#include "ui/ToolkitFonts.h"

const eng::Color3B ScreenKit::kPale(225, 225, 225);
const eng::Color3B ScreenKit::kDark(10, 0, 0);
const eng::Color3B ScreenKit::kPanel(41, 37, 33);

eng::Label* ScreenKit::MakeLabel(const std::string& text, float size, const eng::Vec2& anchor) {
    eng::Label* label = eng::Label::createWithTTF(text, toolkit::kMainFont, size);
    label->setAnchorPoint(anchor);
    return label;
}

eng::Scale9Sprite* ScreenKit::MakeRoundBox(const eng::Size& size, const eng::Color3B& color) {
    eng::Scale9Sprite* box =
        eng::Scale9Sprite::createWithSpriteFrameName("circle_16.png", eng::Rect(7, 7, 2, 2));
    box->setContentSize(size);
    box->setColor(color);
    return box;
}

eng::Scale9Sprite* ScreenKit::MakePanel(const eng::Size& size) {
    eng::Scale9Sprite* panel = eng::Scale9Sprite::createWithSpriteFrameName("icon_box.png");
    panel->setContentSize(size);
    return panel;
}

void ScreenKit::PlayClick() {
    SoundMgr::PlayEft("sound/click.mp3");
}

void ScreenKit::ShowToast(const char* key) {
    PopupMgr::Instance()->showToastPopup(Language::Lang(key));
}
