// A layer of menu items that owns one swallowing touch listener and routes each touch to the topmost
// enabled, visible item under it: press selects, moving off unselects, release on the item activates.
#pragma once

#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/scene/Layer.h"
#include "engine/widgets/MenuItem.h"

namespace eng {

class EventListenerTouchOneByOne;
class Touch;

class Menu : public Layer {
public:
    enum class State { Waiting, TrackingTouch };

    // Sized to the visible area, anchor (0.5, 0.5), centred: items are placed in screen coordinates.
    static Menu* create();
    template <typename... Items>
    static Menu* create(MenuItem* first, Items*... rest) {
        return createWithArray({first, rest...});
    }
    static Menu* createWithArray(const std::vector<MenuItem*>& items);
    bool init() override;
    bool initWithArray(const std::vector<MenuItem*>& items);

    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    State getState() const { return state_; }
    MenuItem* getSelectedItem() const { return selectedItem_.get(); }

    void onExit() override;

protected:
    // For subclasses that route touches themselves.
    void setState(State state) { state_ = state; }
    // The topmost child item that is visible, enabled and under the touch.
    MenuItem* getItemForTouch(Touch* touch) const;
    virtual bool onTouchBegan(Touch* touch);
    virtual void onTouchMoved(Touch* touch);
    virtual void onTouchEnded(Touch* touch);
    virtual void onTouchCancelled(Touch* touch);

private:
    bool enabled_ = true;
    State state_ = State::Waiting;
    // Held so that an item removed mid-press stays valid; it is only activated while still a child.
    RefPtr<MenuItem> selectedItem_;
};

}  // namespace eng
