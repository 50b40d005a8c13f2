// A sprite that shows only part of itself: a bar that grows from a point of its width (type 1) or a
// clockwise radial wipe from twelve o'clock (type 2), with the shown percentage animated on request.
// Hit-point bars, list-row progress bars and splash-range indicators are drawn with it.
//
// Mesh colours are white: the engine tints them by the sprite's colour and opacity when it draws, so
// the bar follows colour changes made after the mesh was built.
#pragma once

#include <string>
#include <vector>

#include "engine/render/Sprite.h"

class KvSprite : public eng::Sprite {
public:
    enum Type {
        TypeSprite = 0,
        TypeBar = 1,
        TypeRadial = 2,
    };

    static KvSprite* create();
    static KvSprite* create(const std::string& fileName);
    // A frame the cache does not hold is logged and gives an empty sprite (draws nothing), never null.
    static KvSprite* createWithSpriteFrameName(const std::string& name);
    ~KvSprite() override;

    void update(float dt) override;
    using eng::Sprite::setSpriteFrame;
    // Rebuilds the mesh for the new frame and keeps the percentage.
    void setSpriteFrame(eng::SpriteFrame* frame) override;

    // Type 0 keeps the sprite's own quad.
    void setProgressType(Type type);
    Type getProgressType() const { return type_; }
    // Bar: where it grows from and how much the percentage changes width and height, as fractions;
    // they take effect at the next change of the percentage or type.
    void setProgressMid(const eng::Vec2& mid) { mid_ = mid; }
    const eng::Vec2& getProgressMid() const { return mid_; }
    void setProgressRate(const eng::Vec2& rate) { rate_ = rate; }
    const eng::Vec2& getProgressRate() const { return rate_; }
    // Clamped to 0..100 (a NaN shows nothing); ignored by type 0.
    void setPercentage(float percentage);
    // Animates to the target over the duration; 0 (or less) sets it at once.
    void setPercentage(float target, float duration);
    float getPercentage() const { return percentage_; }
    bool isAnimating() const { return animating_; }
    // Recomputes the mesh for the current percentage.
    void changeData();

    // The mesh as drawn: positions in the sprite's own space, texture coordinates 0..1 from the top-left.
    const std::vector<eng::Vertex>& getVertices() const { return vertices_; }
    const std::vector<int>& getIndices() const { return indices_; }
    int getDrawnIndexCount() const { return drawnIndices_; }

protected:
    bool buildGeometry(std::vector<eng::Vertex>& vertices, std::vector<int>& indices) override;
    void onContentSizeChanged() override;

private:
    KvSprite() = default;
    void buildMesh();
    void changeBar();
    void changeRadial();

    Type type_ = TypeSprite;
    // The whole mesh, and the one drawn (cut to the percentage).
    std::vector<eng::Vertex> fullVertices_;
    std::vector<eng::Vertex> vertices_;
    std::vector<int> indices_;
    int drawnIndices_ = 0;
    float percentage_ = 0;
    eng::Vec2 mid_{0, 0};
    eng::Vec2 rate_{1, 0};

    bool animating_ = false;
    float duration_ = 0;
    float timeLeft_ = 0;
    float target_ = 0;
    float span_ = 0;
    bool rising_ = false;
};
