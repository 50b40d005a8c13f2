// The element of the scene tree: transform, colour, children, and the hooks into scheduler, actions and
// events.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/AffineTransform.h"
#include "engine/base/Color3B.h"
#include "engine/base/Rect.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"

namespace eng {

class Action;
class Renderer;

// Aligned to a cache line, so that the fields at the start of a node share one (see the members).
class alignas(64) Node : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    Node();
    static Node* create();
    ~Node() override;
    virtual bool init() { return true; }

    // Children. A parent holds one reference to each child. Draw order is local z-order, ties in the
    // order children were added (or last re-ordered). A null child, one that already has a parent, and
    // the node itself or an ancestor are refused with a log line.
    virtual void addChild(Node* child, int localZOrder = 0, int tag = kInvalidTag);
    void addChild(Node* child, int localZOrder, const std::string& name);
    // cleanup stops the child's actions, timers, updates and listeners before it leaves.
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    void removeAllChildrenWithCleanup(bool cleanup);
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    // Children in draw order.
    const std::vector<Node*>& getChildren() const;
    std::size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }
    void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZOrder_; }

    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }
    // The node holds a reference to its user object.
    void setUserObject(Ref* object) { userObject_.reset(object); }
    Ref* getUserObject() const { return userObject_.get(); }

    // Geometry, in the parent's space. Rotation is in degrees, clockwise.
    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return anchorPoint_; }
    Vec2 getAnchorPointInPoints() const;
    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return contentSize_; }
    void setScale(float scale);
    void setScale(float scaleX, float scaleY);
    void setScaleX(float scaleX);
    void setScaleY(float scaleY);
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    void setRotation(float degrees);
    float getRotation() const { return rotation_; }
    virtual void setVisible(bool visible) { visible_ = visible; }
    bool isVisible() const { return visible_; }
    // Whether this node and every ancestor are visible: a node hidden through its tree is not drawn,
    // so controls take no touches then.
    bool isVisibleInTree() const;

    AffineTransform getNodeToParentTransform() const;
    AffineTransform getParentToNodeTransform() const { return getNodeToParentTransform().inverse(); }
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // The content rectangle transformed into the parent's space.
    Rect getBoundingBox() const;

    // Colour and opacity. With cascading on, the children's displayed colour and opacity are their own
    // multiplied by this node's displayed ones.
    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const { return color_; }
    const Color3B& getDisplayedColor() const { return displayedColor_; }
    virtual void setOpacity(std::uint8_t opacity);
    std::uint8_t getOpacity() const { return opacity_; }
    std::uint8_t getDisplayedOpacity() const { return displayedOpacity_; }
    void setCascadeColorEnabled(bool enabled);
    bool isCascadeColorEnabled() const { return cascadeColor_; }
    void setCascadeOpacityEnabled(bool enabled);
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }

    // Life in the running scene.
    virtual void onEnter();
    virtual void onExit();
    bool isRunning() const { return running_; }
    // Stops actions, timers, updates and listeners of this node and its subtree.
    virtual void cleanup();

    // Per-frame update, ordered by priority (lower first, ties in scheduling order).
    virtual void update(float dt) {}
    void scheduleUpdate() { scheduleUpdateWithPriority(0); }
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    // A keyed timer; repeat is the number of runs after the first (kRepeatForever for no end).
    void schedule(std::function<void(float)> callback, float interval, unsigned repeat, float delay,
                  const std::string& key);
    void schedule(std::function<void(float)> callback, float interval, const std::string& key);
    void scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();

    // Actions run on this node through the director's action manager; a null action is refused (logged)
    // and gives null.
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    Action* getActionByTag(int tag) const;
    std::size_t getNumberOfRunningActions() const;

    // The clock of this node's subtree: its updates, timers and actions run at scale times the director's
    // time, and so do its descendants' unless one sets a clock of its own. A node without one follows its
    // parent's (the root's is real time).
    void setTimeScale(float scale) { timeScale_ = scale; }
    // The rate this node's updates, timers and actions run at: its own clock or its nearest ancestor's.
    float getTimeScaleInTree() const;

    // Pausing holds this node's actions, updates, timers and listeners (not its children's).
    virtual void pause();
    virtual void resume();
    bool isPaused() const { return paused_; }

    // Drawing: visit() walks the subtree in draw order (a subclass may wrap the walk, e.g. in a clip);
    // draw() emits this node's own geometry.
    virtual void visit(Renderer& renderer, const AffineTransform& parentTransform);
    virtual void draw(Renderer& renderer, const AffineTransform& transform) {}

protected:
    void updateDisplayedColor(const Color3B& parentColor);
    void updateDisplayedOpacity(std::uint8_t parentOpacity);
    virtual void onContentSizeChanged() {}

private:
    // Whether child may be added here; logs why not.
    bool canAdopt(const Node* child) const;
    void insertChild(Node* child, int localZOrder);
    void detachChild(Node* child, std::size_t index, bool cleanup);
    void sortChildrenIfNeeded() const;
    // What the children's displayed colour and opacity are multiplied by: this node's when it cascades.
    Color3B colorForChildren() const;
    std::uint8_t opacityForChildren() const;

    // The fields a frame's updates and actions touch most come first: with the object's header they fill
    // its first cache line (the class is aligned to one), so moving or fading a node touches one line.
    Vec2 position_;
    std::uint8_t opacity_ = 255;
    std::uint8_t displayedOpacity_ = 255;
    // The node-to-parent transform, kept until position, anchor, size, scale or rotation change.
    mutable bool transformDirty_ = true;
    bool visible_ = true;
    bool cascadeColor_ = false;
    bool cascadeOpacity_ = false;
    bool running_ = false;
    bool paused_ = false;
    mutable bool childrenDirty_ = false;
    Node* parent_ = nullptr;
    mutable std::vector<Node*> children_;
    float scaleX_ = 1;
    float scaleY_ = 1;
    float rotation_ = 0;
    std::optional<float> timeScale_;
    Color3B color_;
    Color3B displayedColor_;
    Vec2 anchorPoint_;
    Size contentSize_;
    mutable AffineTransform localTransform_;

    int localZOrder_ = 0;
    unsigned long orderOfArrival_ = 0;
    int tag_ = kInvalidTag;
    std::string name_;
    RefPtr<Ref> userObject_;

    // Written by the event dispatcher as it numbers the running scene in drawing order.
    friend class EventDispatcher;
    unsigned long drawOrderPass_ = 0;
    int drawOrder_ = 0;
};

}  // namespace eng
