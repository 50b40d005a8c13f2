#include "ui/GradeStar.h"
#include "ui/ToolkitFiles.h"

#include <algorithm>

namespace {
const eng::Color3B kLowGrade(255, 255, 150);
const eng::Color3B kHighGrade(255, 150, 150);
}  // namespace

GradeStar* GradeStar::create() {
    return eng::createAutoreleased<GradeStar>();
}

GradeStar::~GradeStar() = default;

bool GradeStar::init() {
    setAnchorPoint({0.5f, 0.5f});
    setContentSize({0, 0});
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    for (eng::Sprite*& star : stars_) {
        star = eng::Sprite::createWithSpriteFrameName(toolkit::kStarFrame);
        star->setAnchorPoint({0.5f, 0.5f});
        star->setVisible(false);
        addChild(star);
    }
    return true;
}

void GradeStar::setGrade(int grade) {
    grade_ = grade;
    for (eng::Sprite* star : stars_)
        star->setVisible(false);
    if (grade == 0) return;
    const eng::Color3B colour = grade < 6 ? kLowGrade : kHighGrade;
    // A negative grade (never stored) shows no stars rather than a row of negative width.
    const int shown = std::max(0, grade < 11 && grade % 5 != 0 ? grade % 5 : kStarCount);
    const float height = stars_[0]->getContentSize().height;
    setContentSize({kStarSpacing * static_cast<float>(shown), height});
    for (int i = 0; i < shown; ++i) {
        stars_[i]->setPosition(kStarSpacing / 2 + kStarSpacing * static_cast<float>(i), height / 2);
        stars_[i]->setColor(colour);
        stars_[i]->setVisible(true);
    }
}
