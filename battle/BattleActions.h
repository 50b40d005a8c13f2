// Timed effects that battle units run many times: each is built once and handed out as a fresh copy,
// so that a drop or a grenade clones a prepared action instead of building a new tree.
#pragma once

namespace eng {
class Action;
}

class BattleActions {
public:
    // The rise of a collected goods text: up 50 over 1 s while it grows, lingers, shrinks and fades,
    // then hides (which hands it back to its pool).
    static eng::Action* goodsFloatUp();
    // A grenade's fuse: red and black tints, ever faster, 3 s in all, starting with red.
    static eng::Action* fuseBlink();
};
