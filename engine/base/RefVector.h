// Ordered list of engine objects that holds one reference to each element.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace eng {

// Stores raw pointers in order and owns one reference per entry, so an object added twice is held
// twice. Removal takes the pointer out of the array before releasing it, because the release may
// run a destructor that reaches back into this list. Items must not be null, since they are
// retained and released unchecked. Pointers handed out by the accessors carry no reference of
// their own.
template <typename T>
class RefVector {
public:
    using const_iterator = typename std::vector<T*>::const_iterator;

    RefVector() = default;
    RefVector(const RefVector& other) : items_(other.items_) { retainAll(); }
    RefVector& operator=(const RefVector& other) {
        if (this != &other) {
            // Retains the new elements before the old ones are released with the temporary, so
            // objects held by both lists survive.
            RefVector copy(other);
            std::swap(items_, copy.items_);
        }
        return *this;
    }
    RefVector(RefVector&& other) noexcept : items_(std::move(other.items_)) { other.items_.clear(); }
    RefVector& operator=(RefVector&& other) noexcept {
        // The old elements move to the other list and stay alive until that one is cleared or
        // destroyed.
        std::swap(items_, other.items_);
        return *this;
    }
    ~RefVector() { clear(); }

    void pushBack(T* item) {
        item->retain();
        items_.push_back(item);
    }
    // The index may equal size(), which appends; anything larger is out of range.
    void insert(std::size_t index, T* item) {
        item->retain();
        items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), item);
    }
    // Removes the first occurrence; false when the item is not held.
    bool eraseObject(T* item) {
        auto it = std::find(items_.begin(), items_.end(), item);
        if (it == items_.end()) return false;
        items_.erase(it);
        item->release();
        return true;
    }
    // The index must be below size(); unlike at(), this does not check it.
    void erase(std::size_t index) {
        T* item = items_[index];
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
        item->release();
    }
    void clear() {
        // Emptying the list before the first release means destructors see no half-released
        // entries, and anything they add is kept.
        std::vector<T*> old;
        old.swap(items_);
        for (T* item : old)
            item->release();
    }

    T* at(std::size_t index) const { return items_.at(index); }
    T* front() const { return items_.front(); }
    T* back() const { return items_.back(); }
    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    bool contains(const T* item) const {
        return std::find(items_.begin(), items_.end(), item) != items_.end();
    }
    // Position of the first occurrence, or -1 when the item is not held.
    long indexOf(const T* item) const {
        auto it = std::find(items_.begin(), items_.end(), item);
        return it == items_.end() ? -1 : static_cast<long>(it - items_.begin());
    }
    const_iterator begin() const { return items_.begin(); }
    const_iterator end() const { return items_.end(); }
    // Reorders the held elements without touching their counts.
    template <typename Compare>
    void sort(Compare compare) {
        // Stable, so elements that compare equal keep their present order.
        std::stable_sort(items_.begin(), items_.end(), compare);
    }
    // Read-only view of the array; adding or removing elements can invalidate iterators taken from
    // it.
    const std::vector<T*>& raw() const { return items_; }

private:
    void retainAll() {
        for (T* item : items_)
            item->retain();
    }

    std::vector<T*> items_;
};

}  // namespace eng
