// Holds references handed over by autorelease() and releases them when drained (once per frame).
#pragma once

#include <vector>

namespace eng {

class Ref;

class AutoreleasePool {
public:
    // The process-wide pool used by Ref::autorelease.
    static AutoreleasePool& current();

    void add(Ref* object);
    // Releases every object added so far; objects autoreleased while draining wait for the next drain.
    void drain();
    bool contains(const Ref* object) const;
    std::size_t size() const { return objects_.size(); }

private:
    std::vector<Ref*> objects_;
};

}  // namespace eng
