/*
 * Gives the operations their display texts and builds the unit of a result. For a product or a
 * quotient, mathUnit looks the pair of units up in a small table and joins the two when it finds
 * none. The pieces go through append, which returns the new length and keeps one byte free for the
 * closing NUL.
 */
#include "types/MathOperation.h"

#include <array>
#include <cstring>

namespace kvx {
namespace {

struct NamedUnit {
    std::string_view a;
    std::string_view b;
    std::string_view result;
};
// The lookup takes the pair in order, so a product is listed both ways round, while "A" ÷ "V"
// matches no row and becomes "A/V".
constexpr std::array<NamedUnit, 2> kProducts{{{"V", "A", "W"}, {"A", "V", "W"}}};
constexpr std::array<NamedUnit, 3> kQuotients{{{"V", "A", "Ω"}, {"W", "V", "A"}, {"W", "A", "V"}}};

std::string_view named(std::string_view a, std::string_view b, const NamedUnit* table, std::size_t count) {
    for (std::size_t k = 0; k < count; ++k)
        if (table[k].a == a && table[k].b == b) return table[k].result;
    return {};
}

// Appends `text` to buffer[used..] as far as it fits whole characters.
std::size_t append(char* buffer, std::size_t size, std::size_t used, std::string_view text) {
    std::size_t length = text.size();
    // Needs size >= 1 and used <= size - 1, or the unsigned subtraction wraps; the result keeps to
    // the same limit for the next call. With size 3 and used 1, the two-byte "·" is cut to 1, then
    // to 0, as its second byte is a continuation.
    if (used + length > size - 1) {
        length = size - 1 - used;
        // A cut never leaves the start of a UTF-8 character without its continuation.
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
    }
    std::memcpy(buffer + used, text.data(), length);
    return used + length;
}

}  // namespace

std::string_view mathOperationText(MathOperation operation) {
    switch (operation) {
    case MathOperation::Sum: return "A+B";
    case MathOperation::Difference: return "A−B";
    case MathOperation::Product: return "A×B";
    case MathOperation::Quotient: return "A÷B";
    case MathOperation::Negate: return "−A";
    case MathOperation::Absolute: return "|A|";
    }
    // Reached only by a value outside the enumerators, which the uint8_t base can hold.
    return "A+B";
}

std::string_view mathUnit(char* buffer, std::size_t size, MathOperation operation, std::string_view unitA,
                          std::string_view unitB) {
    if (size == 0) return {};
    std::size_t used = 0;
    if (operation == MathOperation::Product || operation == MathOperation::Quotient) {
        const bool product = operation == MathOperation::Product;
        const std::string_view known = product ? named(unitA, unitB, kProducts.data(), kProducts.size())
                                               : named(unitA, unitB, kQuotients.data(), kQuotients.size());
        if (!known.empty()) {
            used = append(buffer, size, 0, known);
        } else {
            used = append(buffer, size, 0, unitA);
            used = append(buffer, size, used, product ? "·" : "/");
            used = append(buffer, size, used, unitB);
        }
    } else {
        used = append(buffer, size, 0, unitA);
    }
    buffer[used] = '\0';
    return {buffer, used};
}

}  // namespace kvx
