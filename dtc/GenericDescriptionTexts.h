#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "platform/Cp1250Literal.h"

namespace kvx {

// The description of one code that the SAE standard defines alike for every
// maker, beyond the built-in table: the code ("P0128", upper-case hex) and its
// Hungarian text as Windows-1250 bytes, at most the 92 of a record's field.
struct GenericDescription {
    static constexpr std::size_t kTextBytes = 92;

    std::string_view code;
    Cp1250Literal<kTextBytes + 1> text;
};

// Every generic description, in strictly ascending code order (checked when
// compiled). The texts live in GenericDescriptionTexts.cpp, the data file.
std::span<const GenericDescription> genericDescriptions();

}  // namespace kvx
