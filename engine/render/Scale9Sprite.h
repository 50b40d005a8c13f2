// A nine-slice sprite: the picture cut by its cap insets into corners (drawn at their own size), edges
// (stretched along one axis) and a centre (stretched both ways), filling any content size.
#pragma once

#include <string>

#include "engine/render/Sprite.h"

namespace eng {

class Scale9Sprite : public Sprite {
public:
    // capInsets: the centre region of the picture, in its pixels from its top-left corner (so the left
    // cap is x wide, the top cap y high). A zero rectangle cuts the picture into equal thirds.
    // Missing pictures are logged and give an empty nine-slice sprite, as for Sprite.
    static Scale9Sprite* create();
    static Scale9Sprite* create(const std::string& file, const Rect& capInsets = {});
    static Scale9Sprite* createWithSpriteFrameName(const std::string& name, const Rect& capInsets = {});
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets = {});

    void setCapInsets(const Rect& capInsets);
    const Rect& getCapInsets() const { return capInsets_; }
    // The size the slices fill; the same as setContentSize.
    void setPreferredSize(const Size& size) { setContentSize(size); }
    Size getPreferredSize() const { return getContentSize(); }

protected:
    bool buildGeometry(std::vector<Vertex>& vertices, std::vector<int>& indices) override;
    // Once sized, a new picture fills the same size; until then it brings its own.
    bool keepsContentSizeOnPictureChange() const override {
        return getContentSize().width > 0 || getContentSize().height > 0;
    }

private:
    Rect capInsets_;
};

}  // namespace eng
