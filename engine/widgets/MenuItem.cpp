#include "engine/widgets/MenuItem.h"

#include "engine/base/RefPtr.h"

namespace eng {

MenuItem::MenuItem() {
    setAnchorPoint({0.5f, 0.5f});
}

MenuItem* MenuItem::create() {
    return createAutoreleased<MenuItem>();
}

MenuItem* MenuItem::create(Callback callback) {
    return createAutoreleased<MenuItem>(std::move(callback));
}

bool MenuItem::init(Callback callback) {
    callback_ = std::move(callback);
    return true;
}

void MenuItem::activate() {
    if (!enabled_ || !callback_) return;
    // The callback may remove this item; keep it alive until the call returns.
    RefPtr<MenuItem> keep(this);
    Callback callback = callback_;
    callback(this);
}

}  // namespace eng
