/*
 * Takes the director's visible size once, in init(); later changes are not followed here.
 */
#include "engine/scene/Scene.h"

#include "engine/app/Director.h"

namespace eng {

Scene* Scene::create() {
    return createAutoreleased<Scene>();
}

bool Scene::init() {
    setContentSize(Director::getInstance()->getVisibleSize());
    return true;
}

}  // namespace eng
