// An action that takes no time: it acts once and hands the whole step back.
#pragma once

#include "engine/actions/Action.h"

namespace eng {

class ActionInstant : public Action {
public:
    ActionInstant* clone() const override = 0;
    ActionStep step(float dt) override {
        execute();
        return {true, dt};
    }

protected:
    virtual void execute() = 0;
};

}  // namespace eng
