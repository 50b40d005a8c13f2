// Every press-able control of the game: a background picture (plain or nine-slice) with up to two
// labels and two icons, a "selected" look made of optional tint, scale, opacity, offset and image
// effects, and press, move and click callbacks.
//
// It takes touches either as a child of a KvButton bar, or through a listener of its own switched on
// with setTouchEnabled. An item bound to a scroll view (setScrollView) lets its touches through to the
// view and cancels its press once the finger drags further than getTouchDistance(), so a drag scrolls
// the list and never clicks.
#pragma once

#include <functional>
#include <string>

#include "engine/base/Color3B.h"
#include "engine/base/Rect.h"
#include "engine/base/RefPtr.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "engine/text/Label.h"
#include "engine/widgets/MenuItem.h"

namespace eng {
class EventListenerTouchOneByOne;
class ScrollView;
class Touch;
}  // namespace eng

class KvButtonItem : public eng::MenuItem {
public:
    using Callback = std::function<void(KvButtonItem*)>;

    // Plain background from image files: one name serves all three states; with two, the second is
    // also the disabled image.
    static KvButtonItem* createWithSprite(const std::string& normal, Callback cb);
    static KvButtonItem* createWithSprite(const std::string& normal, const std::string& selected,
                                          Callback cb);
    static KvButtonItem* createWithSprite(const std::string& normal, const std::string& selected,
                                          const std::string& disabled, Callback cb);
    // Nine-slice background from image files.
    static KvButtonItem* createWithScale9Sprite(const std::string& normal, Callback cb);
    static KvButtonItem* createWithScale9Sprite(const std::string& normal, const std::string& selected,
                                                Callback cb);
    static KvButtonItem* createWithScale9Sprite(const std::string& normal, const std::string& selected,
                                                const std::string& disabled, Callback cb);
    // Plain background from frames of the loaded sprite sheet.
    static KvButtonItem* createWithSpriteFrame(const std::string& normal, Callback cb);
    static KvButtonItem* createWithSpriteFrame(const std::string& normal, const std::string& selected,
                                               Callback cb);
    static KvButtonItem* createWithSpriteFrame(const std::string& normal, const std::string& selected,
                                               const std::string& disabled, Callback cb);
    // Nine-slice background from frames of the loaded sprite sheet.
    static KvButtonItem* createWithScale9SpriteFrame(const std::string& normal, Callback cb);
    static KvButtonItem* createWithScale9SpriteFrame(const std::string& normal, const std::string& selected,
                                                     Callback cb);
    static KvButtonItem* createWithScale9SpriteFrame(const std::string& normal, const std::string& selected,
                                                     const std::string& disabled, Callback cb);

    KvButtonItem();
    ~KvButtonItem() override;
    using eng::MenuItem::init;
    bool initWithSprite(bool nineSlice, const std::string& normal, const std::string& selected,
                        const std::string& disabled, Callback cb);

    // The press look on and off (animated by the effects that are on), then the state's image.
    void selected() override;
    void unselected() override;
    virtual float getTouchDistance() const { return touchDistance_; }
    virtual void setTouchDistance(float distance) { touchDistance_ = distance; }

    // Layout. The background takes the size (a plain one keeps its picture's size with cap insets).
    void setTextureSize(const eng::Size& size);
    void setTextureSize(const eng::Size& size, const eng::Rect& capInsets);
    // The background follows the item's size and anchor.
    void setContentSize(const eng::Size& size) override;
    void setAnchorPoint(const eng::Vec2& anchor) override;
    void setTexture(const std::string& normal);
    void setTexture(const std::string& normal, const std::string& selected);
    void setTexture(const std::string& normal, const std::string& selected, const std::string& disabled);

    // The first or second label (TrueType, placed at the item's centre) and icon.
    void createText(const std::string& text, const std::string& fontFile, float fontSize,
                    const eng::Color3B& colour);
    void createText2(const std::string& text, const std::string& fontFile, float fontSize,
                     const eng::Color3B& colour);
    void createIcon(const std::string& name, bool frame);
    void createIcon2(const std::string& name, bool frame);

    // Effects: each switches itself on, stores its three values and shows the normal one at once.
    void actionColor(float duration, const eng::Color3B& normal, const eng::Color3B& selected,
                     const eng::Color3B& disabled);
    void actionScale(float duration, float normal, float selected, float disabled);
    void actionOpacity(float duration, float normal, float selected, float disabled);
    void actionMoved(float duration, const eng::Vec2& normal, const eng::Vec2& selected,
                     const eng::Vec2& disabled);

    // With force false, setting the current state again changes nothing.
    void setEnabled(bool enabled, bool force);
    void setEnabled(bool enabled) override { setEnabled(enabled, false); }
    // A dimmed item still takes taps but rests in its disabled tint: a price the player cannot pay
    // (a tap shows the refusal).
    void setDimmed(bool dimmed);
    bool isDimmed() const { return dimmed_; }
    // Shows the image of the current state (nothing when the normal image name is empty).
    void changeTexture();

    // Own-listener mode; swallow keeps the touch from what lies beneath.
    void setTouchEnabled(bool enable, bool swallow);
    bool isTouchEnabled() const { return listener_.get() != nullptr; }
    // Binding lets the touch reach the scroll view too; unbinding (null) swallows again.
    void setScrollView(eng::ScrollView* scrollView);
    eng::ScrollView* getScrollView() const { return scrollView_; }
    bool isItemForTouch(eng::Touch* touch) const;
    bool isScrollForTouch(eng::Touch* touch) const;

    void setPressCallback(Callback cb) { pressCallback_ = std::move(cb); }
    void setMoveCallback(Callback cb) { moveCallback_ = std::move(cb); }
    void setClickCallback(Callback cb) { clickCallback_ = std::move(cb); }
    const Callback& getPressCallback() const { return pressCallback_; }
    const Callback& getMoveCallback() const { return moveCallback_; }
    const Callback& getClickCallback() const { return clickCallback_; }

    // The background: a nine-slice sprite when made so (getScale9Background then gives it), else plain.
    eng::Sprite* getBackground() const { return background_; }
    eng::Scale9Sprite* getScale9Background() const;
    bool isScale9() const { return nineSlice_; }
    eng::Label* getLabel() const { return label_; }
    eng::Label* getLabel2() const { return label2_; }
    eng::Sprite* getIcon() const { return icon_; }
    eng::Sprite* getIcon2() const { return icon2_; }
    bool isTracking() const { return tracking_; }
    // Lets go of a touch being tracked, as a cancelled touch does: its release clicks nothing.
    void cancelTracking();
    // Whether any item tracks a touch now (main thread), so that callers can skip looking for one.
    static bool anyTracking() { return trackingCount_ > 0; }
    void setSpriteFrameMode(bool frames) { spriteFrame_ = frames; }
    bool isSpriteFrameMode() const { return spriteFrame_; }
    const std::string& getNormalImage() const { return normalImage_; }
    const std::string& getSelectedImage() const { return selectedImage_; }
    const std::string& getDisabledImage() const { return disabledImage_; }

protected:
    // Own-listener handlers.
    bool onTouchBegan(eng::Touch* touch);
    void onTouchMoved(eng::Touch* touch);
    void onTouchEnded(eng::Touch* touch);
    void onTouchCancelled(eng::Touch* touch);

private:
    template <typename T>
    struct Effect {
        bool on = false;
        float duration = 0;
        T normal{}, selected{}, disabled{};
    };
    enum class Look { Normal, Selected, Disabled };

    static KvButtonItem* make(bool nineSlice, bool frames, const std::string& normal,
                              const std::string& selected, const std::string& disabled, Callback cb);
    bool anyEffect() const { return color_.on || opacity_.on || scale_.on || move_.on; }
    // The anchor point of the item's own size plus an offset: where the move effect puts the item.
    eng::Vec2 movedPosition(const eng::Vec2& offset) const;
    // Animates towards the selected or normal look.
    void animateLook(Look look);
    // Jumps to a look without animation.
    void applyLook(Look look);
    // The look of an item at rest: normal, or disabled while dimmed.
    Look restLook() const { return dimmed_ ? Look::Disabled : Look::Normal; }
    void placeBackground();
    eng::Label* makeLabel(const std::string& text, const std::string& fontFile, float fontSize,
                          const eng::Color3B& colour);
    eng::Sprite* makeIcon(const std::string& name, bool frame);

    Callback pressCallback_;
    Callback moveCallback_;
    Callback clickCallback_;
    bool nineSlice_ = false;
    bool dimmed_ = false;
    eng::Sprite* background_ = nullptr;  // a child
    eng::Label* label_ = nullptr;
    eng::Label* label2_ = nullptr;
    eng::Sprite* icon_ = nullptr;
    eng::Sprite* icon2_ = nullptr;
    Effect<eng::Color3B> color_{false, 0, eng::Color3B::WHITE, eng::Color3B::WHITE, eng::Color3B::WHITE};
    Effect<float> opacity_{false, 0, 1.0f, 1.0f, 1.0f};
    Effect<float> scale_{false, 0, 1.0f, 1.0f, 1.0f};
    Effect<eng::Vec2> move_;
    std::string normalImage_;
    std::string selectedImage_;
    std::string disabledImage_;
    bool spriteFrame_ = false;
    void setTracking(bool tracking);
    bool tracking_ = false;
    inline static int trackingCount_ = 0;
    eng::Vec2 touchStart_;
    float touchDistance_ = 10.0f;
    eng::RefPtr<eng::EventListenerTouchOneByOne> listener_;
    eng::ScrollView* scrollView_ = nullptr;  // an ancestor, not owned
};
