#pragma once

#include <array>
#include <cstddef>
#include <span>

namespace kvx {

// Up to N values held in place, in the order they were added: filling it from
// answers allocates nothing, and values past N are dropped.
template <typename T, std::size_t N>
class BoundedList {
public:
    static constexpr std::size_t kCapacity = N;

    // Returns false (and keeps nothing) when the list is full.
    bool push_back(const T& value) {
        if (mCount == N) return false;
        mItems[mCount++] = value;
        return true;
    }
    void clear() { mCount = 0; }

    std::size_t size() const { return mCount; }
    bool empty() const { return mCount == 0; }
    const T& operator[](std::size_t i) const { return mItems[i]; }
    T& operator[](std::size_t i) { return mItems[i]; }
    const T* begin() const { return mItems.data(); }
    const T* end() const { return mItems.data() + mCount; }
    T* begin() { return mItems.data(); }
    T* end() { return mItems.data() + mCount; }
    std::span<const T> view() const { return {mItems.data(), mCount}; }

    friend bool operator==(const BoundedList& a, const BoundedList& b) {
        if (a.mCount != b.mCount) return false;
        for (std::size_t i = 0; i < a.mCount; ++i)
            if (!(a.mItems[i] == b.mItems[i])) return false;
        return true;
    }

private:
    std::array<T, N> mItems{};
    std::size_t mCount = 0;
};

}  // namespace kvx
