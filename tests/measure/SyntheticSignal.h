#pragma once

// Synthetic signals of known frequency, duty, rise time and levels, written
// into a ring of blocks with its block index, as the converter would leave them.

#include <cstdint>
#include <memory>
#include <vector>

#include "acquisition/BlockIndex.h"
#include "types/SampleBlock.h"

namespace kvx::test {

enum class Shape { sine, square, pulse, triangle };

struct Signal {
    Shape shape = Shape::sine;
    double frequency = 1.0;  // Hz
    double duty = 0.5;       // high part of a period (square, pulse; the triangle's rising part)
    double ramp = 0.0;       // a pulse's edges, 0 to 100 %, in seconds
    double low = 0.0;        // volts
    double high = 1.0;
    int noise = 0;           // uniform noise of +- this many stored units
    bool x10 = false;        // stored at a tenth with the x10 flag

    double volts(double t) const;  // without noise
    std::uint16_t stored(double t, std::uint64_t seed) const;
    // Truths of the shape.
    double period() const { return 1.0 / frequency; }
    double dutyPercent() const;
    double riseTime() const;  // 10-90 %; an ideal step is 0
    double fallTime() const;
};

// A ring of kRingSlots blocks and its index. `count` blocks from slot 0 on
// hold `signal` on channel `channel` of N and 0 V on the others.
struct SyntheticRing {
    std::vector<SampleBlock> blocks;
    std::unique_ptr<BlockIndex> index;

    SyntheticRing();
    void write(const Signal& signal, std::uint32_t channels, std::uint32_t channel, std::uint32_t count);
    // `count` blocks of N channels, channel c carrying signals[c].
    void writeChannels(const Signal* signals, std::uint32_t channels, std::uint32_t count);
};

// Volts of a stored value (x10 applied), as the tool and the readouts read them.
double storedVolts(std::uint16_t stored);

}  // namespace kvx::test
