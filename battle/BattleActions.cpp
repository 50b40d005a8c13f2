/*
 * Builds timed effects as static prototypes and hands out clones of them. The first call of a
 * method builds its action tree and keeps it with an extra reference; later calls only copy it. A
 * node therefore runs its own copy, and the shared prototype is never run itself.
 */
#include "battle/BattleActions.h"

#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/PropertyActions.h"
#include "engine/base/Color3B.h"

#include <vector>

namespace {

// Each prototype is kept for the rest of the process; callers run clones of it.
eng::Action* kept(eng::Action* action) {
    // Actions come out of create() autoreleased, so without this reference the static pointer
    // would dangle once the pool is drained.
    action->retain();
    return action;
}

}  // namespace

eng::Action* BattleActions::hitFlash() {
    static eng::Action* const prototype =
        kept(eng::Sequence::create(eng::TintTo::create(0.1f, eng::Color3B(255, 255, 255)),
                                   eng::TintTo::create(0.1f, eng::Color3B(0, 0, 0))));
    return prototype->clone();
}

eng::Action* BattleActions::hpBarLinger() {
    static eng::Action* const prototype = kept(
        eng::Sequence::create(eng::DelayTime::create(3.0f), eng::FadeOut::create(0.5f), eng::Hide::create()));
    return prototype->clone();
}

eng::Action* BattleActions::hpBarFade() {
    static eng::Action* const prototype = kept(eng::FadeOut::create(0.5f));
    return prototype->clone();
}

eng::Action* BattleActions::goodsFloatUp() {
    // The scale and fade branches both take 1.35 s (0.15 + 0.5 + 0.7), so the text hides only
    // after that, while the rise has already stopped at 1 s.
    static eng::Action* const prototype = kept(eng::Sequence::create(
        eng::Spawn::create(
            eng::MoveBy::create(1.0f, eng::Vec2(0, 50)),
            eng::Sequence::create(eng::ScaleTo::create(0.15f, 1.0f), eng::DelayTime::create(0.5f),
                                  eng::ScaleTo::create(0.7f, 0.5f)),
            eng::Sequence::create(eng::DelayTime::create(0.15f + 0.5f), eng::FadeOut::create(0.7f))),
        eng::Hide::create()));
    return prototype->clone();
}

eng::Action* BattleActions::fuseBlink() {
    static eng::Action* const prototype = [] {
        struct Pace {
            int tints;
            float seconds;
        };
        std::vector<eng::Action*> tints;
        bool red = true;
        // The lengths add up to 1 + 1 + 0.4 + 0.6 = 3 s. The count of tints in a group is even, so
        // a group starts red and the whole blink ends on black.
        for (Pace pace : {Pace{2, 0.5f}, Pace{4, 0.25f}, Pace{4, 0.1f}, Pace{12, 0.05f}})
            for (int i = 0; i < pace.tints; ++i, red = !red)
                tints.push_back(
                    eng::TintTo::create(pace.seconds, red ? eng::Color3B(255, 0, 0) : eng::Color3B(0, 0, 0)));
        return kept(eng::Sequence::createWithVector(tints));
    }();
    return prototype->clone();
}
