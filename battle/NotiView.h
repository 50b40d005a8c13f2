// The notification banner of the battle: slides down from the top edge with a title and a text, stays
// 2.6 s and slides back up. The profile raises it when a mission becomes clear.
#pragma once

#include <string>

#include "engine/base/Vec2.h"
#include "engine/scene/Node.h"

namespace eng {
class Label;
}

class NotiView : public eng::Node {
public:
    static NotiView* create();
    ~NotiView() override;
    bool init() override;

    // A call while a banner is running adds a second run over the first.
    void showView(const std::string& title, const std::string& text);
    void hideView();

    eng::Label* getTitleLabel() const { return titleLabel_; }
    eng::Label* getTextLabel() const { return textLabel_; }
    const eng::Vec2& getShownPosition() const { return shownPosition_; }
    const eng::Vec2& getHiddenPosition() const { return hiddenPosition_; }

private:
    eng::Label* titleLabel_ = nullptr;
    eng::Label* textLabel_ = nullptr;
    eng::Vec2 shownPosition_;
    eng::Vec2 hiddenPosition_;
};
