// A wide row (660 × 160) with three lines of marked-up text, an optional progress bar and a price
// button, in one of three roles: a wall statistic with its level-up price, a shop offer with its price,
// or a mission with its progress and reward. While shown it redraws itself once a second, so that
// cool-down texts, affordability and mission progress follow.
//
// Every role lays out all the row's parts and sets the button's enabled state, so a row reused for
// another role shows nothing of the last one. The row holds a reference to the record it shows. A line
// too long for the room left of the button is shrunk to fit.
//
// Node names, for scripted taps: the price button is named after the role and the record's index,
//   "WallRow<wall index>"  "ShopRow<offer index>"  "MissionRow<mission type>"
// and is unnamed while the row shows no record.
#pragma once

#include <functional>

#include "catalogue/InfoMission.h"
#include "catalogue/InfoShop.h"
#include "catalogue/InfoWall.h"
#include "engine/base/RefPtr.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/scene/Node.h"

namespace eng {
class TableView;
class TableViewCell;
}  // namespace eng
class KvButtonItem;
class KvLabel;
class KvSprite;
class PriceButton;

class CellList : public eng::Node {
public:
    using Callback = std::function<void(CellList*)>;
    static constexpr float kWidth = 660;
    static constexpr float kHeight = 160;
    // Seconds between redraws.
    static constexpr float kRefreshInterval = 1;

    static CellList* create(Callback callback);
    // The row's tag in a cell made by CreateTableCell.
    static constexpr int kRowTag = 1;
    // A table cell of that height holding one new row, centred, whose price button scrolls with the table.
    static eng::TableViewCell* CreateTableCell(eng::TableView* table, float cellHeight, Callback callback);
    CellList() = default;
    ~CellList() override;
    void update(float dt) override;
    bool init() override;

    virtual InfoWall* getInfoWall() const { return wall_.get(); }
    virtual void setInfoWall(InfoWall* wall) { wall_.reset(wall); }
    virtual InfoShop* getInfoShop() const { return shop_.get(); }
    virtual void setInfoShop(InfoShop* shop) { shop_.reset(shop); }
    virtual InfoMission* getInfoMission() const { return mission_.get(); }
    virtual void setInfoMission(InfoMission* mission) { mission_.reset(mission); }

    void setCallback(Callback callback) { callback_ = std::move(callback); }
    // Shows the record (the other two are dropped), draws it and starts the refresh.
    void drawCell(InfoWall* wall);
    void drawCell(InfoShop* shop);
    void drawCell(InfoMission* mission);
    // Redraws from the record held.
    void drawCell();
    // Hides the row and stops the refresh.
    void hideCell();
    void onClick_cell(KvButtonItem* sender);

    KvLabel* getLine(int i) const { return lines_[i]; }
    eng::Scale9Sprite* getProgressFrame() const { return progressFrame_; }
    KvSprite* getProgressBar() const { return progressBar_; }
    PriceButton* getPriceButton() const { return priceButton_; }

private:
    void show(InfoWall* wall, InfoShop* shop, InfoMission* mission);
    // The construction layout of the lines, the bar and the button, before a role changes it.
    void resetLayout();
    void drawWall(InfoWall* wall);
    void drawShop(InfoShop* shop);
    void drawMission(InfoMission* mission);
    // Shrinks each line that would run under the price button (or out of the bar) to fit.
    void fitLines();
    // Seconds left on the ad-slot cool-down a free offer waits for; 0 when it waits for none.
    static int coolDownRemaining(const InfoShop& shop);

    Callback callback_;
    eng::RefPtr<InfoWall> wall_;
    eng::RefPtr<InfoShop> shop_;
    eng::RefPtr<InfoMission> mission_;
    float refreshTimer_ = 0;
    eng::Scale9Sprite* background_ = nullptr;
    KvLabel* lines_[3] = {};
    // The widest each line may be drawn; the role's layout sets it.
    float lineRoom_[3] = {};
    eng::Scale9Sprite* progressFrame_ = nullptr;
    KvSprite* progressBar_ = nullptr;
    PriceButton* priceButton_ = nullptr;
};
