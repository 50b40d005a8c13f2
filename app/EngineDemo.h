// The engine demo the program shows until the game scene exists: every drawable of the engine on one
// screen, reacting to touches.
#pragma once

namespace eng {
class Scene;
}

class EngineDemo {
public:
    // Loads the pictures it needs (the generated atlas, or stand-in shapes) and builds the scene.
    static eng::Scene* createScene();
};
