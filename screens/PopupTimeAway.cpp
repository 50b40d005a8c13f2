/*
 * Tells the player how long they were away and how much gold that brought. The popup is built with
 * an empty text, which create then fills from its two arguments. The gold is only displayed here,
 * and the button just closes the popup.
 */
#include "screens/PopupTimeAway.h"

#include "catalogue/Language.h"
#include "catalogue/TextFormat.h"
#include "screens/ScreenKit.h"
#include "ui/KvUtil.h"
#include "ui/TextButton.h"

namespace {

const eng::Size kPanelSize(620, 480);
const eng::Size kButtonSize(200, 80);
constexpr float kTextSize = 28;
constexpr float kTextMargin = 30;

}  // namespace

PopupTimeAway* PopupTimeAway::create(long long seconds, double gold) {
    PopupTimeAway* popup = eng::createAutoreleased<PopupTimeAway>();
    // Writes into the label that initUI makes, so initUI must have run by now. A failed creation
    // is passed on to the caller as null.
    if (popup) popup->drawUI(seconds, gold);
    return popup;
}

void PopupTimeAway::initUI() {
    PopupBase::initUI();
    setName("PopupTimeAway");
    setPopupSize(kPanelSize);
    setTitle(Language::Lang("time_away_title"));
    leaveButtonRowBelowInnerArea();
    getCloseButton()->setVisible(false);

    // Measured after the button row has been set apart, so the text is centred in the space left
    // above the button.
    const eng::Size inner = getInnerArea()->getContentSize();
    text_ = ScreenKit::MakeLabel("", kTextSize);
    text_->setAlignment(eng::TextHAlignment::CENTER);
    text_->setMaxLineWidth(inner.width - 2 * kTextMargin);
    text_->setPosition(inner.width / 2, inner.height / 2);
    getInnerArea()->addChild(text_);

    TextButton* ok = TextButton::create(kButtonSize, [this](KvButtonItem*) { hidePopup(); });
    ok->setText(Language::Lang("get"), 0);
    ok->setName("TimeAwayOk");
    ok->setPosition(getPanel()->getContentSize().width / 2, 50);
    getPanel()->addChild(ok);
}

// The language text must take the time first and the gold second. An absence of 3661 seconds is
// given as 1 hour, 1 minute and 1 second.
void PopupTimeAway::drawUI(long long seconds, double gold) {
    text_->setString(
        TextFormat::Format(Language::Lang("time_away_desc"),
                           KvUtil::ConvertToTime(static_cast<double>(seconds), KvUtil::HoursMinutesSeconds),
                           KvUtil::ToShortString(gold)));
}
