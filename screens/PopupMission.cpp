/*
 * Lists the mission chains in a table and pays out the clear ones. setList() fills list_ from the
 * levels and clear flags in UserInfo, and the table then pulls its row count and rows from list_
 * through the data source methods. Both click handlers claim through MissionClaim first and call
 * setList() afterwards, so the rows show what the claim left behind.
 */
#include "screens/PopupMission.h"

#include "catalogue/GameMgr.h"
#include "catalogue/Language.h"
#include "profile/UserInfo.h"
#include "screens/MissionClaim.h"
#include "screens/ScreenKit.h"
#include "ui/CellList.h"
#include "ui/TextButton.h"

PopupMission* PopupMission::create() {
    return eng::createAutoreleased<PopupMission>();
}

void PopupMission::initUI() {
    PopupBase::initUI();
    setName("PopupMission");
    setTitle(Language::Lang("mission_title"));
    leaveButtonRowBelowInnerArea();
    table_ = addInnerList(this, this);
    claimAllButton_ =
        TextButton::create(eng::Size(240, 80), [this](KvButtonItem* sender) { onClick_ClaimAll(sender); });
    claimAllButton_->setText(Language::Lang("mission_claim_all"), 0);
    claimAllButton_->setName("ClaimAll");
    claimAllButton_->setPosition(getPanel()->getContentSize().width / 2, 50);
    getPanel()->addChild(claimAllButton_);
}

void PopupMission::showPopup() {
    PopupBase::showPopup();
    setList();
    // Has to follow setList(), because the offset that shows the first row depends on how many
    // rows the reload counted.
    table_->setContentOffset(table_->minContainerOffset());
}

void PopupMission::setList() {
    list_.clear();
    const UserInfo* user = UserInfo::Instance();
    // Mission types count from 1. A chain without a record at its level is skipped, so a row's
    // index does not tell its mission type.
    for (int type = 1; type <= UserInfo::kMissionCount; ++type) {
        const auto mission = static_cast<MissionType>(type);
        InfoMission* record = GameMgr::GetMissionInfo(mission, user->getMissionLevel(type));
        if (!record) continue;
        record->setSaveData(user->isMissionClear(type) ? 1 : 0);
        list_.pushBack(record);
    }
    table_->reloadDataInPlace();
}

eng::Size PopupMission::cellSizeForTable(eng::TableView*) {
    return eng::Size(kCellWidth, kCellHeight);
}

int PopupMission::numberOfCellsInTableView(eng::TableView*) {
    return static_cast<int>(list_.size());
}

eng::TableViewCell* PopupMission::tableCellAtIndex(eng::TableView* table, int idx) {
    eng::TableViewCell* cell = table->dequeueCell();
    // A recycled cell keeps its row and click handler but still shows its former record, so
    // drawCell() below runs for old and new cells alike.
    if (!cell)
        cell =
            CellList::CreateTableCell(table, kCellHeight, [this](CellList* tapped) { onClick_Cell(tapped); });
    static_cast<CellList*>(cell->getChildByTag(CellList::kRowTag))->drawCell(list_.at(idx));
    return cell;
}

void PopupMission::onClick_Cell(CellList* row) {
    ScreenKit::PlayClick();
    InfoMission* record = row ? row->getInfoMission() : nullptr;
    if (!record) return;
    // Claimed or not (a row left over from before a claim pays nothing), the list shows the chains as
    // they now stand.
    MissionClaim::Claim(*record);
    setList();
}

void PopupMission::onClick_ClaimAll(KvButtonItem*) {
    ScreenKit::PlayClick();
    MissionClaim::ClaimAll();
    setList();
}
