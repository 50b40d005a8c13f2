/*
 * Exercises the scene-graph node: child order, drawing, visibility, transforms, cascading opacity
 * and colour, lookup, and what removal does to running work. Tests hang nodes under the fixture's
 * scene_ and drive frames with step(), then read back names, positions, logs or reference counts.
 * DrawLogNode turns a visit into a list of names and world origins, while names() and expectNear()
 * keep the comparisons short. The later tests count references by hand: a node from create()
 * starts with its reference owned by the autorelease pool, one from new with a reference the test
 * must release. Two tests end by destroying the director and do not use the scene after that.
 */
#include "engine/scene/Node.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/CoreTestFixture.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/PropertyActions.h"
#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/render/Renderer.h"
#include "engine/scheduler/Scheduler.h"

namespace {

using coretest::CoreTest;
using coretest::Log;
using coretest::LogNode;
using eng::Node;
using eng::Vec2;

// Joins the child names in list order with no separator, so with one-letter names the result reads
// directly as the order, such as "becda".
std::string names(const Node* parent) {
    std::string out;
    for (const Node* child : parent->getChildren())
        out += child->getName();
    return out;
}

// The tolerance absorbs float rounding from the sines and cosines in rotated transforms; the label
// tells which table row or step failed, since many calls share these two lines.
void expectNear(Vec2 actual, Vec2 expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4) << what;
}

using NodeTest = CoreTest;

TEST_F(NodeTest, ChildrenAreOrderedByZWithTiesInInsertionOrder) {
    Node* parent = addNode();
    // By z the groups are b and e at -1, c and d at 0, a at 2. Ties keep the order they were added
    // in, which gives "becda".
    const std::pair<const char*, int> children[] = {{"a", 2}, {"b", -1}, {"c", 0}, {"d", 0}, {"e", -1}};
    for (const auto& [name, z] : children)
        parent->addChild(Node::create(), z, name);
    EXPECT_EQ(names(parent), "becda");

    // Same order again keeps the node's place among its ties; a new order puts it after its new ties.
    parent->getChildByName("c")->setLocalZOrder(0);
    // Had the unchanged order moved c behind its tie d, this would read "bedca".
    EXPECT_EQ(names(parent), "becda");
    parent->getChildByName("c")->setLocalZOrder(-1);
    EXPECT_EQ(names(parent), "becda");  // now last of the -1 group, still before d
    // Setting the value b already has must leave it in front; a remove and re-insert would put it
    // behind e and c and give "ecbda".
    parent->getChildByName("b")->setLocalZOrder(-1);
    EXPECT_EQ(names(parent), "becda");
    parent->getChildByName("b")->setLocalZOrder(0);
    // b leaves the -1 group and joins d at 0 as the newest tie, so it lands after d but still
    // before a at 2.
    EXPECT_EQ(names(parent), "ecdba");
    parent->getChildByName("a")->setLocalZOrder(-5);
    EXPECT_EQ(names(parent), "aecdb");
}

// Logs its name and where its local origin lands when drawn.
class DrawLogNode : public Node {
public:
    // The log is borrowed, so it has to outlive every visit that can reach the node. It is set
    // after construction because create takes no shared state through the constructor.
    static DrawLogNode* create(std::vector<std::string>* log, const std::string& name) {
        auto* node = eng::createAutoreleased<DrawLogNode>();
        node->log_ = log;
        node->setName(name);
        return node;
    }
    void draw(eng::Renderer&, const eng::AffineTransform& transform) override {
        log_->push_back(getName());
        // The transform passed in already includes the ancestors, so applying it to the local
        // origin gives the node's place in world space.
        origins.push_back(transform.apply(Vec2(0, 0)));
    }
    std::vector<Vec2> origins;

private:
    std::vector<std::string>* log_ = nullptr;
};

TEST_F(NodeTest, VisitDrawsNegativeZBeforeTheParentAndSkipsHiddenSubtrees) {
    std::vector<std::string> log;
    DrawLogNode* root = DrawLogNode::create(&log, "root");
    root->setPosition(100, 0);
    scene_->addChild(root);
    // Insertion order differs from draw order on purpose: "front" is added first yet must be drawn
    // last.
    const std::pair<const char*, int> children[] = {{"front", 1}, {"back", -1}, {"tie1", 0}, {"tie2", 0}};
    for (const auto& [name, z] : children) {
        DrawLogNode* child = DrawLogNode::create(&log, name);
        child->setPosition(0, 10);
        root->addChild(child, z);
    }
    DrawLogNode* hidden = DrawLogNode::create(&log, "hidden");
    hidden->setVisible(false);
    // This node is visible itself, so its absence from the log shows that the visit stops at the
    // hidden parent instead of testing each node alone.
    hidden->addChild(DrawLogNode::create(&log, "underHidden"));
    root->addChild(hidden, 5);
    DrawLogNode* grandchild = DrawLogNode::create(&log, "grandchild");
    grandchild->setPosition(5, 0);
    root->getChildByName("back")->addChild(grandchild);

    // DrawLogNode ignores the renderer it is handed, so its draws need nothing from this one.
    eng::Renderer renderer(nullptr);
    scene_->visit(renderer, eng::AffineTransform::identity());
    // A child with negative z brings its whole subtree ahead of the parent: "grandchild" has the
    // default order, yet comes before "root" because it belongs to "back".
    EXPECT_EQ(log, (std::vector<std::string>{"back", "grandchild", "root", "tie1", "tie2", "front"}));
    // Sum of the positions down the chain: root (100, 0), back (0, 10) and grandchild (5, 0) make
    // (105, 10). Using at(0) throws if the node was never drawn, rather than reading past the end.
    expectNear(grandchild->origins.at(0), {105, 10}, "drawn with its world transform");
}

// Hiding any ancestor, not only the parent, hides the node; a detached node answers for itself alone.
TEST_F(NodeTest, VisibleInTreeNeedsTheNodeAndEveryAncestorVisible) {
    // These three nodes are never put into the scene, so the answer depends on the chain of
    // parents and not on the node running.
    Node* grandparent = Node::create();
    Node* parent = Node::create();
    Node* child = Node::create();
    grandparent->addChild(parent);
    parent->addChild(child);
    EXPECT_TRUE(child->isVisibleInTree());
    const std::pair<Node*, const char*> hiding[] = {
        {child, "the node"}, {parent, "its parent"}, {grandparent, "its grandparent"}};
    for (const auto& [hidden, which] : hiding) {
        hidden->setVisible(false);
        EXPECT_FALSE(child->isVisibleInTree()) << which << " hidden";
        // Shown again before the next round, so that each round has exactly one hidden node to
        // blame.
        hidden->setVisible(true);
    }
    parent->setVisible(false);
    EXPECT_TRUE(grandparent->isVisibleInTree()) << "a hidden descendant does not hide its ancestors";
    // The parent is still hidden here; cutting the link is what makes the child count as visible
    // again.
    child->removeFromParent();
    EXPECT_TRUE(child->isVisibleInTree());
}

TEST_F(NodeTest, NodeToParentTransformAppliesAnchorScaleThenClockwiseRotation) {
    struct Case {
        const char* what;
        Vec2 position, anchor;
        eng::Size content;
        float scaleX, scaleY, rotation;
        Vec2 local, expected;
    };
    // Each row traces as: subtract the anchor point in content units, scale, rotate clockwise, add
    // the position. For "rotation about the anchor", (1, 2) less (1, 1) is (0, 1), a quarter turn
    // makes it (1, 0), and adding (5, 5) gives (6, 5). "scale before rotation" tells the two
    // orders apart: (1, 0) becomes (2, 0) and then (1.732, -1), whereas rotating first would leave
    // y at -0.5.
    const Case cases[] = {
        {"translation", {10, 20}, {0, 0}, {4, 2}, 1, 1, 0, {1, 1}, {11, 21}},
        {"anchor centre sits on the position", {10, 20}, {0.5f, 0.5f}, {4, 2}, 1, 1, 0, {2, 1}, {10, 20}},
        {"anchor centre, corner", {10, 20}, {0.5f, 0.5f}, {4, 2}, 1, 1, 0, {0, 0}, {8, 19}},
        {"scale about the anchor", {0, 0}, {0.5f, 0.5f}, {4, 2}, 2, 3, 0, {4, 2}, {4, 3}},
        {"90 degrees turns up into right", {0, 0}, {0, 0}, {1, 1}, 1, 1, 90, {0, 1}, {1, 0}},
        {"90 degrees turns right into down", {0, 0}, {0, 0}, {1, 1}, 1, 1, 90, {1, 0}, {0, -1}},
        {"rotation about the anchor", {5, 5}, {0.5f, 0.5f}, {2, 2}, 1, 1, 90, {1, 2}, {6, 5}},
        {"scale before rotation", {0, 0}, {0, 0}, {1, 1}, 2, 1, 30, {1, 0}, {1.7320508f, -1}},
        {"180 degrees with scale", {0, 0}, {0, 0}, {2, 2}, 2, 2, 180, {1, 0}, {-2, 0}},
    };
    for (const Case& c : cases) {
        Node* node = Node::create();
        node->setPosition(c.position);
        node->setAnchorPoint(c.anchor);
        node->setContentSize(c.content);
        node->setScale(c.scaleX, c.scaleY);
        node->setRotation(c.rotation);
        expectNear(node->getNodeToParentTransform().apply(c.local), c.expected, c.what);
        // The same pair of points is run backwards through the inverse. This works for each row
        // because no scale is zero; a zero scale would flatten the plane and have no inverse.
        expectNear(node->getParentToNodeTransform().apply(c.expected), c.local, c.what);
    }
}

TEST_F(NodeTest, WorldConversionsComposeAncestorsAndInvert) {
    Node* parent = addNode();
    parent->setPosition(100, 100);
    parent->setScale(2);
    parent->setRotation(90);
    Node* child = addNode(parent);
    child->setPosition(10, 0);
    child->setContentSize({4, 4});
    child->setAnchorPoint({0.5f, 0.5f});
    child->setRotation(-90);

    // Child's anchor at parent (10, 0): scaled to (20, 0), turned clockwise to (0, -20), moved to (100, 80).
    expectNear(child->convertToWorldSpace({2, 2}), {100, 80}, "anchor");
    // The two rotations cancel, the parent's scale stays: local +x is world +x, twice as long.
    expectNear(child->convertToWorldSpace({3, 2}), {102, 80}, "unit step");
    // Points outside the 4 by 4 content are included, since the conversion is plain geometry and
    // is not clipped to the node's size.
    for (const Vec2 p : {Vec2(0, 0), Vec2(7, -3), Vec2(-20, 55)})
        expectNear(child->convertToNodeSpace(child->convertToWorldSpace(p)), p, "round trip");
}

TEST_F(NodeTest, BoundingBoxIsTheTransformedContentInParentSpace) {
    Node* node = Node::create();
    node->setContentSize({4, 2});
    node->setAnchorPoint({0.5f, 0.5f});
    node->setPosition(10, 10);
    // The centre anchor sits on (10, 10), so the corner is at (10 - 2, 10 - 1). No rotation is
    // involved yet, which is why an exact comparison will do.
    EXPECT_EQ(node->getBoundingBox(), eng::Rect(8, 9, 4, 2));
    node->setRotation(90);
    // A quarter turn about the centre swaps the sides: 2 wide and 4 tall around (10, 10), so the
    // origin moves to (9, 8).
    const eng::Rect box = node->getBoundingBox();
    EXPECT_NEAR(box.origin.x, 9, 1e-4);
    EXPECT_NEAR(box.origin.y, 8, 1e-4);
    EXPECT_NEAR(box.size.width, 2, 1e-4);
    EXPECT_NEAR(box.size.height, 4, 1e-4);
    node->setScale(0.5f);
    // The scale shrinks the rotated height from 4 to 2, which also shows that the box follows a
    // later change and is not kept from the previous call.
    EXPECT_NEAR(node->getBoundingBox().size.height, 2, 1e-4);
}

TEST_F(NodeTest, OpacityAndColourCascadeOnlyWhereEnabled) {
    Node* root = addNode();
    Node* mid = addNode(root);
    Node* leaf = addNode(mid);
    root->setOpacity(128);
    mid->setOpacity(128);
    EXPECT_EQ(mid->getDisplayedOpacity(), 128);  // root does not cascade yet

    root->setCascadeOpacityEnabled(true);
    // Displayed opacity is the node's own times the parent's displayed value over 255: 128 * 128 /
    // 255 is about 64.25, giving 64. Switching the cascade on has to refresh existing children
    // without a new setOpacity call.
    EXPECT_EQ(mid->getDisplayedOpacity(), 64);
    EXPECT_EQ(leaf->getDisplayedOpacity(), 255);  // mid does not cascade
    mid->setCascadeOpacityEnabled(true);
    EXPECT_EQ(leaf->getDisplayedOpacity(), 64);
    root->setOpacity(0);
    // The change passes through mid to the grandchild, but only the displayed value moves; the
    // leaf's own opacity stays 255 so that it can come back later.
    EXPECT_EQ(leaf->getDisplayedOpacity(), 0);
    EXPECT_EQ(leaf->getOpacity(), 255);

    // A child added later takes the parent's displayed values at once.
    root->setOpacity(255);
    Node* late = addNode(mid);
    late->setOpacity(200);
    // With root back at 255, mid displays 128, and 200 * 128 / 255 is about 100.4, giving 100.
    EXPECT_EQ(late->getDisplayedOpacity(), 100);

    root->setCascadeColorEnabled(true);
    root->setColor({255, 128, 0});
    mid->setColor({128, 255, 255});
    // Each channel is multiplied separately: red 128 * 255 / 255, green 255 * 128 / 255, blue 255
    // * 0 / 255.
    EXPECT_EQ(mid->getDisplayedColor(), eng::Color3B(128, 128, 0));
    // mid cascades opacity but not colour, so the leaf stays white: the two switches are
    // independent.
    EXPECT_EQ(leaf->getDisplayedColor(), eng::Color3B::WHITE);
    root->setCascadeColorEnabled(false);
    EXPECT_EQ(mid->getDisplayedColor(), eng::Color3B(128, 255, 255));
}

TEST_F(NodeTest, TagNameAndUserObject) {
    Node* parent = addNode();
    Node* tagged = Node::create();
    parent->addChild(tagged, 0, 7);
    Node* named = Node::create();
    parent->addChild(named, 0, "hud");
    EXPECT_EQ(parent->getChildByTag(7), tagged);
    EXPECT_EQ(parent->getChildByName("hud"), named);
    EXPECT_EQ(parent->getChildByTag(8), nullptr);

    auto* payload = new Node();
    tagged->setUserObject(payload);
    // One reference from new and one taken by setUserObject. The test keeps its own so that the
    // count can still be read after the node is gone.
    EXPECT_EQ(payload->getReferenceCount(), 2u);
    parent->removeChildByTag(7);
    parent->removeChildByName("hud");
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    eng::AutoreleasePool::current().drain();  // the removed node dies and lets go of its user object
    EXPECT_EQ(payload->getReferenceCount(), 1u);
    payload->release();
}

TEST_F(NodeTest, AddChildRefusesANodeThatAlreadyHasAParentOrWouldMakeALoop) {
    // Must be in place before the refused calls, since the final check counts one logged line for
    // each of the three.
    eng::LogCapture log;
    Node* first = addNode();
    Node* second = addNode();
    Node* child = addNode(first);
    second->addChild(child);
    first->addChild(first);
    EXPECT_EQ(child->getParent(), first);
    EXPECT_EQ(second->getChildrenCount(), 0u);
    EXPECT_EQ(first->getChildrenCount(), 1u);
    // A root has no parent, yet may not go under its own descendant: the tree would become a loop.
    child->addChild(scene_);
    EXPECT_EQ(scene_->getParent(), nullptr);
    EXPECT_EQ(child->getChildrenCount(), 0u);
    // Running a frame walks the tree after the refusals; the count below also requires that this
    // adds no further log line.
    step(1.0f / 60);
    EXPECT_EQ(log.lineCount(), 3);
}

TEST_F(NodeTest, RemovalWithCleanupStopsActionsUpdatesTimersAndListeners) {
    Log log;
    LogNode* node = LogNode::create(&log, "n");
    Node* child = Node::create();
    node->addChild(child);
    scene_->addChild(node);
    node->scheduleUpdate();
    node->schedule([&](float) { log.push_back("timer"); }, 0, "t");
    node->runAction(eng::MoveBy::create(1, {10, 0}));
    child->runAction(eng::MoveBy::create(1, {10, 0}));
    auto* listener = eng::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [](eng::Touch*, eng::Event*) { return true; };
    director_->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, child);
    // One frame of 0.1 s logs the update and the zero-interval timer once each, and moves the
    // child to x = 1.
    step(0.1f);
    EXPECT_EQ(log, (Log{"n", "timer"}));

    // Removal gives up the parent's reference, so the test takes its own to be able to inspect the
    // node and add it back.
    node->retain();
    node->removeFromParent();
    EXPECT_FALSE(node->isRunning());
    EXPECT_FALSE(child->isRunning());
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(child->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(director_->getScheduler()->isUpdateScheduled(node));
    // The listener was tied to the child, not to the removed node, so cleanup has to reach the
    // whole subtree.
    EXPECT_EQ(director_->getEventDispatcher()->getListenerCount(), 0u);

    scene_->addChild(node);  // coming back does not revive what cleanup stopped
    step(0.1f);
    EXPECT_EQ(log.size(), 2u);
    // Still the 1 unit from the first frame; a surviving action would have carried the child to 2.
    EXPECT_FLOAT_EQ(child->getPositionX(), 1);
    node->release();
}

TEST_F(NodeTest, RemovalWithoutCleanupHoldsActionsAndUpdatesUntilReAdded) {
    Log log;
    LogNode* node = LogNode::create(&log, "n");
    scene_->addChild(node);
    node->scheduleUpdate();
    node->runAction(eng::MoveBy::create(1, {10, 0}));
    step(0.25f);

    node->retain();
    // Passing false keeps the action and the update registered but on hold, so the frame that
    // follows changes neither the log nor the position.
    node->removeFromParentAndCleanup(false);
    step(0.25f);
    EXPECT_EQ(log.size(), 1u);
    EXPECT_FLOAT_EQ(node->getPositionX(), 2.5f);

    scene_->addChild(node);
    // Safe only after addChild, because from then on the scene holds a reference of its own.
    node->release();
    step(0.25f);
    EXPECT_EQ(log.size(), 2u);
    // Two counted frames of 0.25 s at 10 units per second give 5. Had the time out of the tree
    // counted, this would be 7.5.
    EXPECT_FLOAT_EQ(node->getPositionX(), 5);
}

TEST_F(NodeTest, RemovedNodeStaysAliveUntilThePoolDrains) {
    Node* parent = addNode();
    Node* child = addNode(parent);
    // Drops the references the pool has held since creation, leaving the child with just its
    // parent's.
    eng::AutoreleasePool::current().drain();
    EXPECT_EQ(child->getReferenceCount(), 1u);

    parent->removeAllChildren();
    EXPECT_EQ(child->getParent(), nullptr);
    // The parent's reference goes to the pool instead of being released on the spot, so a caller
    // can still use the child until the next drain.
    EXPECT_TRUE(eng::AutoreleasePool::current().contains(child));
    child->retain();
    eng::AutoreleasePool::current().drain();
    EXPECT_EQ(child->getReferenceCount(), 1u);
    child->release();
}

TEST_F(NodeTest, DestroyedParentDetachesItsChildren) {
    // Both nodes come from new, so no pool holds them and the release below destroys the parent at
    // once.
    auto* parent = new Node();
    auto* child = new Node();
    parent->addChild(child);
    EXPECT_EQ(child->getReferenceCount(), 2u);
    parent->release();
    // The child outlives its parent through the test's reference, so the parent's destructor has
    // to clear the back pointer or it would dangle.
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_EQ(child->getReferenceCount(), 1u);
    child->release();
}

// Callbacks that hold the last reference to their own node: freeing the callback frees the node, whose
// destructor calls back into the service that is freeing it.
TEST_F(NodeTest, CallbacksHoldingTheLastReferenceToTheirNodeAreFreedSafely) {
    auto selfHolding = [this] {
        auto* node = new Node();
        scene_->addChild(node);
        eng::RefPtr<Node> self(node);
        // Gives up the reference from new. Once the local pointer goes out of scope, the node is
        // held by the scene and by the copies captured in the three callbacks below.
        node->release();
        node->schedule([self](float) {}, 1, "timer");
        node->runAction(eng::CallFunc::create([self] {}));
        auto* listener = eng::EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [self](eng::Touch*, eng::Event*) { return false; };
        director_->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
        return node;
    };
    // Removal with clean-up drops the node's timer, action and listener, and with them the node.
    for (int i = 0; i < 100; ++i)
        selfHolding()->removeFromParent();
    step(0.1f);
    EXPECT_EQ(scene_->getChildrenCount(), 0u);
    EXPECT_EQ(director_->getEventDispatcher()->getListenerCount(), 0u);
    // Tearing the director down with such nodes still registered.
    for (int i = 0; i < 100; ++i)
        selfHolding();
    eng::Director::destroyInstance();
}

TEST_F(NodeTest, NodeOutlivingTheDirectorCanStillBeReleased) {
    Node* node = Node::create();
    // Keeps the node alive whatever happens to the pool, so that the release after the director is
    // gone is left to the test.
    node->retain();
    node->runAction(eng::MoveBy::create(1, {1, 1}));
    eng::Director::destroyInstance();
    EXPECT_FALSE(eng::Director::hasInstance());
    node->release();
    // Asked a second time because the node's cleanup runs with no director around, and must not
    // bring a new one into being.
    EXPECT_FALSE(eng::Director::hasInstance());
}

}  // namespace
