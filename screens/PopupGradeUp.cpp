/*
 * Raises the grade of one owned weapon or part in exchange for picked items. showPopup takes the
 * target from a cell, and drawUI derives the whole display from that target, its cost row and the
 * current picks. The picks are kept in MaterialPicks, outside the popup; openSelection and
 * onClick_AutoPick lead to changes in them, and hidePopup clears them. onClick_GradeUp leaves the
 * decision to GradeUpMerge and on success starts the merge animation, which ends by calling
 * hidePopup. After showPopup at most one of infoAmmo_ and infoPart_ is set, and infoAmmo_ is
 * tested first throughout.
 */
#include "screens/PopupGradeUp.h"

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
#include "screens/GradeUpMerge.h"
#include "screens/MaterialPicks.h"
#include "screens/PopupSelect.h"
#include "screens/ScreenKit.h"
#include "ui/CellItem.h"
#include "ui/GradeStar.h"
#include "ui/KvButtonItem.h"
#include "ui/KvLabel.h"
#include "ui/TextButton.h"
#include "ui/ToolkitFiles.h"

namespace {

constexpr float kMaterialSize = 128;
constexpr float kTitleRoom = 60;
constexpr float kExplanationRoom = 70;
constexpr int kArrowCount = 3;
// Out of 255: dims the star, and for the main slot also the picture, while too few items are
// picked.
constexpr std::uint8_t kUnpaidOpacity = 50;
// The merge: the materials fly into the target, which swells, shows its new grade and settles.
constexpr float kMergeFlight = 0.5f;
// Used twice, for growing and for shrinking back, so the merge takes 0.5 + 0.15 + 0.15 + 0.2 = 1
// second until the popup closes.
constexpr float kSwell = 0.15f;
constexpr float kSettle = 0.2f;

// Three arrows that fade out one after another, for ever.
eng::Node* makeArrowColumn(float rotation) {
    eng::Node* column = eng::Node::create();
    column->setRotation(rotation);
    // Hidden until drawUI finds the slot's requirement met.
    column->setVisible(false);
    for (int i = 0; i < kArrowCount; ++i) {
        eng::Sprite* arrow = eng::Sprite::createWithSpriteFrameName(toolkit::kUpArrowFrame);
        arrow->setAnchorPoint(eng::Vec2(0.5f, 0));
        arrow->setPosition(0, 50.0f * static_cast<float>(i));
        // Arrow i sits 50 * i up the column and starts 0.1 * i seconds late: 0, 0.1 and 0.2. The
        // delay stands outside RepeatForever so that it is spent once; inside, it would give the
        // arrows rounds of different length and they would drift apart. A round takes one second:
        // half fading out, half invisible, then FadeIn of 0 brings the arrow back at once.
        arrow->runAction(eng::Sequence::create(
            eng::DelayTime::create(0.1f * static_cast<float>(i)),
            eng::RepeatForever::create(eng::Sequence::create(
                eng::FadeOut::create(0.5f), eng::DelayTime::create(0.5f), eng::FadeIn::create(0)))));
        column->addChild(arrow);
    }
    return column;
}

// The pick lists are separate for each item class, so the caller has to name the class of the
// target.
template <typename Item>
int pickedCount(MaterialRole role) {
    return static_cast<int>(MaterialPicks<Item>::GetPicks(role).size());
}

}  // namespace

PopupGradeUp* PopupGradeUp::create() {
    return eng::createAutoreleased<PopupGradeUp>();
}

// Builds one slot and returns pointers to its nodes, which are owned by their parents in the node
// tree. The star is left unplaced because the two slots put it in different spots. `onClick` is a
// member of this class, called on this popup when the button is pressed.
PopupGradeUp::Material PopupGradeUp::makeMaterial(float x, float arrowRotation,
                                                  void (PopupGradeUp::*onClick)(KvButtonItem*)) {
    eng::Node* panel = getPanel();
    const eng::Size panelSize = panel->getContentSize();
    Material material;
    material.button = KvButtonItem::createWithScale9SpriteFrame(
        toolkit::kBoxFrame, [this, onClick](KvButtonItem* sender) { (this->*onClick)(sender); });
    material.button->setTextureSize(eng::Size(kMaterialSize, kMaterialSize));
    material.button->setTouchEnabled(true, true);
    // Kept because the merge moves the button away; stopAnimation puts it back here.
    material.home = eng::Vec2(x, panelSize.height - kTitleRoom - 300);
    material.button->setPosition(material.home);
    panel->addChild(material.button);

    material.count = ScreenKit::MakeLabel("", 24);
    material.count->setPosition(kMaterialSize / 2, -30);
    material.button->addChild(material.count);
    material.star = GradeStar::create();
    // Order 1 keeps the star above the picture that initUI later adds to the main button at the
    // default order.
    material.button->addChild(material.star, 1);

    material.arrows = makeArrowColumn(arrowRotation);
    material.arrows->setPosition(x, material.home.y + kMaterialSize / 2 + 20);
    // Added to the panel and not to the button, so the arrows neither fly nor fade with it;
    // animationStart hides them itself.
    panel->addChild(material.arrows);
    return material;
}

void PopupGradeUp::initUI() {
    PopupBase::initUI();
    setName("PopupGradeUp");
    setTitle(Language::Lang("grade_up"));
    // Taller than the materials and the result need: the title on top and the explanation above the
    // button.
    setPopupSize(eng::Size(720, 720 + kTitleRoom + kExplanationRoom));
    // The contents hang directly on the panel, so the standard inner area would only show as an
    // empty box.
    getInnerArea()->setVisible(false);
    eng::Node* panel = getPanel();
    // Read after setPopupSize, because the positions below are counted from the final size.
    const eng::Size panelSize = panel->getContentSize();
    const float centre = panelSize.width / 2;

    targetCell_ = CellItem::create(CellItem::TypeFrame, nullptr);
    targetCell_->setPosition(centre, panelSize.height - kTitleRoom - 120);
    panel->addChild(targetCell_);

    // The two slots mirror each other: 180 to either side of the centre, with their arrow columns
    // turned by 45 and -45.
    main_ = makeMaterial(centre - 180, 45, &PopupGradeUp::onClick_MaterialMain);
    main_.button->setName("MaterialMain");
    main_.star->setPosition(kMaterialSize / 2, 20);
    // Created without a frame; drawUI gives it the target's own picture.
    mainPicture_ = eng::Sprite::create();
    mainPicture_->setColor(ScreenKit::kDark);
    mainPicture_->setPosition(kMaterialSize / 2, kMaterialSize / 2 + 8);
    main_.button->addChild(mainPicture_);
    sub_ = makeMaterial(centre + 180, -45, &PopupGradeUp::onClick_MaterialSub);
    sub_.button->setName("MaterialSub");
    // This slot has no picture, so its star takes the middle, whereas the main star sits low at
    // 20.
    sub_.star->setPosition(kMaterialSize / 2, kMaterialSize / 2);

    eng::Label* plus = ScreenKit::MakeLabel("+", 128);
    plus->setTextColor(eng::Color4B(ScreenKit::kPale, 255));
    plus->enableOutline(eng::Color4B(ScreenKit::kPale, 255), 2);
    plus->setPosition(centre, main_.home.y);
    panel->addChild(plus);

    gradeUpButton_ =
        TextButton::create(eng::Size(180, 100), [this](KvButtonItem* sender) { onClick_GradeUp(sender); });
    gradeUpButton_->setText(Language::Lang("grade_up"), 0);
    gradeUpButton_->setPosition(centre, 60);
    explanation_ = KvLabel::createWithTTF("", toolkit::kMainFont, 22);
    explanation_->setAlignment(eng::TextHAlignment::CENTER);
    explanation_->setMaxLineWidth(panelSize.width - 60);
    explanation_->setTextColor(eng::Color4B(ScreenKit::kPale, 255));
    // 110 is the button's y of 60 plus half its height of 100. The label's centre is therefore at
    // 110 + 35 + 10 = 155.
    explanation_->setPosition(centre, 110 + kExplanationRoom / 2 + 10);
    panel->addChild(explanation_);
    gradeUpButton_->setName("GradeUpConfirm");
    panel->addChild(gradeUpButton_);
    autoPickButton_ =
        TextButton::create(eng::Size(160, 80), [this](KvButtonItem* sender) { onClick_AutoPick(sender); });
    autoPickButton_->setText(Language::Lang("grade_up_auto_pick"), 0);
    autoPickButton_->setPosition(centre + 230, 60);
    autoPickButton_->setName("AutoPick");
    panel->addChild(autoPickButton_);

    eng::Scale9Sprite* result = ScreenKit::MakePanel(eng::Size(660, 160));
    result->setAnchorPoint(eng::Vec2(0.5f, 1));
    // Anchored at its top and placed 60 below the material buttons, which leaves room for their
    // counts at -30. With a panel 850 high, home.y is 850 - 60 - 300 = 490, and the box reaches
    // from 490 - 64 - 60 = 366 down to 206.
    result->setPosition(centre, main_.home.y - kMaterialSize / 2 - 60);
    panel->addChild(result);
    const float resultCentre = result->getContentSize().width / 2;
    resultTitle_ = ScreenKit::MakeLabel("", 32);
    resultTitle_->setTextColor(eng::Color4B(ScreenKit::kPale, 255));
    resultTitle_->enableOutline(eng::Color4B(ScreenKit::kDark, 255), 1);
    resultTitle_->setPosition(resultCentre, 116);
    result->addChild(resultTitle_);
    // Anchored at its right edge, while resultAfter_ is anchored at its left, so longer values
    // grow away from the arrow between them.
    resultBefore_ = ScreenKit::MakeLabel("0", 32, eng::Vec2(1, 0.5f));
    resultBefore_->setPosition(resultCentre - 100, 54);
    result->addChild(resultBefore_);
    resultAfter_ = ScreenKit::MakeLabel("0", 32, eng::Vec2(0, 0.5f));
    resultAfter_->setPosition(resultCentre + 100, 54);
    result->addChild(resultAfter_);
    eng::Sprite* arrow = eng::Sprite::createWithSpriteFrameName(toolkit::kRightArrowFrame);
    arrow->setColor(ScreenKit::kPale);
    arrow->setScale(0.7f);
    arrow->setPosition(resultCentre, 54);
    result->addChild(arrow);
}

// Stopping an action leaves a node where the action had brought it, so scale, position and opacity
// are put back by hand. The arrows' endless fading runs on the arrow sprites and is not stopped
// here.
void PopupGradeUp::stopAnimation() {
    stopAllActions();
    targetCell_->stopAllActions();
    targetCell_->setScale(1);
    for (Material* material : {&main_, &sub_}) {
        material->button->stopAllActions();
        material->button->setPosition(material->home);
        material->button->setOpacity(255);
    }
}

void PopupGradeUp::showPopup(CellItem* cell) {
    if (cell == nullptr) return;
    PopupBase::showPopup();
    stopAnimation();
    // A successful merge leaves the button disabled, so a new session has to enable it again.
    gradeUpButton_->setEnabled(true, false);
    setSelectCell(cell);
    setInfoAmmo(cell->getInfoAmmo());
    // Both targets are written each time, so nothing remains of the previous session. A weapon
    // takes precedence, and with neither set drawUI returns at once.
    setInfoPart(cell->getInfoAmmo() != nullptr ? nullptr : cell->getInfoPart());
    drawUI();
}

void PopupGradeUp::hidePopup() {
    stopAnimation();
    // The lists outlive the popup, so picks left in them would count towards the next target.
    ClearAllMaterialPicks();
    PopupBase::hidePopup();
}

// Gives 1 without a target, so onClick_AutoPick can look up a cost row before it tests which
// target is set.
int PopupGradeUp::targetGrade() const {
    return infoAmmo_ ? infoAmmo_->getGrade() : (infoPart_ ? infoPart_->getGrade() : 1);
}

void PopupGradeUp::onClick_AutoPick(KvButtonItem*) {
    ScreenKit::PlayClick();
    const InfoGradeData* cost = GameMgr::GetGradeData(targetGrade());
    if (infoAmmo_)
        MaterialPicks<InfoAmmo>::AutoPick(*infoAmmo_, *cost);
    else if (infoPart_)
        MaterialPicks<InfoPart>::AutoPick(*infoPart_, *cost);
    // AutoPick may find fewer items than required; the redraw then shows, for example, 1/3 and
    // leaves the slot dimmed.
    drawUI();
}

// Keeps no record of what was shown before, so it has to be called after a change of target or
// picks.
void PopupGradeUp::drawUI() {
    if (!infoAmmo_ && !infoPart_) return;
    const int grade = targetGrade();
    // The row of the grade the target has now holds the price of the next step.
    const InfoGradeData* cost = GameMgr::GetGradeData(grade);
    if (infoAmmo_) {
        targetCell_->setInfo(infoAmmo_.get());
        mainPicture_->setSpriteFrame(GameMgr::GetResourcesPath(RESOURCES_AMMO, infoAmmo_->getIndex()));
    } else {
        targetCell_->setInfo(infoPart_.get());
        mainPicture_->setSpriteFrame(GameMgr::GetResourcesPath(RESOURCES_PART, infoPart_->getIndex()));
    }
    targetCell_->drawCell();
    main_.star->setGrade(cost->getMaterialMainGrade());
    sub_.star->setGrade(cost->getMaterialSubGrade());

    const int mainPicked =
        infoAmmo_ ? pickedCount<InfoAmmo>(MATERIAL_MAIN) : pickedCount<InfoPart>(MATERIAL_MAIN);
    const int subPicked =
        infoAmmo_ ? pickedCount<InfoAmmo>(MATERIAL_SUB) : pickedCount<InfoPart>(MATERIAL_SUB);
    main_.count->setString(TextFormat::Format("%d/%d", mainPicked, cost->getMaterialMainCount()));
    sub_.count->setString(TextFormat::Format("%d/%d", subPicked, cost->getMaterialSubCount()));
    // With 2 picked of 3 the slot reads 2/3, stays at opacity 50 and has no arrows; at 3/3 it
    // turns to 255 and the arrows appear. A requirement of 0 counts as paid with nothing picked.
    const bool mainPaid = mainPicked >= cost->getMaterialMainCount();
    const bool subPaid = subPicked >= cost->getMaterialSubCount();
    mainPicture_->setOpacity(mainPaid ? 255 : kUnpaidOpacity);
    main_.star->setOpacity(mainPaid ? 255 : kUnpaidOpacity);
    main_.arrows->setVisible(mainPaid);
    sub_.star->setOpacity(subPaid ? 255 : kUnpaidOpacity);
    sub_.arrows->setVisible(subPaid);

    // The values go in as main count, main grade, sub count, sub grade, so the text of
    // grade_up_materials has to expect them in this order in each language.
    explanation_->setString(
        TextFormat::Format(Language::Lang("grade_up_materials"), std::to_string(cost->getMaterialMainCount()),
                           std::to_string(cost->getMaterialMainGrade()),
                           std::to_string(cost->getMaterialSubCount()),
                           std::to_string(cost->getMaterialSubGrade())) +
        "\n" + Language::Lang(infoAmmo_ ? "grade_up_gives_weapon" : "grade_up_gives_part"));
    // A weapon gains a higher level limit, read from two cost rows: at grade 2 those of grades 2
    // and 3. A part is asked for its own title and for its value at both grades.
    if (infoAmmo_) {
        resultTitle_->setString(Language::Lang("level_up_max"));
        resultBefore_->setString(std::to_string(cost->getMaxLevel()));
        resultAfter_->setString(std::to_string(GameMgr::GetGradeData(grade + 1)->getMaxLevel()));
    } else {
        resultTitle_->setString(infoPart_->getStringUpgradeTitle());
        resultBefore_->setString(infoPart_->getStringUpgradeValue(grade));
        resultAfter_->setString(infoPart_->getStringUpgradeValue(grade + 1));
    }
}

void PopupGradeUp::openSelection(int role) {
    ScreenKit::PlayClick();
    auto* select = static_cast<PopupSelect*>(GameScene::Instance()->getPopup("PopupSelect"));
    if (select == nullptr || (!infoAmmo_ && !infoPart_)) return;
    const InfoGradeData* cost = GameMgr::GetGradeData(targetGrade());
    // The role's number is reused as the selection type, so MATERIAL_MAIN and MATERIAL_SUB must
    // keep the same values as their counterparts in PopupSelect.
    const auto selectType = static_cast<PopupSelect::SelectType>(role);
    const int grade = role == MATERIAL_MAIN ? cost->getMaterialMainGrade() : cost->getMaterialSubGrade();
    const int count = role == MATERIAL_MAIN ? cost->getMaterialMainCount() : cost->getMaterialSubCount();
    // Handed to the selection so that the counts and arrows here can follow what is picked there.
    auto redraw = [this] { drawUI(); };
    if (infoAmmo_)
        select->showPopup(ITEM_AMMO, selectType, infoAmmo_.get(), grade, count, redraw);
    else
        select->showPopup(ITEM_PART, selectType, infoPart_.get(), grade, count, redraw);
}

void PopupGradeUp::onClick_MaterialMain(KvButtonItem*) {
    openSelection(MATERIAL_MAIN);
}

void PopupGradeUp::onClick_MaterialSub(KvButtonItem*) {
    openSelection(MATERIAL_SUB);
}

void PopupGradeUp::onClick_GradeUp(KvButtonItem*) {
    ScreenKit::PlayClick();
    if (!infoAmmo_ && !infoPart_) return;
    const Outcome outcome = infoAmmo_ ? GradeUpMerge::Merge(*infoAmmo_) : GradeUpMerge::Merge(*infoPart_);
    // A refusal leaves the popup open and the button enabled, so the player can change the picks
    // and try again.
    if (!outcome.isDone()) {
        ScreenKit::ShowToast(outcome.refusal());
        return;
    }
    // Stays disabled until the next showPopup, so a second tap during the animation cannot start
    // another merge.
    gradeUpButton_->setEnabled(false, false);
    GameScene* scene = GameScene::Instance();
    // The drawer may list what was just consumed, and a fitted target shows its grade on its slot.
    scene->drawOwnedItems(infoAmmo_ ? ITEM_AMMO : ITEM_PART);
    scene->drawAmmoNodeSlot();
    animationStart();
}

void PopupGradeUp::animationStart() {
    main_.arrows->setVisible(false);
    sub_.arrows->setVisible(false);
    // The target cell and the material buttons are children of the same panel, so its position
    // serves as their destination without conversion.
    const eng::Vec2 target = targetCell_->getPosition();
    for (Material* material : {&main_, &sub_}) {
        material->button->runAction(eng::Spawn::create(eng::FadeOut::create(kMergeFlight),
                                                       eng::MoveTo::create(kMergeFlight, target)));
    }
    // Waits out the flight before swelling. The item was already changed by GradeUpMerge, but its
    // cell keeps the old drawing until drawCell runs at 0.5 + 0.15 = 0.65 seconds. hidePopup has
    // to come last, because it stops these actions and restores the layout.
    targetCell_->runAction(eng::Sequence::create(
        eng::DelayTime::create(kMergeFlight), eng::ScaleTo::create(kSwell, 1.1f),
        eng::CallFunc::create([this] { targetCell_->drawCell(); }), eng::ScaleTo::create(kSwell, 1),
        eng::DelayTime::create(kSettle), eng::CallFunc::create([this] { hidePopup(); })));
}
