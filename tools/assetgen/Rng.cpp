/*
 * Steps the xorshift32 state; a nonzero state never becomes zero.
 */
#include "tools/assetgen/Rng.h"

uint32_t Rng::next() {
    uint32_t x = state_;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    state_ = x;
    return x;
}
