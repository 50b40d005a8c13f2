// A bar of KvButtonItems with one swallowing touch listener: a touch goes to the topmost enabled,
// visible item under it, the press look follows the finger from item to item, and the item under the
// finger at release is clicked. Items may be given at creation or added later as children.
//
// The bar spans the window and is placed by its origin (its anchor does not shift it), so items are
// positioned in the coordinates of whatever the bar is put on: a bar at (0, 0) of the scene takes
// screen coordinates, a bar at (0, 0) of a panel takes the panel's.
#pragma once

#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/widgets/Menu.h"

class KvButtonItem;

class KvButton : public eng::Menu {
public:
    static KvButton* create();
    // Items given as arguments; a null ends the list.
    template <typename... Items>
    static KvButton* create(KvButtonItem* first, Items*... rest) {
        std::vector<KvButtonItem*> items{first, rest...};
        std::vector<KvButtonItem*> upToNull;
        for (KvButtonItem* item : items) {
            if (!item) break;
            upToNull.push_back(item);
        }
        return createWithArray(upToNull);
    }
    static KvButton* createWithItems(KvButtonItem* first, const std::vector<KvButtonItem*>& rest);
    static KvButton* createWithArray(const std::vector<KvButtonItem*>& items);
    bool initWithArray(const std::vector<KvButtonItem*>& items);

    // The topmost child that is a visible, enabled KvButtonItem under the touch.
    KvButtonItem* getItemForTouch(eng::Touch* touch) const;
    KvButtonItem* getTrackedItem() const { return tracked_.get(); }

    void onEnter() override;
    void onExit() override;

protected:
    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchMoved(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override;
    void onTouchCancelled(eng::Touch* touch) override;

private:
    // Held so that an item removed during its own press or click stays valid until the bar lets go.
    eng::RefPtr<KvButtonItem> tracked_;
};
