#include "ui/CellList.h"

#include <algorithm>
#include <string>

#include "catalogue/Language.h"
#include "catalogue/TextFormat.h"
#include "engine/widgets/TableView.h"
#include "engine/widgets/TableViewCell.h"
#include "profile/UserInfo.h"
#include "ui/KvLabel.h"
#include "ui/KvSprite.h"
#include "ui/KvUtil.h"
#include "ui/LevelStepToggle.h"
#include "ui/PriceButton.h"
#include "ui/ToolkitFiles.h"

namespace {

const eng::Color3B kTextColour(225, 225, 225);
const eng::Color3B kPressedColour(100, 100, 100);
constexpr float kLineX = 20;
// Construction heights of the three lines, as fractions of the row's height.
constexpr float kLineY[3] = {0.8f, 0.5f, 0.2f};
const eng::Vec2 kProgressAt(220, 40);
constexpr float kButtonWidth = 160;
constexpr float kButtonRight = 94;
// Room for a left-aligned line: from its start to a small gap before the price button.
constexpr float kTextRoom = CellList::kWidth - kButtonRight - kButtonWidth / 2 - 12 - kLineX;
// Room for the progress text, inside the bar's frame.
constexpr float kBarTextRoom = 390;

}  // namespace

CellList* CellList::create(Callback callback) {
    auto* row = eng::createAutoreleased<CellList>();
    row->callback_ = std::move(callback);
    return row;
}

eng::TableViewCell* CellList::CreateTableCell(eng::TableView* table, float cellHeight, Callback callback) {
    eng::TableViewCell* cell = eng::TableViewCell::create();
    CellList* row = create(std::move(callback));
    row->setTag(kRowTag);
    row->setAnchorPoint({0.5f, 0.5f});
    row->setPosition(table->getViewSize().width / 2, cellHeight / 2);
    row->getPriceButton()->setScrollView(table);
    cell->addChild(row);
    return cell;
}

CellList::~CellList() = default;

bool CellList::init() {
    setContentSize({kWidth, kHeight});
    setAnchorPoint({0.5f, 0.5f});
    background_ = eng::Scale9Sprite::createWithSpriteFrameName(toolkit::kBoxFrame);
    background_->setContentSize({kWidth, kHeight});
    background_->setAnchorPoint({0.5f, 0.5f});
    background_->setPosition(kWidth / 2, kHeight / 2);
    addChild(background_);

    const float sizes[3] = {26, 22, 22};
    for (int i = 0; i < 3; ++i) {
        KvLabel* line = KvLabel::createWithTTF("", toolkit::kMainFont, sizes[i]);
        if (!line) return false;
        line->setColor(kTextColour);
        line->setBBCode(true);
        background_->addChild(line, i == 0 ? 0 : 1);
        lines_[i] = line;
    }

    priceButton_ =
        PriceButton::create({kButtonWidth, 128}, [this](KvButtonItem* sender) { onClick_cell(sender); });
    priceButton_->setPosition(kWidth - kButtonRight, kHeight / 2);
    priceButton_->actionColor(0, eng::Color3B::WHITE, kPressedColour, kPressedColour);
    background_->addChild(priceButton_);

    progressFrame_ = eng::Scale9Sprite::createWithSpriteFrameName(toolkit::kDotFrame);
    progressFrame_->setColor(eng::Color3B::BLACK);
    progressFrame_->setAnchorPoint({0.5f, 0.5f});
    progressFrame_->setContentSize({400, 36});
    progressFrame_->setVisible(false);
    background_->addChild(progressFrame_);
    progressBar_ = KvSprite::createWithSpriteFrameName(toolkit::kDotFrame);
    progressBar_->setColor({0, 173, 181});
    progressBar_->setProgressMid({0, 0.5f});
    progressBar_->setProgressRate({1, 0});
    progressBar_->setProgressType(KvSprite::TypeBar);
    const eng::Size dot = progressBar_->getContentSize();
    progressBar_->setScale(396 / dot.width, 32 / dot.height);
    progressBar_->setPosition(200, 18);
    progressFrame_->addChild(progressBar_);
    resetLayout();
    return true;
}

void CellList::resetLayout() {
    for (int i = 0; i < 3; ++i) {
        lines_[i]->setAnchorPoint({0, 0.5f});
        lines_[i]->setPosition(kLineX, kHeight * kLineY[i]);
        lines_[i]->disableOutline();
        lines_[i]->setString(std::string());
        lines_[i]->setScale(1);
        lineRoom_[i] = kTextRoom;
    }
    progressFrame_->setVisible(false);
    progressFrame_->setPosition(kProgressAt);
}

void CellList::show(InfoWall* wall, InfoShop* shop, InfoMission* mission) {
    setInfoWall(wall);
    setInfoShop(shop);
    setInfoMission(mission);
    drawCell();
    refreshTimer_ = 0;
    scheduleUpdate();
}

void CellList::drawCell(InfoWall* wall) {
    show(wall, nullptr, nullptr);
}

void CellList::drawCell(InfoShop* shop) {
    show(nullptr, shop, nullptr);
}

void CellList::drawCell(InfoMission* mission) {
    show(nullptr, nullptr, mission);
}

void CellList::drawCell() {
    resetLayout();
    priceButton_->setName(std::string());
    if (InfoWall* wall = getInfoWall())
        drawWall(wall);
    else if (InfoShop* shop = getInfoShop())
        drawShop(shop);
    else if (InfoMission* mission = getInfoMission())
        drawMission(mission);
    fitLines();
}

void CellList::fitLines() {
    for (int i = 0; i < 3; ++i) {
        const float width = lines_[i]->getContentSize().width;
        // Shrunk as a whole rather than wrapped: a second line would run into the next one.
        if (width > lineRoom_[i]) lines_[i]->setScale(lineRoom_[i] / width);
    }
}

void CellList::drawWall(InfoWall* wall) {
    const int level = wall->getLevel();
    priceButton_->setName("WallRow" + std::to_string(wall->getIndex()));
    lines_[0]->setString(TextFormat::Format("%s Lv.%d", Language::Lang(wall->getName()), level));
    lines_[1]->setString(Language::Lang(wall->getDesc()));
    const UserInfo* user = UserInfo::Instance();
    const double gold = user->getGoods(GOODS_GOLD);
    const LevelPurchase quote = wall->getQuote(user->getLevelStep(), gold);
    // The value now and after the levels the button buys.
    const std::string value =
        KvUtil::ToShortChange(wall->getValue(level), wall->getValue(level + quote.levels));
    lines_[2]->setString(TextFormat::Format(Language::Lang(wall->getDesc2()), value));
    priceButton_->setTitleText(LevelStepToggle::LevelUpTitle(user->getLevelStep(), quote.levels), 0);
    priceButton_->setPriceData(RESOURCES_GOODS, GOODS_GOLD, quote.price, true);
    priceButton_->setEnabled(quote.price <= gold, false);
}

void CellList::drawShop(InfoShop* shop) {
    lines_[0]->setPositionY(kHeight * 0.66f);
    lines_[1]->setPositionY(kHeight * 0.33f);
    priceButton_->setName("ShopRow" + std::to_string(shop->getIndex()));
    lines_[0]->setString(Language::Lang(shop->getName()));
    lines_[1]->setString(TextFormat::Format(Language::LangForCount(shop->getDesc(), shop->getRewardCount()),
                                            KvUtil::ToShortString(shop->getRewardCount())));
    priceButton_->setTitleText(Language::Lang("shop_buy_name"), 0);
    priceButton_->setPriceData(shop->getPriceType(), shop->getPriceIndex(), shop->getPriceCount(), true);
    // Offers paid in goods are always pressable: the shop refuses what the player cannot pay.
    bool enabled = true;
    if (shop->getPriceType() == 0) {
        const int remain = coolDownRemaining(*shop);
        const bool coolingDown = remain >= 1;
        const bool confirmOffer = shop->getPriceIndex() == 1;
        // A cooling-down free offer shows its remaining time. A video offer is disabled meanwhile; a
        // confirmation offer stays pressable, so that the shop can say why it refuses.
        enabled = confirmOffer || !coolingDown;
        if (coolingDown)
            priceButton_->setTitleText(KvUtil::ConvertToTime(remain, KvUtil::HoursMinutesSeconds), 0);
        else if (confirmOffer)
            priceButton_->setTitleText(
                TextFormat::Format(Language::Lang("shop_price"), shop->getPriceCount()), 0);
        else
            priceButton_->setTitleText(Language::Lang("shop_ad"), 0);
        if (eng::Label* title = priceButton_->getLabel())
            title->setPositionY(priceButton_->getContentSize().height / 2);
        priceButton_->getIcon2()->setVisible(false);
        if (eng::Label* price = priceButton_->getLabel2()) price->setVisible(false);
    }
    priceButton_->setEnabled(enabled, false);
    // A price in goods the player cannot pay looks dimmed (the row refreshes as goods land).
    priceButton_->setDimmed(shop->getPriceType() == RESOURCES_GOODS &&
                            shop->getPriceCount() > UserInfo::Instance()->getGoods(shop->getPriceIndex()));
}

// Two slot rules meet here. Taking a free offer starts the cool-down of the slot its index names, 1 to
// 4, and of none for any other index (ShopPurchase::CoolDownSlot); a video row waits on the slot of its
// index clamped into 1..4. They agree for offers 1 to 4, where the shipped table keeps all its free
// offers; a video offer numbered past 4 would wait on slot 4 although taking it starts no cool-down.
int CellList::coolDownRemaining(const InfoShop& shop) {
    const int index = shop.getIndex();
    if (shop.getPriceIndex() == 1) {
        // A confirmation row shows the wait the purchase refuses for, so it follows the purchase's rule.
        if (index < 1 || index > UserInfo::kTimerCount) return 0;
        return UserInfo::Instance()->adRemain[index];
    }
    return UserInfo::Instance()->adRemain[std::clamp(index, 1, UserInfo::kTimerCount)];
}

void CellList::drawMission(InfoMission* mission) {
    UserInfo* user = UserInfo::Instance();
    const int type = mission->getIndex();
    priceButton_->setName("MissionRow" + std::to_string(type));
    const eng::Vec2 barAt(kProgressAt.x, kHeight * 0.33f);
    progressFrame_->setPosition(barAt);
    progressFrame_->setVisible(true);
    const double target = mission->getMaxCount();
    progressBar_->setPercentage(target > 0 ? static_cast<float>(user->getMissionCount(type) / target * 100)
                                           : 0);
    lines_[0]->setPositionY(kHeight * 0.66f);
    lines_[0]->setString(
        TextFormat::Format("[00ADB5][LV.%d][-] %s", mission->getLevel(), mission->getStringTitle()));
    lines_[1]->setAnchorPoint({0.5f, 0.5f});
    lines_[1]->setPosition(barAt);
    lineRoom_[1] = kBarTextRoom;
    lines_[1]->enableOutline(eng::Color4B(0, 0, 0, 255), 1);
    lines_[1]->setString(
        TextFormat::Format("%s / %s", mission->getStringCurValue(), mission->getStringMaxValue()));
    priceButton_->setTitleText(Language::Lang("get"), 0);
    priceButton_->setPriceData(mission->getRewardType(), mission->getRewardIndex(), mission->getRewardCount(),
                               true);
    priceButton_->setEnabled(user->isMissionClear(type), false);
}

void CellList::hideCell() {
    setVisible(false);
    unscheduleUpdate();
}

void CellList::update(float dt) {
    if (!isVisibleInTree()) return;
    refreshTimer_ += dt;
    if (refreshTimer_ < kRefreshInterval) return;
    refreshTimer_ = 0;
    drawCell();
}

void CellList::onClick_cell(KvButtonItem*) {
    if (callback_) {
        Callback callback = callback_;
        callback(this);
    }
}
