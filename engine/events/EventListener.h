// Base of touch, keyboard and text input listeners: enabled flag and the node or fixed priority that orders
// it.
#pragma once

#include "engine/base/Ref.h"

namespace eng {

class Node;

class EventListener : public Ref {
public:
    enum class Type { TouchOneByOne, Keyboard, TextInput };

    Type getType() const { return type_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    // Scene-graph listeners are tied to a node; fixed-priority ones are not.
    Node* getAssociatedNode() const { return node_; }
    int getFixedPriority() const { return fixedPriority_; }
    bool isRegistered() const { return registered_; }

protected:
    explicit EventListener(Type type) : type_(type) {}

private:
    friend class EventDispatcher;
    Type type_;
    bool enabled_ = true;
    bool registered_ = false;
    Node* node_ = nullptr;
    int fixedPriority_ = 0;
    unsigned long sequence_ = 0;
};

}  // namespace eng
