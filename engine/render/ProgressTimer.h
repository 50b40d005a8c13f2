// Shows part of a sprite's picture by percentage: a radial wipe clockwise from twelve o'clock around the
// midpoint, or a bar growing from the midpoint at the change rate.
#pragma once

#include "engine/render/Sprite.h"

namespace eng {

class ProgressTimer : public Sprite {
public:
    enum class Type { Radial, Bar };

    // Takes the sprite's picture, colour, opacity and flips; null when sprite is null. Starts radial at
    // 0 %, midpoint (0.5, 0.5), change rate (1, 1).
    static ProgressTimer* create(Sprite* sprite);
    ProgressTimer();

    void setSprite(Sprite* sprite);
    Sprite* getSprite() const { return sprite_.get(); }
    void setType(Type type);
    Type getType() const { return type_; }
    // Clamped to [0, 100].
    void setPercentage(float percentage);
    float getPercentage() const { return percentage_; }
    // Radial: the centre of the wipe. Bar: where the bar grows from, as a fraction of width and height.
    void setMidpoint(const Vec2& midpoint);
    const Vec2& getMidpoint() const { return midpoint_; }
    // Bar: how much the percentage drives the width (x) and the height (y); 0 keeps that axis full.
    void setBarChangeRate(const Vec2& rate);
    const Vec2& getBarChangeRate() const { return barChangeRate_; }
    // Radial: counter-clockwise instead.
    void setReverseDirection(bool reverse);
    bool isReverseDirection() const { return reverse_; }

protected:
    bool buildGeometry(std::vector<Vertex>& vertices, std::vector<int>& indices) override;

private:
    void buildRadial(const Rect& area, std::vector<Vertex>& vertices, std::vector<int>& indices) const;
    void buildBar(const Rect& area, std::vector<Vertex>& vertices, std::vector<int>& indices) const;

    RefPtr<Sprite> sprite_;
    Type type_ = Type::Radial;
    float percentage_ = 0;
    Vec2 midpoint_{0.5f, 0.5f};
    Vec2 barChangeRate_{1, 1};
    bool reverse_ = false;
};

}  // namespace eng
