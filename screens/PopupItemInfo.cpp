/*
 * Shows one owned weapon or part and sells its upgrades from there. The nodes for both views are
 * built once in initUI; showPopup then stores the tapped cell and its item, and drawUI hides the
 * view-specific sections before drawWeapon or drawPart sizes the panel and turns its own back on.
 * While a weapon is shown, shownQuote_ links the level-up button to the per-frame update, which
 * asks for a fresh quote and redraws only when that differs. After a level-up or a closed
 * grade-up, drawUI runs again, so the item's own data remains the source of what is on screen.
 */
#include "screens/PopupItemInfo.h"

#include <algorithm>

#include "battle/AmmoNode.h"
#include "battle/EnemyNode.h"
#include "battle/GameScene.h"
#include "catalogue/GameMgr.h"
#include "catalogue/Language.h"
#include "catalogue/TextFormat.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/PropertyActions.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "engine/text/Label.h"
#include "profile/UserInfo.h"
#include "screens/LevelUp.h"
#include "screens/PopupGradeUp.h"
#include "screens/ScreenKit.h"
#include "ui/CellItem.h"
#include "ui/DpsText.h"
#include "ui/KvButton.h"
#include "ui/KvLabel.h"
#include "ui/KvUtil.h"
#include "ui/LevelStepToggle.h"
#include "ui/PriceButton.h"
#include "ui/SelectView.h"
#include "ui/TextButton.h"
#include "ui/ToolkitFiles.h"

namespace {

// A weapon's view is one line taller than its base layout for the damage per second; the lines above
// the buttons move up by it.
constexpr float kDpsLineRoom = 48;
// The weapon view is 748 high, the part view 400. Header positions are measured down from the
// panel's top, the buttons up from its bottom.
const eng::Size kWeaponSize(720, 700 + kDpsLineRoom);
const eng::Size kPartSize(720, 400);
const eng::Color3B kBonusColor(0, 173, 181);
const eng::Color3B kGainColor(0, 200, 0);
// The order must match ItemInfoText::GetStatistics: captions and values are paired by index alone.
// There is one key per entry of statisticValues_, whose size bounds the loop that reads this
// array.
constexpr const char* kStatisticKeys[] = {"attack_count", "attack_splash_type", "attack_splash_range",
                                          "attack_splash_angle"};

}  // namespace

PopupItemInfo* PopupItemInfo::create() {
    return eng::createAutoreleased<PopupItemInfo>();
}

void PopupItemInfo::initUI() {
    PopupBase::initUI();
    setName("PopupItemInfo");
    setTitle(Language::Lang("text_info"));
    // This working size has to be set before the children are placed, since the statistics box and
    // ability rows take their positions from it and are not moved when drawWeapon or drawPart
    // changes the size.
    setPopupSize(eng::Size(720, 584));
    getTitleLabel()->setVisible(false);
    getInnerArea()->setVisible(false);
    eng::Node* panel = getPanel();

    itemCell_ = CellItem::create(CellItem::TypeFrame, nullptr);
    itemCell_->setPosition(panel->getContentSize().width / 2, panel->getContentSize().height / 2);
    panel->addChild(itemCell_);
    nameLabel_ = ScreenKit::MakeLabel("", 36, eng::Vec2(0, 0.5f));
    panel->addChild(nameLabel_);
    levelCapLabel_ = ScreenKit::MakeLabel("", 36, eng::Vec2(0, 0.5f));
    panel->addChild(levelCapLabel_);

    initStatistics();
    initAbilities();
    descriptionLabel_ = KvLabel::createWithTTF("", toolkit::kMainFont, 24);
    descriptionLabel_->setBBCode(true);
    descriptionLabel_->setAnchorPoint(eng::Vec2(0, 0.5f));
    descriptionLabel_->setAlignment(eng::TextHAlignment::LEFT);
    descriptionLabel_->setPosition(30, 180);
    // Leaves 30 on each side: the text starts at x 30, and a panel 720 wide gives lines of up to
    // 660.
    descriptionLabel_->setMaxLineWidth(panel->getContentSize().width - 60);
    panel->addChild(descriptionLabel_);
    initButtons();
    initPartPanel();
}

void PopupItemInfo::initStatistics() {
    eng::Node* panel = getPanel();
    statisticsBox_ = ScreenKit::MakeRoundBox(eng::Size(664, 96), ScreenKit::kPanel);
    statisticsBox_->setPosition(panel->getContentSize().width / 2, 454 + kDpsLineRoom);
    panel->addChild(statisticsBox_);
    const float middle = statisticsBox_->getContentSize().width / 2;
    // Centres of the four boxes relative to the middle. They are 164 apart and 160 wide, so 4
    // remains between neighbours.
    const float offsets[] = {-246, -82, 82, 246};
    for (std::size_t i = 0; i < statisticValues_.size(); ++i) {
        eng::Node* box = ScreenKit::MakeRoundBox(eng::Size(160, 84), ScreenKit::kDark);
        box->setPosition(middle + offsets[i], statisticsBox_->getContentSize().height / 2);
        statisticsBox_->addChild(box);
        eng::Label* caption = ScreenKit::MakeLabel(Language::Lang(kStatisticKeys[i]), 22);
        caption->setPosition(80, 60);
        box->addChild(caption);
        statisticValues_[i] = ScreenKit::MakeLabel("", 24);
        statisticValues_[i]->setPosition(80, 24);
        box->addChild(statisticValues_[i]);
    }
}

void PopupItemInfo::initAbilities() {
    eng::Node* panel = getPanel();
    // The ability lines belong to a weapon's view only, so they hide with it.
    abilityNode_ = eng::Node::create();
    panel->addChild(abilityNode_);
    const eng::Size panelSize = panel->getContentSize();
    // The five ability lines, then the damage per second with the fitted parts' chances beside it.
    for (std::size_t i = 0; i <= abilityRows_.size(); ++i) {
        eng::Node* row = ScreenKit::MakeRoundBox(eng::Size(660, 36), ScreenKit::kPanel);
        // Counted from the panel's height at build time. With 584 the first row is at 584 + 48 -
        // 220 = 412 and each next one 48 lower, so after five ability lines the damage per second
        // is at 172, above the buttons at 80.
        row->setPosition(panelSize.width / 2,
                         panelSize.height + kDpsLineRoom - 220 - 48 * static_cast<float>(i));
        abilityNode_->addChild(row);
        // The loop runs one pass past the array, and that last pass fills dpsRow_. This gives it
        // the same box and labels as the ability lines, so drawRow can serve both.
        AbilityRow& line = i < abilityRows_.size() ? abilityRows_[i] : dpsRow_;
        line.value = ScreenKit::MakeLabel("", 24, eng::Vec2(0, 0.5f));
        line.value->setPosition(10, 18);
        row->addChild(line.value);
        // Gets no position here: drawRow places it after the value, whose width changes with its
        // text.
        line.bonus = ScreenKit::MakeLabel("", 20, eng::Vec2(0, 0.5f));
        line.bonus->setTextColor(eng::Color4B(kBonusColor, 255));
        row->addChild(line.bonus);
    }
    dpsRow_.value->setName("DpsValue");
}

void PopupItemInfo::initButtons() {
    KvButton* menu = KvButton::create();
    menu->setPosition(0, 0);
    getPanel()->addChild(menu);
    levelUpButton_ =
        PriceButton::create(eng::Size(180, 100), [this](KvButtonItem* sender) { onClick_LevelUp(sender); });
    levelUpButton_->setTitleText(Language::Lang("level_up"), 0);
    levelUpButton_->setName("LevelUp");
    menu->addChild(levelUpButton_);
    // The callback leads to drawLevelUpButton, which reads infoAmmo_ unchecked, so the toggle may
    // be usable only while a weapon is shown. drawPart hides it for that view.
    levelStepToggle_ = LevelStepToggle::Create(eng::Size(100, 80), [this] { drawLevelUpButton(); });
    menu->addChild(levelStepToggle_);
    gradeUpButton_ =
        TextButton::create(eng::Size(180, 100), [this](KvButtonItem* sender) { onClick_GradeUp(sender); });
    gradeUpButton_->setText(Language::Lang("grade_up"), 0);
    gradeUpButton_->setName("GradeUp");
    // A red mark in the button's top right corner: its own top right anchor is put at (180, 100),
    // the button's size. It stays hidden until a draw method shows it for the item's grade alarm.
    gradeUpButton_->createIcon2(toolkit::kCircle16Frame, true);
    gradeUpButton_->getIcon2()->setColor(eng::Color3B::RED);
    gradeUpButton_->getIcon2()->setAnchorPoint(eng::Vec2(1, 1));
    gradeUpButton_->getIcon2()->setPosition(180, 100);
    gradeUpButton_->getIcon2()->setVisible(false);
    menu->addChild(gradeUpButton_);
}

void PopupItemInfo::initPartPanel() {
    eng::Node* panel = getPanel();
    partPanel_ = ScreenKit::MakePanel(eng::Size(680, 180));
    // Anchored by its top edge, so the y of -16 set in drawWeapon makes it hang below the main
    // panel with a gap of 16.
    partPanel_->setAnchorPoint(eng::Vec2(0.5f, 1));
    panel->addChild(partPanel_);
    eng::Label* caption = ScreenKit::MakeLabel(Language::Lang("part_equip"), 24);
    caption->setPosition(340, 180 - 22);
    partPanel_->addChild(caption);
    const float xs[] = {140, 340, 540};
    for (std::size_t i = 0; i < partCells_.size(); ++i) {
        partCells_[i] =
            CellItem::create(CellItem::TypeFrame, [this](CellItem* cell) { openFittedPart(cell); });
        partCells_[i]->setPosition(xs[i], 72);
        partCells_[i]->setName("FittedPart" + std::to_string(i + 1));
        partPanel_->addChild(partCells_[i]);
    }
}

// At most one of the two item pointers ends up set, and a cell's weapon wins over its part. A null
// cell clears both, and drawUI then returns without drawing.
void PopupItemInfo::showPopup(CellItem* cell) {
    PopupBase::showPopup();
    scheduleUpdate();
    setSelectCell(cell);
    setInfoAmmo(cell != nullptr ? cell->getInfoAmmo() : nullptr);
    setInfoPart(cell != nullptr && cell->getInfoAmmo() == nullptr ? cell->getInfoPart() : nullptr);
    drawUI();
}

// Ends the per-frame quoting that showPopup started with scheduleUpdate; the two calls belong
// together.
void PopupItemInfo::hidePopup() {
    unscheduleUpdate();
    PopupBase::hidePopup();
}

void PopupItemInfo::update(float) {
    if (!infoAmmo_) return;
    const LevelPurchase quote = LevelUp::GetWeaponQuote(*infoAmmo_, UserInfo::Instance()->getLevelStep());
    // Both fields are compared because a change of either alters the button's title or price and
    // the preview lines. When neither changed, the texts are left as they are.
    if (quote.levels != shownQuote_.levels || quote.price != shownQuote_.price) drawLevelUpButton();
    // Comes after the redraw because drawLevelUpButton sets the enabled state from the level cap
    // alone. Gold equal to the price is enough.
    levelUpButton_->setEnabled(quote.price <= UserInfo::Instance()->getGoods(GOODS_GOLD), false);
}

// Call it after setPopupSize, as it works from the panel's current height: the cell's y is 642 in
// the weapon view (748 - 106) and 294 in the part view (400 - 106).
void PopupItemInfo::placeHeader() {
    const float height = getPanel()->getContentSize().height;
    itemCell_->setPosition(92, height - 106);
    nameLabel_->setPosition(184, height - 66);
    levelCapLabel_->setPosition(184, height - 132);
}

void PopupItemInfo::drawUI() {
    if (!selectCell_) return;
    // Each of these sections belongs to one view only. Hiding them all first means a draw method
    // need only show its own, whatever was drawn before.
    statisticsBox_->setVisible(false);
    abilityNode_->setVisible(false);
    descriptionLabel_->setVisible(false);
    partPanel_->setVisible(false);
    if (infoAmmo_)
        drawWeapon();
    else if (infoPart_)
        drawPart();
}

void PopupItemInfo::drawWeapon() {
    // The size comes first: placeHeader and the button positions below read the panel's new size.
    setPopupSize(kWeaponSize);
    placeHeader();
    const float width = getPanel()->getContentSize().width;
    statisticsBox_->setVisible(true);
    abilityNode_->setVisible(true);
    levelCapLabel_->setVisible(true);
    levelUpButton_->setVisible(true);
    levelUpButton_->setPosition(width / 2 - 150, 80);
    levelStepToggle_->setVisible(true);
    levelStepToggle_->setPosition(width / 2, 80);
    gradeUpButton_->setPosition(width / 2 + 150, 80);
    partPanel_->setPosition(width / 2, -16);

    const int grade = infoAmmo_->getGrade();
    const int maxLevel = GameMgr::GetGradeData(grade)->getMaxLevel();
    const bool topGrade = grade >= GameMgr::GetGradeMax();
    gradeUpButton_->setEnabled(!topGrade, false);
    gradeUpButton_->setText(Language::Lang(topGrade ? "grade_up_max" : "grade_up"), 0);

    itemCell_->setInfo(infoAmmo_.get());
    itemCell_->drawCell();
    nameLabel_->setString(Language::Lang(infoAmmo_->getName()));
    levelCapLabel_->setString(
        TextFormat::Format(Language::Lang("level_up_max_info"), std::to_string(maxLevel)));

    const std::array<std::string, 4> statistics = ItemInfoText::GetStatistics(*infoAmmo_);
    for (std::size_t i = 0; i < statistics.size(); ++i)
        statisticValues_[i]->setString(statistics[i]);
    const FittedWeapon fitted = UserInfo::Instance()->getFittedWeapon(*infoAmmo_);
    const ItemInfoText::Abilities abilities = ItemInfoText::GetAbilities(fitted);
    // The damage line and the damage per second come with the level-up's preview.
    for (std::size_t i = 1; i < abilityRows_.size(); ++i)
        drawRow(abilityRows_[i], ItemInfoText::GetAbilityLine(abilities, static_cast<int>(i)),
                bonusText(abilities.bonuses[i]));
    drawLevelUpButton();

    const int slot = infoAmmo_->getSlot();
    // Slot 0 is the case of a weapon with no slot. The panel is hidden, and the loop's second
    // condition keeps it from looking up parts for it.
    partPanel_->setVisible(slot != 0);
    for (std::size_t i = 0; i < partCells_.size() && slot != 0; ++i) {
        UserInfo* user = UserInfo::Instance();
        // Part places count from 1 while the cells count from 0, so cells 0, 1 and 2 ask for
        // places 1, 2 and 3.
        partCells_[i]->setInfo(user->getPart(user->getPartSlotUniqueIndex(slot, static_cast<int>(i) + 1)));
        partCells_[i]->drawCell();
    }
    gradeUpButton_->getIcon2()->setVisible(infoAmmo_->getGradeAlarm());
}

// The empty string for a zero bonus is what makes drawRow hide the label beside the value.
std::string PopupItemInfo::bonusText(float bonus) {
    return bonus == 0 ? std::string() : ItemInfoText::GetBonusText(bonus);
}

void PopupItemInfo::drawRow(AbilityRow& row, const std::string& value, const std::string& beside) {
    // Set before anything is measured, since the bonus starts 10 after the end of the new text. A
    // value 200 wide at x 10 puts the bonus at 220.
    row.value->setString(value);
    row.bonus->setVisible(!beside.empty());
    if (beside.empty()) return;
    row.bonus->setString(beside);
    const float x = row.value->getPositionX() + row.value->getContentSize().width + 10;
    row.bonus->setPosition(x, row.value->getPositionY());
    // A long list of chances shrinks to end inside the line's box.
    const float room = row.value->getParent()->getContentSize().width - 10 - x;
    // In a box 660 wide, a bonus at x 220 has 660 - 10 - 220 = 430 of room: a text 500 wide is
    // scaled to 0.86, while one 300 wide stays at 1. The inner max prevents a division by zero for
    // a text without width.
    row.bonus->setScale(std::min(1.0f, room / std::max(1.0f, row.bonus->getContentSize().width)));
}

// Needs infoAmmo_ to be set. Besides drawing, it records the quote that update compares against.
void PopupItemInfo::drawLevelUpButton() {
    const int grade = infoAmmo_->getGrade();
    const bool belowCap = infoAmmo_->getLevel() < GameMgr::GetGradeData(grade)->getMaxLevel();
    const float height = levelUpButton_->getContentSize().height;
    const LevelStep step = UserInfo::Instance()->getLevelStep();
    // One stored quote feeds the price, the title and the preview below, so the three agree with
    // each other.
    shownQuote_ = LevelUp::GetWeaponQuote(*infoAmmo_, step);
    LevelStepToggle::Draw(levelStepToggle_);
    // The gold icon with the shortened total (the button starts with no goods of its own).
    levelUpButton_->setPriceData(RESOURCES_GOODS, GOODS_GOLD, shownQuote_.price, true);
    levelUpButton_->setEnabled(belowCap, false);
    // At the level cap the title replaces the price: it points to the grade-up while a higher
    // grade exists, and otherwise says that the level is at its maximum.
    const char* capTitle = grade < GameMgr::GetGradeMax() ? "grade_up_need" : "level_up_max";
    levelUpButton_->setTitleText(
        belowCap ? LevelStepToggle::LevelUpTitle(step, shownQuote_.levels) : Language::Lang(capTitle), 0);
    // With a price shown the title sits in the upper part, at 74 of a height of 100; without one
    // it moves to the centre, at 50.
    levelUpButton_->getLabel()->setPositionY(height * (belowCap ? 0.74f : 0.5f));
    levelUpButton_->getLabel2()->setVisible(belowCap);
    levelUpButton_->getIcon2()->setVisible(belowCap);

    // What the tap's levels give: the damage and the damage per second now and after.
    UserInfo* user = UserInfo::Instance();
    const FittedWeapon now = user->getFittedWeapon(*infoAmmo_);
    // A preview only, nothing is bought: the same weapon, grade and slot parts with the quoted
    // levels added. Level 12 with a quote of 5 levels is compared with level 17.
    const FittedWeapon after(*infoAmmo_, grade, infoAmmo_->getLevel() + shownQuote_.levels,
                             user->getSlotParts(infoAmmo_->getSlot()));
    // The part value is a fraction and bonusText takes percent, so 0.15 is passed on as 15.
    drawRow(abilityRows_[0], ItemInfoText::GetDamageLine(now.damage(), after.damage()),
            bonusText(now.partValue(PART_DAMAGE) * 100));
    drawRow(dpsRow_, DpsText::Full(now, after), DpsText::Chances(now));
}

void PopupItemInfo::drawPart() {
    setPopupSize(kPartSize);
    placeHeader();
    descriptionLabel_->setVisible(true);
    levelCapLabel_->setVisible(false);
    levelUpButton_->setVisible(false);
    levelStepToggle_->setVisible(false);
    // Centred, as the level-up button and the step toggle are hidden here; the weapon view puts it
    // 150 to the right.
    gradeUpButton_->setPosition(getPanel()->getContentSize().width / 2, 80);

    itemCell_->setInfo(infoPart_.get());
    itemCell_->drawCell();
    nameLabel_->setString(Language::Lang(infoPart_->getName()));
    descriptionLabel_->setString(ItemInfoText::GetPartDescription(*infoPart_));
    const bool topGrade = infoPart_->getGrade() >= GameMgr::GetGradeMax();
    gradeUpButton_->setEnabled(!topGrade, false);
    gradeUpButton_->setText(Language::Lang(topGrade ? "grade_up_max" : "grade_up"), 0);
    gradeUpButton_->getIcon2()->setVisible(infoPart_->getGradeAlarm());
}

void PopupItemInfo::onClick_LevelUp(KvButtonItem*) {
    ScreenKit::PlayClick();
    if (!infoAmmo_) return;
    const LevelUp::WeaponResult result = LevelUp::Weapon(*infoAmmo_, UserInfo::Instance()->getLevelStep());
    // A refused purchase only shows its reason; the screen is left as it was.
    if (!result.outcome.isDone()) {
        ScreenKit::ShowToast(result.outcome.refusal());
        return;
    }
    GameScene* scene = GameScene::Instance();
    scene->drawGoods();
    // A fitted weapon's slot on the wall, and the drawer's tile, show its level too.
    scene->drawAmmoNodeSlot();
    if (SelectView* drawer = scene->getSelectView()) drawer->redrawView(true);
    // This is the cell the popup was opened from, separate from itemCell_, which drawUI redraws.
    if (selectCell_) selectCell_->drawCell();
    drawUI();
    // Must follow drawUI: the gain label is placed by the width of the damage line and by whether
    // its bonus shows, and both may have just changed.
    showLevelUpGain(result.gain);
}

void PopupItemInfo::showLevelUpGain(double gain) {
    eng::Sprite* icon = itemCell_->getIcon();
    // Quick taps can arrive in the middle of the pulse. Stopping it and resetting the scale makes
    // each pulse start from 1.
    icon->stopAllActions();
    icon->setScale(1);
    icon->runAction(eng::Sequence::create(eng::ScaleTo::create(0.05f, 1.1f), eng::ScaleTo::create(0.05f, 1)));

    eng::Label* label = ScreenKit::MakeLabel(TextFormat::Format("+%s", KvUtil::ToShortString(gain)), 24);
    label->setTextColor(eng::Color4B(kGainColor, 255));
    label->setOpacity(0);
    label->setScale(0);
    // Beside the damage line, past its part bonus when one shows.
    const AbilityRow& damage = abilityRows_[0];
    const eng::Label* beside = damage.bonus->isVisible() ? damage.bonus : damage.value;
    // The label is added to the popup, not to the row, so the row's point goes through world space
    // into the popup's own. The point is the neighbour's left edge at mid-height, which is why its
    // width is added to x afterwards.
    const eng::Vec2 world = beside->convertToWorldSpace(eng::Vec2(0, beside->getContentSize().height / 2));
    eng::Vec2 place = convertToNodeSpace(world);
    place.x += beside->getContentSize().width + label->getContentSize().width;
    label->setPosition(place);
    addChild(label, 1000);
    // Pops in over 0.15 s, settles for 0.15 s, then rises 50 while fading for 1 s and removes
    // itself. Each level-up has its own label, so several can overlap.
    label->runAction(eng::Sequence::create(
        eng::Spawn::create(eng::ScaleTo::create(0.15f, 1.25f), eng::FadeIn::create(0.15f)),
        eng::ScaleTo::create(0.15f, 1),
        eng::Spawn::create(eng::MoveBy::create(1, eng::Vec2(0, 50)), eng::FadeOut::create(1)),
        eng::RemoveSelf::create()));
}

void PopupItemInfo::onClick_GradeUp(KvButtonItem*) {
    ScreenKit::PlayClick();
    // The cast is unchecked: the popup registered under this name has to be a PopupGradeUp.
    auto* gradeUp = static_cast<PopupGradeUp*>(GameScene::Instance()->getPopup("PopupGradeUp"));
    if (gradeUp == nullptr) return;
    gradeUp->showPopup(itemCell_);
    gradeUp->setHideCallback([this] {
        // The grade decides the level cap and whether a further grade-up is offered, so both the
        // opener's cell and this view are redrawn on closing.
        if (selectCell_) selectCell_->drawCell();
        drawUI();
    });
}

void PopupItemInfo::openFittedPart(CellItem* cell) {
    ScreenKit::PlayClick();
    // An empty part place has a cell too; tapping it gives just the click sound.
    if (cell == nullptr || cell->getInfoPart() == nullptr) return;
    // A second instance is needed because this one stays open with its weapon. The new one shows a
    // part, and that view has no part panel, so the nesting ends there.
    PopupItemInfo* popup = PopupItemInfo::create();
    if (popup == nullptr) return;
    GameScene::Instance()->addPopup(popup, false);
    popup->showPopup(cell);
    // A grade-up inside it changes this weapon's bonuses.
    popup->setHideCallback([this] { drawUI(); });
}
