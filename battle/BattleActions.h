// Timed effects that battle units run many times: each is built once and handed out as a fresh copy,
// so that a hit clones a prepared action instead of building a new tree.
#pragma once

namespace eng {
class Action;
}

class BattleActions {
public:
    // The white flash of a hit enemy body (from black to white and back, 0.1 s each).
    static eng::Action* hitFlash();
    // An enemy's HP bar staying 3 s after a hit, then fading out over 0.5 s and hiding.
    static eng::Action* hpBarLinger();
    // The HP bar fading out over 0.5 s when its enemy dies.
    static eng::Action* hpBarFade();
    // The rise of a collected goods text: up 50 over 1 s while it grows, lingers, shrinks and fades,
    // then hides (which hands it back to its pool).
    static eng::Action* goodsFloatUp();
    // A grenade's fuse: red and black tints, ever faster, 3 s in all, starting with red.
    static eng::Action* fuseBlink();
};
