/*
 * Sizes a layer to the director's visible size, read once during init.
 */
#include "engine/scene/Layer.h"

#include "engine/app/Director.h"

namespace eng {

Layer* Layer::create() {
    return createAutoreleased<Layer>();
}

bool Layer::init() {
    setContentSize(Director::getInstance()->getVisibleSize());
    return true;
}

}  // namespace eng
