#include "screens/PopupOption.h"

#include "battle/GameScene.h"
#include "catalogue/Language.h"
#include "screens/PopupSupport.h"
#include "screens/ScreenKit.h"
#include "services/SoundMgr.h"
#include "ui/KvButton.h"
#include "ui/KvButtonItem.h"
#include "ui/ToolkitFiles.h"

namespace {

const eng::Size kButtonSize(408, 200);
const eng::Color3B kWhite(255, 255, 255);
const eng::Color3B kGrey(128, 128, 128);

}  // namespace

PopupOption* PopupOption::create() {
    return eng::createAutoreleased<PopupOption>();
}

void PopupOption::initUI() {
    PopupBase::initUI();
    setName("PopupOption");
    setTitle(Language::Lang("setting_title"));
    setPopupSize(460, 520);
    const eng::Size innerSize = getInnerArea()->getContentSize();

    KvButton* menu = KvButton::create();
    menu->setPosition(0, 0);
    getInnerArea()->addChild(menu);

    soundButton_ = makeButton("Sound", innerSize.height - 108);
    soundButton_->createIcon(kSoundIconOn, true);
    supportButton_ = makeButton("Support", innerSize.height - 312);
    supportButton_->createText("Support", toolkit::kMainFont, 64, kWhite);
    menu->addChild(soundButton_);
    menu->addChild(supportButton_);
}

KvButtonItem* PopupOption::makeButton(const char* name, float y) {
    KvButtonItem* button = KvButtonItem::createWithScale9SpriteFrame(
        toolkit::kBoxFrame, [this](KvButtonItem* sender) { onClick_Mode(sender); });
    button->setTextureSize(kButtonSize);
    button->setPosition(getInnerArea()->getContentSize().width / 2, y);
    button->setName(name);
    // The bar takes the touches; the button keeps no listener of its own.
    button->setTouchEnabled(false, true);
    button->actionColor(0.05f, kWhite, kGrey, kGrey);
    return button;
}

void PopupOption::showPopup() {
    PopupBase::showPopup();
    drawUI();
}

void PopupOption::drawUI() {
    soundButton_->getIcon()->setSpriteFrame(SoundMgr::IsEft() ? kSoundIconOn : kSoundIconOff);
}

void PopupOption::onClick_Mode(eng::Node* sender) {
    ScreenKit::PlayClick();
    const std::string& name = sender->getName();
    if (name == "Sound") {
        SoundMgr::SetEftVolume(SoundMgr::IsEft() ? 0.0f : 1.0f);
        drawUI();
    } else if (name == "Support") {
        if (GameScene* scene = GameScene::Instance()) scene->addPopup(PopupSupport::create(), true);
    }
}
