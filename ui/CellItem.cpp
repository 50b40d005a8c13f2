/*
 * Builds the tile's pieces once and repaints them from whatever it was last given to show.
 * Creation hangs the pieces on the button; setInfo only stores a weapon, a part or goods and
 * clears the other two; drawCell turns that into pictures and text. A new record, or a change
 * inside the present one, therefore appears only after the next drawCell. Taps travel from the
 * button through onClick_cell to the callback.
 */
#include "ui/CellItem.h"

#include "catalogue/GameMgr.h"
#include "catalogue/TextFormat.h"
#include "engine/render/Scale9Sprite.h"
#include "ui/GradeStar.h"
#include "ui/KvButtonItem.h"
#include "ui/ToolkitFiles.h"

namespace {

// Item pictures are pale silhouettes, so they stand out from the dark tile.
const eng::Color3B kItemColour(225, 215, 200);
const eng::Color3B kMarkColour(225, 225, 225);
const eng::Color4B kOutline(0, 0, 0, 255);

// Gives null when the label cannot be made; the tile then goes without that text, so later uses of
// its two labels test for null.
eng::Label* outlinedLabel(float size, eng::Vec2 anchor, eng::Vec2 position) {
    eng::Label* label = eng::Label::createWithTTF("", toolkit::kMainFont, size);
    if (!label) return nullptr;
    label->setAnchorPoint(anchor);
    label->setPosition(position);
    label->enableOutline(kOutline, 2);
    return label;
}

}  // namespace

// The type is set before init because build chooses the selection mark by it. The returned tile is
// autoreleased, so the caller must add it to a parent or retain it.
CellItem* CellItem::create(Type type, Callback callback) {
    auto* cell = new CellItem();
    cell->type_ = type;
    if (!cell->init()) {
        delete cell;
        return nullptr;
    }
    cell->callback_ = std::move(callback);
    cell->autorelease();
    return cell;
}

CellItem::~CellItem() = default;

bool CellItem::init() {
    build();
    return true;
}

void CellItem::build() {
    setContentSize({kSize, kSize});
    setAnchorPoint({0.5f, 0.5f});

    button_ = KvButtonItem::createWithSpriteFrame(GameMgr::GetResourcesPath(RESOURCES_AMMO, 0),
                                                  [this](KvButtonItem* sender) { onClick_cell(sender); });
    button_->setAnchorPoint({0.5f, 0.5f});
    button_->setPosition(kSize / 2, kSize / 2);
    button_->actionColor(0, eng::Color3B::WHITE, {125, 125, 125}, {80, 80, 80});
    button_->setTouchEnabled(true, true);
    addChild(button_);
    // The pieces are children of the button, so they are placed by the button's own size, not by
    // kSize.
    const eng::Size size = button_->getContentSize();
    const float w = size.width, h = size.height;

    icon_ = eng::Sprite::create();
    icon_->setPosition(w / 2, h / 2 + 6);
    button_->addChild(icon_);

    alarm_ = eng::Sprite::createWithSpriteFrameName(toolkit::kCircle16Frame);
    alarm_->setAnchorPoint({1, 1});
    alarm_->setPosition(w, h);
    alarm_->setColor({255, 0, 0});
    alarm_->setVisible(false);
    button_->addChild(alarm_);

    equipBox_ = eng::Sprite::createWithSpriteFrameName(toolkit::kSmallBoxFrame);
    equipBox_->setAnchorPoint({0, 1});
    equipBox_->setPosition(0, h);
    // Lets a colour set on the box reach the slot mark inside it.
    equipBox_->setCascadeColorEnabled(true);
    button_->addChild(equipBox_);
    equipMark_ = eng::Sprite::createWithSpriteFrameName(toolkit::kEquipFrame);
    const eng::Size box = equipBox_->getContentSize();
    equipMark_->setPosition(box.width / 2, box.height / 2);
    equipBox_->addChild(equipMark_);

    levelLabel_ = outlinedLabel(18, {1, 1}, {w - 8, h - 8});
    if (levelLabel_) button_->addChild(levelLabel_);

    gradeStar_ = GradeStar::create();
    gradeStar_->setPosition(w / 2, 16);
    button_->addChild(gradeStar_);

    countLabel_ = outlinedLabel(24, {1, 0}, {w - 8, 8});
    if (countLabel_) button_->addChild(countLabel_);

    if (type_ == TypeFrame) {
        // The middle 2 by 2 area stretches while the 15-unit borders keep their shape. At 136 the
        // frame is 8 larger than kSize, so it shows 4 units on each side of a button of that size;
        // the order of -1 puts it behind.
        selectMark_ = eng::Scale9Sprite::createWithSpriteFrameName(toolkit::kCircle32Frame, {15, 15, 2, 2});
        selectMark_->setContentSize({136, 136});
        button_->addChild(selectMark_, -1);
    } else {
        selectMark_ = eng::Sprite::createWithSpriteFrameName(toolkit::kCheckFrame);
        selectMark_->setScale(0.8f);
        button_->addChild(selectMark_);
    }
    selectMark_->setAnchorPoint({0.5f, 0.5f});
    selectMark_->setPosition(w / 2, h / 2);
    selectMark_->setColor(kMarkColour);
    selectMark_->setVisible(false);
}

// A null weapon clears the tile: with no part and a goods kind of -1, drawCell finds nothing to
// show.
void CellItem::setInfo(InfoAmmo* weapon) {
    weapon_.reset(weapon);
    part_.reset();
    goodsKind_ = -1;
    goodsIndex_ = 0;
    goodsCount_ = 1;
}

void CellItem::setInfo(InfoPart* part) {
    weapon_.reset();
    part_.reset(part);
    goodsKind_ = -1;
    goodsIndex_ = 0;
    goodsCount_ = 1;
}

void CellItem::setInfo(E_Resources kind, int index, int count) {
    weapon_.reset();
    part_.reset();
    goodsKind_ = kind;
    goodsIndex_ = index;
    goodsCount_ = count;
}

// Everything the last record showed is hidden first, so a tile reused for another kind of item
// keeps no old stars, level or count. The alarm and selection mark are left as they are. The
// button is enabled again on each redraw, so an owner that wants it disabled must do so
// afterwards.
void CellItem::drawCell() {
    button_->setEnabled(true, false);
    for (eng::Node* node : {static_cast<eng::Node*>(icon_), static_cast<eng::Node*>(gradeStar_),
                            static_cast<eng::Node*>(countLabel_), static_cast<eng::Node*>(levelLabel_),
                            static_cast<eng::Node*>(equipBox_)})
        if (node) node->setVisible(false);

    // A weapon and a part show the same face; only a weapon has a level.
    auto showItem = [this](E_Resources resource, int kind, int grade, int slot) {
        icon_->setSpriteFrame(GameMgr::GetResourcesPath(resource, kind));
        icon_->setColor(kItemColour);
        icon_->setVisible(true);
        gradeStar_->setGrade(grade);
        gradeStar_->setVisible(true);
        // Slot 0 means the item is not fitted, so the box stays hidden.
        if (slot != 0) {
            equipBox_->setVisible(true);
            equipMark_->setSpriteFrame(toolkit::equipSlotFrame(slot));
        }
    };
    if (InfoAmmo* weapon = weapon_.get()) {
        showItem(RESOURCES_AMMO, weapon->getIndex(), weapon->getGrade(), weapon->getSlot());
        if (levelLabel_) {
            levelLabel_->setString(TextFormat::Format("Lv.%d", weapon->getLevel()));
            levelLabel_->setVisible(true);
        }
    } else if (InfoPart* part = part_.get()) {
        showItem(RESOURCES_PART, part->getIndex(), part->getGrade(), part->getSlot());
    } else if (goodsKind_ != -1) {
        icon_->setSpriteFrame(GameMgr::GetResourcesPath(static_cast<E_Resources>(goodsKind_), goodsIndex_));
        // Weapon and part kinds given as goods use the same pale pictures as the real records and
        // get the same tint; other goods keep their own colours under white.
        const bool item = goodsKind_ == RESOURCES_AMMO || goodsKind_ == RESOURCES_PART;
        icon_->setColor(item ? kItemColour : eng::Color3B::WHITE);
        icon_->setVisible(true);
        if (countLabel_) {
            countLabel_->setString(TextFormat::Format("x%d", goodsCount_));
            countLabel_->setVisible(true);
        }
    }
}

void CellItem::onClick_cell(KvButtonItem*) {
    if (callback_) {
        // Runs a copy, because the callback may replace the tile's callback or release the tile,
        // which would destroy the stored function while it is still running.
        Callback callback = callback_;
        callback(this);
    }
}
