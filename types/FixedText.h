#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace kvx {

// A text kept in a NUL-terminated field of fixed room.
template <std::size_t N>
std::string_view fixedText(const std::array<char, N>& field) {
    const auto end = std::find(field.begin(), field.end(), '\0');
    return std::string_view(field.data(), static_cast<std::size_t>(end - field.begin()));
}

// Stores UTF-8 text cut to the field's room (N - 1 bytes) without splitting a
// character; NUL-padded.
template <std::size_t N>
void storeUtf8(std::array<char, N>& field, std::string_view text) {
    std::size_t n = std::min(text.size(), N - 1);
    if (n < text.size())
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    field.fill('\0');
    std::memcpy(field.data(), text.data(), n);
}

// What snprintf wrote into `buffer` of `size` bytes, given its result `n`:
// cut to what fits (snprintf counts what it would have written), empty on an
// encoding error.
inline std::string_view printedText(const char* buffer, std::size_t size, int n) {
    if (n < 0 || size == 0) return {};
    return std::string_view(buffer, std::min(static_cast<std::size_t>(n), size - 1));
}

}  // namespace kvx
