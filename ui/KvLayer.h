// A plain layer that, while it and its ancestors are visible, swallows the touches that begin inside
// its bounds. Its listener exists once setVisible or setTouchEnabled has been called.
#pragma once

#include "engine/scene/Layer.h"
#include "ui/TouchBlocker.h"

class KvLayer : public eng::Layer {
public:
    static KvLayer* create();
    ~KvLayer() override;

    // Visibility also switches the touch listener.
    void setVisible(bool visible) override;
    void setTouchEnabled(bool enabled);
    virtual bool onTouchBegan(eng::Touch* touch);

private:
    TouchBlocker blocker_;
};
