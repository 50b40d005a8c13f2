/*
 * Keeps two meshes: the full one, rebuilt when the type, frame or size changes, and a copy cut to
 * the current percentage. buildMesh fills the full mesh and ends in changeData, which has
 * changeBar or changeRadial write vertices_ and drawnIndices_; buildGeometry then hands those to
 * the engine. The timed setPercentage only records an animation, and update carries it out step by
 * step through the immediate setPercentage. Type 0 leaves both meshes empty and takes no
 * percentage.
 */
#include "ui/KvSprite.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kRadialStep = 12.5f;  // one of the eight triangles, in percent

// What a bar shows along one axis: the texture coordinates and positions of its low and high edges,
// grown from the split point (mid of the way) outwards by rate × fill.
struct BarSpan {
    float lowTex, highTex, lowPos, highPos;
};

// Both ends move away from the split point in proportion to their own distance from it. With
// posHigh 200, mid 0.5, rate 1 and fill 0.5 the split is at 100, so the span runs from 50 to 150.
// The texture coordinates get the same fractions, so the picture is cut off rather than squeezed.
BarSpan barSpan(float texLow, float texHigh, float posHigh, float mid, float rate, float fill) {
    const float splitTex = texLow + (texHigh - texLow) * mid;
    const float splitPos = posHigh * mid;
    return {splitTex - rate * fill * (splitTex - texLow), splitTex + rate * fill * (texHigh - splitTex),
            splitPos - rate * fill * splitPos, splitPos + rate * fill * (posHigh - splitPos)};
}

eng::Vertex lerp(const eng::Vertex& from, const eng::Vertex& to, float t) {
    eng::Vertex v = from;
    v.position = from.position + (to.position - from.position) * t;
    v.texCoord = from.texCoord + (to.texCoord - from.texCoord) * t;
    return v;
}

}  // namespace

KvSprite* KvSprite::create() {
    auto* sprite = new KvSprite();
    sprite->init();
    return eng::autoreleased(sprite);
}

KvSprite* KvSprite::create(const std::string& fileName) {
    auto* sprite = new KvSprite();
    sprite->initWithFile(fileName);
    return eng::autoreleased(sprite);
}

KvSprite* KvSprite::createWithSpriteFrameName(const std::string& name) {
    auto* sprite = new KvSprite();
    sprite->initWithSpriteFrameName(name);
    return eng::autoreleased(sprite);
}

KvSprite::~KvSprite() = default;

void KvSprite::setSpriteFrame(eng::SpriteFrame* frame) {
    eng::Sprite::setSpriteFrame(frame);
    // Setting the same type again rebuilds the mesh, because its texture coordinates belong to the
    // old frame; percentage_ is not touched.
    setProgressType(type_);
}

void KvSprite::onContentSizeChanged() {
    eng::Sprite::onContentSizeChanged();
    if (type_ != TypeSprite) buildMesh();
}

void KvSprite::setProgressType(Type type) {
    type_ = type;
    buildMesh();
}

void KvSprite::buildMesh() {
    fullVertices_.clear();
    indices_.clear();
    vertices_.clear();
    drawnIndices_ = 0;
    // Marked before the early return for type 0, so a switch from a bar or wipe back to the plain
    // sprite is noticed too.
    markGeometryDirty();
    if (type_ == TypeBar) {
        const eng::Rect picture = getPictureRect();
        const float x0 = picture.origin.x, y0 = picture.origin.y;
        const float x1 = x0 + picture.size.width, y1 = y0 + picture.size.height;
        // Corner order is bottom left, top left, top right, bottom right. changeBar relies on it:
        // 0 and 1 are the left edge, 0 and 3 the bottom one.
        for (eng::Vec2 p : {eng::Vec2(x0, y0), eng::Vec2(x0, y1), eng::Vec2(x1, y1), eng::Vec2(x1, y0)})
            fullVertices_.push_back({p, eng::Color4B(), texCoordAt(p)});
        indices_ = {0, 1, 2, 0, 2, 3};
    } else if (type_ == TypeRadial) {
        const eng::Size s = getContentSize();
        const float w = s.width, h = s.height;
        // The centre, then the rim clockwise from the top middle. That point comes twice, as 1 and
        // 9, so the last triangle can move its far corner without moving the start of the first.
        for (eng::Vec2 p : {eng::Vec2(w / 2, h / 2), eng::Vec2(w / 2, h), eng::Vec2(w, h),
                            eng::Vec2(w, h / 2), eng::Vec2(w, 0), eng::Vec2(w / 2, 0), eng::Vec2(0, 0),
                            eng::Vec2(0, h / 2), eng::Vec2(0, h), eng::Vec2(w / 2, h)})
            fullVertices_.push_back({p, eng::Color4B(), texCoordAt(p)});
        // The triangles are listed in wipe order, so the first 3 × k indices draw exactly the
        // first k eighths.
        for (int i = 1; i <= 8; ++i)
            indices_.insert(indices_.end(), {0, i, i + 1});
    } else {
        return;
    }
    changeData();
}

void KvSprite::setPercentage(float percentage) {
    // Passing the percentage already held returns here, so it does not bring a new mid or rate
    // into effect; changeData does. A NaN equals nothing, gets past this test and becomes 0.
    if (type_ == TypeSprite || percentage == percentage_) return;
    percentage_ = std::isnan(percentage) ? 0 : std::clamp(percentage, 0.0f, 100.0f);
    changeData();
}

void KvSprite::setPercentage(float target, float duration) {
    // A negative or NaN duration sets the percentage at once, as 0 does.
    if (!(duration > 0)) {
        setPercentage(target);
        return;
    }
    animating_ = true;
    duration_ = timeLeft_ = duration;
    target_ = target;
    // The whole distance is fixed at the start, so the speed stays constant however the frames
    // fall.
    span_ = std::fabs(target - percentage_);
    rising_ = percentage_ < target;
    scheduleUpdate();
}

void KvSprite::update(float dt) {
    if (!animating_) return;
    timeLeft_ -= dt;
    float next;
    if (timeLeft_ <= 0) {
        next = target_;
    } else {
        // Going from 20 to 80 over 2 seconds, a frame of 0.5 adds 0.5 / 2 × 60 = 15. The min or
        // max stops a step from passing the target, and once the time is up the target itself is
        // taken, so rounding leaves no gap.
        const float change = dt / duration_ * span_;
        next = rising_ ? std::min(percentage_ + change, target_) : std::max(percentage_ - change, target_);
    }
    if (next == target_) {
        animating_ = false;
        unscheduleUpdate();
    }
    setPercentage(next);
}

void KvSprite::changeData() {
    if (type_ == TypeBar)
        changeBar();
    else if (type_ == TypeRadial)
        changeRadial();
    markGeometryDirty();
}

void KvSprite::changeBar() {
    // Each cut starts from the full mesh, so nothing builds up from earlier percentages and an
    // axis with rate 0 keeps its full extent. All six indices are drawn: the bar shrinks by moving
    // corners, not by dropping triangles.
    vertices_ = fullVertices_;
    drawnIndices_ = 6;
    const float m = percentage_ / 100;
    const eng::Vertex &p0 = fullVertices_[0], &p2 = fullVertices_[2];
    if (rate_.x != 0) {
        const BarSpan span = barSpan(p0.texCoord.x, p2.texCoord.x, p2.position.x, mid_.x, rate_.x, m);
        for (int i : {0, 1}) {
            vertices_[i].texCoord.x = span.lowTex;
            vertices_[i].position.x = span.lowPos;
        }
        for (int i : {2, 3}) {
            vertices_[i].texCoord.x = span.highTex;
            vertices_[i].position.x = span.highPos;
        }
    }
    // Vertically, texture v runs from the bottom edge (low) to the top one.
    if (rate_.y != 0) {
        // The low texture value may be the larger one: running from 1 to 0 with mid 0, rate 1 and
        // 25 %, the top edge gets 1 + 0.25 × (0 - 1) = 0.75.
        const BarSpan span = barSpan(p0.texCoord.y, p2.texCoord.y, p2.position.y, mid_.y, rate_.y, m);
        for (int i : {0, 3}) {
            vertices_[i].texCoord.y = span.lowTex;
            vertices_[i].position.y = span.lowPos;
        }
        for (int i : {1, 2}) {
            vertices_[i].texCoord.y = span.highTex;
            vertices_[i].position.y = span.highPos;
        }
    }
}

void KvSprite::changeRadial() {
    vertices_ = fullVertices_;
    // At 40 % three triangles are whole (9 indices) and 2.5 is left, so a fourth is added with
    // vertex 5 moved 2.5 / 12.5 = 0.2 of the way from 4 to 5. The corner moves evenly along the
    // edge, not by equal angles. At 100 % k is 8 and no partial triangle follows.
    const int k = std::min(8, static_cast<int>(percentage_ / kRadialStep));
    drawnIndices_ = 3 * k;
    const float rest = percentage_ - kRadialStep * static_cast<float>(k);
    if (rest > 0 && k < 8) {
        drawnIndices_ += 3;
        // Triangle k is (0, k + 1, k + 2): its far corner slides along the edge from its second vertex.
        vertices_[k + 2] = lerp(fullVertices_[k + 1], fullVertices_[k + 2], rest / kRadialStep);
    }
}

bool KvSprite::buildGeometry(std::vector<eng::Vertex>& vertices, std::vector<int>& indices) {
    if (type_ == TypeSprite) return false;
    vertices = vertices_;
    // Only the drawn part is copied; indices_ keeps the full list for later, larger percentages.
    indices.assign(indices_.begin(), indices_.begin() + drawnIndices_);
    return true;
}
