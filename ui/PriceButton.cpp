/*
 * Lays out a button with a title above and a price with its icon below, refitting them to the box
 * as texts change. setPriceData picks the icon, turns the amount into text and hands it to
 * setPriceText, which has placePrice move text and icon as a pair. Titles go through fitTitle
 * instead. Either label may be missing and is checked for, but the icon made in initButton is used
 * unchecked.
 */
#include "ui/PriceButton.h"

#include <algorithm>

#include "catalogue/GameMgr.h"
#include "engine/render/Sprite.h"
#include "engine/text/Label.h"
#include "ui/KvUtil.h"
#include "ui/ToolkitFiles.h"

namespace {

const eng::Color3B kTextColour(225, 225, 225);
const eng::Color3B kPressedColour(100, 100, 100);
constexpr float kIconGap = 28;
// Where the price text is centred, as a fraction of the width, and how close to the box's sides the
// icon and the text may come.
constexpr float kPriceX = 0.6f;
constexpr float kEdgeMargin = 6;

void setFontSize(eng::Label* label, int size) {
    if (label) label->setTTFConfig(label->getFontFile(), static_cast<float>(size));
}

}  // namespace

PriceButton* PriceButton::create(const eng::Size& size, Callback cb) {
    auto* button = new PriceButton();
    button->setSpriteFrameMode(true);
    // The three states share one frame; the colours given to actionColor in initButton tell them
    // apart.
    button->initWithSprite(true, toolkit::kBoxFrame, toolkit::kBoxFrame, toolkit::kBoxFrame, std::move(cb));
    button->initButton(size);
    button->autorelease();
    return button;
}

PriceButton::~PriceButton() = default;

void PriceButton::initButton(const eng::Size& size) {
    setTextureSize(size);
    setTouchEnabled(true, true);
    createText("", toolkit::kMainFont, 26, kTextColour);
    if (eng::Label* title = getLabel()) title->setPositionY(size.height * 0.74f);
    createText2("", toolkit::kMainFont, 26, kTextColour);
    if (eng::Label* price = getLabel2()) price->setPosition(size.width * kPriceX, size.height * 0.26f);
    // Resource 0 only fills the place until setPriceData sets the real frame, but the icon has to
    // exist before a price is placed.
    createIcon2(GameMgr::GetResourcesPath(RESOURCES_GOODS, 0), true);
    getIcon2()->setPositionY(size.height * 0.26f);
    getIcon2()->setScale(0.7f);
    actionColor(0.05f, eng::Color3B::WHITE, kPressedColour, kPressedColour);
    setEnabled(true, false);
}

void PriceButton::setTitleText(const std::string& text, int size) {
    if (eng::Label* title = getLabel()) title->setString(text);
    if (size != 0)
        setTitleTextSize(size);
    else
        fitTitle();
}

void PriceButton::setTitleTextSize(int size) {
    setFontSize(getLabel(), size);
    fitTitle();
}

void PriceButton::fitTitle() {
    eng::Label* title = getLabel();
    if (!title) return;
    // Back to full size first, or a short title would stay as narrow as the long one before it. A
    // 200-wide box has room for 188, so a title 235 wide is scaled to 0.8.
    title->setScale(1);
    const float room = getContentSize().width - 2 * kEdgeMargin;
    const float width = title->getContentSize().width;
    if (room > 0 && width > room) title->setScale(room / width);
}

void PriceButton::setPriceText(const std::string& text, int size) {
    eng::Label* price = getLabel2();
    if (!price) return;
    price->setString(text);
    if (size != 0) setPriceTextSize(size);
    placePrice();
}

// In a 200-wide box with a 40-wide icon, lead is 48 and room 188. A text 136 wide centred at 120
// would start at 52; it is moved to 54, which puts the icon at 26 with its left edge on the margin
// of 6. A text 160 wide is first scaled by 140 / 160 = 0.875.
void PriceButton::placePrice() {
    eng::Label* price = getLabel2();
    eng::Sprite* icon = getIcon2();
    const float width = getContentSize().width;
    price->setScale(1);
    price->setPositionX(width * kPriceX);
    // From the icon's left edge to the text's left edge.
    const float lead = kIconGap + icon->getBoundingBox().size.width / 2;
    const float room = width - 2 * kEdgeMargin;
    float textWidth = price->getBoundingBox().size.width;
    // A long price moves right, with its icon, until the icon clears the box's left edge; one too long
    // for the whole box is drawn narrower.
    if (lead + textWidth > room && textWidth > 0) {
        price->setScale(std::max(0.0f, room - lead) / textWidth);
        textWidth = price->getBoundingBox().size.width;
    }
    const float left = price->getBoundingBox().getMinX();
    // The inner max keeps the upper bound from dropping below the lower one, which std::clamp does
    // not allow.
    const float placed =
        std::clamp(left, kEdgeMargin + lead, std::max(kEdgeMargin + lead, width - kEdgeMargin - textWidth));
    price->setPositionX(price->getPositionX() + placed - left);
    icon->setPositionX(placed - kIconGap);
}

// Only changes the font; setPriceText calls this before placePrice, so the width measured there is
// that of the new size.
void PriceButton::setPriceTextSize(int size) {
    setFontSize(getLabel2(), size);
}

void PriceButton::setPriceData(E_Resources kind, int index, double amount, bool shortForm) {
    if (eng::Label* title = getLabel()) title->setPositionY(getContentSize().height * 0.74f);
    getIcon2()->setVisible(true);
    // The frame is changed before the text is set, because placePrice measures the icon's width.
    getIcon2()->setSpriteFrame(GameMgr::GetResourcesPath(kind, index));
    if (eng::Label* price = getLabel2()) price->setVisible(true);
    setPriceText(
        KvUtil::ToShortString(amount, shortForm ? KvUtil::ShortForm::Units : KvUtil::ShortForm::Digits), 0);
}

void PriceButton::setPriceData(int kind, int index, double amount, bool shortForm) {
    setPriceData(static_cast<E_Resources>(kind), index, amount, shortForm);
}
