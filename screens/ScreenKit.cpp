/*
 * Builds the labels, boxes, buttons and grid cells that screens share, with fonts and frames taken
 * from the toolkit constants. The makers return widgets for the caller to place; only the menu
 * button is added to its parent here. Grid cells are recycled, so their tile is built once and
 * found again by its tag.
 */
#include "screens/ScreenKit.h"

#include "catalogue/Language.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/text/Label.h"
#include "engine/widgets/TableViewCell.h"
#include "services/SoundMgr.h"
#include "ui/KvButtonItem.h"
#include "ui/KvGridView.h"
#include "ui/PopupMgr.h"
#include "ui/ToolkitFiles.h"

const eng::Color3B ScreenKit::kPale(225, 225, 225);
const eng::Color3B ScreenKit::kDark(10, 0, 0);
const eng::Color3B ScreenKit::kPanel(41, 37, 33);

namespace {

constexpr int kTileTag = 1;
constexpr float kTileCentre = 68;

}  // namespace

eng::Label* ScreenKit::MakeLabel(const std::string& text, float size, const eng::Vec2& anchor) {
    eng::Label* label = eng::Label::createWithTTF(text, toolkit::kMainFont, size);
    label->setAnchorPoint(anchor);
    return label;
}

// The scale goes back to 1 first, so a label shrunk for a long text recovers when a shorter one
// replaces it. A text 200 wide in a room of 150 gets scale 0.75; one that fits is never enlarged.
void ScreenKit::FitWidth(eng::Label* label, float room) {
    label->setScale(1);
    const float width = label->getContentSize().width;
    if (width > room) label->setScale(room / width);
}

eng::Scale9Sprite* ScreenKit::MakeRoundBox(const eng::Size& size, const eng::Color3B& color) {
    eng::Scale9Sprite* box =
        eng::Scale9Sprite::createWithSpriteFrameName(toolkit::kCircle16Frame, eng::Rect(7, 7, 2, 2));
    // The size comes after the insets are set, so only the 2-wide middle stretches and the rounded
    // corners keep their shape.
    box->setContentSize(size);
    box->setColor(color);
    return box;
}

eng::Scale9Sprite* ScreenKit::MakePanel(const eng::Size& size) {
    eng::Scale9Sprite* panel = eng::Scale9Sprite::createWithSpriteFrameName(toolkit::kBoxFrame);
    panel->setContentSize(size);
    return panel;
}

ScreenKit::GridCell ScreenKit::ItemGridCell(KvGridView* grid, const GridTile& tile) {
    eng::TableViewCell* cell = grid->dequeueCell();
    // Only a new cell reads `tile`. A recycled one keeps the type, callback, scale and touch
    // setting it was built with, so one grid must ask for the same tile settings each time.
    if (cell == nullptr) {
        cell = eng::TableViewCell::create();
        CellItem* item = CellItem::create(tile.type, tile.callback);
        item->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        item->setPosition(kTileCentre, kTileCentre);
        item->setScale(tile.scale);
        item->getButton()->setScrollView(grid);
        if (!tile.touchable) item->getButton()->setTouchEnabled(false, false);
        cell->addChild(item, 0, kTileTag);
    }
    // The cast is unchecked: it relies on the tagged child of the grid's cells being the CellItem
    // added above.
    return {cell, static_cast<CellItem*>(cell->getChildByTag(kTileTag))};
}

KvButtonItem* ScreenKit::MakeMenuButton(eng::Node* menu, const char* name, const eng::Size& size,
                                        const eng::Vec2& position, float textSize,
                                        std::function<void(KvButtonItem*)> click) {
    static const eng::Color3B kWhite(255, 255, 255);
    static const eng::Color3B kGrey(128, 128, 128);
    KvButtonItem* button = KvButtonItem::createWithScale9SpriteFrame(toolkit::kBoxFrame, std::move(click));
    button->setTextureSize(size);
    button->setPosition(position);
    button->setName(name);
    // The menu takes the touches; the button keeps no listener of its own.
    button->setTouchEnabled(false, true);
    button->actionColor(0.05f, kWhite, kGrey, kGrey);
    button->createText("", toolkit::kMainFont, textSize, kWhite);
    menu->addChild(button);
    return button;
}

void ScreenKit::PlayClick() {
    SoundMgr::PlayEft(toolkit::kClickSound);
}

void ScreenKit::ShowToast(const char* key) {
    PopupMgr::Instance()->showToastPopup(Language::Lang(key));
}
