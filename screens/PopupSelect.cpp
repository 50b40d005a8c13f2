/*
 * Offers the candidates for one material role and lets the player tick them. An opening stores its
 * target and request, shows the popup, then builds the candidate list and the button's count from
 * them. The picks are not held here but in MaterialPicks, by item type and role: taps change them
 * there, and the marks and the count are read back from there. Closing the popup therefore leaves
 * the picks in place for the opener.
 */
#include "screens/PopupSelect.h"

#include "catalogue/Language.h"
#include "catalogue/TextFormat.h"
#include "screens/ScreenKit.h"
#include "ui/CellItem.h"
#include "ui/KvLabel.h"
#include "ui/TextButton.h"
#include "ui/ToolkitFiles.h"

namespace {

constexpr float kCellSize = 136;

}  // namespace

PopupSelect* PopupSelect::create() {
    return eng::createAutoreleased<PopupSelect>();
}

void PopupSelect::initUI() {
    PopupBase::initUI();
    setName("PopupSelect");
    setTitle(Language::Lang("select"));
    setPopupSize(eng::Size(720, 720));
    getCloseButton()->setVisible(false);
    eng::Node* panel = getPanel();
    const eng::Size panelSize = panel->getContentSize();
    leaveButtonRowBelowInnerArea();

    okButton_ = TextButton::create(eng::Size(240, 80), [this](KvButtonItem* sender) { onClick_OK(sender); });
    okButton_->setText(Language::Lang("select"), 0);
    okButton_->setPosition(panelSize.width / 2, 50);
    okButton_->setName("SelectOk");
    panel->addChild(okButton_);

    grid_ = addInnerGrid(this, this, 5);
    emptyLabel_ = KvLabel::createWithTTF("", toolkit::kMainFont, 24);
    emptyLabel_->setAlignment(eng::TextHAlignment::CENTER);
    const eng::Size inner = getInnerArea()->getContentSize();
    emptyLabel_->setMaxLineWidth(inner.width - 60);
    emptyLabel_->setPosition(inner.width / 2, inner.height / 2);
    getInnerArea()->addChild(emptyLabel_);
}

// Each overload sets its own target and clears the other, so no target of an earlier opening
// lingers. The type must agree with the overload: with ITEM_AMMO, drawUI looks at the ammo target
// alone, and with any other type at the part target alone. A mismatch or a null target gives an
// empty list.
void PopupSelect::showPopup(ItemType type, SelectType select, InfoAmmo* target, int grade, int count,
                            std::function<void()> onClose) {
    setSelectAmmo(target);
    setSelectPart(nullptr);
    open(type, select, grade, count, std::move(onClose));
}

void PopupSelect::showPopup(ItemType type, SelectType select, InfoPart* target, int grade, int count,
                            std::function<void()> onClose) {
    setSelectAmmo(nullptr);
    setSelectPart(target);
    open(type, select, grade, count, std::move(onClose));
}

// The request is stored before anything is drawn, because drawUI, drawButton and the grid's
// callbacks all read these fields.
void PopupSelect::open(ItemType type, SelectType select, int grade, int count,
                       std::function<void()> onClose) {
    setHideCallback(std::move(onClose));
    type_ = type;
    select_ = select;
    grade_ = grade;
    count_ = count;
    PopupBase::showPopup();
    drawUI();
    drawButton();
}

void PopupSelect::drawUI() {
    // Both lists are emptied, not just the one about to be filled: candidates left from an opening
    // of the other type would keep the empty notice hidden.
    ammoCandidates_.clear();
    partCandidates_.clear();
    if (type_ == ITEM_AMMO && selectAmmo_ != nullptr)
        ammoCandidates_ = MaterialPicks<InfoAmmo>::GetCandidates(*selectAmmo_, select_, grade_);
    else if (type_ != ITEM_AMMO && selectPart_ != nullptr)
        partCandidates_ = MaterialPicks<InfoPart>::GetCandidates(*selectPart_, select_, grade_);
    // The candidates must be in place by now, since the grid takes its cell count and tiles from
    // them.
    grid_->reloadData();
    // An empty list says what would qualify.
    emptyLabel_->setVisible(ammoCandidates_.empty() && partCandidates_.empty());
    // The text is renewed even while the label is hidden. Any role other than MATERIAL_MAIN gets
    // the sub-material wording.
    emptyLabel_->setString(TextFormat::Format(
        Language::Lang(select_ == MATERIAL_MAIN ? "select_empty_main" : "select_empty_sub"),
        std::to_string(grade_)));
}

// Counts what MaterialPicks holds for this type and role, not the marks on visible tiles, so picks
// scrolled out of view are counted too.
int PopupSelect::pickedCount() const {
    return static_cast<int>(type_ == ITEM_AMMO ? MaterialPicks<InfoAmmo>::GetPicks(select_).size()
                                               : MaterialPicks<InfoPart>::GetPicks(select_).size());
}

// Asks by the item the cell carries, so the cell must have been given its item first.
bool PopupSelect::isPicked(CellItem* cell) const {
    return type_ == ITEM_AMMO ? MaterialPicks<InfoAmmo>::GetPicks(select_).contains(cell->getInfoAmmo())
                              : MaterialPicks<InfoPart>::GetPicks(select_).contains(cell->getInfoPart());
}

void PopupSelect::drawButton() {
    okButton_->setText(TextFormat::Format("%s (%d/%d)", Language::Lang("select"), pickedCount(), count_), 0);
}

// The required count goes along to Toggle, which may refuse the tap; then the mark and the button
// stay as they were. After a change the mark is read back from the picks rather than flipped, so
// picking and unpicking take the same path, and the grid is not reloaded.
void PopupSelect::onClick_Cell(CellItem* cell) {
    ScreenKit::PlayClick();
    const bool changed = type_ == ITEM_AMMO
                             ? MaterialPicks<InfoAmmo>::Toggle(cell->getInfoAmmo(), select_, count_)
                             : MaterialPicks<InfoPart>::Toggle(cell->getInfoPart(), select_, count_);
    if (!changed) return;
    cell->getSelectMark()->setVisible(isPicked(cell));
    drawButton();
}

// Closes whatever the number picked, even none; the opener hears of it through the hide callback.
void PopupSelect::onClick_OK(KvButtonItem*) {
    ScreenKit::PlayClick();
    hidePopup();
}

eng::Size PopupSelect::cellSizeForTable(KvGridView*) {
    return eng::Size(kCellSize, kCellSize);
}

eng::TableViewCell* PopupSelect::tableCellAtIndex(KvGridView* grid, int index) {
    const auto [cell, item] = ScreenKit::ItemGridCell(
        grid, {.type = CellItem::TypeCheck, .callback = [this](CellItem* tapped) { onClick_Cell(tapped); }});
    // A negative index turns into a huge unsigned value, so the size checks below reject it as
    // well.
    const auto i = static_cast<std::size_t>(index);
    if (type_ == ITEM_AMMO && i < ammoCandidates_.size())
        item->setInfo(ammoCandidates_.at(i));
    else if (type_ != ITEM_AMMO && i < partCandidates_.size())
        item->setInfo(partCandidates_.at(i));
    item->setName("SelectItem" + std::to_string(index));
    // Set both ways and after setInfo: a reused tile may still show the mark of the item it held
    // before.
    item->getSelectMark()->setVisible(isPicked(item));
    item->drawCell();
    return cell;
}

int PopupSelect::numberOfCellsInTableView(KvGridView*) {
    return static_cast<int>(type_ == ITEM_AMMO ? ammoCandidates_.size() : partCandidates_.size());
}
