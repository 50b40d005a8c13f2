/*
 * Builds five hidden pairs of badge and star once in init; setGrade then only hides, places,
 * colours and shows them, so a change of grade creates and removes no nodes. setGrade reads the
 * first star's height and indexes both arrays, so init must have run before it.
 */
#include "ui/GradeStar.h"
#include "ui/ToolkitFiles.h"

#include <algorithm>

namespace {
const eng::Color3B kLowGrade(255, 255, 150);
const eng::Color3B kHighGrade(255, 150, 150);
const eng::Color3B kBadge(180, 50, 50);
constexpr int kFirstHighGrade = 6;
// The badge's width against the star spacing: a ring shows round each star without touching the next.
constexpr float kBadgeWidth = 21;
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
    for (int i = 0; i < kStarCount; ++i) {
        eng::Sprite* badge = eng::Sprite::createWithSpriteFrameName(toolkit::kCircle16Frame);
        // Scales the picture to 21 wide whatever its own size; the floor of 1 avoids a division by
        // zero for a frame without width.
        badge->setScale(kBadgeWidth / std::max(1.0f, badge->getContentSize().width));
        badge->setVisible(false);
        addChild(badge);
        badges_[i] = badge;
        eng::Sprite* star = eng::Sprite::createWithSpriteFrameName(toolkit::kStarFrame);
        star->setAnchorPoint({0.5f, 0.5f});
        star->setVisible(false);
        addChild(star);
        stars_[i] = star;
    }
    return true;
}

void GradeStar::setGrade(int grade) {
    grade_ = grade;
    for (int i = 0; i < kStarCount; ++i) {
        stars_[i]->setVisible(false);
        badges_[i]->setVisible(false);
    }
    // Grade 0 has to leave here, after the hiding: 0 % 5 is 0, which below would select all five
    // stars.
    if (grade == 0) return;
    const bool high = grade >= kFirstHighGrade;
    const eng::Color3B colour = high ? kHighGrade : kLowGrade;
    // A negative grade (never stored) shows no stars rather than a row of negative width.
    const int shown = std::max(0, grade < 11 && grade % 5 != 0 ? grade % 5 : kStarCount);
    const float height = stars_[0]->getContentSize().height;
    setContentSize({kStarSpacing * static_cast<float>(shown), height});
    // Grade 7 gives 7 % 5 = 2 stars: the row is 44 wide with centres at x = 11 and 33, and 7 >= 6
    // shows the badges. Grade 10 divides evenly and so gets five.
    for (int i = 0; i < shown; ++i) {
        const eng::Vec2 at(kStarSpacing / 2 + kStarSpacing * static_cast<float>(i), height / 2);
        stars_[i]->setPosition(at);
        stars_[i]->setColor(colour);
        stars_[i]->setVisible(true);
        badges_[i]->setPosition(at);
        badges_[i]->setColor(kBadge);
        badges_[i]->setVisible(high);
    }
}
