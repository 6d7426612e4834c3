#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace kvx {

// Text of at most N characters held in place: filling it from an answer
// allocates nothing, and a longer text is cut at N. The bytes are the
// vehicle's (ASCII for a VIN or a calibration ID), not converted.
template <std::size_t N>
class BoundedText {
public:
    static constexpr std::size_t kCapacity = N;

    BoundedText() = default;
    explicit BoundedText(std::string_view text) { assign(text); }

    void assign(std::string_view text) {
        mLength = std::min(text.size(), N);
        std::copy_n(text.data(), mLength, mChars.data());
    }
    void clear() { mLength = 0; }

    std::string_view view() const { return {mChars.data(), mLength}; }
    std::size_t size() const { return mLength; }
    bool empty() const { return mLength == 0; }

    friend bool operator==(const BoundedText& a, const BoundedText& b) { return a.view() == b.view(); }

private:
    std::array<char, N> mChars{};
    std::size_t mLength = 0;
};

}  // namespace kvx
