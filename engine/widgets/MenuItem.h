// A pressable node inside a Menu: selected and enabled flags, and a callback run on activation.
#pragma once

#include <functional>

#include "engine/scene/Node.h"

namespace eng {

class MenuItem : public Node {
public:
    using Callback = std::function<void(Ref* sender)>;

    static MenuItem* create();
    static MenuItem* create(Callback callback);
    MenuItem();
    bool init() override { return true; }
    bool init(Callback callback);

    void setCallback(Callback callback) { callback_ = std::move(callback); }
    // Runs the callback with this item as sender, when enabled.
    virtual void activate();
    // The press look on and off; subclasses change their picture and call these.
    virtual void selected() { selected_ = true; }
    virtual void unselected() { selected_ = false; }
    bool isSelected() const { return selected_; }
    virtual void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    // The item's rectangle in its parent's space (its bounding box).
    Rect rect() const { return getBoundingBox(); }

protected:
    bool selected_ = false;
    bool enabled_ = true;

private:
    Callback callback_;
};

}  // namespace eng
