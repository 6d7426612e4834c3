#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace kvx {

// One step of the time base: its label (shown as it stands, decimal comma and
// leading blanks, in a 12-byte NUL-padded slot) and microseconds per division.
struct TimeBaseStep {
    char label[12];
    std::uint32_t usPerDiv;

    constexpr std::string_view text() const { return std::string_view(label); }
};

// The plot is 10 divisions wide, so the screen spans ten times the value.
inline constexpr std::array<TimeBaseStep, 19> kTimeBaseTable = {{
    {"100 µs/div", 100},
    {"250 µs/div", 250},
    {"500 µs/div", 500},
    {"  1 ms/div", 1000},
    {"2,5 ms/div", 2500},
    {"  5 ms/div", 5000},
    {" 10 ms/div", 10000},
    {" 25 ms/div", 25000},
    {" 50 ms/div", 50000},
    {"100 ms/div", 100000},
    {"250 ms/div", 250000},
    {"500 ms/div", 500000},
    {"  1 s/div", 1000000},
    {"2,5 s/div", 2500000},
    {"  5 s/div", 5000000},
    {" 10 s/div", 10000000},
    {" 25 s/div", 25000000},
    {" 50 s/div", 50000000},
    {"100 s/div", 100000000},
}};

// Steps 16 to 18 are in the table but never selected.
inline constexpr int kMinTimeBaseIndex = 0;
inline constexpr int kMaxTimeBaseIndex = 15;
inline constexpr int kDefaultTimeBaseIndex = 6;  // " 10 ms/div"

constexpr int clampTimeBaseIndex(int index) {
    return index < kMinTimeBaseIndex ? kMinTimeBaseIndex : index > kMaxTimeBaseIndex ? kMaxTimeBaseIndex : index;
}

}  // namespace kvx
