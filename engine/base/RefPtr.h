// Owning smart pointer over an engine object: retains on assignment, releases on reset.
#pragma once

#include <utility>

namespace eng {

// Holds one reference to an object for as long as it points to it. Copying adds a reference,
// moving passes the existing one on, and null is allowed but must not be dereferenced.
template <typename T>
class RefPtr {
public:
    RefPtr() = default;
    // Adds a reference and does not take over the caller's: a new object with count 1 goes to 2,
    // so its creator must still give up its own.
    RefPtr(T* object) : object_(object) { retainObject(); }  // NOLINT(google-explicit-constructor)
    RefPtr(const RefPtr& other) : object_(other.object_) { retainObject(); }
    RefPtr(RefPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    ~RefPtr() { releaseObject(); }

    // The by-value parameter already holds the new object before the old one is released as it
    // goes out of scope, so assigning the same object again cannot free it.
    RefPtr& operator=(RefPtr other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }

    void reset(T* object = nullptr) { *this = RefPtr(object); }
    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }
    friend bool operator==(const RefPtr& a, const RefPtr& b) { return a.object_ == b.object_; }

private:
    void retainObject() {
        if (object_) object_->retain();
    }
    void releaseObject() {
        if (object_) object_->release();
    }

    T* object_ = nullptr;
};

}  // namespace eng
