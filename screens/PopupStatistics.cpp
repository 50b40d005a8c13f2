/*
 * Turns the player's statistics into rows of title and value and lays them out in a panel sized to
 * fit. Rows gathers the texts and initUI places them, so a row added there makes the panel taller
 * by itself. The values are read once, while the popup is built, and do not change while it is
 * open.
 */
#include "screens/PopupStatistics.h"

#include <algorithm>

#include "catalogue/GameMgr.h"
#include "catalogue/Language.h"
#include "catalogue/TextFormat.h"
#include "profile/UserInfo.h"
#include "screens/ScreenKit.h"
#include "ui/KvUtil.h"

namespace {

constexpr float kWidth = 660;
constexpr float kRowHeight = 64;
// The panel around the inner area: the title above it and the border below.
constexpr float kPanelChrome = 100;
// Serves as the space above and below the rows, at both sides, and between a title and its value.
constexpr float kMargin = 24;
constexpr float kTextSize = 28;

}  // namespace

PopupStatistics* PopupStatistics::create() {
    return eng::createAutoreleased<PopupStatistics>();
}

std::vector<std::pair<std::string, std::string>> PopupStatistics::Rows() {
    const PlayStatistics& stats = UserInfo::Instance()->stats;
    std::vector<std::pair<std::string, std::string>> rows;
    // Written as the battle's stage button writes a stage.
    rows.emplace_back(Language::Lang("stats_highest"), GameMgr::GetStageGradeName(stats.highestGrade) +
                                                           " - " + std::to_string(stats.highestLevel));
    // The counter is both the index into kills and the StageMode value, so the modes must be
    // numbered from 0 in the order of that array.
    for (int mode = 0; mode < PlayStatistics::kModes; ++mode) {
        rows.emplace_back(TextFormat::Format(Language::Lang("stats_kills"),
                                             GameMgr::GetStageModeName(static_cast<StageMode>(mode))),
                          KvUtil::ToShortString(stats.kills[static_cast<std::size_t>(mode)]));
    }
    rows.emplace_back(Language::Lang("stats_gold"), KvUtil::ToShortString(stats.goldEarned));
    rows.emplace_back(Language::Lang("stats_draws"), KvUtil::ToShortString(stats.draws));
    rows.emplace_back(Language::Lang("stats_defeats"), KvUtil::ToShortString(stats.defeats));
    rows.emplace_back(Language::Lang("stats_play_time"),
                      KvUtil::ConvertToTime(stats.playSeconds, KvUtil::HoursMinutesSeconds));
    return rows;
}

void PopupStatistics::initUI() {
    PopupBase::initUI();
    setName("PopupStatistics");
    setTitle(Language::Lang("stats_title"));
    const std::vector<std::pair<std::string, std::string>> rows = Rows();
    // Eight rows, for example, need 8 * 64 + 2 * 24 = 560, and the panel becomes 660 high with its
    // chrome.
    const float innerHeight = kRowHeight * static_cast<float>(rows.size()) + 2 * kMargin;
    setPopupSize(kWidth, innerHeight + kPanelChrome);
    eng::Node* inner = getInnerArea();
    const float width = inner->getContentSize().width;
    // The centre of the top row, as the labels are anchored at half their height and y grows
    // upwards. In an inner area 560 high it is 560 - 24 - 32 = 504, and the eighth row ends up at
    // 56, a margin and half a row above the bottom.
    float y = inner->getContentSize().height - kMargin - kRowHeight / 2;
    for (const auto& [title, value] : rows) {
        // Made before the title, because its width decides how much room the title gets.
        eng::Label* valueLabel = ScreenKit::MakeLabel(value, kTextSize, {1, 0.5f});
        valueLabel->setPosition(width - kMargin, y);
        inner->addChild(valueLabel);
        eng::Label* titleLabel = ScreenKit::MakeLabel(title, kTextSize, {0, 0.5f});
        titleLabel->setColor(ScreenKit::kPale);
        titleLabel->setPosition(kMargin, y);
        inner->addChild(titleLabel);
        // Three margins are taken off: left edge, gap and right edge. With an inner width of 620
        // and a value 120 wide, the title gets 620 - 72 - 120 = 428. The floor of 1 keeps the room
        // positive beside a very wide value.
        ScreenKit::FitWidth(titleLabel,
                            std::max(1.0f, width - 3 * kMargin - valueLabel->getContentSize().width));
        y -= kRowHeight;
    }
}
