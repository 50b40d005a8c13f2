/*
 * Showing the layer enables its blocker and hiding it disables it. Each touch goes through the
 * virtual onTouchBegan, so a subclass can decide differently which ones are taken.
 */
#include "ui/KvLayerColor.h"

KvLayerColor* KvLayerColor::create(const eng::Color4B& colour) {
    return eng::createAutoreleased<KvLayerColor>(colour);
}

KvLayerColor::~KvLayerColor() = default;

void KvLayerColor::setVisible(bool visible) {
    eng::LayerColor::setVisible(visible);
    setTouchEnabled(visible);
}

void KvLayerColor::setTouchEnabled(bool enabled) {
    if (enabled)
        blocker_.enable(this, [this](eng::Touch* touch) { return onTouchBegan(touch); });
    else
        blocker_.disable();
}

bool KvLayerColor::onTouchBegan(eng::Touch* touch) {
    return isVisibleInTree() && TouchBlocker::isInBounds(this, touch);
}
