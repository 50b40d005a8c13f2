// A row of up to five "star.png" pictures showing an item's grade: grades 1 to 5 as 1 to 5 pale yellow
// stars, 6 to 10 as 1 to 5 pale red ones, higher grades as five red stars, grade 0 as none. From grade
// 6 each star sits on a red round badge, so that the two ranges differ by shape as well as colour.
// The row's width is 22 per star shown.
#pragma once

#include "engine/render/Sprite.h"
#include "engine/scene/Node.h"

class GradeStar : public eng::Node {
public:
    static constexpr int kStarCount = 5;
    static constexpr float kStarSpacing = 22;

    static GradeStar* create();
    ~GradeStar() override;
    bool init() override;

    void setGrade(int grade);
    int getGrade() const { return grade_; }
    // Kept for callers; the stars have no grey look.
    void setShaderGray() {}
    void removeShader() {}
    eng::Sprite* getStar(int i) const { return stars_[i]; }
    eng::Sprite* getBadge(int i) const { return badges_[i]; }

private:
    int grade_ = 0;
    eng::Sprite* stars_[kStarCount] = {};
    eng::Sprite* badges_[kStarCount] = {};
};
