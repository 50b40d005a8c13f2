/*
 * Builds the video as one layer with labels, a button and a touch listener, and adds it to the
 * running scene. showVideo() creates it, setRemaining() rewrites the countdown, and hideVideo()
 * takes it down and clears what belongs to it. The overlay keeps no clock: time comes from its
 * caller, and a tap on the button only passes the skip on, so the layer stays until hideVideo() is
 * called.
 */
#include "platform/AdsVideoOverlay.h"

#include <cmath>

#include "engine/app/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/Touch.h"
#include "engine/render/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/text/Label.h"

namespace platform {

namespace {

constexpr float kButtonWidth = 180;
constexpr float kButtonHeight = 80;
constexpr float kMargin = 30;

std::string countdownFor(float seconds) {
    // Rounds up, so 4.2 seconds left reads "Reward in 5" and 0 appears only when the time is up;
    // negative times count as 0.
    return "Reward in " + std::to_string(static_cast<int>(std::ceil(std::max(0.0f, seconds))));
}

// Gives null when the label could not be made, so a caller that keeps the result has to check it.
eng::Label* addLabel(eng::Node* parent, const std::string& text, float size, eng::Vec2 position) {
    eng::Label* label = eng::Label::createWithTTF(text, AdsVideoOverlay::kFontFile, size);
    if (label) {
        label->setPosition(position);
        parent->addChild(label);
    }
    return label;
}

}  // namespace

AdsVideoOverlay::AdsVideoOverlay() = default;

AdsVideoOverlay::~AdsVideoOverlay() {
    hideVideo();
}

void AdsVideoOverlay::showVideo(const std::string& network, const std::string& placement, float seconds,
                                std::function<void()> onSkip) {
    // Clears an earlier video first, so at most one layer is up and no old callback remains if the
    // method returns early below.
    hideVideo();
    eng::Director* director = eng::Director::getInstance();
    eng::Scene* scene = director->getRunningScene();
    if (!scene) return;
    onSkip_ = std::move(onSkip);

    const eng::Size size = director->getVisibleSize();
    eng::LayerColor* layer = eng::LayerColor::create(eng::Color4B(12, 12, 20, 235));
    if (!layer) return;
    layer->setName("AdsVideoOverlay");
    addLabel(layer, network + " - " + placement, 44, {size.width / 2, size.height * 0.62f});
    countdownText_ = countdownFor(seconds);
    countdown_ = addLabel(layer, countdownText_, 64, {size.width / 2, size.height / 2});

    skipButton_ = eng::LayerColor::create(eng::Color4B(90, 90, 110, 255), kButtonWidth, kButtonHeight);
    if (skipButton_) {
        // Sits 30 units in from the top right corner: in a view of 1920 by 1080 its lower-left
        // corner is at (1710, 970).
        skipButton_->setPosition(
            {size.width - kButtonWidth - kMargin, size.height - kButtonHeight - kMargin});
        layer->addChild(skipButton_);
        addLabel(skipButton_, "SKIP", 40, {kButtonWidth / 2, kButtonHeight / 2});
    }

    // Takes every touch so that the scene below stays still; a tap released on the button skips.
    // The skip runs as a main-thread task, after the dispatch that removes this layer has ended.
    auto* listener = eng::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // Returning true claims the touch, which is what brings its end to the handler below.
    listener->onTouchBegan = [](eng::Touch*, eng::Event*) { return true; };
    listener->onTouchEnded = [this](eng::Touch* touch, eng::Event*) {
        if (onSkip_ && getSkipButtonRect().containsPoint(touch->getLocation())) {
            // The task carries its own copy of the callback, because hideVideo() may clear onSkip_
            // before the task runs.
            eng::Director::getInstance()->getTaskQueue().post([skip = onSkip_] { skip(); });
        }
    };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, layer);

    scene->addChild(layer, kZOrder);
    // The layer is held by a counted reference, while the button and countdown are plain pointers
    // to its children and are valid only as long as it is.
    layer_ = layer;
}

void AdsVideoOverlay::setRemaining(float seconds) {
    countdownText_ = countdownFor(seconds);
    // Without a running scene there is no label, but the text is still kept for
    // getCountdownText().
    if (countdown_) countdown_->setString(countdownText_);
}

void AdsVideoOverlay::hideVideo() {
    if (layer_) layer_->removeFromParent();
    layer_.reset();
    skipButton_ = nullptr;
    countdown_ = nullptr;
    countdownText_.clear();
    onSkip_ = nullptr;
}

eng::Rect AdsVideoOverlay::getSkipButtonRect() const {
    if (!layer_ || !skipButton_) return {};
    const eng::Vec2 origin = skipButton_->convertToWorldSpace({0, 0});
    // Only the corner is converted to world space; the size is the fixed one the button was
    // created with.
    return {origin.x, origin.y, kButtonWidth, kButtonHeight};
}

}  // namespace platform
