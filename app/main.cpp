// Entry point. Until the game scene exists this runs the engine demo: a small tree of nodes with
// updates, timers and actions, stepped headless, reporting what ran.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/actions/CompositeActions.h"
#include "engine/actions/PropertyActions.h"
#include "engine/app/Director.h"
#include "engine/scene/Scene.h"

namespace {

void printUsage() {
    std::puts(
        "Usage: brickmoor [--headless] [--frames N]\n"
        "  --headless   step frames without a window\n"
        "  --frames N   number of frames to step headless (default 120)\n"
        "  --help       this text");
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 120;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            printUsage();
            return 0;
        }
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            frames = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--headless") != 0) {
            std::fprintf(stderr, "brickmoor: unknown option %s\n", argv[i]);
            printUsage();
            return 2;
        }
    }

    eng::Director* director = eng::Director::getInstance();
    director->setDesignResolutionSize(750, 1334);
    eng::Scene* scene = eng::Scene::create();
    int updates = 0;
    for (int i = 0; i < 50; ++i) {
        eng::Node* node = eng::Node::create();
        node->setPosition(15.0f * static_cast<float>(i), 0);
        node->runAction(eng::RepeatForever::create(eng::Sequence::create(
            eng::MoveBy::create(0.5f, {0, 200}), eng::MoveBy::create(0.5f, {0, -200}))));
        node->runAction(eng::FadeTo::create(1.0f, 0));
        node->schedule([&updates](float) { ++updates; }, 0, "count");
        scene->addChild(node);
    }
    director->runWithScene(scene);
    for (int frame = 0; frame < frames; ++frame)
        director->mainLoop(1.0f / 60.0f);

    const eng::Node* first = scene->getChildren().front();
    std::printf("engine demo: %d frames, %zu nodes, %d timer calls; first node at y=%.1f, opacity %d\n",
                frames, scene->getChildrenCount(), updates, first->getPositionY(), first->getOpacity());
    eng::Director::destroyInstance();
    return 0;
}
