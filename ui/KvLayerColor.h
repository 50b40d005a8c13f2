// A coloured layer that, while it and its ancestors are visible, swallows the touches that begin inside
// its bounds: the system popups' backgrounds and the battle's defeat overlay. Its listener exists once
// setVisible or setTouchEnabled has been called.
#pragma once

#include "engine/render/LayerColor.h"
#include "ui/TouchBlocker.h"

class KvLayerColor : public eng::LayerColor {
public:
    static KvLayerColor* create(const eng::Color4B& colour);
    ~KvLayerColor() override;

    // Visibility also switches the touch listener.
    void setVisible(bool visible) override;
    void setTouchEnabled(bool enabled);
    virtual bool onTouchBegan(eng::Touch* touch);

private:
    TouchBlocker blocker_;
};
