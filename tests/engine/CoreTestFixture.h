// Shared set-up for engine-core tests: a fresh director with a running scene, torn down after each test,
// and a node that records its updates into a shared log.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/app/Director.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/scene/Scene.h"

namespace coretest {

using Log = std::vector<std::string>;

// Appends its name to the log on every update and then runs an optional hook.
class LogNode : public eng::Node {
public:
    static LogNode* create(Log* log, const std::string& name) {
        auto* node = eng::createAutoreleased<LogNode>();
        node->log_ = log;
        node->setName(name);
        return node;
    }
    void update(float dt) override {
        log_->push_back(getName());
        lastDt = dt;
        if (onUpdate) onUpdate(this);
    }

    std::function<void(LogNode*)> onUpdate;
    float lastDt = 0;

private:
    Log* log_ = nullptr;
};

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        director_ = eng::Director::getInstance();
        scene_ = eng::Scene::create();
        director_->runWithScene(scene_);
    }
    void TearDown() override {
        eng::AutoreleasePool::current().drain();
        eng::Director::destroyInstance();
    }
    void step(float dt, int frames = 1) {
        for (int i = 0; i < frames; ++i)
            director_->mainLoop(dt);
    }
    // A node added to the running scene.
    eng::Node* addNode(eng::Node* parent = nullptr, int z = 0) {
        eng::Node* node = eng::Node::create();
        (parent ? parent : scene_)->addChild(node, z);
        return node;
    }

    eng::Director* director_ = nullptr;
    eng::Scene* scene_ = nullptr;
};

}  // namespace coretest
