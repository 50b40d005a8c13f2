// A textured quad node: a sprite frame, a whole file, or a rectangle of a texture, tinted by its colour
// and faded by its opacity. Subclasses may replace the quad with their own mesh (buildGeometry).
#pragma once

#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture.h"
#include "engine/render/Vertex.h"
#include "engine/scene/Node.h"

namespace eng {

class Sprite : public Node {
public:
    // Each returns a sprite; a missing file or frame is logged and gives an empty sprite (draws nothing,
    // content size zero), never null.
    static Sprite* create();
    static Sprite* create(const std::string& file);
    static Sprite* createWithSpriteFrameName(const std::string& name);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Sprite* createWithTexture(Texture* texture);
    Sprite();

    bool init() override;
    bool initWithFile(const std::string& file);
    bool initWithSpriteFrameName(const std::string& name);
    bool initWithSpriteFrame(SpriteFrame* frame);
    bool initWithTexture(Texture* texture);

    // Shows the frame; the content size becomes its original size. A null frame, or a name the cache
    // does not hold, leaves the sprite as it was (logged).
    virtual void setSpriteFrame(SpriteFrame* frame);
    virtual void setSpriteFrame(const std::string& name);
    // The frame last set, or null when the picture was set as a texture and rectangle.
    SpriteFrame* getSpriteFrame() const { return frame_.get(); }
    // Shows the whole texture (null empties the sprite).
    void setTexture(Texture* texture);
    // Shows the whole image file; a missing file is logged and leaves the sprite as it was.
    void setTexture(const std::string& file);
    Texture* getTexture() const { return texture_.get(); }
    // The rectangle of the texture to show, in pixels from its top-left (see SpriteFrame).
    void setTextureRect(const Rect& rect, bool rotated = false, Size originalSize = {});
    const Rect& getTextureRect() const { return rect_; }
    bool isTextureRectRotated() const { return rotated_; }

    void setFlippedX(bool flipped);
    bool isFlippedX() const { return flippedX_; }
    void setFlippedY(bool flipped);
    bool isFlippedY() const { return flippedY_; }
    void setBlendMode(BlendMode blend) { blend_ = blend; }
    BlendMode getBlendMode() const { return blend_; }

    void draw(Renderer& renderer, const AffineTransform& transform) override;

protected:
    // The mesh hook. Called on the first draw after markGeometryDirty() (the picture, flip or content
    // size changed). Returns false to draw the plain quad; true to draw the given triangles instead:
    // positions in the node's own space (the content rectangle, design units), texture coordinates as
    // from texCoordAt, colours that the sprite's displayed colour and opacity multiply at draw time
    // (white for plain). The vectors arrive empty. With no texture the triangles are drawn untextured.
    virtual bool buildGeometry(std::vector<Vertex>& vertices, std::vector<int>& indices) { return false; }
    void markGeometryDirty() { geometryDirty_ = true; }
    // Where the picture's pixels lie in the node's space (trimmed frames sit inside the content size).
    Rect getPictureRect() const;
    // The texture coordinate of a point of the node's space, clamped to the picture; follows rotation and
    // flips.
    Vec2 texCoordAt(Vec2 localPoint) const;
    // A subclass that keeps its own size across picture changes (nine-slice) answers true.
    virtual bool keepsContentSizeOnPictureChange() const { return false; }
    void onContentSizeChanged() override { markGeometryDirty(); }

private:
    void setPicture(Texture* texture, const Rect& rect, bool rotated, Vec2 offset, Size originalSize);
    void rebuildGeometry();

    RefPtr<Texture> texture_;
    RefPtr<SpriteFrame> frame_;
    Rect rect_;
    bool rotated_ = false;
    Vec2 offset_;
    Size originalSize_;
    bool flippedX_ = false;
    bool flippedY_ = false;
    BlendMode blend_ = BlendMode::Normal;

    bool geometryDirty_ = true;
    bool customGeometry_ = false;
    // The plain quad in node space: corners bottom-left, bottom-right, top-left, top-right.
    Vertex quad_[4];
    std::vector<Vertex> meshVertices_;
    std::vector<int> meshIndices_;
};

}  // namespace eng
