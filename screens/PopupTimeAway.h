// The pay for time away, shown once when it is paid: how long the player was away and the gold it
// earned, with a button that collects it. Created for each payment and removed when closed.
//
// Node names, for scripted taps: "TimeAwayOk".
#pragma once

#include "ui/PopupBase.h"

class PopupTimeAway : public PopupBase {
public:
    static PopupTimeAway* create(long long seconds, double gold);
    PopupTimeAway() = default;
    ~PopupTimeAway() override = default;

    void initUI() override;

    const std::string& getText() const { return text_->getString(); }

private:
    void drawUI(long long seconds, double gold);

    eng::Label* text_ = nullptr;
};
