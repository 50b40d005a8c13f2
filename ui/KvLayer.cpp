/*
 * Ties the blocker to the layer's own visibility; the test at each touch is still needed, because
 * an ancestor can be hidden without setVisible running here.
 */
#include "ui/KvLayer.h"

KvLayer* KvLayer::create() {
    return eng::createAutoreleased<KvLayer>();
}

KvLayer::~KvLayer() = default;

void KvLayer::setVisible(bool visible) {
    eng::Layer::setVisible(visible);
    setTouchEnabled(visible);
}

void KvLayer::setTouchEnabled(bool enabled) {
    if (enabled)
        blocker_.enable(this, [this](eng::Touch* touch) { return onTouchBegan(touch); });
    else
        blocker_.disable();
}

bool KvLayer::onTouchBegan(eng::Touch* touch) {
    return isVisibleInTree() && TouchBlocker::isInBounds(this, touch);
}
