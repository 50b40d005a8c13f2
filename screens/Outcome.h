// The outcome of an economy action: done, or refused with the string-table key of the toast that
// tells the player why nothing changed.
#pragma once

#include "catalogue/GameTypes.h"

class Outcome {
public:
    static Outcome done() { return Outcome(nullptr); }
    static Outcome refused(const char* toastKey) { return Outcome(toastKey); }
    // Refused for want of goods of that kind: the toast names them ("pool_gold", "pool_ruby",
    // "pool_coin").
    static Outcome shortOf(int goods) {
        switch (goods) {
            case GOODS_GOLD:
                return refused("pool_gold");
            case GOODS_RUBY:
                return refused("pool_ruby");
            default:
                return refused("pool_coin");
        }
    }

    bool isDone() const { return refusal_ == nullptr; }
    // The toast's string-table key; null when the action went through.
    const char* refusal() const { return refusal_; }

private:
    explicit Outcome(const char* refusal) : refusal_(refusal) {}

    const char* refusal_;
};
