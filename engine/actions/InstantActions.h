// The instant actions: call a function, show, hide, and remove the target from its parent.
#pragma once

#include <functional>

#include "engine/actions/ActionInstant.h"

namespace eng {

// A clone copies the std::function: what the callable captured by value is duplicated, while
// captured pointers and references still lead to the same objects.
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> function);
    CallFunc* clone() const override { return create(function_); }

protected:
    void execute() override;

private:
    std::function<void()> function_;
};

class Show : public ActionInstant {
public:
    static Show* create();
    Show* clone() const override { return create(); }

protected:
    void execute() override;
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    Hide* clone() const override { return create(); }

protected:
    void execute() override;
};

class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true);
    // Passes the flag on, since create() without an argument would turn a copy made with false
    // back into true.
    RemoveSelf* clone() const override { return create(cleanup_); }

protected:
    void execute() override;

private:
    bool cleanup_ = true;
};

}  // namespace eng
