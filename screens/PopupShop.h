// The shop: the offers of the shop table as rows, each taken by watching a rewarded video, by
// confirming a dialog or by paying goods. Without the server time (the cool-downs are measured in it)
// a notice stands in for the list. One instance, registered as "PopupShop".
#pragma once

#include <memory>

#include "engine/base/RefPtr.h"
#include "engine/base/RefVector.h"
#include "engine/widgets/TableView.h"
#include "engine/widgets/TableViewDataSource.h"
#include "engine/widgets/TableViewDelegate.h"
#include "screens/RewardedAdFlow.h"
#include "screens/ShopPurchase.h"
#include "ui/PopupBase.h"

class CellList;
class InfoShop;

class PopupShop : public PopupBase, public eng::TableViewDataSource, public eng::TableViewDelegate {
public:
    static constexpr float kCellWidth = 680;
    static constexpr float kCellHeight = 170;

    static PopupShop* create();
    PopupShop() = default;
    ~PopupShop() override;

    void initUI() override;
    // Clears the selected offer, shows the popup and draws it.
    void showPopup() override;

    eng::TableViewCell* tableCellAtIndex(eng::TableView* table, int idx) override;
    eng::Size cellSizeForTable(eng::TableView* table) override;
    int numberOfCellsInTableView(eng::TableView* table) override;
    void tableCellTouched(eng::TableView* table, eng::TableViewCell* cell) override {}

    // The list with the server time, else the notice; the list stays where it was scrolled.
    void drawUI();
    // A row's price button.
    void onClick_Cell(CellList* row);
    // Pays for and grants the selected offer, or says why not.
    void purchaseEnded();

    eng::TableView* getTableView() const { return table_; }
    eng::Label* getNoticeLabel() const { return notice_; }
    InfoShop* getSelected() const { return selected_.get(); }
    const eng::RefVector<InfoShop>& getOffers() const { return offers_; }
    const RewardedAdFlow& getAdFlow() const { return *adFlow_; }

private:
    // Grants the offer whose video was watched, whichever offer is selected by then.
    void videoWatched(const InfoShop& offer);
    // The reward popup for a completed purchase, or the refusal's toast; then the list again.
    void showResult(const ShopPurchase::Result& result);

    eng::RefVector<InfoShop> offers_;
    eng::RefPtr<InfoShop> selected_;
    eng::TableView* table_ = nullptr;
    eng::Label* notice_ = nullptr;
    std::unique_ptr<RewardedAdFlow> adFlow_;
};
