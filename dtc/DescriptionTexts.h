#pragma once

#include <span>

namespace kvx {

// One entry of the built-in trouble-code descriptions, as written in the
// source: the code ("P0100") and its Hungarian description in UTF-8.
struct DescriptionText {
    const char* code;
    const char* text;
};

// The descriptions of the codes P0<digit>xx, in ascending code order; empty for
// a digit outside 1..7. The texts live in DescriptionTexts.cpp, the data file.
std::span<const DescriptionText> descriptionTexts(int secondDigit);

}  // namespace kvx
