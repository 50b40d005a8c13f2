/*
 * Lets the player pick a stage mode and shows what it does to the current stage's enemies.
 * initUI() builds the buttons and preview boxes once, and drawUI() fills them from UserInfo. A tap
 * writes stageMode there and redraws, so the selection frame and the previews follow the stored
 * value rather than a copy kept here. showPopup() redraws as well, since the stage can change
 * while the popup is closed.
 */
#include "screens/PopupMode.h"

#include <algorithm>

#include "battle/EnemyNode.h"
#include "catalogue/GameMgr.h"
#include "catalogue/InfoEnemy.h"
#include "catalogue/Language.h"
#include "catalogue/TextFormat.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/text/Label.h"
#include "profile/UserInfo.h"
#include "screens/ScreenKit.h"
#include "ui/KvButton.h"
#include "ui/KvUtil.h"
#include "ui/TextButton.h"
#include "ui/ToolkitFiles.h"

namespace {

constexpr float kButtonSize = 200;
// Measured from centre to centre, so 14 units stay free between two buttons 200 wide.
constexpr float kButtonGap = 214;
constexpr float kInnerHeight = 276;
constexpr float kPreviewHeight = 400;
constexpr float kPreviewGap = 20;
// Distance of each box's centre from the middle of the area: 2 * 155 less a box width of 300
// leaves 10 units between the boxes.
constexpr float kBoxOffset = 155;
const eng::Size kBoxSize(300, 360);
constexpr float kPreviewScale = 3;
constexpr float kFigureBase = 120;
const eng::Color4B kOutline(0, 0, 0, 255);
// This array and the next are indexed by stage mode, so their order has to follow StageMode.
const char* const kModeTexts[PopupMode::kModeCount] = {"mode_button1", "mode_button2", "mode_button3"};
const char* const kModeButtonNames[PopupMode::kModeCount] = {"ModeFew", "ModeNormal", "ModeMany"};
const char* const kBoxTitles[2] = {"mode_box_title1", "mode_box_title2"};

eng::Label* paleLabel(const std::string& text, float size, bool outlined) {
    eng::Label* label = ScreenKit::MakeLabel(text, size);
    label->setColor(ScreenKit::kPale);
    label->setAlignment(eng::TextHAlignment::CENTER);
    if (outlined) label->enableOutline(kOutline, 2);
    return label;
}

// A value written out and shortened the way the HUD does ("1.23K").
}  // namespace

PopupMode* PopupMode::create() {
    return eng::createAutoreleased<PopupMode>();
}

void PopupMode::initUI() {
    PopupBase::initUI();
    setName("PopupMode");
    setTitle(Language::Lang("mode_title"));
    setPopupSize(680, 812);
    eng::Node* panel = getPanel();
    // Read after setPopupSize(), because the layout below is worked out from it.
    const eng::Size panelSize = panel->getContentSize();
    eng::Node* inner = getInnerArea();
    inner->setContentSize(eng::Size(panelSize.width - 36, kInnerHeight));
    inner->setAnchorPoint({0.5f, 1});
    inner->setPosition(panelSize.width / 2, panelSize.height - 82);
    const eng::Size innerSize = inner->getContentSize();

    eng::Scale9Sprite* frame =
        eng::Scale9Sprite::createWithSpriteFrameName(toolkit::kCircle16Frame, eng::Rect(7, 7, 2, 2));
    // Reaches 4 units past a button on each side. It is added before the menu so that it lies
    // behind the buttons and shows as a rim.
    frame->setContentSize(eng::Size(208, 208));
    inner->addChild(frame);
    selectionFrame_ = frame;

    KvButton* menu = KvButton::create();
    // With the menu at the inner area's origin, a button's position means the same in both.
    // drawUI() relies on this when it copies that position to the frame, which is a child of the
    // inner area.
    menu->setPosition(0, 0);
    inner->addChild(menu);
    for (int mode = 0; mode < kModeCount; ++mode) {
        TextButton* button = TextButton::createWithBox(
            eng::Size(kButtonSize, kButtonSize), [this](KvButtonItem* sender) { onClick_Mode(sender); });
        // onClick_Mode() reads the chosen mode back from this tag.
        button->setTag(mode);
        button->setName(kModeButtonNames[mode]);
        // mode - 1 gives -1, 0 and 1, so the centres lie at -214, 0 and +214 from the middle.
        button->setPosition(innerSize.width / 2 + kButtonGap * static_cast<float>(mode - 1),
                            innerSize.height - 108);
        button->setText(GameMgr::GetStageModeName(static_cast<StageMode>(mode)), 30);
        // The name moves up to 200 * 0.78 = 156 to leave room for the description, which is
        // centred at 66.
        if (eng::Label* name = button->getLabel()) name->setPositionY(kButtonSize * 0.78f);
        eng::Label* text = paleLabel(Language::Lang(kModeTexts[mode]), 20, false);
        text->setLineSpacing(8);
        text->setPosition(kButtonSize / 2, kButtonSize * 0.33f);
        button->addChild(text);
        menu->addChild(button);
        modeButtons_[mode] = button;
    }

    eng::Label* info = paleLabel(Language::Lang("mode_info"), 22, false);
    info->setPosition(innerSize.width / 2, 30);
    inner->addChild(info);

    eng::Scale9Sprite* area = eng::Scale9Sprite::createWithSpriteFrameName(toolkit::kDotFrame);
    area->setColor(ScreenKit::kDark);
    area->setContentSize(eng::Size(panelSize.width - 36, kPreviewHeight));
    area->setAnchorPoint({0.5f, 1});
    // The inner area hangs from its top edge, so its y less its height is its bottom edge. Counted
    // down from the panel's top, this area starts at 82 + 276 + 20 = 378 and ends at 778.
    area->setPosition(panelSize.width / 2, inner->getPositionY() - innerSize.height - kPreviewGap);
    panel->addChild(area);
    buildPreview(area, 0, area->getContentSize().width / 2 - kBoxOffset);
    buildPreview(area, 1, area->getContentSize().width / 2 + kBoxOffset);
}

void PopupMode::buildPreview(eng::Node* area, int i, float x) {
    eng::Scale9Sprite* box = ScreenKit::MakePanel(kBoxSize);
    box->setPosition(x, area->getContentSize().height / 2);
    area->addChild(box);

    eng::Label* title = paleLabel(Language::Lang(kBoxTitles[i]), 28, true);
    title->setAnchorPoint({0.5f, 1});
    title->setPosition(kBoxSize.width / 2, kBoxSize.height - 24);
    box->addChild(title);

    EnemyNode* enemy = EnemyNode::create();
    // A figure only: it neither walks nor attacks.
    enemy->unscheduleUpdate();
    // It stands on its feet (anchor at the bottom), just above its two values.
    enemy->setPosition(kBoxSize.width / 2, kFigureBase);
    box->addChild(enemy);
    previews_[i] = enemy;

    // Attack above hit points, both under the figure's feet at 120. The labels stay blank until
    // drawPreview() fills them.
    const float heights[2] = {80, 40};
    for (int value = 0; value < 2; ++value) {
        eng::Label* label = paleLabel("", 24, true);
        label->setPosition(kBoxSize.width / 2, heights[value]);
        box->addChild(label);
        valueLabels_[i][value] = label;
    }
}

void PopupMode::showPopup() {
    PopupBase::showPopup();
    drawUI();
}

void PopupMode::onClick_Mode(eng::Node* sender) {
    ScreenKit::PlayClick();
    UserInfo::Instance()->stageMode = std::clamp(sender->getTag(), 0, kModeCount - 1);
    drawUI();
}

void PopupMode::drawUI() {
    const UserInfo* user = UserInfo::Instance();
    // The value picks one of three buttons, so a stored mode outside 0..2 is brought back into
    // range first.
    const int mode = std::clamp(user->getStageMode(), 0, kModeCount - 1);
    selectionFrame_->setPosition(modeButtons_[mode]->getPosition());

    const int level = user->getStageLevel();
    const int first = GameMgr::GetStageEnemy(level, 1);
    const int second = GameMgr::GetStageEnemy(level, 2);
    drawPreview(0, first);
    // A stage whose two kinds are the same needs one box. The second is hidden whole, through the
    // figure's parent, and is left undrawn until the kinds differ again.
    const bool two = second != first;
    previews_[1]->getParent()->setVisible(two);
    if (two) drawPreview(1, second);
}

void PopupMode::drawPreview(int i, int kind) {
    const UserInfo* user = UserInfo::Instance();
    EnemyNode* enemy = previews_[i];
    // Comes before the values are read: power and hit points below are taken from the node, so the
    // numbers describe the same enemy, grade, level and mode as the figure.
    enemy->setEnemyData(static_cast<E_Enemy>(kind), user->getStageGrade(), user->getStageLevel(),
                        static_cast<StageMode>(user->getStageMode()));
    enemy->setScale(kPreviewScale);
    enemy->changeAnimation(EnemyNode::Move, true);
    const double power =
        enemy->getInfo()->getPower(enemy->getEnemyGrade(), enemy->getEnemyLevel(), enemy->getEnemyMode());
    valueLabels_[i][0]->setString(
        TextFormat::Format(Language::Lang("mode_box_info1"), KvUtil::ToShortString(power)));
    valueLabels_[i][1]->setString(
        TextFormat::Format(Language::Lang("mode_box_info2"), KvUtil::ToShortString(enemy->getMaxHp())));
}
