#pragma once

#include <cstdint>
#include <string_view>

namespace kvx {

// What the math channel computes from its sources A and B (in their quantities).
enum class MathOperation : std::uint8_t {
    Sum = 0,         // "A+B"
    Difference = 1,  // "A−B"
    Product = 2,     // "A×B"
    Quotient = 3,    // "A÷B"
    Negate = 4,      // "−A"
    Absolute = 5,    // "|A|"
};
inline constexpr int kMathOperationCount = 6;

// The operation's text as the program shows it (UTF-8).
std::string_view mathOperationText(MathOperation operation);
// Whether the operation reads B at all.
inline bool usesSourceB(MathOperation operation) {
    return operation == MathOperation::Sum || operation == MathOperation::Difference ||
           operation == MathOperation::Product || operation == MathOperation::Quotient;
}

// The unit of the result from the sources' units, cut to `size` - 1 bytes
// without splitting a UTF-8 character and NUL-terminated: a sum, a
// difference, a negation and a magnitude keep A's unit; a product or a
// quotient of the units the program knows gives the named unit ("V" × "A" is
// "W", "V" ÷ "A" is "Ω", "W" ÷ "V" is "A", "W" ÷ "A" is "V"), any other the
// two joined ("V·bar", "bar/A").
std::string_view mathUnit(char* buffer, std::size_t size, MathOperation operation, std::string_view unitA,
                          std::string_view unitB);

}  // namespace kvx
