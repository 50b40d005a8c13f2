/*
 * Runs a horizontal strip that lists either the user's weapons or their parts, limited to free
 * items and those in the selected slot. showView keeps the tap callback and calls drawTab and
 * drawUI; drawUI sorts, filters and reloads the table, which then asks this class for the cell
 * count and contents. showParts_ decides which list is meant throughout, so it must be set before
 * either draw call. Cells are reused, so filling one renews what depends on its index.
 */
#include "ui/SelectView.h"

#include <string>

#include "catalogue/Language.h"
#include "engine/app/Director.h"
#include "engine/text/Label.h"
#include "profile/UserInfo.h"
#include "services/SoundMgr.h"
#include "ui/CellItem.h"
#include "ui/DpsText.h"
#include "ui/KvButtonItem.h"
#include "ui/ToolkitFiles.h"

namespace {

constexpr float kEquipBestWidth = 110;

}  // namespace

SelectView* SelectView::create() {
    return eng::createAutoreleased<SelectView>();
}

SelectView::~SelectView() {
    // The table may outlive this node in the autorelease pool; it must not ask a gone data source.
    if (table_) {
        table_->setDataSource(nullptr);
        table_->setDelegate(nullptr);
    }
}

bool SelectView::init() {
    showParts_ = false;
    // Read before initUI, which sizes and places the strip's parts from it.
    visibleSize_ = eng::Director::getInstance()->getVisibleSize();
    initUI();
    return true;
}

void SelectView::initUI() {
    const eng::Size size(visibleSize_.width, kHeight);
    setContentSize(size);
    background_ = eng::Scale9Sprite::createWithSpriteFrameName(toolkit::kDotFrame);
    background_->setContentSize(size);
    background_->setAnchorPoint({0.5f, 0.5f});
    background_->setPosition(size.width / 2, size.height / 2);
    background_->setColor({10, 0, 0});
    addChild(background_);

    switchButton_ = KvButtonItem::createWithScale9SpriteFrame(
        toolkit::kCircle16Frame, [this](KvButtonItem* sender) { onClick_Switch(sender); });
    switchButton_->setName("StripSwitch");
    switchButton_->setTextureSize({160, 100}, {7, 7, 2, 2});
    switchButton_->getBackground()->setColor({41, 37, 33});
    switchButton_->setTouchEnabled(true, true);
    switchButton_->actionColor(0.05f, eng::Color3B::WHITE, {166, 166, 166}, eng::Color3B::WHITE);
    switchButton_->setAnchorPoint({0, 0});
    switchButton_->setPosition(2, 2);
    switchButton_->createIcon(toolkit::kChangeFrame, true);
    switchButton_->getIcon()->setPositionY(70);
    switchButton_->getIcon()->setScale(0.75f);
    switchButton_->createText("", toolkit::kMainFont, 20, eng::Color3B::WHITE);
    if (eng::Label* text = switchButton_->getLabel()) text->setPositionY(20);
    addChild(switchButton_);

    // The same make-up as the switch button, at the strip's right end.
    equipBestButton_ =
        KvButtonItem::createWithScale9SpriteFrame(toolkit::kCircle16Frame, [this](KvButtonItem*) {
            SoundMgr::PlayEft(toolkit::kClickSound);
            // Without a handler the button only makes its click sound.
            if (equipBest_) equipBest_();
        });
    equipBestButton_->setName("EquipBest");
    equipBestButton_->setTextureSize({kEquipBestWidth, 100}, {7, 7, 2, 2});
    equipBestButton_->getBackground()->setColor({41, 37, 33});
    equipBestButton_->setTouchEnabled(true, true);
    equipBestButton_->actionColor(0.05f, eng::Color3B::WHITE, {166, 166, 166}, eng::Color3B::WHITE);
    equipBestButton_->setAnchorPoint({1, 0});
    equipBestButton_->setPosition(size.width - 2, 2);
    equipBestButton_->createText(Language::Lang("equip_best"), toolkit::kMainFont, 20, eng::Color3B::WHITE);
    addChild(equipBestButton_);

    // The list gets what the two end buttons leave. At a width of 640 it is 356 wide and runs from
    // 168 to 524, between the switch button ending at 162 and the equip button starting at 528.
    table_ = eng::TableView::create(this, {size.width - 168 - kEquipBestWidth - 6, size.height});
    table_->setPosition(168, 0);
    table_->setDirection(eng::ScrollView::Direction::HORIZONTAL);
    table_->setDelegate(this);
    table_->setBounceable(false);
    addChild(table_);

    // Over the empty list: where more items come from, with a way there.
    emptyNote_ = eng::Node::create();
    emptyNote_->setVisible(false);
    addChild(emptyNote_, 1);
    const float listLeft = 168, listWidth = table_->getViewSize().width;
    emptyNoteText_ = eng::Label::createWithTTF("", toolkit::kMainFont, 22);
    // For a list 356 wide the text wraps at 156 and is centred at 256, so it ends by 334; the
    // button, centred at 434, starts at 354. The two stay 20 apart.
    emptyNoteText_->setMaxLineWidth(listWidth - 200);
    emptyNoteText_->setAlignment(eng::TextHAlignment::CENTER);
    emptyNoteText_->setPosition(listLeft + (listWidth - 180) / 2, size.height / 2);
    emptyNote_->addChild(emptyNoteText_);
    openArmoryButton_ =
        KvButtonItem::createWithScale9SpriteFrame(toolkit::kCircle16Frame, [this](KvButtonItem*) {
            SoundMgr::PlayEft(toolkit::kClickSound);
            if (openArmory_) openArmory_();
        });
    openArmoryButton_->setName("OpenArmory");
    openArmoryButton_->setTextureSize({160, 80}, {7, 7, 2, 2});
    openArmoryButton_->getBackground()->setColor({41, 37, 33});
    openArmoryButton_->setTouchEnabled(true, true);
    openArmoryButton_->actionColor(0.05f, eng::Color3B::WHITE, {166, 166, 166}, eng::Color3B::WHITE);
    openArmoryButton_->setPosition(listLeft + listWidth - 90, size.height / 2);
    openArmoryButton_->createText("", toolkit::kMainFont, 22, eng::Color3B::WHITE);
    emptyNote_->addChild(openArmoryButton_);
}

// The callback is kept when the user switches lists, so one call serves both weapons and parts.
void SelectView::showView(Callback callback) {
    callback_ = std::move(callback);
    drawTab();
    drawUI();
}

void SelectView::drawTab() {
    // The label names the list a tap leads to, not the one on show: it reads "ammo" while parts
    // are listed. The equip button is offered for weapons only.
    if (eng::Label* text = switchButton_->getLabel())
        text->setString(Language::Lang(showParts_ ? "ammo" : "part"));
    equipBestButton_->setVisible(!showParts_);
}

void SelectView::drawUI() {
    UserInfo* user = UserInfo::Instance();
    // Sorting comes before filtering, because the strip's lists take over the order of the user's
    // vectors.
    user->sortAmmo();
    user->sortPart();
    // Both lists are emptied although one is refilled, so the list not on show holds no references
    // to old items.
    ammoList_.clear();
    partList_.clear();
    // With slot 2 selected, free items and those in slot 2 are listed, while an item in slot 1 is
    // left out.
    const int slot = user->getSelectSlot();
    if (showParts_) {
        for (InfoPart* part : user->getPartVector())
            if (!part->isSlot() || part->getSlot() == slot) partList_.pushBack(part);
    } else {
        for (InfoAmmo* weapon : user->getAmmoVector())
            if (!weapon->isSlot() || weapon->getSlot() == slot) ammoList_.pushBack(weapon);
    }
    // The note needs an empty list and armoryDrawn still unset; once that is set, an empty strip
    // stays blank.
    emptyNote_->setVisible(!user->hints.armoryDrawn && (showParts_ ? partList_.empty() : ammoList_.empty()));
    emptyNoteText_->setString(Language::Lang("drawer_empty_hint"));
    openArmoryButton_->getLabel()->setString(Language::Lang("drawer_open_armory"));
    redrawView(false);
}

// Reloads cells from the lists as they stand. That is enough when listed items have changed; when
// items come, go or move between slots, drawUI has to rebuild the lists first.
void SelectView::redrawView(bool keepOffset) {
    if (keepOffset)
        table_->reloadDataInPlace();
    else
        table_->reloadData();
}

void SelectView::onClick_Switch(KvButtonItem*) {
    // Flipped first, as both draw calls read it.
    showParts_ = !showParts_;
    drawTab();
    drawUI();
}

int SelectView::numberOfCellsInTableView(eng::TableView*) {
    return static_cast<int>(showParts_ ? partList_.size() : ammoList_.size());
}

// Builds a tile and a DPS label only when the table has no cell to reuse, then fills either kind
// of cell the same way. Whatever varies by index belongs after the creation block, or a reused
// cell would keep showing its former item.
eng::TableViewCell* SelectView::tableCellAtIndex(eng::TableView* table, int idx) {
    eng::TableViewCell* cell = table->dequeueCell();
    if (!cell) {
        cell = eng::TableViewCell::create();
        CellItem* tile = CellItem::create(CellItem::TypeFrame, [this](CellItem* tapped) {
            if (callback_) {
                // Runs a copy, because the callback may call showView and so replace callback_
                // while it is still running.
                Callback callback = callback_;
                callback(tapped);
            }
        });
        tile->getButton()->setScrollView(table);
        tile->setAnchorPoint({0.5f, 0.5f});
        tile->setPosition(51, 52);
        tile->setScale(0.78125f);
        cell->addChild(tile, 0, kTileTag);
        eng::Label* dps = eng::Label::createWithTTF("", toolkit::kMainFont, 16);
        dps->setPosition(51, 30);
        dps->enableOutline({0, 0, 0, 255}, 2);
        cell->addChild(dps, 1, kDpsTag);
    }
    auto* tile = static_cast<CellItem*>(cell->getChildByTag(kTileTag));
    tile->setName("StripItem" + std::to_string(idx));
    const auto i = static_cast<std::size_t>(idx);
    // Starts as false so that a reused cell loses its mark unless the new item is in a slot.
    bool slotted = false;
    if (showParts_ && i < partList_.size()) {
        tile->setInfo(partList_.at(i));
        slotted = partList_.at(i)->isSlot();
    } else if (!showParts_ && i < ammoList_.size()) {
        tile->setInfo(ammoList_.at(i));
        slotted = ammoList_.at(i)->isSlot();
    }
    auto* dps = static_cast<eng::Label*>(cell->getChildByTag(kDpsTag));
    dps->setVisible(tile->getInfoAmmo() != nullptr);
    if (InfoAmmo* weapon = tile->getInfoAmmo()) {
        UserInfo* user = UserInfo::Instance();
        // The figure is worked out with the selected slot's parts, even for a weapon in no slot,
        // so the weapons in the strip are compared on equal terms.
        dps->setString(
            DpsText::Short(FittedWeapon(*weapon, user->getSlotParts(user->getSelectSlot())).dps()));
    }
    tile->getSelectMark()->setVisible(slotted);
    // Comes last, once the item and its mark are in place.
    tile->drawCell();
    return cell;
}
