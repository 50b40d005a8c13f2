// Intrusive reference count shared by every engine object; see AutoreleasePool for deferred release.
#pragma once

namespace eng {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain();
    // Drops one reference; the object deletes itself when none is left.
    void release();
    // Hands one reference to the current autorelease pool, released when the pool drains.
    Ref* autorelease();
    unsigned getReferenceCount() const { return referenceCount_; }

protected:
    Ref() = default;

private:
    unsigned referenceCount_ = 1;
};

// Hands a newly constructed object to the autorelease pool and returns it, typed.
template <typename T>
T* autoreleased(T* object) {
    object->autorelease();
    return object;
}

// Constructs T, runs its init(args...) and autoreleases it; null when init fails.
template <typename T, typename... Args>
T* createAutoreleased(Args&&... args) {
    T* object = new T();
    if (!object->init(static_cast<Args&&>(args)...)) {
        delete object;
        return nullptr;
    }
    object->autorelease();
    return object;
}

}  // namespace eng
