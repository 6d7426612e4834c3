#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace kvx {

// A text written in the source as UTF-8 and kept as Windows-1250 bytes, the
// code page of the interpreter and of recording files. The conversion runs at
// compile time, so a letter without a CP1250 form, or a text longer than
// Capacity - 1 bytes, stops the build instead of reaching a file or the screen.
// Only the letters the program's Hungarian texts use, and the en dash, are
// accepted.
template <std::size_t Capacity>
class Cp1250Literal {
public:
    static constexpr std::size_t kCapacity = Capacity;

    constexpr Cp1250Literal() = default;  // the empty text

    consteval Cp1250Literal(const char* utf8) {  // NOLINT: implicit on purpose, for tables of literals
        std::size_t i = 0;
        while (utf8[i] != '\0') {
            const unsigned lead = static_cast<unsigned char>(utf8[i]);
            if (lead < 0x80) {
                push(static_cast<char>(lead));
                i += 1;
            } else if ((lead & 0xE0u) == 0xC0u) {
                const unsigned next = static_cast<unsigned char>(utf8[i + 1]);
                if ((next & 0xC0u) != 0x80u) throw "broken UTF-8 sequence";
                push(byteOf(((lead & 0x1Fu) << 6) | (next & 0x3Fu)));
                i += 2;
            } else if ((lead & 0xF0u) == 0xE0u) {
                const unsigned second = static_cast<unsigned char>(utf8[i + 1]);
                if ((second & 0xC0u) != 0x80u) throw "broken UTF-8 sequence";
                const unsigned third = static_cast<unsigned char>(utf8[i + 2]);
                if ((third & 0xC0u) != 0x80u) throw "broken UTF-8 sequence";
                push(byteOf(((lead & 0x0Fu) << 12) | ((second & 0x3Fu) << 6) | (third & 0x3Fu)));
                i += 3;
            } else {
                throw "character without a CP1250 form";
            }
        }
    }

    constexpr std::string_view view() const { return {mBytes.data(), mSize}; }
    constexpr std::size_t size() const { return mSize; }
    // NUL-terminated, for the few callers that hand the text on as a C string.
    constexpr const char* c_str() const { return mBytes.data(); }

private:
    consteval void push(char c) {
        if (mSize + 1 >= Capacity) throw "text longer than its field";
        mBytes[mSize++] = c;
    }

    static consteval char byteOf(unsigned codePoint) {
        switch (codePoint) {
        // Shared with Latin-1.
        case 0xB0: case 0xC1: case 0xC9: case 0xCD: case 0xD3: case 0xD6: case 0xDA: case 0xDC:
        case 0xE1: case 0xE9: case 0xED: case 0xF3: case 0xF6: case 0xFA: case 0xFC:
            return static_cast<char>(codePoint);
        case 0x150: return static_cast<char>(0xD5);  // Ő
        case 0x151: return static_cast<char>(0xF5);  // ő
        case 0x170: return static_cast<char>(0xDB);  // Ű
        case 0x171: return static_cast<char>(0xFB);  // ű
        case 0x2013: return static_cast<char>(0x96);  // – (en dash)
        default: throw "character without a CP1250 form";
        }
    }

    std::array<char, Capacity> mBytes{};
    std::size_t mSize = 0;
};

}  // namespace kvx
