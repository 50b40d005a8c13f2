/*
 * Lists the shop's offers and carries a tap through to its reward. A tapped row becomes the
 * selected offer and is checked; then it is bought at once, after a dialog, or after a video.
 * ShopPurchase does the paying and granting, and its result comes back to showResult, which
 * reports it and redraws the list. The dialog and video end in later callbacks, so the selection
 * can have changed by then.
 */
#include "screens/PopupShop.h"

#include "battle/GameScene.h"
#include "catalogue/Language.h"
#include "engine/text/Label.h"
#include "profile/UserInfo.h"
#include "screens/PopupReward.h"
#include "screens/ScreenKit.h"
#include "ui/CellList.h"
#include "ui/PopupMgr.h"

namespace {

constexpr float kNoticeSize = 36;

// Does nothing for an outcome that is done, so a caller may hand over any outcome untested.
void showRefusal(const Outcome& outcome) {
    if (!outcome.isDone()) ScreenKit::ShowToast(outcome.refusal());
}

}  // namespace

PopupShop* PopupShop::create() {
    return eng::createAutoreleased<PopupShop>();
}

PopupShop::~PopupShop() = default;

void PopupShop::initUI() {
    PopupBase::initUI();
    setName("PopupShop");
    setTitle(Language::Lang("shop_title"));
    // The offers are collected once, when the popup is built; later redraws go over this same
    // list.
    for (InfoShop* offer : ShopPurchase::ListedOffers())
        offers_.pushBack(offer);

    table_ = addInnerList(this, this);
    eng::Node* inner = getInnerArea();
    const eng::Size innerSize = inner->getContentSize();

    notice_ = ScreenKit::MakeLabel(Language::Lang("shop_ad_internet"), kNoticeSize);
    notice_->setColor(ScreenKit::kPale);
    notice_->setAlignment(eng::TextHAlignment::CENTER);
    notice_->setPosition(innerSize.width / 2, innerSize.height / 2);
    inner->addChild(notice_);

    adFlow_ = std::make_unique<RewardedAdFlow>(this, [this] { drawUI(); });
}

void PopupShop::showPopup() {
    selected_.reset(nullptr);
    PopupBase::showPopup();
    drawUI();
    // Scrolls to the top once the rows are loaded. Only a new showing does this, while drawUI by
    // itself keeps the player's place.
    table_->setContentOffset(table_->minContainerOffset());
}

// Until the server time has arrived the rows are hidden and not reloaded, so this has to be called
// again for them to appear.
void PopupShop::drawUI() {
    const bool ready = UserInfo::Instance()->getServerTimeRecv();
    table_->setVisible(ready);
    notice_->setVisible(!ready);
    if (!ready) return;
    // Redrawn after every purchase: the player stays at the row just bought.
    table_->reloadDataInPlace();
}

eng::Size PopupShop::cellSizeForTable(eng::TableView*) {
    return eng::Size(kCellWidth, kCellHeight);
}

int PopupShop::numberOfCellsInTableView(eng::TableView*) {
    return static_cast<int>(offers_.size());
}

eng::TableViewCell* PopupShop::tableCellAtIndex(eng::TableView* table, int idx) {
    eng::TableViewCell* cell = table->dequeueCell();
    if (!cell) cell = CellList::CreateTableCell(table, kCellHeight, nullptr);
    auto* row = static_cast<CellList*>(cell->getChildByTag(CellList::kRowTag));
    row->drawCell(offers_.at(idx));
    // The callback takes the offer from the tapped row at the time of the tap, so a row reused for
    // another offer buys the one it now shows.
    row->setCallback([this](CellList* tapped) { onClick_Cell(tapped); });
    return cell;
}

void PopupShop::onClick_Cell(CellList* row) {
    ScreenKit::PlayClick();
    // A null row clears the selection, and the tap ends at the next line.
    selected_.reset(row ? row->getInfoShop() : nullptr);
    if (!selected_) return;
    const InfoShop& offer = *selected_;
    // Refusals come before any dialog or video: a player is never asked to watch for nothing.
    const Outcome allowed = ShopPurchase::Check(offer);
    if (!allowed.isDone()) {
        showRefusal(allowed);
        return;
    }
    // An offer that is not free is paid for straight away, with no dialog; the check above has
    // already passed.
    if (!ShopPurchase::IsFree(offer)) {
        purchaseEnded();
    } else if (ShopPurchase::IsConfirmOffer(offer)) {
        PopupMgr::Instance()->showDefaultPopup(
            PopupMgr::YesNo, Language::Lang("shop_buy_name"), Language::Lang("shop_buy_desc"),
            [this] { purchaseEnded(); }, nullptr);
    } else {
        // The video pays for the offer it was started for, even when the screen was given back and
        // another offer bought, or the shop reopened, before its close came.
        showRefusal(adFlow_->start(ShopPurchase::Promise(offer),
                                   [this, bought = selected_] { videoWatched(*bought); }));
    }
}

// Acts on the offer selected when it is called, which for the dialog is when the player answers.
// With no selection, as after the shop is shown afresh, nothing is bought.
void PopupShop::purchaseEnded() {
    if (selected_) showResult(ShopPurchase::Complete(*selected_));
}

// The offer comes from the video's own callback, which holds a reference to it, and selected_ is
// not consulted.
void PopupShop::videoWatched(const InfoShop& offer) {
    showResult(ShopPurchase::CompleteWatched(offer));
}

// The purchase is already settled here. A refusal gives a toast, and the list is redrawn in either
// case.
void PopupShop::showResult(const ShopPurchase::Result& result) {
    if (!result.outcome.isDone()) {
        showRefusal(result.outcome);
        drawUI();
        return;
    }
    GameScene* scene = GameScene::Instance();
    // With no scene, or no popup of that type under the name, the reward stands but is not
    // displayed. The popup is shared, hence the clearing of its former entries.
    if (auto* reward = scene ? dynamic_cast<PopupReward*>(scene->getPopup("PopupReward")) : nullptr) {
        reward->clearList();
        reward->addList(result.reward.kind, result.reward.index, result.reward.count);
        reward->showPopup();
    }
    drawUI();
}
