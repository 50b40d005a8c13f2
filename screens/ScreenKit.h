// Small pieces every screen builds with: labels in the game font, tinted nine-slice boxes, the cells
// of the item grids, the click sound and the refusal toasts.
#pragma once

#include <functional>
#include <string>

#include "engine/base/Color3B.h"
#include "engine/base/Size.h"
#include "engine/base/Vec2.h"
#include "ui/CellItem.h"

namespace eng {
class Label;
class Scale9Sprite;
class TableViewCell;
}  // namespace eng
class KvButtonItem;
class KvGridView;

class ScreenKit {
public:
    // The game's pale text colour, its darkest tint and the warm grey of boxes on a panel.
    static const eng::Color3B kPale;
    static const eng::Color3B kDark;
    static const eng::Color3B kPanel;

    static eng::Label* MakeLabel(const std::string& text, float size, const eng::Vec2& anchor = {0.5f, 0.5f});
    // Draws the label at its full size, or smaller when its text is wider than its room.
    static void FitWidth(eng::Label* label, float room);
    // A "circle_16.png" box with its cap insets, of that size and colour.
    static eng::Scale9Sprite* MakeRoundBox(const eng::Size& size, const eng::Color3B& color);
    // An "icon_box.png" panel of that size.
    static eng::Scale9Sprite* MakePanel(const eng::Size& size);

    // How the tile of an item grid's new cell is made: its selection mark, what a tap does, its
    // scale, and whether it takes touches or only shows.
    struct GridTile {
        CellItem::Type type = CellItem::TypeFrame;
        CellItem::Callback callback;
        float scale = 1;
        bool touchable = true;
    };
    struct GridCell {
        eng::TableViewCell* cell;
        CellItem* tile;
    };
    // The grid's free cell, or a new one holding one tile made as `tile` says, anchored at its middle
    // at (68, 68) (the middle of a 136-point cell) under tag 1, its button scrolling with the grid.
    // The owner fills the tile for the index.
    static GridCell ItemGridCell(KvGridView* grid, const GridTile& tile);
    // A nine-slice box button with an empty centred text of that size, named for scripted taps and
    // added to the menu, which takes its touches; pressed, it greys.
    static KvButtonItem* MakeMenuButton(eng::Node* menu, const char* name, const eng::Size& size,
                                        const eng::Vec2& position, float textSize,
                                        std::function<void(KvButtonItem*)> click);
    static void PlayClick();
    // Shows the string-table text of the key as a toast.
    static void ShowToast(const char* key);
};
